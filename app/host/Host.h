#pragma once
// The desktop host's run: a window (or off screen when headless), the frame
// loop at 60 frames a second of virtual time, until --frames / --seconds, a
// quit event, the window closing or the director ending.

#include <chrono>
#include <cstdio>
#include <functional>

#include "app/host/HostOptions.h"

namespace zoo::host {

class ScriptVerbs;

// Answers the exit status: 0 after a normal end, 1 when the run could not start
// or something failed on the way, 2 for an unreadable or malformed script, 3
// when a check of the script failed.
int runHost(const HostOptions& options, std::FILE* out = stdout, std::FILE* err = stderr);
// The same run with script verbs of a test program added to the host's before
// the script is read (the program `zoo` adds none).
int runHost(const HostOptions& options, std::FILE* out, std::FILE* err,
            const std::function<void(ScriptVerbs&)>& addVerbs);

// Keeps a window's frames at 60 a second of real time. A late frame moves the
// schedule on instead of hurrying the next ones.
class FramePacer {
public:
    void wait();

private:
    bool started_ = false;
    std::chrono::steady_clock::time_point next_;
};

} // namespace zoo::host
