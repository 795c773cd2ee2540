// String replacement, comparison, splitting and parsing.
#include "framework/QXUtils.h"

#include <cstdlib>

// Only the first match is replaced, and the result tells whether there was one. An empty pattern
// matches at index 0, so the replacement is then inserted at the front and true is returned.
bool QXUtils::replace(std::string& s, const std::string& pattern, const std::string& replacement) {
    const size_t at = s.find(pattern);
    if (at == std::string::npos) return false;
    s.replace(at, pattern.size(), replacement);
    return true;
}

// Works on a copy and hands it to the overload above, whose result is dropped: text without a
// match comes back unchanged. Null text counts as empty.
std::string QXUtils::replace(const char* text, const std::string& pattern, const std::string& replacement) {
    std::string s = text ? text : "";
    replace(s, pattern, replacement);
    return s;
}

void QXUtils::replaceAll(std::string& s, const std::string& pattern, const std::string& replacement) {
    // An empty pattern would match at every position without moving from forward, so the loop
    // below would not end.
    if (pattern.empty()) return;
    std::string out;
    size_t from = 0;
    // The search resumes behind each match in the source, so inserted text is not scanned again:
    // "aaa" with "aa" replaced by "a" gives "aa".
    for (size_t at = s.find(pattern); at != std::string::npos; at = s.find(pattern, from)) {
        out.append(s, from, at - from);
        out += replacement;
        from = at + pattern.size();
    }
    // With a non-empty pattern, from is still 0 only when nothing matched, and s then stays as it
    // is.
    if (from == 0) return;
    out.append(s, from, std::string::npos);
    s.swap(out);
}

bool QXUtils::startWith(const std::string& s, const std::string& prefix) { return s.find(prefix) == 0; }

bool QXUtils::endWith(const std::string& s, const std::string& suffix) {
    const size_t at = s.find(suffix);
    return at != std::string::npos && at + suffix.size() == s.size();
}

bool QXUtils::equals(const std::string& s, const std::string& other) { return s == other; }

// Appends to out without clearing it. Runs of delimiters count as one, a leading run gives one
// empty piece and a trailing run gives none: ",,a,b," split at "," yields "", "a", "b".
void QXUtils::split(const std::string& s, const std::string& delimiters, std::vector<std::string>& out) {
    if (s.empty()) {
        out.emplace_back();
        return;
    }
    size_t start = 0;
    if (delimiters.find(s[0]) != std::string::npos) {
        out.emplace_back();
        start = s.find_first_not_of(delimiters);
    }
    while (start != std::string::npos) {
        const size_t end = s.find_first_of(delimiters, start);
        out.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = s.find_first_not_of(delimiters, end);
    }
}

void QXUtils::parseIntString(const std::string& text, std::vector<int>& out) {
    // Without this return, split() would give one empty piece, and atoi would turn it into a 0.
    if (text.empty()) return;
    std::vector<std::string> pieces;
    split(text, ",", pieces);
    for (const std::string& piece : pieces) out.push_back(std::atoi(piece.c_str()));
}

// Without a comma x and y keep their old values, so callers should set defaults first. For
// "{12,34}" the comma is at 3, which gives 12 and 34.
void QXUtils::parsePositionString(const std::string& s, float& x, float& y) {
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return;
    // x: from the second character up to the comma; y: after the comma up to,
    // but not including, the last character.
    x = static_cast<float>(std::atof(comma > 1 ? s.substr(1, comma - 1).c_str() : ""));
    const size_t yEnd = s.size() - 1;
    y = static_cast<float>(std::atof(yEnd > comma + 1 ? s.substr(comma + 1, yEnd - comma - 1).c_str() : ""));
}

void QXUtils::parsePositionCString(const char* text, float& x, float& y) {
    if (text) parsePositionString(std::string(text), x, y);
}

// Needs two '|' separators, otherwise the answer is black. Text that is no number reads as 0.
ze::Color3B QXUtils::parseColorString(const std::string& s) {
    const size_t first = s.find('|');
    const size_t second = first == std::string::npos ? std::string::npos : s.find('|', first + 1);
    if (second == std::string::npos) return ze::Color3B(0, 0, 0);
    auto channel = [&](size_t from, size_t to) {
        const long v = std::strtol(s.substr(from, to - from).c_str(), nullptr, 10);
        // Keeps the low eight bits instead of clamping: 300 becomes 44 and -1 becomes 255.
        return static_cast<uint8_t>(static_cast<unsigned long>(v) & 0xffu);
    };
    return ze::Color3B(channel(0, first), channel(first + 1, second), channel(second + 1, s.size()));
}
