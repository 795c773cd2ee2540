/*
 * Plays sounds by key, each key having one channel that remembers its last start. A play looks up
 * the table row, lets the row's exclusions veto it, picks one of the row's files and then either
 * starts the sound or leaves it waiting. A repeating tick counts down delays and time limits, and
 * starts or cuts sounds when they run out. Stop, pause and resume work on the channel, so they
 * reach the latest start of a key and not earlier ones that still sound.
 */
#include "shell/core/KVAudioControllerT.h"

#include "engine/scene/Scheduler.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"
#include "shell/core/ConfigDataTemplate.h"
#include "shell/core/SoundTemplate.h"

namespace {

constexpr const char* kTickKey = "KVAudioControllerT::tick";
constexpr float kTickInterval = 0.1f;

} // namespace

template <class Row>
KVAudioControllerT<Row>::~KVAudioControllerT() {
    // The scheduled callback holds a raw pointer to this controller and would be called on a
    // destroyed object if it stayed scheduled.
    ze::Scheduler::getInstance()->unschedule(kTickKey, this);
}

template <class Row>
KVAudioControllerT<Row>* KVAudioControllerT<Row>::create() {
    auto* controller = new KVAudioControllerT<Row>();
    controller->autorelease();
    return controller;
}

template <class Row>
const Row* KVAudioControllerT<Row>::rowOf(const std::string& key, const char* caller) const {
    // The row belongs to the table and is valid until the next rebuild, so it should not be kept
    // beyond the call.
    const Row* row = ConfigDataTemplate<Row>::Tem(key);
    if (!row) qxLog(caller, "no sound row for the key " + key);
    return row;
}

// --- Playing --------------------------------------------------------------------------------

template <class Row>
int KVAudioControllerT<Row>::play(const std::string& key) {
    const Row* row = rowOf(key, "KVAudioControllerT::play");
    if (!row) return -1;
    // Passing the row on spares the second lookup.
    return play(key, row->duration, row->delay, row->loop, row, row->volume);
}

template <class Row>
int KVAudioControllerT<Row>::play(const std::string& key, float duration, float delay, bool loop, const Row* row,
                                  float volume) {
    // Delays and time limits advance only through the tick, so it is ensured before a channel can
    // need it.
    scheduleTick();
    if (!row) row = rowOf(key, "KVAudioControllerT::play");
    if (!row) return -1;

    // Keys that block this one while they are timed or their sound exists.
    if (!row->exclusion.empty()) {
        std::vector<std::string> blockers;
        // The pieces are not trimmed: a blank after a comma becomes part of the key, which then
        // matches no channel.
        split(row->exclusion, ',', blockers);
        for (const std::string& other : blockers) {
            auto it = channels_.find(other);
            // A key that was neither played nor preloaded since the last reset has no channel and
            // cannot block.
            if (it == channels_.end()) continue;
            const ConParam& c = *it->second;
            // A timed channel blocks even while paused. One that waits blocks only if the sound of
            // its previous start still exists.
            if (c.state == ConParam::kTimed || QXUtils::isEffectPlayingOrPaused(c.effectId)) return -1;
        }
    }

    // This test has to precede getFreeConParam, which creates the channel and would make the key
    // look registered.
    if (!channels_.count(key)) {
        getFreeConParam(key);
        registerFiles(*row);
    }
    // The file is picked after the exclusion test, so a blocked play does not use up a step of the
    // "Order" sequence.
    const std::string path = getSoundFilePath(key, row);
    ConParam& channel = *getFreeConParam(key);

    // A loop that is played again replaces the one still running: otherwise the
    // old one would sound on with no way to stop it by key.
    if (row->loop && channel.loop && QXUtils::isEffectPlayingOrPaused(channel.effectId))
        QXUtils::stopEffect(channel.effectId);

    // A delay of 0.5 with a duration of 2 gives kWaiting, and the tick moves it to kTimed later.
    // No delay and a duration of 2 gives kTimed at once. With neither, kCreated is a passing state
    // that the code below turns into kStarted.
    channel.state = delay > 0 ? ConParam::kWaiting : duration > 0 ? ConParam::kTimed : ConParam::kCreated;
    channel.effectName = QXUtils::getEffectKeyOfFile(path);
    channel.duration = duration;
    channel.delay = delay;
    channel.loop = loop;
    channel.volume = volume;
    channel.paused = false;

    if (channel.state == ConParam::kCreated) {
        start(key, channel);
        channel.state = ConParam::kStarted;
    } else if (channel.state == ConParam::kTimed) {
        start(key, channel);
    }
    // For a waiting channel this is the id of the previous start, or -1, because the new sound has
    // no id yet.
    return channel.effectId;
}

