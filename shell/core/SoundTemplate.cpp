/*
 * Copies the generated sound rows into the shared sound table on demand and tests keys against it.
 */
#include "shell/core/SoundTemplate.h"

#include "shell/core/ConfigDataTemplate.h"

namespace {

// The generated rows fill these fields by position, and InitData passes them on in SoundTemplate's
// order, so a new field must be placed alike everywhere.
struct SoundRow {
    const char* key;
    const char* files;
    const char* mode;
    float duration;
    float delay;
    bool loop;
    const char* exclusion;
    float volume;
};

// Made by the build from sound-table.txt (SoundTableRows.cmake), in its order.
const SoundRow kRows[] = {
#include "SoundTableRows.inc"
};

} // namespace

void SoundTemplate::InitData() {
    using Table = ConfigDataTemplate<SoundTemplate>;
    if (!Table::beginBuild()) return;
    for (const SoundRow& r : kRows)
        Table::add(std::make_unique<SoundTemplate>(
            SoundTemplate{r.key, r.files, r.mode, r.duration, r.delay, r.loop, r.exclusion, r.volume}));
}

bool isSoundKeyExist(const std::string& key) { return ConfigDataTemplate<SoundTemplate>::Tem(key) != nullptr; }
