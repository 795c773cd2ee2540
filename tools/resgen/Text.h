#pragma once
// Text helpers of the description notation: brace expansion, tokens of one
// description line, number pairs, sizes and colours.
//
// Brace groups expand one line into several:
//   "{1..3}"      -> 1, 2, 3          "{01..12}" -> 01 .. 12 (zero-padded to the start's width)
//   "{0..40:20}"  -> 0, 20, 40         "{a|b|c}"  -> a, b, c
// Every group of a line with more than one element must have the same count;
// the groups are zipped: "{a|b}_{1..2}" gives "a_1" and "b_2". Braces that hold
// neither ".." nor "|" are kept as they stand.

#include <map>
#include <string>
#include <vector>

namespace zoo::resgen {

struct BraceGroup {
    size_t begin = 0, end = 0;        // the group's text is line[begin, end)
    std::vector<std::string> items;
};

// The expansion groups of a line; false with a message for a malformed group.
bool findBraceGroups(const std::string& line, std::vector<BraceGroup>& groups, std::string& error);
// The line with every group replaced by its item `index` (groups of one item
// keep that item).
std::string substituteGroups(const std::string& line, const std::vector<BraceGroup>& groups, size_t index);
// All lines a line expands to (the line itself when it has no group).
bool expandBraces(const std::string& line, std::vector<std::string>& out, std::string& error);

// One line split at blanks; double quotes group blanks into one token and are
// removed ("text=\"a b\"" -> text=a b).
bool tokenize(const std::string& line, std::vector<std::string>& tokens, std::string& error);

// Options of a line: "key=value" tokens and bare flags (value empty).
struct Options {
    std::map<std::string, std::string> values;
    bool has(const std::string& key) const { return values.count(key) != 0; }
    std::string get(const std::string& key, const std::string& fallback = std::string()) const;
};

bool parseNumber(const std::string& text, double& out);
bool parseInt(const std::string& text, int& out);
// "x,y"
bool parsePair(const std::string& text, double& x, double& y);
// A list of numbers separated by commas.
bool parseNumbers(const std::string& text, std::vector<double>& out);
// "WxH" (both positive)
bool parseSize(const std::string& text, double& w, double& h);
bool looksLikeSize(const std::string& text);

std::vector<std::string> split(const std::string& text, char separator);
std::string trim(const std::string& text);
bool startsWith(const std::string& text, const std::string& prefix);
bool endsWith(const std::string& text, const std::string& suffix);

// The folder part of a path ("a/b/c.png" -> "a/b"; "c.png" -> "").
std::string folderOf(const std::string& path);
// The name without folder and extension ("a/b/c.png" -> "c").
std::string baseNameOf(const std::string& path);
// The path with its first occurrence of `from` replaced.
std::string replaceFirst(const std::string& text, const std::string& from, const std::string& to);

// Shortest text for a number ("3", "0.5", "-12.25").
std::string formatNumber(double v);

} // namespace zoo::resgen
