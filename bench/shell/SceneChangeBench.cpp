// One scene change through the loading sequence, game to game, drawn
// headless at 1363 x 768: the change's own work beyond its fixed timings (the
// iris phases, the wait before the release, the 1500 ms floor). Every frame of
// the sequence is timed. The change works in a few frames: the request (the
// closing iris's set-up), the loading scene's entrance (the old scene's exit),
// the release with the preloads, the completion with the new scene's
// creation, its entrance and the end of the opening iris. Their time beyond
// the sequence's median frame (drawing what is on screen), plus the request,
// is the change's own work; the frames in between only draw and wait, and
// leaving them out keeps a loaded machine's jitter out of the figure.
// Bound: at most 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXUtils.h"
#include "platform/DesktopPlatform.h"
#include "shell/Loading.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"
#include "ui-kit/KVToolbar.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_SceneChangeOwnWork(benchmark::State& state) {
    zb::BenchWorld world(1363, 768, true);
    if (!world.ok) {
        state.SkipWithError("no headless drawing");
        return;
    }
    ze::FileUtils::getInstance()->setSearchPaths({ZOO_BENCH_RESOURCES});
    const std::string data = (std::filesystem::temp_directory_path() / "zoo-bench-scene-change").string();
    std::filesystem::create_directories(data);
    ze::FileUtils::getInstance()->setWritablePath(data);
    QXUtils::resetPlatformState();
    QXUtils::resetSoundState();
    Common::sound.reset();
    KVToolbar::resetKeyState();
    Loading::resetState();
    zoo::platform::DesktopPlatform platform(data);
    platform.install();
    QXUtils::start();
    PLoader* first = PLoader::getLoader(GAME_P004);
    if (!first) {
        state.SkipWithError("no scene registered");
        return;
    }
    world.director->replaceScene(first->getCreateSceneSelector()(nullptr));
    for (int i = 0; i < 30; ++i) world.frame();

    // The frames in which the change works: the running scene changes, the
    // release is logged, a preload completes, the loading ends.
    bool eventful = false;
    ze::EventListenerCustom* completions = ze::EventDispatcher::getInstance()->addCustomEventListener(
        QXLayerJsonPreload::kCompleteNotification, [&eventful](ze::EventCustom*) { eventful = true; });
    ze::LogCapture log;
    std::vector<double> frameMs, workMs;
    // One change to the target; answers its own work in milliseconds.
    auto change = [&](GameNumber target) {
        frameMs.clear();
        workMs.clear();
        log.clear();
        const Clock::time_point start = Clock::now();
        Loading::gotoScene(target, nullptr, false);
        const double requestMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        bool released = false;
        while (Loading::s_isLoading && frameMs.size() < 2000) {
            ze::Scene* before = world.director->getRunningScene();
            eventful = false;
            const Clock::time_point t = Clock::now();
            world.frame();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
            frameMs.push_back(ms);
            if (!released && log.contains("LOADING: release unused resources")) released = eventful = true;
            if (eventful || world.director->getRunningScene() != before || !Loading::s_isLoading) workMs.push_back(ms);
        }
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        double own = requestMs;
        for (double ms : workMs) own += std::max(0.0, ms - median);
        return own;
    };

    // The first change of a run also decodes the loading scene's pictures
    // (kept for the run): reported apart, as "first_ms".
    const double firstMs = change(GAME_P004);
    double sumMs = 0, worstMs = 0;
    int64_t changes = 0, frames = 0;
    for (auto _ : state) {
        const double own = change(changes % 2 == 0 ? GAME_P005 : GAME_P004);
        state.SetIterationTime(own / 1000);
        sumMs += own;
        worstMs = std::max(worstMs, own);
        frames += static_cast<int64_t>(frameMs.size());
        ++changes;
    }
    ze::EventDispatcher::getInstance()->removeEventListener(completions);
    platform.uninstall();
    if (changes > 0) {
        state.counters["own_ms"] = sumMs / static_cast<double>(changes);
        state.counters["worst_ms"] = worstMs;
        state.counters["first_ms"] = firstMs;
        state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(changes);
        state.counters["work_frames"] = static_cast<double>(workMs.size());
    }
}
BENCHMARK(BM_SceneChangeOwnWork)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

BENCHMARK_MAIN();
