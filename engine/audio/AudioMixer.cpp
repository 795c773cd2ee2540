/*
 * Keeps a list of voices and sums them into interleaved stereo floats. Control calls find a voice
 * by id and change it, while mix() walks the same list and lets mixVoice() add each unpaused voice
 * and move its read position; one mutex guards the list for both sides. Positions are 32.32 fixed
 * point, so the upper half is a source frame index and the lower half the fraction used for
 * interpolation.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <utility>

namespace ze {
namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr double kFracScale = 1.0 / 4294967296.0;

} // namespace

AudioMixer::AudioMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : kDefaultRate) {}

// The caller must hold mutex_. The pointer leads into voices_ and goes stale once the vector grows
// or erases.
AudioMixer::Voice* AudioMixer::find(int id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const AudioMixer::Voice* AudioMixer::find(int id) const {
    for (const auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void AudioMixer::addVoice(int id, PcmDataPtr pcm, bool loop, float gain, bool paused) {
    // Rejecting other layouts here lets mixVoice() dereference the data and treat every sound that
    // is not mono as stereo.
    if (!pcm || pcm->channels < 1 || pcm->channels > 2 || pcm->sampleRate <= 0) return;
    Voice v;
    v.id = id;
    v.loop = loop;
    v.paused = paused;
    v.gain = gain;
    // For example, 22050 Hz into 44100 Hz is half a source frame per output frame, stored as
    // 2147483648.
    v.step = (static_cast<uint64_t>(pcm->sampleRate) << 32) / static_cast<uint64_t>(outputRate_);
    v.pcm = std::move(pcm);
    PcmDataPtr old;
    std::lock_guard<std::mutex> lock(mutex_);
    if (Voice* existing = find(id)) {
        old = std::move(existing->pcm);  // released outside the lock
        *existing = std::move(v);
    } else {
        voices_.push_back(std::move(v));
    }
}

void AudioMixer::removeVoice(int id) {
    // Declared before the lock, so it is destroyed after the unlock; if this was the last
    // reference, freeing the samples does not hold up mix().
    PcmDataPtr old;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
        if (it->id == id) {
            old = std::move(it->pcm);
            voices_.erase(it);
            return;
        }
    }
}

void AudioMixer::setGain(int id, float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Voice* v = find(id)) v->gain = gain;
}

void AudioMixer::setPaused(int id, bool paused) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Voice* v = find(id)) v->paused = paused;
}

void AudioMixer::clear() {
    std::vector<Voice> old;
    std::lock_guard<std::mutex> lock(mutex_);
    old.swap(voices_);
}

int AudioMixer::voiceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(voices_.size());
}

double AudioMixer::voicePosition(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Voice* v = find(id);
    if (!v) return -1.0;
    return static_cast<double>(v->pos >> 32) + static_cast<double>(v->pos & 0xffffffffu) * kFracScale;
}

void AudioMixer::mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    // Voices add to the buffer, so it has to start silent. Clamping waits until the last voice is
    // in, so that opposite samples can cancel first.
    std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& v : voices_)
        if (!v.paused) mixVoice(v, out, frames);
    for (size_t i = 0, n = static_cast<size_t>(frames) * kChannels; i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::mixVoice(Voice& v, float* out, int frames) const {
    const PcmData& pcm = *v.pcm;
    const uint64_t total = static_cast<uint64_t>(pcm.frames());
    if (total == 0) return;
    const uint64_t end = total << 32;
    const int16_t* s = pcm.samples.data();
    const int ch = pcm.channels;
    const float g = v.gain * kSampleScale;
    // At equal rates the fraction stays zero, so frames are read directly without interpolation.
    const bool sameRate = v.step == (uint64_t{1} << 32);

    for (int i = 0; i < frames; ++i) {
        if (v.pos >= end) {
            if (!v.loop) return;  // ran out: silent until removed
            // The modulo keeps the overshoot: position 10.25 in a 10-frame loop goes on at 0.25,
            // so the loop does not drift.
            v.pos %= end;
        }
        const uint64_t idx = v.pos >> 32;
        float* o = out + 2 * i;
        if (sameRate) {
            if (ch == 1) {
                const float x = s[idx] * g;
                o[0] += x;
                o[1] += x;
            } else {
                o[0] += s[2 * idx] * g;
                o[1] += s[2 * idx + 1] * g;
            }
        } else {
            // Interpolate towards the next frame: the first one again for a
            // loop, the last one itself at the end of a one-shot.
            const uint64_t next = idx + 1 < total ? idx + 1 : (v.loop ? 0 : idx);
            // With position 2.5 and samples 100 and 200 at frames 2 and 3, t is 0.5 and the result
            // is 150 before gain.
            const float t = static_cast<float>(static_cast<double>(v.pos & 0xffffffffu) * kFracScale);
            if (ch == 1) {
                const float a = s[idx], b = s[next];
                const float x = (a + (b - a) * t) * g;
                o[0] += x;
                o[1] += x;
            } else {
                const float al = s[2 * idx], bl = s[2 * next];
                const float ar = s[2 * idx + 1], br = s[2 * next + 1];
                o[0] += (al + (bl - al) * t) * g;
                o[1] += (ar + (br - ar) * t) * g;
            }
        }
        v.pos += v.step;
    }
}

} // namespace ze
