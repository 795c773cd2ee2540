// Title to game to title, over and over in one process: the game as the
// program `zoo` runs it (start entry, GameApp, the splash, the title) on the
// generated resources, headless on a small frame, every change through the
// loading sequence. After a warm-up of one round trip to each mini-game (the
// caches and the driver's first uses settle), 200 more round trips must grow
// the resident set by less than 2 %. The games are taken in turn, so each
// scene is entered and left many times.
//
// Figures: "growth_pct" (resident set after the 200 round trips against
// after the warm-up), "rss_kb" (after the warm-up), "rss_half_kb" (after 100
// of the round trips: growth that goes on shows there), "rss_end_kb",
// "frames" (a round trip).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/host/HostSession.h"
#include "engine/render/RenderSystem.h"
#include "shell/Loading.h"
#include "shell/PBase.h"
#include "shell/core/GameNumber.h"
#include "tests/support/ResidentSet.h"

namespace {

using zt::residentKilobytes;

constexpr int kRoundTrips = 200;
constexpr long kFrameLimit = 5000;  // a change that takes longer has failed

// Runs frames until the running scene base has the number and no loading
// runs; false when that does not happen within the frame limit.
bool runUntilScene(zoo::host::HostSession& session, int number, long& frames) {
    for (long n = 0; n < kFrameLimit; ++n) {
        session.runFrame();
        ++frames;
        PBase* base = PBase::getRunningBase();
        if (base && base->getGameNumber() == number && !Loading::s_isLoading) return true;
    }
    return false;
}

void BM_TitleGameTitleRoundTrips(benchmark::State& state) {
    // A fresh data folder: the first run after an install, as a player's.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "zoo-bench-round-trips";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    zoo::host::HostOptions options;
    options.headless = true;
    options.resources = ZOO_BENCH_RESOURCES;
    options.dataDir = data.string();
    options.width = 341;
    options.height = 192;
    std::FILE* sink = std::tmpfile();
    zoo::host::HostSession session(options, sink, sink);
    if (!session.prepareFolders() || !session.start(nullptr) || !ze::RenderSystem::isRunning()) {
        state.SkipWithError("the game did not start headless with drawing");
        std::fclose(sink);
        return;
    }
    long frames = 0;
    // One round trip from the title to a game and back; false when a change failed.
    int game = 0;
    auto roundTrip = [&]() {
        game = game % GAME_P013 + 1;
        Loading::gotoScene(static_cast<GameNumber>(game), nullptr, false);
        if (!runUntilScene(session, game, frames)) return false;
        Loading::gotoScene(GAME_WELCOME, nullptr, false);
        return runUntilScene(session, GAME_WELCOME, frames);
    };

    bool ok = runUntilScene(session, GAME_WELCOME, frames);
    for (int i = 0; ok && i < GAME_P013; ++i) ok = roundTrip();
    const long warm = residentKilobytes();
    long half = warm, end = warm;
    frames = 0;
    for (auto _ : state) {
        for (int i = 0; ok && i < kRoundTrips; ++i) {
            ok = roundTrip();
            if (i + 1 == kRoundTrips / 2) half = residentKilobytes();
        }
        end = residentKilobytes();
    }
    session.finish();
    std::fclose(sink);
    if (!ok) {
        state.SkipWithError("a scene change did not end");
        return;
    }
    if (warm <= 0) {
        state.SkipWithError("no resident set in /proc/self/status");
        return;
    }
    state.counters["growth_pct"] = 100.0 * static_cast<double>(end - warm) / static_cast<double>(warm);
    state.counters["rss_kb"] = static_cast<double>(warm);
    state.counters["rss_half_kb"] = static_cast<double>(half);
    state.counters["rss_end_kb"] = static_cast<double>(end);
    state.counters["frames"] = static_cast<double>(frames) / kRoundTrips;
}
BENCHMARK(BM_TitleGameTitleRoundTrips)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
