// The sound layer: mute switches, the background music and the effect registry.
#include "framework/QXUtils.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Activity.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"

namespace {

constexpr const char* kMusicMuteKey = "isBGMusicMute";
constexpr const char* kEffectMuteKey = "isEffectMute";

// The one record of what this layer believes is playing and registered. The audio engine is
// reached through ids kept here, so a lost id means a sound that can no longer be addressed
// singly.
struct SoundState {
    int musicMute = -1;   // -1 until read from the store
    int effectMute = -1;
    // The volume asked for, not the one in effect; while music is muted the engine plays at 0 and
    // this value waits for the unmute.
    float musicVolume = 1.0f;
    int musicId = ze::AudioEngine::kInvalidId;
    std::string musicFile;
    // True from playBackgroundMusic() until stopBackgroundMusic(); pausing leaves it true.
    bool musicPlaying = false;
    // Both lists must grow and shrink together, since an index found in one is used in the other.
    std::vector<std::string> effectKeys;   // parallel to effectFiles
    std::vector<std::string> effectFiles;
};

SoundState& state() {
    static SoundState s;
    return s;
}

ze::AudioEngine* audio() { return ze::AudioEngine::getInstance(); }

// Reads the store on the first call and answers from memory afterwards. The flag is a reference
// into SoundState, so the value read stays there; a missing key counts as 0, not muted.
int readSwitch(int& flag, const char* key) {
    if (flag == -1) flag = ze::UserDefault::getInstance()->getIntegerForKey(key, 0);
    return flag;
}

// Stores the switch; false when it already had that value.
bool writeSwitch(int& flag, const char* key, bool mute) {
    const int value = mute ? 1 : 0;
    // A switch still at -1 equals neither 0 nor 1, so the first write goes through even if it
    // repeats the stored value.
    if (flag == value) return false;
    flag = value;
    ze::UserDefault* store = ze::UserDefault::getInstance();
    store->setIntegerForKey(key, value);
    store->flush();
    ze::reportActivity("store", std::string(key) + "=" + std::to_string(value));
    return true;
}

// While effects are muted the factor 0 is stored before each start (see playEffectByIndex).
void silenceIfMuted() {
    if (QXUtils::getIsEffectMute()) audio()->storeVolumeFactor(0.0f);
}

// Starts a registered effect; a sound that starts is recorded under `recordAs`,
// or its registry key when that is empty.
int startEffect(int index, bool loop, float volume, const std::string& recordAs) {
    const SoundState& s = state();
    // An unknown key arrives here as index -1 and ends as an invalid id. The sign is tested before
    // the cast, which would turn -1 into a huge number.
    if (index < 0 || static_cast<size_t>(index) >= s.effectFiles.size()) return ze::AudioEngine::kInvalidId;
    const int id = audio()->play(s.effectFiles[static_cast<size_t>(index)], loop, volume, nullptr, false);
    if (id != ze::AudioEngine::kInvalidId)
        ze::reportActivity("sound", recordAs.empty() ? s.effectKeys[static_cast<size_t>(index)] : recordAs);
    return id;
}

} // namespace

// --- Mute switches ---------------------------------------------------------------------

bool QXUtils::getIsBGMusicMute() { return readSwitch(state().musicMute, kMusicMuteKey) == 1; }

void QXUtils::setIsBGMusicMute(bool mute) {
    SoundState& s = state();
    if (!writeSwitch(s.musicMute, kMusicMuteKey, mute)) return;
    // Muting sets the volume to 0 instead of stopping the track, so unmuting needs no restart and
    // returns to the remembered volume.
    if (s.musicPlaying && s.musicId != ze::AudioEngine::kInvalidId)
        audio()->setVolume(s.musicId, mute ? 0.0f : s.musicVolume, true);
}

bool QXUtils::getIsEffectMute() { return readSwitch(state().effectMute, kEffectMuteKey) == 1; }

