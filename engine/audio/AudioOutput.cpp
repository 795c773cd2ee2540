/*
 * Provides two interchangeable outputs through factory functions: one accepts any mixer and does
 * nothing, the other lets SDL's device thread pull audio from the mixer through feed(). The mixer
 * is passed on as a raw pointer, so it must stay alive until close() has returned. The members
 * device_ and subsystem_ record what was acquired, which lets close() undo a partial open and
 * makes repeated calls harmless.
 */
#include "engine/audio/AudioOutput.h"

#include <SDL.h>

#include "engine/audio/AudioMixer.h"
#include "engine/base/Log.h"

namespace ze {
namespace {

class NullAudioOutput final : public AudioOutput {
public:
    bool open(AudioMixer*) override { return true; }
    void close() override {}
    std::string name() const override { return "null"; }
};

class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override { close(); }

    bool open(AudioMixer* mixer) override {
        close();
        if (!mixer) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ZE_WARN("audio: cannot start SDL audio: %s", SDL_GetError());
            return false;
        }
        // Set before the device is opened, so that close() on the failure path below also gives
        // the subsystem back.
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = mixer->outputRate();
        want.format = AUDIO_F32SYS;
        want.channels = AudioMixer::kChannels;
        want.samples = 1024;
        want.callback = &SdlAudioOutput::feed;
        want.userdata = mixer;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts our format to the device's if needed.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            ZE_WARN("audio: cannot open an audio device: %s", SDL_GetError());
            close();
            return false;
        }
        // SDL opens a device paused; without this call feed() would not be asked for audio.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void close() override {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);  // joins the device thread
            device_ = 0;
        }
        if (subsystem_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem_ = false;
        }
    }

    std::string name() const override { return "sdl"; }

private:
    static void SDLCALL feed(void* userdata, Uint8* stream, int len) {
        auto* mixer = static_cast<AudioMixer*>(userdata);
        // len counts bytes: 8192 bytes at 8 per stereo float frame make 1024 frames.
        const int frames = len / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
        mixer->mix(reinterpret_cast<float*>(stream), frames);
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
};

} // namespace

std::unique_ptr<AudioOutput> createNullAudioOutput() { return std::make_unique<NullAudioOutput>(); }
std::unique_ptr<AudioOutput> createSdlAudioOutput() { return std::make_unique<SdlAudioOutput>(); }

} // namespace ze
