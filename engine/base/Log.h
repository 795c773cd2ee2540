#pragma once
// The platform log: levelled, tagged, printf-formatted lines. Thread-safe.
// On the desktop the sink writes "D/<tag>: <text>" to standard error; tests
// install a capturing sink.

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace ze {

enum class LogLevel { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& text)>;

// Writes one line. Never throws; an empty format writes an empty line.
void logWrite(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void logWriteV(LogLevel level, const char* tag, const char* fmt, va_list args);

// Replaces the sink (nullptr restores standard error). Returns the previous sink.
LogSink setLogSink(LogSink sink);

// The one-letter level code used in the standard-error form ("D", "I", ...).
char logLevelLetter(LogLevel level);

// Collects every line while alive and restores the previous sink afterwards.
// Lines are formatted as "<tag>: <text>".
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    void clear();

private:
    struct State;
    State* state_;
    LogSink previous_;
};

} // namespace ze

// The engine's own diagnostics go under the tag "engine".
#define ZE_LOG(...) ::ze::logWrite(::ze::LogLevel::Debug, "engine", __VA_ARGS__)
#define ZE_WARN(...) ::ze::logWrite(::ze::LogLevel::Warn, "engine", __VA_ARGS__)
#define ZE_ERROR(...) ::ze::logWrite(::ze::LogLevel::Error, "engine", __VA_ARGS__)
