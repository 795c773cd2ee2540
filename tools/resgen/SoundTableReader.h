#pragma once
// Reading the game's sound table file (shell/core/sound-table.txt) into the
// generator's sound rows: one row a line, "key | files | mode | duration |
// delay | loop | exclusion | volume", files as base names joined by "+",
// "#" comment lines and blank lines skipped. The game's compiled-in table is
// made from the same file (shell/core/SoundTableRows.cmake); this reader checks
// the same rules and keeps what the placeholder files need: key, base names,
// loop flag and time limit.

#include <string>
#include <vector>

#include "tools/resgen/Model.h"

namespace zoo::resgen {

// Appends the rows of the text to table.rows. False with one message per bad
// line ("source:line: ...") in errors; a key listed twice is an error.
bool readSoundTable(const std::string& text, const std::string& source, SoundTable& table,
                    std::vector<std::string>& errors);

} // namespace zoo::resgen
