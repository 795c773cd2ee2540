#pragma once
// The software mixer: decoded sounds (voices) summed in float into interleaved
// stereo at the output rate, resampled by linear interpolation. Every method
// takes the mixer's lock, so the render thread changes voices while an output's
// device thread mixes. It never decides when a sound ends: a one-shot voice that
// ran out of samples stays silent until it is removed.

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/AudioDecoder.h"

namespace ze {

class AudioMixer {
public:
    static constexpr int kDefaultRate = 44100;
    static constexpr int kChannels = 2;

    explicit AudioMixer(int outputRate = kDefaultRate);

    int outputRate() const { return outputRate_; }

    // A voice with an id already present replaces it. Gains are linear factors.
    void addVoice(int id, PcmDataPtr pcm, bool loop, float gain, bool paused = false);
    void removeVoice(int id);
    void setGain(int id, float gain);
    void setPaused(int id, bool paused);
    void clear();

    // Overwrites out[0 .. 2 * frames) with the next `frames` stereo frames of the
    // mix, clamped to -1 .. 1. Mono sounds feed both channels. Paused voices
    // neither sound nor advance.
    void mix(float* out, int frames);

    int voiceCount() const;
    // Read position of a voice in frames of its own sound (fractional while
    // resampling; loops wrap); -1 without such a voice.
    double voicePosition(int id) const;

private:
    struct Voice {
        int id = -1;
        PcmDataPtr pcm;
        bool loop = false;
        bool paused = false;
        float gain = 1.0f;
        uint64_t pos = 0;   // 32.32 fixed point, in source frames
        uint64_t step = 0;  // source frames per output frame, 32.32
    };

    void mixVoice(Voice& v, float* out, int frames) const;
    Voice* find(int id);
    const Voice* find(int id) const;

    const int outputRate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
};

} // namespace ze
