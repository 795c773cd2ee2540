#pragma once
// Writes the events a run applies as a script, each at the virtual time of the
// frame it was applied before, so that playing the file back applies the same
// events before the same frames.

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/host/Script.h"

namespace zoo::host {

class ScriptRecorder {
public:
    ScriptRecorder() = default;
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // Creates (truncates) the file and writes the header comment lines (each
    // line of `header` gets "# " in front). False with a message when the file
    // cannot be created.
    bool open(const std::string& path, const std::string& header, std::string& error);
    bool isOpen() const { return file_ != nullptr; }

    void record(const ScriptEvent& event, int64_t micros);
    // Pushes the lines written so far to the file.
    void flush();
    // Closes the file; false when anything failed to be written.
    bool close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool pending_ = false;
};

} // namespace zoo::host
