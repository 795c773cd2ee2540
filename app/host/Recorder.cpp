/*
 * Writes applied events as script lines to a temporary file and commits it to the final path only
 * if every write succeeded. Nothing is recorded until open succeeds. The writing methods share one
 * failure flag, so an early error is kept until close reports it and removes the temporary.
 */
#include "app/host/Recorder.h"

#include <cstdio>

#include "engine/data/FileUtils.h"

namespace zoo::host {

ScriptRecorder::~ScriptRecorder() { close(); }

bool ScriptRecorder::open(const std::string& path, const std::string& header, std::string& error) {
    // Finishes a recording still open before its paths and failure flag are reset.
    close();
    failed_ = false;
    std::string reason;
    file_ = ze::FileUtils::createTemporaryFile(path, tempPath_, reason);
    if (!file_) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    path_ = path;
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find('\n', start);
        if (end == std::string::npos) end = header.size();
        if (std::fprintf(file_, "# %s\n", header.substr(start, end - start).c_str()) < 0) failed_ = true;
        start = end + 1;
    }
    return true;
}

void ScriptRecorder::record(const ScriptEvent& event, int64_t micros) {
    if (!file_) return;
    std::string line = formatEvent(event, micros);
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) failed_ = true;
    pending_ = true;
}

void ScriptRecorder::flush() {
    if (!file_ || !pending_) return;
    if (std::fflush(file_) != 0) failed_ = true;
    pending_ = false;
}

bool ScriptRecorder::close() {
    if (!file_) return !failed_;
    // fclose writes out what is still buffered, so its result must count before the commit.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    std::string error;
    if (failed_) std::remove(tempPath_.c_str());
    else if (!ze::FileUtils::commitTemporaryFile(tempPath_, path_, error)) failed_ = true;
    tempPath_.clear();
    return !failed_;
}

} // namespace zoo::host
