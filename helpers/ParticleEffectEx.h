#pragma once
// ParticleEffectEx: the game's particle effect. The engine's particle system
// from a particle plist ("particles/NAME.plist") that, when it is made, also
// plays the sound that belongs to that file: the key "Effect:" + the file's base
// name, when the sound table has it ("particles/star.plist" plays "Effect:star";
// "particles/end.plist" has no row and plays silently). The game end, the zoo
// map and the mini-games create it. Render thread only.

#include <string>

#include "engine/render/ParticleSystem.h"

class ParticleEffectEx : public ze::ParticleSystem {
public:
    // Autoreleased, after its sound; null (no sound, a log line) when the file
    // cannot be read as a particle system.
    static ParticleEffectEx* create(const std::string& file);
    // Plays "Effect:" + the base name (after the last "/", before the last "."
    // after it) through Common::sound with the row's own settings; nothing for a
    // path without "/" or a name without ".", or a key without a row.
    static void playSoundEffect(const std::string& file);

    ParticleEffectEx() = default;
    ~ParticleEffectEx() override = default;
};
