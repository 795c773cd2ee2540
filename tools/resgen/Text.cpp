/*
 * String helpers for reading line-based descriptions: brace expansion, splitting into tokens,
 * number parsing, path parts and number output. A line with braces goes through expandBraces,
 * which has findBraceGroups locate and expand the groups and substituteGroups build each resulting
 * line. The parsers report failure through their return value, and they all rest on parseNumber,
 * which trims its input and leaves the target alone when it fails. The functions share no state.
 */
#include "tools/resgen/Text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zoo::resgen {

namespace {

// Expands "from..to" or "from..to:step" into items. The caller has already found the ".." in the
// body. The direction follows from the two ends and the step is always given as positive:
// "10..1:3" yields 10, 7, 4, 1.
bool expandRange(const std::string& body, std::vector<std::string>& items, std::string& error) {
    size_t dots = body.find("..");
    std::string first = body.substr(0, dots);
    std::string rest = body.substr(dots + 2);
    std::string stepText;
    size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        stepText = rest.substr(colon + 1);
        rest = rest.substr(0, colon);
    }
    double a = 0, b = 0, step = 1;
    if (!parseNumber(first, a) || !parseNumber(rest, b) || (!stepText.empty() && !parseNumber(stepText, step))) {
        error = "bad range {" + body + "}";
        return false;
    }
    if (step <= 0) {
        error = "the step of {" + body + "} must be positive";
        return false;
    }
    // A decimal point in any of the three parts switches the whole range to fractional output,
    // without zero padding.
    bool integral = first.find('.') == std::string::npos && rest.find('.') == std::string::npos &&
                    stepText.find('.') == std::string::npos;
    size_t width = 0;
    std::string digits = first[0] == '-' ? first.substr(1) : first;
    // A leading zero in the first number sets the width for all items: "08..10" gives 08, 09, 10,
    // while "8..10" gives 8, 9, 10.
    if (integral && digits.size() > 1 && digits[0] == '0') width = digits.size();
    const double dir = b >= a ? 1.0 : -1.0;
    // The small addition makes up for inexact division: 0.3 / 0.1 comes out just below 3, and
    // without it "0..0.3:0.1" would lose its last item.
    const int count = static_cast<int>(std::floor(std::fabs(b - a) / step + 1e-9)) + 1;
    if (count > 10000) {
        error = "the range {" + body + "} is too long";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Computed from the start each time instead of summed, so errors do not build up.
        double v = a + dir * step * i;
        std::string s;
        if (integral) {
            long long n = std::llround(v);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%0*lld", static_cast<int>(width), n);
            s = buf;
        } else {
            // Rounding to six decimals hides binary noise, so 3 steps of 0.1 print as 0.3.
            s = formatNumber(std::round(v * 1e6) / 1e6);
        }
        items.push_back(s);
    }
    return true;
}

} // namespace

// Finds groups from left to right; they never overlap, and substituteGroups relies on that order.
// A "|" is tested before "..", so "{1..3|5}" has the two items "1..3" and "5". Braces with
// neither, such as "{name}", stay in the line as plain text, and an unclosed brace ends the
// search.
bool findBraceGroups(const std::string& line, std::vector<BraceGroup>& groups, std::string& error) {
    groups.clear();
    size_t pos = 0;
    while ((pos = line.find('{', pos)) != std::string::npos) {
        size_t close = line.find('}', pos);
        if (close == std::string::npos) break;
        std::string body = line.substr(pos + 1, close - pos - 1);
        // Another brace opens before this one closes, so the outer one is taken as text and the
        // search resumes at the inner one.
        if (body.find('{') != std::string::npos) {
            pos = pos + 1;
            continue;
        }
        BraceGroup g;
        g.begin = pos;
        g.end = close + 1;
        if (body.find('|') != std::string::npos) {
            g.items = split(body, '|');
        } else if (body.find("..") != std::string::npos) {
            if (!expandRange(body, g.items, error)) return false;
        } else {
            pos = close + 1;
            continue;
        }
        groups.push_back(std::move(g));
        pos = close + 1;
    }
    return true;
}

// Groups with a single item repeat it in each line; every other group must have more than index
// items, which expandBraces ensures.
std::string substituteGroups(const std::string& line, const std::vector<BraceGroup>& groups, size_t index) {
    std::string out;
    size_t at = 0;
    for (const BraceGroup& g : groups) {
        out += line.substr(at, g.begin - at);
        out += g.items.size() == 1 ? g.items[0] : g.items[index];
        at = g.end;
    }
    out += line.substr(at);
    return out;
}