template <class Row>
int KVAudioControllerT<Row>::start(const std::string& key, ConParam& channel) {
    channel.effectId = QXUtils::playEffect(channel.effectName, channel.loop, channel.volume, key);
    return channel.effectId;
}

template <class Row>
void KVAudioControllerT<Row>::stop(const std::string& key) {
    auto it = channels_.find(key);
    if (it == channels_.end()) return;
    ConParam& c = *it->second;
    c.paused = false;
    // kStarted makes the tick pass over the channel, which also cancels a delay still running;
    // otherwise the sound would start after the stop.
    c.state = ConParam::kStarted;
    QXUtils::stopEffect(c.effectId);
}

template <class Row>
void KVAudioControllerT<Row>::stopAll() {
    for (auto& entry : channels_) {
        entry.second->paused = false;
        // Waiting channels have no sound to stop, so without this change they would still start
        // later.
        entry.second->state = ConParam::kStarted;
    }
    QXUtils::stopAllEffect();
}

template <class Row>
void KVAudioControllerT<Row>::pause(const std::string& key) {
    auto it = channels_.find(key);
    if (it == channels_.end()) return;
    ConParam& c = *it->second;
    // The flag freezes a waiting or timed countdown, because the tick skips paused channels.
    c.paused = true;
    if (c.state == ConParam::kTimed || c.state == ConParam::kStarted) QXUtils::pauseEffect(c.effectId);
}

template <class Row>
void KVAudioControllerT<Row>::resume(const std::string& key) {
    auto it = channels_.find(key);
    if (it == channels_.end()) return;
    ConParam& c = *it->second;
    c.paused = false;
    // A waiting channel has nothing to resume in the sound layer; its delay goes on from what was
    // left.
    if (c.state == ConParam::kTimed || c.state == ConParam::kStarted) QXUtils::resumeEffect(c.effectId);
}

template <class Row>
bool KVAudioControllerT<Row>::isPlaying(const std::string& key) const {
    const ConParam* c = findConParam(key);
    if (!c) return false;
    // Within the time limit the state alone decides. A one-second file with a limit of three
    // seconds counts as playing until the limit ends.
    if (c->state == ConParam::kTimed) return !c->paused;
    return QXUtils::isEffectPlaying(c->effectId);
}

template <class Row>
void KVAudioControllerT<Row>::playBackgroundMusic(const std::string& key) {
    // -1 is the mark for the row's own volume and therefore cannot be used as a real one.
    playBackgroundMusic(key, -1.0f);
}

template <class Row>
void KVAudioControllerT<Row>::playBackgroundMusic(const std::string& key, float volume) {
    const Row* row = rowOf(key, "KVAudioControllerT::playBackgroundMusic");
    if (!row) return;
    // Music follows the row's choice mode too, but gets no channel, so stop and pause by key do
    // not reach it.
    const std::string path = getSoundFilePath(key, row);
    QXUtils::playBackgroundMusic(path, volume == -1.0f ? row->volume : volume, key);
}

// --- Preloading and files -----------------------------------------------------------------

template <class Row>
void KVAudioControllerT<Row>::preload(const std::string& group) {
    // The listing is a shared buffer; the keys are copied before anything else runs.
    std::vector<std::string> keys;
    for (const Row* row : ConfigDataTemplate<Row>::Lis(group)) keys.push_back(row->key);
    for (const std::string& key : keys) preloadOne(key);
}

template <class Row>
void KVAudioControllerT<Row>::preloadOne(const std::string& key) {
    // An existing channel means the files are registered, and skipping it keeps the state of a
    // sound that may be playing.
    if (channels_.count(key)) return;
    const Row* row = rowOf(key, "KVAudioControllerT::preloadOne");
    if (!row) return;
    getFreeConParam(key);
    registerFiles(*row);
}

template <class Row>
void KVAudioControllerT<Row>::registerFiles(const Row& row) {
    std::vector<std::string> paths;
    split(row.files, ':', paths);
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        preloaded_.insert(path);
        // The sound layer's registry decides: a file registered already (by this
        // controller before a reset, or under the same base name by anyone) is not
        // registered again, and one that the registry lost is registered anew.
        QXUtils::addEffectOnce(path);
    }
}

