#pragma once
// Where the mix goes. The null output has no device (headless runs, tests);
// the SDL output plays the mix on the default audio device, 44.1 kHz stereo
// float, from SDL's device thread, which reads the mixer under its lock.
// Neither decides when a sound ends.

#include <memory>
#include <string>

namespace ze {

class AudioMixer;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts feeding the device from the mixer (kept until close). False on failure.
    virtual bool open(AudioMixer* mixer) = 0;
    // Stops the device; its thread has returned when this returns.
    virtual void close() = 0;
    virtual std::string name() const = 0;
};

std::unique_ptr<AudioOutput> createNullAudioOutput();
std::unique_ptr<AudioOutput> createSdlAudioOutput();

} // namespace ze
