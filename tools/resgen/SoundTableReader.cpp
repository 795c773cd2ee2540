/*
 * Turns the text of the sound table into rows, one line at a time, and goes on after a bad line so
 * that one call reports the problems of the whole text. Each line is trimmed, split at "|" and
 * checked field by field; only a row that passes everything is appended. Good rows are therefore
 * in the table even when the result is false. Duplicate keys are looked up in the table itself, so
 * rows it held before the call count too.
 */
#include "tools/resgen/SoundTableReader.h"

#include <sstream>

#include "tools/resgen/Text.h"

namespace zoo::resgen {

namespace {

// Digits, optionally a "." and more digits: what the game's table build accepts.
bool isPlainNumber(const std::string& text) {
    // Stricter than parseNumber: "5" and "0.25" pass, while "5.", ".5", "-1" and "1e3" do not. A
    // second dot ends up in the fraction and fails the digit test there.
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "0" : text.substr(dot + 1);
    auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    return digits(whole) && digits(fraction);
}

} // namespace

bool readSoundTable(const std::string& text, const std::string& source, SoundTable& table,
                    std::vector<std::string>& errors) {
    // The list may already hold messages from earlier calls, so success means that none were added
    // here.
    const size_t before = errors.size();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so messages give the true line in
        // the source.
        ++number;
        // Trimming also removes the carriage return of a Windows line ending and lets a comment be
        // indented.
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const std::string where = source + ":" + std::to_string(number) + ": ";
        std::vector<std::string> fields = split(line, '|');
        if (fields.size() != 8) {
            errors.push_back(where + std::to_string(fields.size()) + " fields instead of 8");
            continue;
        }
        for (std::string& f : fields) f = trim(f);
        SoundRow row;
        row.key = fields[0];
        if (row.key.empty()) {
            errors.push_back(where + "a row without a key");
            continue;
        }
        bool ok = true;
        // An empty field means a row without files and is accepted. It has to be tested first,
        // because split returns one empty piece for empty text, which the loop would refuse.
        if (!fields[1].empty()) {
            for (const std::string& piece : split(fields[1], '+')) {
                const std::string base = trim(piece);
                if (base.empty()) {
                    errors.push_back(where + "an empty file name");
                    ok = false;
                    break;
                }
                row.files.push_back(base);
            }
        }
        if (fields[5] != "true" && fields[5] != "false") {
            errors.push_back(where + "loop is true or false, not \"" + fields[5] + "\"");
            ok = false;
        }
        // Duration, delay and volume. A failed check only clears ok, so one row can report several
        // problems.
        for (int i : {3, 4, 7}) {
            if (!isPlainNumber(fields[static_cast<size_t>(i)])) {
                errors.push_back(where + "\"" + fields[static_cast<size_t>(i)] + "\" is not a number");
                ok = false;
            }
        }
        if (line.find_first_of("\"\\") != std::string::npos) {
            errors.push_back(where + "quotes and backslashes are not allowed");
            ok = false;
        }
        if (!ok) continue;
        if (table.hasKey(row.key)) {
            errors.push_back(where + "the sound key \"" + row.key + "\" is listed twice");
            continue;
        }
        row.loop = fields[5] == "true";
        // The duration column becomes the row's time limit.
        parseNumber(fields[3], row.limit);
        table.rows.push_back(row);
    }
    return errors.size() == before;
}

} // namespace zoo::resgen