// Groups advance together and are not multiplied: "a{1..3}_{x|y|z}" gives a1_x, a2_y and a3_z. A
// group of one item, such as "{5..5}", fits any length. Results are appended to out, and nothing
// is added on failure.
bool expandBraces(const std::string& line, std::vector<std::string>& out, std::string& error) {
    std::vector<BraceGroup> groups;
    if (!findBraceGroups(line, groups, error)) return false;
    size_t count = 1;
    for (const BraceGroup& g : groups) {
        if (g.items.size() == 1) continue;
        if (count != 1 && g.items.size() != count) {
            error = "brace groups of different lengths in \"" + line + "\"";
            return false;
        }
        count = g.items.size();
    }
    if (groups.empty()) {
        out.push_back(line);
        return true;
    }
    for (size_t i = 0; i < count; ++i) out.push_back(substituteGroups(line, groups, i));
    return true;
}

// Splits at white space outside quotes. Quotes may start inside a token and are dropped, so
// name="a b" becomes the single token name=a b. There is no escape for a quote character.
bool tokenize(const std::string& line, std::vector<std::string>& tokens, std::string& error) {
    tokens.clear();
    std::string cur;
    bool inQuote = false, any = false;
    for (char c : line) {
        if (c == '"') {
            inQuote = !inQuote;
            // Marks a token as begun even when nothing is between the quotes, so "" gives an empty
            // token.
            any = true;
        } else if (!inQuote && std::isspace(static_cast<unsigned char>(c))) {
            if (any) tokens.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (inQuote) {
        error = "unclosed quote in \"" + line + "\"";
        return false;
    }
    if (any) tokens.push_back(cur);
    return true;
}

// A key that is present with an empty value returns that empty value, not the fallback.
std::string Options::get(const std::string& key, const std::string& fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

bool parseNumber(const std::string& text, double& out) {
    std::string t = trim(text);
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // The whole text must be used up, so "12px" fails; overflow, infinity and NaN are refused as
    // well.
    if (errno != 0 || end == t.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseInt(const std::string& text, int& out) {
    double v = 0;
    // Whole values are accepted however they are written, so "3.0" and "1e3" pass and "2.5" fails.
    if (!parseNumber(text, v) || v != std::floor(v) || std::fabs(v) > 2147483647.0) return false;
    out = static_cast<int>(v);
    return true;
}

// When only the second number is bad, x has already been changed.
bool parsePair(const std::string& text, double& x, double& y) {
    auto parts = split(text, ',');
    return parts.size() == 2 && parseNumber(parts[0], x) && parseNumber(parts[1], y);
}

// Empty text and an empty piece, as in "1,,2", both fail. After a failure out holds the numbers
// read so far.
bool parseNumbers(const std::string& text, std::vector<double>& out) {
    out.clear();
    for (const std::string& p : split(text, ',')) {
        double v = 0;
        if (!parseNumber(p, v)) return false;
        out.push_back(v);
    }
    return !out.empty();
}

// A test of form only: digits and dots on both sides of one "x", with no signs or spaces. "0x12"
// passes here as 0 by 12, and parseSize then refuses it because both sides must be positive.
bool looksLikeSize(const std::string& text) {
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == x) continue;
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && text[i] != '.') return false;
    }
    return true;
}

bool parseSize(const std::string& text, double& w, double& h) {
    if (!looksLikeSize(text)) return false;
    size_t x = text.find('x');
    return parseNumber(text.substr(0, x), w) && parseNumber(text.substr(x + 1), h) && w > 0 && h > 0;
}

// Keeps empty pieces, so the result has one piece more than there are separators: "a||b" gives
// three, and empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t p = text.find(separator, start);
        out.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

std::string trim(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return text.substr(a, b - a);
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The length test must come first, since the subtraction would wrap around for a suffix longer
    // than the text.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folder is cut off before the dot is searched for, so dots in folder names do no harm. Only
// the last extension goes: "ui/a.b.json" gives "a.b".
std::string baseNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string replaceFirst(const std::string& text, const std::string& from, const std::string& to) {
    size_t p = text.find(from);
    if (p == std::string::npos) return text;
    return text.substr(0, p) + to + text.substr(p + from.size());
}

std::string formatNumber(double v) {
    // Whole values are printed as integers, which avoids exponents and turns minus zero into "0";
    // the bound keeps the cast in range.
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        return buf;
    }
    char buf[32];
    // Takes the shortest form that reads back as the same value, so 0.1 prints as "0.1". Seventeen
    // digits are enough for any double, so the loop ends with an exact form.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

} // namespace zoo::resgen
