#pragma once
// The audio engine: sounds by integer id, decoded into PCM, mixed in software
// and timed by the engine clock. A one-shot sound ends when the clock time it
// has spent playing (paused time excluded) reaches its duration, checked at each
// update(); loops never end. The output device only plays the mix, so states
// and ids are the same with and without a device.
//
// Render thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioMixer.h"

namespace ze {

class AudioOutput;

enum class AudioState { None, Initialising, Playing, Paused };

// Accepted by play() for interface compatibility; sounds ignore it.
struct AudioProfile {};

class AudioEngine {
public:
    static constexpr int kInvalidId = -1;
    static constexpr int kMaxSounds = 32;

    enum class Output { Null, Sdl };

    // One entry per started sound.
    struct PlayRecord {
        std::string path;  // as passed to play()
        int id = kInvalidId;
        bool loop = false;
        float volume = 0.0f;  // own volume after clamping
        bool exempt = false;
        int64_t micros = 0;   // engine clock at the start
    };

    static AudioEngine* getInstance();

    // The output opened at the next initialisation (the null output by default).
    // A device that cannot be opened falls back to the null output with a log line.
    void setOutput(Output output) { outputChoice_ = output; }
    Output output() const { return outputChoice_; }
    // "null" or "sdl" while initialised, else empty.
    std::string outputName() const;

    // The engine initialises itself (and opens the output) at the first preload
    // or play.
    bool isInitialised() const { return initialised_; }

    // Decodes a file (resolved through the search paths) into the PCM cache.
    // False with a log line for a missing or undecodable file.
    bool preload(const std::string& file);
    // Drops cached PCM; playing sounds keep their data.
    void uncache(const std::string& file);
    void uncacheAll();
    bool isCached(const std::string& file) const;

    // Starts a sound (decoding the file now when it is not cached) and answers
    // its id, or -1 with a log line: missing or undecodable file, or kMaxSounds
    // sounds already exist. The volume is clamped to 0 .. 1. An exempt sound
    // ignores the global volume factor.
    int play(const std::string& file, bool loop = false, float volume = 1.0f, const AudioProfile* profile = nullptr,
             bool exempt = false);

    // Operations on -1 or on an id whose sound has ended do nothing.
    void stop(int id);
    void pause(int id);
    void resume(int id);
    void stopAll();
    void pauseAll();
    void resumeAll();
    void stopAllExcept(int exceptId);
    void pauseAllExcept(int exceptId);
    void resumeAllExcept(int exceptId);

    // Own volume clamped to 0 .. 1; audible volume = own volume when exempt,
    // else own volume * global factor (clamped to 0 .. 1).
    void setVolume(int id, float volume, bool exempt = false);
    float getVolume(int id) const;  // own volume; 0 for none ids

    // Clamps the factor to 0 .. 1, stores it and re-volumes every sound but the
    // excepted one (exempt sounds stay at their own volume). Does nothing at all,
    // not even store the factor, while the engine is not initialised.
    void setVolumeFactorExcept(float factor, int exceptId);
    // Records the factor as given (not clamped) without touching existing
    // sounds; sounds started or re-volumed later use it.
    void storeVolumeFactor(float factor);
    float volumeFactor() const { return factor_; }

    AudioState getState(int id) const;
    // Length of the sound's file in seconds (frames / rate); 0 for none ids.
    double getDuration(int id) const;

    // The frame's audio step: ends the one-shots whose time is up.
    void update();

    // Shutdown: closes the output (joining its thread), drops every sound, the
    // cache and the play log, and returns to the uninitialised state with the
    // factor 1. Ids keep increasing afterwards. The output choice stays.
    void end();

    // Queries for tests and diagnostics.
    const std::vector<PlayRecord>& playLog() const { return playLog_; }
    void clearPlayLog() { playLog_.clear(); }
    int soundCount() const { return static_cast<int>(sounds_.size()); }
    std::vector<int> soundIds() const;
    std::string getPath(int id) const;      // empty for none ids
    bool isLoop(int id) const;
    bool isExempt(int id) const;
    float getAudibleVolume(int id) const;   // as applied to the mix; 0 for none ids
    double getPlayedTime(int id) const;     // clock seconds spent playing
    // The mixer that the output reads; without a device, tests mix from it directly.
    AudioMixer& mixer() { return mixer_; }

private:
    struct Sound {
        int id = kInvalidId;
        std::string path;
        PcmDataPtr pcm;
        bool loop = false;
        bool exempt = false;
        float volume = 1.0f;  // own volume
        float gain = 1.0f;    // audible volume as last applied
        AudioState state = AudioState::None;
        int64_t playedMicros = 0;  // before the last resume
        int64_t resumedAt = 0;     // clock at the last start or resume
    };

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    void initialise();
    PcmDataPtr load(const std::string& file, const char* action);
    Sound* find(int id);
    const Sound* find(int id) const;
    float audibleOf(const Sound& s) const;
    void applyVolume(Sound& s);
    int64_t playedMicros(const Sound& s, int64_t now) const;
    void pauseSound(Sound& s, int64_t now);
    void resumeSound(Sound& s, int64_t now);

    Output outputChoice_ = Output::Null;
    std::unique_ptr<AudioOutput> output_;
    AudioMixer mixer_;
    bool initialised_ = false;
    float factor_ = 1.0f;
    int nextId_ = 0;
    std::map<int, Sound> sounds_;  // by id, hence in start order
    std::unordered_map<std::string, PcmDataPtr> cache_;  // by resolved path
    std::vector<PlayRecord> playLog_;
};

} // namespace ze
