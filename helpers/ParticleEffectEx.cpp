/*
 * Creates a particle system from a file and, only once that has loaded, plays the sound whose key
 * is derived from the file's name.
 */
#include "helpers/ParticleEffectEx.h"

#include "framework/QXLog.h"
#include "shell/core/Common.h"
#include "shell/core/SoundTemplate.h"

ParticleEffectEx* ParticleEffectEx::create(const std::string& file) {
    ParticleEffectEx* effect = new ParticleEffectEx();
    if (!effect->initWithFile(file)) {
        qxLog("ParticleEffectEx::create", "no particle system from " + file);
        effect->release();
        return nullptr;
    }
    effect->autorelease();
    playSoundEffect(file);
    return effect;
}

void ParticleEffectEx::playSoundEffect(const std::string& file) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return;
    std::string name = file.substr(slash + 1);
    // Searched in the name alone, so a dot in a folder does not count; "a/b.c.plist" gives
    // "Effect:b.c".
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return;
    name.erase(dot);
    const std::string key = "Effect:" + name;
    if (isSoundKeyExist(key)) Common::sound.play(key);
}
