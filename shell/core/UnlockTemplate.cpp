/*
 * Holds the thresholds as a constant array and copies them into the shared table when InitData
 * finds a build due.
 */
#include "shell/core/UnlockTemplate.h"

#include "shell/core/ConfigDataTemplate.h"

namespace {

struct Threshold {
    const char* key;
    int value;
};

// The animal values also appear in the Admin:more texts of MessageTemplate.cpp (animal03 is 20,
// and more03 says "20 @"), so change both together. The scoreLevel values do not rise steadily:
// level 04 has 45 but level 06 has 15.
const Threshold kRows[] = {
    {"animal01", 3},       {"animal02", 10},      {"animal03", 20},      {"animal04", 35},
    {"animal05", 55},      {"animal06", 75},      {"animal07", 100},

    {"timeLevel_01", 6},   {"timeLevel_02", 6},   {"timeLevel_03", 6},   {"timeLevel_04", 8},
    {"timeLevel_05", 8},   {"timeLevel_06", 8},   {"timeLevel_07", 10},  {"timeLevel_08", 10},
    {"timeLevel_09", 10},

    {"scoreLevel_01", 20}, {"scoreLevel_02", 20}, {"scoreLevel_03", 20}, {"scoreLevel_04", 45},
    {"scoreLevel_05", 35}, {"scoreLevel_06", 15}, {"scoreLevel_07", 20}, {"scoreLevel_08", 30},
    {"scoreLevel_09", 40},
};

} // namespace

void UnlockTemplate::InitData() {
    using Table = ConfigDataTemplate<UnlockTemplate>;
    if (!Table::beginBuild()) return;
    for (const Threshold& t : kRows) Table::add(std::make_unique<UnlockTemplate>(UnlockTemplate{t.key, t.value}));
}
