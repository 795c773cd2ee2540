/*
 * Formats a message, then hands it to the installed sink or, without one, writes a single line to
 * standard error. One mutex guards both the sink variable and the stderr write, but a sink runs
 * outside it. LogCapture builds on setLogSink(): it swaps in a sink that appends to its own locked
 * list and puts the previous one back on destruction, so nested captures must end in reverse
 * order.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace ze {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

std::string formatV(const char* fmt, va_list args) {
    if (!fmt) return {};
    // The first vsnprintf uses up its va_list, so it works on a copy and args stays fresh for a
    // second pass.
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    // n excludes the terminator: 511 characters still fit the 512-byte buffer, while 512 need the
    // heap string.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

} // namespace

char logLevelLetter(LogLevel level) {
    switch (level) {
    case LogLevel::Verbose: return 'V';
    case LogLevel::Debug: return 'D';
    case LogLevel::Info: return 'I';
    case LogLevel::Warn: return 'W';
    case LogLevel::Error: return 'E';
    }
    return '?';
}

void logWriteV(LogLevel level, const char* tag, const char* fmt, va_list args) {
    std::string text = formatV(fmt, args);
    std::string t = tag ? tag : "";
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        // Copying the sink and calling it unlocked lets a sink log or replace the sink itself
        // without deadlocking on this mutex.
        sink = currentSink();
    }
    if (sink) {
        sink(level, t, text);
        return;
    }
    std::string line;
    line.reserve(text.size() + t.size() + 5);
    line += logLevelLetter(level);
    line += '/';
    line += t;
    line += ": ";
    line += text;
    line += '\n';
    std::lock_guard<std::mutex> lock(sinkMutex());
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void logWrite(LogLevel level, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logWriteV(level, tag, fmt, args);
    va_end(args);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(new State) {
    State* s = state_;
    previous_ = setLogSink([s](LogLevel, const std::string& tag, const std::string& text) {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->lines.push_back(tag + ": " + text);
    });
}

LogCapture::~LogCapture() {
    // The capturing sink holds a raw pointer to the state, so it is uninstalled before the state
    // is deleted.
    setLogSink(std::move(previous_));
    delete state_;
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& l : state_->lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->lines.clear();
}

} // namespace ze
