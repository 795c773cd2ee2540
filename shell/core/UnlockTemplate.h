#pragma once
// The threshold table of plain keys and integers: the hearts each band member
// needs ("animal01" .. "animal07", read by GameManager) and the dolphin show's
// level values ("timeLevel_01" .. "_09", "scoreLevel_01" .. "_09").

#include <string>

struct UnlockTemplate {
    std::string key;
    int value = 0;

    // Fills ConfigDataTemplate<UnlockTemplate> (25 rows) unless it is built for
    // the current language.
    static void InitData();
};
