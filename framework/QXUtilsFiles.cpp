// Files and folders, date strings, numbered names and file suffixes.
#include "framework/QXUtils.h"

#include <cstdio>

namespace {

// n in decimal, zero-padded to at least `digits` digits (a minus sign counts as
// one of them, as printf's "%0*d" does).
std::string paddedNumber(int n, int digits) {
    if (digits < 0) digits = 0;
    const int length = std::snprintf(nullptr, 0, "%0*d", digits, n);
    if (length <= 0) return std::string();
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&out[0], out.size(), "%0*d", digits, n);
    out.resize(static_cast<size_t>(length));
    return out;
}

} // namespace

std::string QXUtils::stringAddInt(const std::string& prefix, int n, int digits) {
    return prefix + paddedNumber(n, digits);
}

void QXUtils::stringAddInt(std::string& s, int n, int digits) { s += paddedNumber(n, digits); }

std::string QXUtils::removeFileSuffix(const std::string& path, const std::string& suffix) {
    const size_t at = path.rfind(suffix);
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (suffix.empty() || at == std::string::npos || dot == std::string::npos) return path;
    if (slash != std::string::npos && slash >= at) return path;
    std::string out = path;
    if (dot > at)
        out.erase(at, dot - at);
    else
        out.erase(at);
    return out;
}

std::string QXUtils::addFileSuffix(const std::string& path, const std::string& suffix, const std::string& text) {
    std::string out = removeFileSuffix(path, suffix);
    const size_t dot = out.rfind('.');
    if (dot == std::string::npos) return out;
    out.insert(dot, suffix + text);
    return out;
}

std::string QXUtils::addFileSuffix(const std::string& path, const std::string& suffix, int n) {
    return addFileSuffix(path, suffix, std::to_string(n));
}
