#include "shell/core/Common.h"

// The first reference is kept for the whole process.
KVAudioControllerT<SoundTemplate>& Common::sound = *new KVAudioControllerT<SoundTemplate>();

void Common::loadCommonEffect() {
    for (const char* group : {"Common", "Effect", "P031", "P032", "P047", "Lion", "Peacock", "Bear", "Dolphi",
                              "Squirrel", "Elephant", "Giraffe", "Crocodile", "Bird"})
        sound.preload(group);
}