void QXUtils::setIsEffectMute(bool mute) {
    SoundState& s = state();
    if (!writeSwitch(s.effectMute, kEffectMuteKey, mute)) return;
    // The music id is left out because music has its own switch and must keep its volume when
    // effects are muted.
    audio()->setVolumeFactorExcept(mute ? 0.0f : 1.0f, s.musicId);
}

// --- Background music ------------------------------------------------------------------

int QXUtils::playBackgroundMusic(const std::string& path, float volume, const std::string& recordAs) {
    SoundState& s = state();
    // The same file is not restarted while the engine still knows its id. The new volume is then
    // ignored, and a paused track stays paused until resumeBackgroundMusic().
    if (path == s.musicFile && s.musicId != ze::AudioEngine::kInvalidId &&
        audio()->getState(s.musicId) != ze::AudioState::None)
        return s.musicId;
    s.musicFile = path;
    s.musicPlaying = true;
    s.musicVolume = volume;
    // A muted track is still started, at volume 0, so that unmuting later has something to turn
    // up.
    const float startVolume = getIsBGMusicMute() ? 0.0f : volume;
    // The old track must stop before its id is overwritten, or nothing here could stop it
    // afterwards.
    if (s.musicId != ze::AudioEngine::kInvalidId) audio()->stop(s.musicId);
    // If the start fails the id is invalid, so the check at the top does not match and the next
    // call with this path tries again.
    s.musicId = audio()->play(path, true, startVolume, nullptr, true);
    if (s.musicId != ze::AudioEngine::kInvalidId) ze::reportActivity("music", recordAs.empty() ? path : recordAs);
    return s.musicId;
}

void QXUtils::stopBackgroundMusic() {
    SoundState& s = state();
    if (s.musicId != ze::AudioEngine::kInvalidId) audio()->stop(s.musicId);
    s.musicId = ze::AudioEngine::kInvalidId;
    s.musicPlaying = false;
    // Forgets id, flag and path together, so the next play call starts afresh even for the same
    // file. The volume is kept.
    s.musicFile.clear();
}

void QXUtils::pauseBackgroundMusic() {
    if (state().musicId != ze::AudioEngine::kInvalidId) audio()->pause(state().musicId);
}

void QXUtils::resumeBackgroundMusic() {
    if (state().musicId != ze::AudioEngine::kInvalidId) audio()->resume(state().musicId);
}

void QXUtils::setBackgroundMusicVolume(float volume) {
    SoundState& s = state();
    // Remembered even while muted; setIsBGMusicMute(false) applies it later.
    s.musicVolume = volume;
    if (!getIsBGMusicMute() && s.musicId != ze::AudioEngine::kInvalidId) audio()->setVolume(s.musicId, volume, true);
}

float QXUtils::getBackgroundMusicVolume() { return state().musicVolume; }

int QXUtils::getBackgroundMusicId() { return state().musicId; }

// --- Effect registry --------------------------------------------------------------------

void QXUtils::addEffect(const std::string& key, const std::string& path) {
    // A missing file is left out of the registry, so playing its key later gives an invalid id.
    if (!ze::FileUtils::getInstance()->isFileExist(path)) {
        ze::logWrite(ze::LogLevel::Debug, "QXUtils", "WARNING addEffect: Not found sound file: %s", path.c_str());
        return;
    }
    // Duplicate keys are not checked here, and lookups return the first match, so a second entry
    // can be reached by its index but not by its key.
    state().effectKeys.push_back(key);
    state().effectFiles.push_back(path);
    audio()->preload(path);
}

std::string QXUtils::getEffectKeyOfFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // Ignores a dot that belongs to a folder name: "a.b/click" gives "click". Just the last
    // extension is removed, so "sfx/jump.v2.mp3" gives "jump.v2".
    const size_t end = (dot == std::string::npos || dot < start) ? path.size() : dot;
    return path.substr(start, end - start);
}

