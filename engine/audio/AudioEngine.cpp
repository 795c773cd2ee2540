/*
 * Keeps the record of every existing sound and mirrors it into a mixer voice with the same id,
 * which the output reads. Playing time is derived from the engine clock, not from the output, so
 * sounds advance and finish the same way without an audio device. A finished sound stays in the
 * map until update() removes it, so update() has to be called regularly. The output opens on the
 * first play or preload, and end() returns everything but the id counter to the initial state.
 */
#include "engine/audio/AudioEngine.h"

#include <utility>

#include "engine/audio/AudioOutput.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace ze {
namespace {

// NaN counts as 0.
float clamp01(float v) {
    // Written as a negated comparison because each comparison with NaN is false.
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

} // namespace

AudioEngine::AudioEngine() = default;
AudioEngine::~AudioEngine() { end(); }

AudioEngine* AudioEngine::getInstance() {
    // Never destroyed: an output thread may still read the mixer during exit.
    static AudioEngine* instance = new AudioEngine;
    return instance;
}

std::string AudioEngine::outputName() const { return output_ ? output_->name() : std::string(); }

// The flag is set before the device is tried, so a failed device is not tried again until end()
// clears it. The silent output takes its place, and also serves when another output than SDL was
// chosen.
void AudioEngine::initialise() {
    if (initialised_) return;
    initialised_ = true;
    if (outputChoice_ == Output::Sdl) {
        output_ = createSdlAudioOutput();
        if (!output_->open(&mixer_)) {
            ZE_WARN("audio: no audio device; sounds are mixed for no output");
            output_.reset();
        }
    }
    if (!output_) {
        output_ = createNullAudioOutput();
        output_->open(&mixer_);
    }
}

// Answers from the cache or decodes afresh, but never stores the result; only preload does.
// Playing a file that was not preloaded therefore decodes it every time. action only labels the
// log lines.
PcmDataPtr AudioEngine::load(const std::string& file, const char* action) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        ZE_WARN("audio: %s: sound file not found: %s", action, file.c_str());
        return nullptr;
    }
    auto it = cache_.find(path);
    if (it != cache_.end()) return it->second;
    std::string bytes;
    if (!FileUtils::getInstance()->readFile(path, bytes)) {
        ZE_WARN("audio: %s: cannot read %s", action, path.c_str());
        return nullptr;
    }
    auto pcm = std::make_shared<PcmData>();
    if (!decodeSound(bytes, file, *pcm)) return nullptr;  // the decoder wrote the log line
    return pcm;
}

bool AudioEngine::preload(const std::string& file) {
    initialise();
    PcmDataPtr pcm = load(file, "preload");
    if (!pcm) return false;
    // The same full path that load looks up. For a file already cached, this puts the same data
    // back.
    cache_[FileUtils::getInstance()->fullPathForFilename(file)] = std::move(pcm);
    return true;
}

// Existing sounds are unaffected, since each holds its own reference to the samples.
void AudioEngine::uncache(const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (!path.empty()) cache_.erase(path);
}

void AudioEngine::uncacheAll() { cache_.clear(); }

bool AudioEngine::isCached(const std::string& file) const {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    return !path.empty() && cache_.count(path) != 0;
}

// Starts a sound at the current factor and returns its id, or kInvalidId when the limit is reached
// or loading fails. The profile argument is ignored.
int AudioEngine::play(const std::string& file, bool loop, float volume, const AudioProfile*, bool exempt) {
    initialise();
    // Tested before loading, so a refused sound costs no decoding. Paused sounds, and finished
    // ones that update() has not removed yet, count too.
    if (static_cast<int>(sounds_.size()) >= kMaxSounds) {
        ZE_WARN("audio: play: %d sounds already exist, not starting %s", kMaxSounds, file.c_str());
        return kInvalidId;
    }
    PcmDataPtr pcm = load(file, "play");
    if (!pcm) return kInvalidId;

    const int64_t now = nowMicros();
    Sound s;
    s.id = nextId_++;
    // The name as requested, not the resolved path; getPath returns this one.
    s.path = file;
    s.pcm = std::move(pcm);
    s.loop = loop;
    s.exempt = exempt;
    s.volume = clamp01(volume);
    s.state = AudioState::Playing;
    s.resumedAt = now;
    s.gain = audibleOf(s);
    mixer_.addVoice(s.id, s.pcm, loop, s.gain);
    playLog_.push_back(PlayRecord{file, s.id, loop, s.volume, exempt, now});
    // Copied out because s is moved into the map on the next line.
    const int id = s.id;
    sounds_.emplace(id, std::move(s));
    return id;
}

AudioEngine::Sound* AudioEngine::find(int id) {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? nullptr : &it->second;
}

const AudioEngine::Sound* AudioEngine::find(int id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? nullptr : &it->second;
}

// A volume of 0.8 under a factor of 0.5 gives 0.4; an exempt sound stays at 0.8. The factor is
// clamped here because storeVolumeFactor keeps it as given.
float AudioEngine::audibleOf(const Sound& s) const { return s.exempt ? s.volume : s.volume * clamp01(factor_); }

void AudioEngine::applyVolume(Sound& s) {
    s.gain = audibleOf(s);
    mixer_.setGain(s.id, s.gain);
}

// Adds the current stretch to the time saved at the last pause. With 2 s saved and a resume 1 s
// ago, the answer is 3 s. A clock reading before resumedAt adds nothing.
int64_t AudioEngine::playedMicros(const Sound& s, int64_t now) const {
    int64_t t = s.playedMicros;
    if (s.state == AudioState::Playing && now > s.resumedAt) t += now - s.resumedAt;
    return t;
}

