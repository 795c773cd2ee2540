#pragma once
// Writes the events a run applies as a script, each at the virtual time of the
// frame it was applied before, so that playing the file back applies the same
// events before the same frames.
//
// The lines go to a temporary file beside the recording (FileUtils) that takes
// the recording's name when it is closed complete: a run killed on the way
// leaves any earlier recording of that name as it was.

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

    // Starts the recording's temporary file with the header comment lines (each
    // line of `header` gets "# " in front). False with a message when it cannot
    // be created.
    bool open(const std::string& path, const std::string& header, std::string& error);
    bool isOpen() const { return file_ != nullptr; }

    void record(const ScriptEvent& event, int64_t micros);
    // Pushes the lines written so far to the temporary file.
    void flush();
    // Closes the file and gives it the recording's name; false (the temporary
    // removed, an earlier recording left alone) when anything failed to be written.
    bool close();

private:
    std::FILE* file_ = nullptr;
    std::string path_, tempPath_;
    bool failed_ = false;
    bool pending_ = false;
};

} // namespace zoo::host
