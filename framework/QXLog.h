#pragma once
// The framework's diagnostics: debug lines under the tag "QXUtils" in the two
// forms "%s: %s" (function, message) and "%s: %s %d" (function, message, number).

#include <string>

#include "engine/base/Log.h"

inline void qxLog(const char* where, const std::string& what) {
    ze::logWrite(ze::LogLevel::Debug, "QXUtils", "%s: %s", where, what.c_str());
}

inline void qxLog(const char* where, const std::string& what, int number) {
    ze::logWrite(ze::LogLevel::Debug, "QXUtils", "%s: %s %d", where, what.c_str(), number);
}