void AudioEngine::pauseSound(Sound& s, int64_t now) {
    if (s.state != AudioState::Playing) return;
    // Must come before the state changes, because playedMicros counts the running stretch only
    // while the sound is Playing.
    s.playedMicros = playedMicros(s, now);
    s.state = AudioState::Paused;
    mixer_.setPaused(s.id, true);
}

void AudioEngine::resumeSound(Sound& s, int64_t now) {
    if (s.state != AudioState::Paused) return;
    s.state = AudioState::Playing;
    // Restarting the stretch here keeps the paused time out of the total.
    s.resumedAt = now;
    mixer_.setPaused(s.id, false);
}

void AudioEngine::stop(int id) {
    // An unknown id erases nothing, so the mixer is not called.
    if (sounds_.erase(id) != 0) mixer_.removeVoice(id);
}

void AudioEngine::pause(int id) {
    if (Sound* s = find(id)) pauseSound(*s, nowMicros());
}

void AudioEngine::resume(int id) {
    if (Sound* s = find(id)) resumeSound(*s, nowMicros());
}

void AudioEngine::stopAll() {
    for (const auto& entry : sounds_) mixer_.removeVoice(entry.first);
    sounds_.clear();
}

void AudioEngine::pauseAll() {
    // One reading for all sounds, so their saved times refer to the same instant.
    const int64_t now = nowMicros();
    for (auto& entry : sounds_) pauseSound(entry.second, now);
}

void AudioEngine::resumeAll() {
    const int64_t now = nowMicros();
    for (auto& entry : sounds_) resumeSound(entry.second, now);
}

// If exceptId matches no sound, all of them are stopped.
void AudioEngine::stopAllExcept(int exceptId) {
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        if (it->first == exceptId) {
            ++it;
            continue;
        }
        mixer_.removeVoice(it->first);
        it = sounds_.erase(it);
    }
}

void AudioEngine::pauseAllExcept(int exceptId) {
    const int64_t now = nowMicros();
    for (auto& entry : sounds_)
        if (entry.first != exceptId) pauseSound(entry.second, now);
}

void AudioEngine::resumeAllExcept(int exceptId) {
    const int64_t now = nowMicros();
    for (auto& entry : sounds_)
        if (entry.first != exceptId) resumeSound(entry.second, now);
}

// Replaces the exempt flag along with the volume, so callers must pass it again each time to keep
// it.
void AudioEngine::setVolume(int id, float volume, bool exempt) {
    Sound* s = find(id);
    if (!s) return;
    s->volume = clamp01(volume);
    s->exempt = exempt;
    applyVolume(*s);
}

float AudioEngine::getVolume(int id) const {
    const Sound* s = find(id);
    return s ? s->volume : 0.0f;
}

// Before initialisation the factor is dropped, not kept for later. The excepted sound keeps its
// present gain, but the factor is stored for everyone: its next setVolume applies the new factor
// unless it is exempt.
void AudioEngine::setVolumeFactorExcept(float factor, int exceptId) {
    if (!initialised_) return;
    factor_ = clamp01(factor);
    for (auto& entry : sounds_)
        if (entry.first != exceptId) applyVolume(entry.second);
}

// Changes no gain at once; the value takes effect when a sound starts or has its volume applied
// again. It works before initialisation too.
void AudioEngine::storeVolumeFactor(float factor) { factor_ = factor; }

AudioState AudioEngine::getState(int id) const {
    const Sound* s = find(id);
    return s ? s->state : AudioState::None;
}

double AudioEngine::getDuration(int id) const {
    const Sound* s = find(id);
    return s ? s->pcm->duration() : 0.0;
}

// Removes the sounds that have played their full length; looping ones stay until stopped.
// Multiplying both sides avoids rounding: 44100 frames at 44100 Hz end exactly when 1000000
// microseconds have been played. A paused sound does not advance, so it cannot finish here.
void AudioEngine::update() {
    if (sounds_.empty()) return;
    const int64_t now = nowMicros();
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        const Sound& s = it->second;
        // played >= frames / rate, compared exactly in integers.
        if (!s.loop && playedMicros(s, now) * s.pcm->sampleRate >= s.pcm->frames() * 1000000) {
            mixer_.removeVoice(it->first);
            it = sounds_.erase(it);
        } else {
            ++it;
        }
    }
}

// The output is closed first because it reads the mixer that is cleared next. nextId_ is left
// alone, so an id from before cannot match a sound started later.
void AudioEngine::end() {
    if (output_) {
        output_->close();
        output_.reset();
    }
    mixer_.clear();
    sounds_.clear();
    cache_.clear();
    playLog_.clear();
    factor_ = 1.0f;
    initialised_ = false;
}

std::vector<int> AudioEngine::soundIds() const {
    std::vector<int> ids;
    ids.reserve(sounds_.size());
    for (const auto& entry : sounds_) ids.push_back(entry.first);
    return ids;
}

std::string AudioEngine::getPath(int id) const {
    const Sound* s = find(id);
    return s ? s->path : std::string();
}

bool AudioEngine::isLoop(int id) const {
    const Sound* s = find(id);
    return s && s->loop;
}

bool AudioEngine::isExempt(int id) const {
    const Sound* s = find(id);
    return s && s->exempt;
}

// The gain last sent to the mixer, so it includes the factor where that applied; getVolume leaves
// the factor out.
float AudioEngine::getAudibleVolume(int id) const {
    const Sound* s = find(id);
    return s ? s->gain : 0.0f;
}

// For a looping sound this keeps growing past the duration instead of wrapping.
double AudioEngine::getPlayedTime(int id) const {
    const Sound* s = find(id);
    return s ? static_cast<double>(playedMicros(*s, nowMicros())) / 1e6 : 0.0;
}

} // namespace ze
