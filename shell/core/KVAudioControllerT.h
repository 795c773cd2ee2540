#pragma once
// The table-driven sound controller: every scene plays its sounds by key
// ("Common:button", "Lion:tone") through the process-wide instance
// Common::sound. A key's row (SoundTemplate) names its files and how they play;
// the controller picks one file ("Order", "NoRepetitionRandom" or plain random),
// keeps one channel record (ConParam) per key, and adds what the framework's
// sound layer (QXUtils) lacks: a start delay, a time limit after which the sound
// is cut, keys that block each other while they sound, per-key pause and resume,
// group preloading and music by key. A tick every 0.1 s on the engine's
// scheduler (scheduled at the first play) drives delays and limits.
//
// Files are registered with the sound layer under their base names, each file
// once however many rows name it; the preloaded-file set records them. Sounds
// that start go to the activity record as "sound KEY", the music as "music KEY".
//
// Render thread only.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "shell/core/ConParam.h"

template <class Row>
class KVAudioControllerT : public ze::Ref {
public:
    // Held by its creator's reference (Common::sound keeps its own for the whole
    // process); create() answers an autoreleased one.
    KVAudioControllerT() = default;
    ~KVAudioControllerT() override;
    static KVAudioControllerT* create();

    // -1 (with a log line) for a key without a row; else the full play with the
    // row's duration, delay, loop and volume.
    int play(const std::string& key);
    // The full play: row may be null (the key's row is then looked up). Returns
    // -1 when a key of the row's exclusion list still sounds (nothing changes);
    // else the sound id when the sound started, or the id the channel held
    // before (-1 for a new channel) when it waits for its delay. A looping row
    // played while its channel still holds its loop stops that loop first.
    int play(const std::string& key, float duration, float delay, bool loop, const Row* row, float volume);
    // Nothing without a channel; otherwise unpauses, ends and stops the key's sound.
    void stop(const std::string& key);
    // Ends every channel and stops every sound but the music.
    void stopAll();
    // Marks the key paused (a waiting delay or a time limit stops counting) and
    // pauses its sound once started; resume undoes it.
    void pause(const std::string& key);
    void resume(const std::string& key);
    // False without a channel; while timed: not paused; otherwise whether its
    // sound is playing.
    bool isPlaying(const std::string& key) const;

    // Starts the row's chosen file as the music (QXUtils::playBackgroundMusic) at
    // the row's volume, or at the given one unless it is -1; nothing for a key
    // without a row.
    void playBackgroundMusic(const std::string& key);
    void playBackgroundMusic(const std::string& key, float volume);

    // preloadOne for every row of the group (ConfigDataTemplate::Lis), in key order.
    void preload(const std::string& group);
    // Creates the key's channel and registers the row's files that the sound
    // layer does not hold yet (a missing file logs there and stays unregistered);
    // nothing when the channel exists, a log line for a key without a row.
    void preloadOne(const std::string& key);

    // The file chosen for this play of the key (row looked up when null; "" for a
    // key without a row).
    std::string getSoundFilePath(const std::string& key, const Row* row = nullptr);
    // The key's channel, created when missing.
    ConParam* getFreeConParam(const std::string& key);

    // Appends the pieces of text between separators to out, empty ones included,
    // and always the last piece ("" gives one empty piece).
    static void split(const std::string& text, char separator, std::vector<std::string>& out);

    // Counts delays and time limits down by dt seconds (the 0.1 s timer).
    void tick(float dt);

    // Between scenes: stops every sound but the music and forgets every channel
    // and the choice memory. The preloaded files stay registered with the sound
    // layer, so they are not decoded again; the tick stays scheduled.
    void reset();

    // Queries for tests and diagnostics.
    const ConParam* findConParam(const std::string& key) const;
    const std::set<std::string>& preloadedFiles() const { return preloaded_; }
    size_t channelCount() const { return channels_.size(); }
    // Whether the tick runs on the engine's scheduler (an engine restart drops it;
    // the next play schedules it again).
    bool isTickScheduled() const;

private:
    void scheduleTick();
    void registerFiles(const Row& row);
    int start(const std::string& key, ConParam& channel);
    const Row* rowOf(const std::string& key, const char* caller) const;

    std::map<std::string, std::unique_ptr<ConParam>> channels_;
    std::set<std::string> preloaded_;
    std::map<std::string, int> choiceMemory_;
    bool tickScheduled_ = false;
};