void QXUtils::addEffect(const std::string& path) { addEffect(getEffectKeyOfFile(path), path); }

void QXUtils::addEffectOnce(const std::string& path) {
    const std::string key = getEffectKeyOfFile(path);
    // Compares keys, not paths, so "a/hit.ogg" blocks a later "b/hit.ogg".
    if (getEffectIndexByKey(key) < 0) addEffect(key, path);
}

int QXUtils::getEffectIndexByKey(const std::string& key) {
    const std::vector<std::string>& keys = state().effectKeys;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return static_cast<int>(i);
    return -1;
}

std::string QXUtils::getEffectFileNameByKey(const std::string& key) {
    const int index = getEffectIndexByKey(key);
    return index < 0 ? std::string() : state().effectFiles[static_cast<size_t>(index)];
}

// Drops the cached data but keeps the registry entry, so the key can still be looked up and
// played.
void QXUtils::releaseEffect(const std::string& path) { audio()->uncache(path); }

void QXUtils::releaseEffectByKey(const std::string& key) {
    const std::string path = getEffectFileNameByKey(key);
    if (!path.empty()) audio()->uncache(path);
}

void QXUtils::clearEffect() {
    SoundState& s = state();
    // The files must be released before the lists are emptied, as the paths come from them.
    // Indexes obtained earlier are no longer usable afterwards.
    for (const std::string& file : s.effectFiles) audio()->uncache(file);
    s.effectKeys.clear();
    s.effectFiles.clear();
}

// --- Playing and controlling sounds ---------------------------------------------------------

int QXUtils::playEffect(const std::string& key, bool loop, float volume, const std::string& recordAs) {
    silenceIfMuted();
    return startEffect(getEffectIndexByKey(key), loop, volume, recordAs);
}

// Differs from playEffect() in not storing the 0 factor before the start, and in recording the
// sound under its registry key.
int QXUtils::playEffectForce(const std::string& key, bool loop, float volume) {
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

int QXUtils::playEffectByIndex(int index, bool loop, float volume) {
    // The factor can only be applied once the audio engine is up; storing 0 before
    // each start keeps a muted start silent whenever the engine came up.
    silenceIfMuted();
    return startEffect(index, loop, volume, std::string());
}

int QXUtils::playEffectForceByIndex(int index, bool loop, float volume) {
    return startEffect(index, loop, volume, std::string());
}

void QXUtils::stopEffect(int id) { audio()->stop(id); }

void QXUtils::pauseEffect(int id) { audio()->pause(id); }

void QXUtils::resumeEffect(int id) { audio()->resume(id); }

// Passing the music id keeps the background track out of this; pause and resume below do the same.
void QXUtils::stopAllEffect() { audio()->stopAllExcept(state().musicId); }

void QXUtils::pauseAllEffect() { audio()->pauseAllExcept(state().musicId); }

void QXUtils::resumeAllEffect() { audio()->resumeAllExcept(state().musicId); }

// Covers the music too, unlike pauseAllEffect(). resumeSound() is the counterpart.
void QXUtils::pauseSound3x() { audio()->pauseAll(); }

void QXUtils::resumeSound() { audio()->resumeAll(); }

bool QXUtils::isEffectPlaying(int id) {
    const ze::AudioState st = audio()->getState(id);
    // A sound still being set up counts as playing, so asking right after the start does not
    // report it as finished.
    return st == ze::AudioState::Initialising || st == ze::AudioState::Playing;
}

bool QXUtils::isEffectPaused(int id) { return audio()->getState(id) == ze::AudioState::Paused; }

bool QXUtils::isEffectPlayingOrPaused(int id) { return audio()->getState(id) != ze::AudioState::None; }

// Replaces the bookkeeping without any audio call, so stop sounds and clear effects first if they
// should end. The mute switches return to -1 and are read from the store again.
void QXUtils::resetSoundState() { state() = SoundState(); }
