#pragma once
// The sound controller's record of one key (KVAudioControllerT): the sound id of
// its last start and what is left of its delay and time limit.

#include <string>

struct ConParam {
    enum State {
        kCreated = 0,  // never started
        kWaiting = 1,  // the delay counts down; nothing plays yet
        kTimed = 2,    // playing; the time limit counts down and cuts the sound
        kStarted = 3,  // started without a time limit, or ended (cut, stopped)
    };

    int effectId = -1;      // sound id of the last start; -1 for none
    float duration = 0;     // remaining time limit while timed, seconds
    float delay = 0;        // remaining delay while waiting, seconds
    std::string effectName = "none";  // registry key of the chosen file: its base name
    bool paused = false;
    bool loop = true;       // loop flag of the last play
    int state = kCreated;
    float volume = 1.0f;    // volume of the last play
};