template <class Row>
std::string KVAudioControllerT<Row>::getSoundFilePath(const std::string& key, const Row* row) {
    if (!row) row = rowOf(key, "KVAudioControllerT::getSoundFilePath");
    if (!row) return std::string();
    std::vector<std::string> paths;
    split(row->files, ':', paths);
    // At least 1, since split yields one piece even for empty text; paths[0] therefore exists.
    const int n = static_cast<int>(paths.size());
    const int r = QXUtils::randomInt(n);
    auto memory = choiceMemory_.find(key);

    if (row->mode == "Order") {
        if (memory == choiceMemory_.end()) {
            choiceMemory_[key] = 0;
            return paths[0];
        }
        // With three files, successive plays take the indexes 0, 1, 2, 0; the first is set above
        // when no memory exists.
        if (++memory->second >= n) memory->second = 0;
        return paths[static_cast<size_t>(memory->second)];
    }
    if (row->mode == "NoRepetitionRandom") {
        if (memory == choiceMemory_.end()) {
            choiceMemory_[key] = r;
            return paths[static_cast<size_t>(r)];
        }
        // With one file there is no other index: the list below would be empty and the remainder a
        // division by zero.
        if (n < 2) return paths[0];
        // Any index but the one chosen last time.
        std::vector<int> others;
        for (int i = 0; i < n; ++i)
            if (i != memory->second) others.push_back(i);
        // With three files and index 1 chosen last, others holds 0 and 2, and s picks between
        // these two.
        const int s = QXUtils::randomInt(n - 1);
        memory->second = others[static_cast<size_t>(s) % others.size()];
        return paths[static_cast<size_t>(memory->second)];
    }
    // Every other mode text lands here: a free draw that may repeat and leaves no memory.
    return paths[static_cast<size_t>(r)];
}

template <class Row>
ConParam* KVAudioControllerT<Row>::getFreeConParam(const std::string& key) {
    // The subscript inserts an empty slot for a new key. The channel lives on the heap, so its
    // address holds until reset.
    std::unique_ptr<ConParam>& slot = channels_[key];
    if (!slot) slot = std::make_unique<ConParam>();
    return slot.get();
}

template <class Row>
const ConParam* KVAudioControllerT<Row>::findConParam(const std::string& key) const {
    auto it = channels_.find(key);
    return it == channels_.end() ? nullptr : it->second.get();
}

// Appends to out without emptying it. "a:b" gives "a" and "b"; "a:" gives "a" and an empty piece.
template <class Row>
void KVAudioControllerT<Row>::split(const std::string& text, char separator, std::vector<std::string>& out) {
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    out.push_back(text.substr(from));
}

// --- The tick ----------------------------------------------------------------------------

template <class Row>
void KVAudioControllerT<Row>::scheduleTick() {
    // The scheduler is asked as well as the flag, so a tick that was removed from outside is
    // scheduled again at the next play.
    if (tickScheduled_ && isTickScheduled()) return;
    QXUtils::randomize();
    // Times are met in steps of the interval: a delay of 0.25 s runs out at about the third tick.
    ze::Scheduler::getInstance()->schedule([this](float dt) { tick(dt); }, this, kTickInterval, false, kTickKey);
    tickScheduled_ = true;
}

template <class Row>
bool KVAudioControllerT<Row>::isTickScheduled() const {
    return ze::Scheduler::getInstance()->isScheduled(kTickKey, this);
}

template <class Row>
void KVAudioControllerT<Row>::tick(float dt) {
    for (auto& entry : channels_) {
        ConParam& c = *entry.second;
        if (c.paused) continue;
        switch (c.state) {
        case ConParam::kWaiting:
            c.delay -= dt;
            if (c.delay <= 0) {
                start(entry.first, c);
                // The time limit is still whole here and starts to count with the next tick; a
                // delay that overshot does not shorten it.
                c.state = c.duration <= 0 ? ConParam::kStarted : ConParam::kTimed;
            }
            break;
        case ConParam::kTimed:
            c.duration -= dt;
            // A limit that lands exactly on 0 runs one more tick before the cut.
            if (c.duration < 0) {
                QXUtils::stopEffect(c.effectId);
                c.state = ConParam::kStarted;
            }
            break;
        default:
            break;
        }
    }
}

template <class Row>
void KVAudioControllerT<Row>::reset() {
    // Has to come first: once the channels are cleared, their sound ids are gone. The tick stays
    // scheduled and finds nothing to do, and "Order" sequences begin again with their first file.
    stopAll();
    channels_.clear();
    choiceMemory_.clear();
}

// The member bodies are in this source file, so another row type needs its own instantiation here
// or its calls will not link.
template class KVAudioControllerT<SoundTemplate>;
