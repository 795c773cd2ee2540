// Mixing 16 simultaneous decoded sounds, as the output device asks for them
// (1024-frame blocks at 44.1 kHz stereo). One iteration mixes one second of
// audio; "cpu_pct_of_core" is the CPU time that second costs as a percentage of
// one core. Bound: at most 5 %.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioMixer.h"
#include "tools/sound/SoundWriter.h"

namespace {

constexpr double kBoundPercent = 5.0;
constexpr int kSounds = 16;
constexpr int kBlock = 1024;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Half the sounds MP3, half WAV; rates that need resampling and the one that
// does not; mono and stereo. All loop so that all 16 sound for the whole run.
std::vector<ze::PcmDataPtr> decodedSounds() {
    const int rates[] = {44100, 22050, 48000, 32000};
    std::vector<ze::PcmDataPtr> sounds;
    for (int i = 0; i < kSounds; ++i) {
        const zoo::tools::ToneSpec tone{220.0 + 37.0 * i, 1.7 + 0.1 * i, rates[i % 4], 1 + (i / 4) % 2, 0.3};
        const zoo::tools::Pcm16 pcm = zoo::tools::makeTone(tone);
        std::string bytes;
        if (i % 2 == 0) zoo::tools::encodeMp3(pcm, bytes);
        else bytes = zoo::tools::encodeWav(pcm);
        auto decoded = std::make_shared<ze::PcmData>();
        if (ze::decodeSound(bytes, "bench", *decoded)) sounds.push_back(std::move(decoded));
    }
    return sounds;
}

void BM_Mix16Sounds(benchmark::State& state) {
    const std::vector<ze::PcmDataPtr> sounds = decodedSounds();
    if (static_cast<int>(sounds.size()) != kSounds) {
        state.SkipWithError("could not decode the sounds");
        return;
    }
    ze::AudioMixer mixer;
    for (int i = 0; i < kSounds; ++i) mixer.addVoice(i, sounds[static_cast<size_t>(i)], true, 0.2f);
    std::vector<float> block(static_cast<size_t>(kBlock) * ze::AudioMixer::kChannels);
    const int framesPerSecond = mixer.outputRate();

    const double cpuStart = threadCpuSeconds();
    for (auto _ : state) {
        for (int done = 0; done < framesPerSecond; done += kBlock) {
            mixer.mix(block.data(), std::min(kBlock, framesPerSecond - done));
            benchmark::DoNotOptimize(block.data());
            benchmark::ClobberMemory();
        }
    }
    const double cpu = threadCpuSeconds() - cpuStart;
    const double percent = 100.0 * cpu / static_cast<double>(state.iterations());
    state.counters["cpu_pct_of_core"] = percent;
    state.counters["bound_pct"] = kBoundPercent;
    if (percent > kBoundPercent) state.SkipWithError("mixing costs more than 5 % of a core");
}
BENCHMARK(BM_Mix16Sounds)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
