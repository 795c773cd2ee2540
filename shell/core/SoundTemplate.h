#pragma once
// The sound table: for every sound key ("Common:button", a group and a name),
// the file or files it stands for and how they play. Its rows are compiled in
// from the data file shell/core/sound-table.txt, which the resource generator
// also reads for the placeholder sound files. The sound controller
// (KVAudioControllerT, Common::sound) plays by these rows; scene code tests a
// key with isSoundKeyExist before taking its row.

#include <string>

struct SoundTemplate {
    std::string key;
    std::string files;      // one or more paths joined by ":"
    std::string mode;       // "NoRepetitionRandom", "Order", anything else: plain random
    float duration = 0;     // seconds; more than 0 cuts the sound after that time
    float delay = 0;        // seconds; more than 0 starts the sound after that time
    bool loop = false;
    std::string exclusion;  // keys joined by ","; the sound does not start while one of them sounds
    float volume = 1.0f;

    // Fills ConfigDataTemplate<SoundTemplate> (266 rows) unless it is built for
    // the current language.
    static void InitData();
};

// Whether the sound table has a row for the key (building the table if needed).
bool isSoundKeyExist(const std::string& key);
