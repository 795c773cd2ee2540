// The sound controller with 32 live channels (16 timed, 15 waiting, one looping
// key) among the idle channels of every common group: one play of a key and one
// 0.1 s tick. Bound: at most 20 us each. The play is of the looping key, which
// each time replaces its previous loop, so the number of sounds stays fixed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "engine/audio/AudioEngine.h"
#include "engine/data/FileUtils.h"
#include "framework/QXUtils.h"
#include "shell/core/Common.h"
#include "shell/core/ConfigDataTemplate.h"

namespace {

constexpr const char* kPlayedKey = "Common:sfx_16";

// The controller loaded as a scene leaves it: common groups and the map's group
// preloaded, 16 keys timed and 15 waiting far beyond the run, one loop playing.
bool liveChannels() {
    ze::FileUtils::getInstance()->setSearchPaths({ZOO_BENCH_RESOURCES});
    const std::string data = (std::filesystem::temp_directory_path() / "zoo-bench-shell").string();
    std::filesystem::create_directories(data);
    ze::FileUtils::getInstance()->setWritablePath(data);
    // Each run restarts the engine (its audio cache emptied): the sound layer
    // starts empty too, so the files are decoded once, at the preload.
    QXUtils::resetSoundState();
    KVAudioControllerT<SoundTemplate>& sound = Common::sound;
    sound.reset();
    Common::loadCommonEffect();
    sound.preload("P041");
    std::vector<std::string> keys;
    for (const char* group : {"P041", "P031"})
        for (const SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis(group))
            if (row->exclusion.empty()) keys.push_back(row->key);
    if (keys.size() < 31) return false;
    for (size_t i = 0; i < 16; ++i)
        if (sound.play(keys[i], 1e9f, 0, false, ConfigDataTemplate<SoundTemplate>::Tem(keys[i]), 1.0f) < 0)
            return false;
    for (size_t i = 16; i < 31; ++i)
        sound.play(keys[i], 0, 1e9f, false, ConfigDataTemplate<SoundTemplate>::Tem(keys[i]), 1.0f);
    return sound.play(kPlayedKey) >= 0;
}

void BM_PlayKeyAmong32LiveChannels(benchmark::State& state) {
    zb::BenchWorld world(1363, 768, false);
    if (!liveChannels()) {
        state.SkipWithError("the sound files of the build are missing (zoo_resources)");
        return;
    }
    ze::AudioEngine* audio = ze::AudioEngine::getInstance();
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Common::sound.play(kPlayedKey));
        if (++n % 4096 == 0) audio->clearPlayLog();
    }
    state.counters["sounds"] = audio->soundCount();
    Common::sound.reset();
}
BENCHMARK(BM_PlayKeyAmong32LiveChannels)->Unit(benchmark::kMicrosecond);

void BM_TickAmong32LiveChannels(benchmark::State& state) {
    zb::BenchWorld world(1363, 768, false);
    if (!liveChannels()) {
        state.SkipWithError("the sound files of the build are missing (zoo_resources)");
        return;
    }
    for (auto _ : state) Common::sound.tick(0.1f);
    state.counters["channels"] = static_cast<double>(Common::sound.channelCount());
    Common::sound.reset();
}
BENCHMARK(BM_TickAmong32LiveChannels)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
