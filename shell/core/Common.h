#pragma once
// Common: static members shared by every scene. Here: the process-wide sound
// controller, through which every scene plays its sounds by key, and the
// preloading of the sound groups all scenes share.

#include "shell/core/KVAudioControllerT.h"
#include "shell/core/SoundTemplate.h"

class Common {
public:
    Common() = delete;

    // Built at library load and never destroyed, so it outlives the scheduler and
    // everything that may still play a sound while the process ends.
    static KVAudioControllerT<SoundTemplate>& sound;

    // Preloads the groups "Common", "Effect", "P031", "P032", "P047", "Lion",
    // "Peacock", "Bear", "Dolphi", "Squirrel", "Elephant", "Giraffe",
    // "Crocodile", "Bird" into Common::sound, in this order.
    static void loadCommonEffect();
};
