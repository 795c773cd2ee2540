// The compiled-in sound table against the rows as written down for review
// (data/sound-table-expected.txt), field by field.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "shell/core/ConfigDataTemplate.h"
#include "shell/core/SoundTemplate.h"
#include "tests/support/GameFixture.h"

namespace {

using Table = ConfigDataTemplate<SoundTemplate>;

// Empty pieces are kept and the tail is always added, so "a; b" split on "; " gives "a" and "b",
// and an empty text gives one empty piece. The separator must not be empty, or the search would
// never move forward.
std::vector<std::string> splitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        out.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    out.push_back(text.substr(from));
    return out;
}

// A text shorter than the prefix simply compares unequal; compare cuts the range at the text's
// end.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// "Head (count): body." -> count and body; false for another line.
bool countedList(const std::string& line, const std::string& head, size_t& count, std::string& body) {
    if (!startsWith(line, head + " (") || line.back() != '.') return false;
    const size_t close = line.find("): ");
    if (close == std::string::npos) return false;
    // For "Head (2): x; y." the head is 4 long and close is 7, so the count is the one character
    // at 6, "2", and the body is the 4 characters from 10, "x; y", without the final full stop.
    count = std::stoul(line.substr(head.size() + 2, close - head.size() - 2));
    body = line.substr(close + 3, line.size() - close - 4);
    return true;
}

std::string unquote(const std::string& text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"' ? text.substr(1, text.size() - 2) : text;
}

// The expected rows, in the order written, read from the review notation.
std::vector<SoundTemplate> expectedRows() {
    std::ifstream in(std::string(ZOO_SHELL_TEST_DATA) + "/sound-table-expected.txt");
    EXPECT_TRUE(in.good());
    std::vector<SoundTemplate> rows;
    std::set<std::string> loops;
    // Loops and limits are gathered apart and joined after the last line, so they may stand before
    // or after their rows in the text.
    std::map<std::string, std::pair<float, std::string>> limits;
    std::string line, body;
    size_t count = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The arrow tells a group line from other lines that start with a dash.
        if (startsWith(line, "- ") && line.find(" → ") != std::string::npos) {
            const std::string group = line.substr(2, line.find(' ', 2) - 2);
            if (!countedList(line, "- " + group, count, body)) {
                ADD_FAILURE() << "not a group line: " << line;
                continue;
            }
            const std::vector<std::string> items = splitOn(body, "; ");
            // The written count checks the split, so a mistyped separator shows up here.
            EXPECT_EQ(items.size(), count) << group;
            for (const std::string& item : items) {
                const std::vector<std::string> sides = splitOn(item, " → ");
                SoundTemplate row;
                row.key = group + ":" + sides.at(0);
                // "a + b" becomes "sound/a.mp3:sound/b.mp3". The order matters, because the files
                // are later compared as one string.
                for (const std::string& base : splitOn(sides.at(1), " + "))
                    row.files += (row.files.empty() ? "" : ":") + std::string("sound/") + base + ".mp3";
                row.mode = "NoRepetitionRandom";
                rows.push_back(row);
            }
        } else if (countedList(line, "Looping rows", count, body)) {
            for (const std::string& key : splitOn(body, ", ")) loops.insert(unquote(key));
            EXPECT_EQ(loops.size(), count);
        } else if (startsWith(line, "| \"")) {
            // | "key" | duration | no | "exclusion" or - |
            const std::vector<std::string> cells = splitOn(line.substr(2, line.size() - 4), " | ");
            if (cells.size() != 4 || cells[2] != "no") {
                ADD_FAILURE() << "not a limit line: " << line;
                continue;
            }
            limits[unquote(cells[0])] = {std::stof(cells[1]), cells[3] == "-" ? "" : unquote(cells[3])};
        }
    }
    // Checked before the join below empties the map. A key written twice is held once, so it would
    // lower this number.
    EXPECT_EQ(limits.size(), 35u);
    for (SoundTemplate& row : rows) {
        // Erasing both answers whether the key loops and ticks it off, so whatever is left
        // afterwards names no row.
        row.loop = loops.erase(row.key) > 0;
        auto it = limits.find(row.key);
        // A row without a limit line keeps the default duration and exclusion of SoundTemplate,
        // and those are compared too.
        if (it != limits.end()) {
            row.duration = it->second.first;
            row.exclusion = it->second.second;
            limits.erase(it);
        }
    }
    EXPECT_TRUE(loops.empty()) << "looping keys without a row";
    EXPECT_TRUE(limits.empty()) << "limited keys without a row";
    // The notation does not yield this row with the bare ":" key, so it is added by hand, with no
    // files and the default mode.
    SoundTemplate empty;
    empty.key = ":";
    empty.volume = 0;
    rows.push_back(empty);
    return rows;
}

class SoundTableTest : public zt::GameTest {};

TEST_F(SoundTableTest, EveryCompiledRowMatchesTheWrittenTableFieldByField) {
    const std::vector<SoundTemplate> expected = expectedRows();
    ASSERT_EQ(expected.size(), 266u);
    SoundTemplate::InitData();
    EXPECT_EQ(Table::mapdata.size(), 266u) << "266 rows, 266 distinct keys";
    for (const SoundTemplate& e : expected) {
        // Stops the test before the row pointer of an absent key is used.
        ASSERT_TRUE(isSoundKeyExist(e.key)) << e.key;
        const SoundTemplate* row = Table::Tem(e.key);
        EXPECT_EQ(row->files, e.files) << e.key;
        EXPECT_EQ(row->mode, e.mode) << e.key;
        EXPECT_FLOAT_EQ(row->duration, e.duration) << e.key;
        EXPECT_FLOAT_EQ(row->delay, 0.0f) << e.key;
        EXPECT_EQ(row->loop, e.loop) << e.key;
        EXPECT_EQ(row->exclusion, e.exclusion) << e.key;
        EXPECT_FLOAT_EQ(row->volume, e.volume) << e.key;
    }
    // Every sound file of the table is a distinct placeholder of the generated tree.
    std::set<std::string> files;
    // The set counts a file shared by several rows once, and the empty piece from a row without
    // files is left out.
    for (const auto& entry : Table::mapdata)
        for (const std::string& f : splitOn(entry.second->files, ":"))
            if (!f.empty()) files.insert(f);
    EXPECT_EQ(files.size(), 276u);
    EXPECT_TRUE(QXUtils::fileExists("sound/0.mp3"));
    EXPECT_TRUE(QXUtils::fileExists("sound/Common_sfx_04.mp3"));
}

} // namespace
