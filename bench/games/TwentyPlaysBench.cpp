// Twenty plays of a mini-game in one process, for scripts/twenty-plays.sh
// (too long for the test suite and the bench report): the game's win script
// (tests/scripts/<game>-win.txt) looped through the zoo map, played through
// the host headless as `zoo --headless --size 341x192 --script` plays it (the
// script's points are in design space; the small frame keeps the twenty plays
// within minutes).
//
// The loop: the script up to the first tap of the map's game trigger once,
// then from that tap on one play long, twenty times one after the other, each
// shifted by the play's length (made a whole number of frames). A play is the stretch from that tap to the
// script's quit (the length from the title's start to the quit, so that the
// map has as long between plays as the first entry took), or, when the script
// plays the game more than once, up to the trigger's second tap. The store
// starts with every band member and the band stage unlocked, so that no
// reveal scrolls the map between plays, and the C library's generator, from
// which the games draw their random choices, is set back at each loading from
// the map to its state at the first: every play finds the map and the game
// as the first did.
//
// Figures: "growth_pct" (the resident set after the twentieth play's return
// to the map against after the first's; bound: under 2 %), "rss_first_kb",
// "rss_tenth_kb" (growth that goes on shows there), "rss_last_kb", "plays"
// (the game ends recorded as won), "play_s" (a play's virtual seconds).
// One entry per game: BM_TwentyPlays/P001 and so on (kGames below).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/host/HostSession.h"
#include "engine/data/UserDefault.h"
#include "engine/render/RenderSystem.h"
#include "shell/Loading.h"
#include "shell/PBase.h"
#include "shell/core/GameNumber.h"
#include "tests/support/ResidentSet.h"

namespace {

struct GameEntry {
    const char* game;
    const char* script;
};

// Each game and its win script; a game added appends its line.
const GameEntry kGames[] = {
    {"P001", "p001-win.txt"},
    {"P002", "p002-win.txt"},
    {"P003", "p003-win.txt"},
};

constexpr int kPlays = 20;

struct ScriptLine {
    double time;
    std::string rest;  // the verb and its arguments
};

// The script's events (comments and blank lines left out).
std::vector<ScriptLine> readScript(const std::string& path) {
    std::vector<ScriptLine> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line.substr(first));
        ScriptLine s;
        if (!(fields >> s.time)) continue;
        std::getline(fields >> std::ws, s.rest);
        lines.push_back(s);
    }
    return lines;
}

// The loop of a script: its text, the virtual time at which each play has
// ended (its last event and half a second), a play's length.
struct Loop {
    std::string text;
    std::vector<double> playEnds;
    double playSeconds = 0;
};

// Empty text when the script has no title start, no map trigger's tap or no quit.
Loop loopOf(const std::vector<ScriptLine>& lines) {
    double start = -1, quit = -1, firstTrigger = -1, secondTrigger = -1;
    std::string trigger;
    for (const ScriptLine& l : lines) {
        if (l.rest == "tapnode start" && start < 0) start = l.time;
        if (l.rest == "quit") quit = l.time;
        if (start >= 0 && l.rest.rfind("tapnode triggerLayer", 0) == 0) {
            if (trigger.empty()) {
                trigger = l.rest;
                firstTrigger = l.time;
            } else if (l.rest == trigger && secondTrigger < 0) {
                secondTrigger = l.time;
            }
        }
    }
    Loop loop;
    if (start < 0 || firstTrigger < 0 || quit <= firstTrigger) return loop;
    const double end = secondTrigger > 0 ? secondTrigger : quit;
    // A whole number of frames, so that every play's events fall on the same
    // frames of its play as the first's.
    const double length = secondTrigger > 0 ? secondTrigger - firstTrigger : quit - start;
    const double frame = zoo::host::kFrameMicros * 1e-6;
    loop.playSeconds = std::ceil(length / frame - 1e-9) * frame;
    double last = firstTrigger;
    char buf[64];
    for (const ScriptLine& l : lines)
        if (l.time < firstTrigger) {
            std::snprintf(buf, sizeof buf, "%.4f ", l.time);
            loop.text += buf + l.rest + "\n";
        } else if (l.time < end && l.rest != "quit") {
            last = std::max(last, l.time);
        }
    for (int k = 0; k < kPlays; ++k) {
        for (const ScriptLine& l : lines) {
            if (l.time < firstTrigger || l.time >= end || l.rest == "quit") continue;
            std::snprintf(buf, sizeof buf, "%.6f ", l.time + k * loop.playSeconds);
            loop.text += buf + l.rest + "\n";
        }
        loop.playEnds.push_back(last + k * loop.playSeconds + 0.5);
    }
    std::snprintf(buf, sizeof buf, "%.6f quit\n", loop.playEnds.back() + 0.5);
    loop.text += buf;
    return loop;
}

void BM_TwentyPlays(benchmark::State& state, const GameEntry& entry) {
    const Loop loop = loopOf(readScript(std::string(ZOO_BENCH_SCRIPTS) + "/" + entry.script));
    if (loop.text.empty()) {
        state.SkipWithError("the win script has no title start, no map trigger's tap or no quit");
        return;
    }
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / (std::string("zoo-bench-twenty-plays-") + entry.game);
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work / "data");
    {
        ze::UserDefault store((work / "data" / ze::UserDefault::kFileName).string());
        store.setBoolForKey("bandGamelock", true);
        for (int member = 1; member <= 7; ++member) store.setBoolForKey("bandTag" + std::to_string(member), true);
        store.flush();
    }
    zoo::host::HostOptions options;
    options.headless = true;
    options.width = 341;
    options.height = 192;
    options.resources = ZOO_BENCH_RESOURCES;
    options.dataDir = (work / "data").string();
    options.shots = (work / "shots").string();
    options.log = (work / "log.txt").string();
    // The host's messages (a failed check's among them) go to host.txt.
    std::FILE* sink = std::fopen((work / "host.txt").string().c_str(), "w");
    if (!sink) {
        state.SkipWithError("no work folder");
        return;
    }
    std::vector<long> rss;
    int status = -1;
    for (auto _ : state) {
        zoo::host::HostSession session(options, sink, sink);
        if (!session.loadScriptText(loop.text, entry.script) || !session.prepareFolders() || !session.start(nullptr) ||
            !ze::RenderSystem::isRunning())
            break;
        // The random draws of each play's set-up and play as in the first: the
        // C library's 48-bit generator (the games' random choices) set back
        // at each loading from the map to what it was at the first.
        unsigned short first[3] = {0, 0, 0};
        bool saved = false, wasLoading = false;
        while (!session.isOver()) {
            session.applyDueEvents();
            PBase* base = PBase::getRunningBase();
            const bool fromMap = base && base->getGameNumber() == GAME_MAIN_SCENE;
            session.runFrame();
            if (Loading::s_isLoading && !wasLoading && fromMap) {
                unsigned short scratch[3] = {1, 2, 3};
                if (!saved) {
                    const unsigned short* now = seed48(scratch);
                    std::copy(now, now + 3, first);
                    saved = true;
                }
                seed48(first);
            }
            wasLoading = Loading::s_isLoading;
            if (rss.size() < loop.playEnds.size() && session.nextFrameMicros() * 1e-6 >= loop.playEnds[rss.size()])
                rss.push_back(zt::residentKilobytes());
        }
        status = session.finish();
    }
    std::fclose(sink);
    int plays = 0;
    std::ifstream log(options.log);
    for (std::string line; std::getline(log, line);)
        if (line.find(" complete ") != std::string::npos && line.find(" won ") != std::string::npos) ++plays;
    if (status != 0 || rss.size() < kPlays || rss.front() <= 0) {
        state.SkipWithError(("the loop did not play through (host status " + std::to_string(status) + ", " +
                             std::to_string(rss.size()) + " plays ended; record and messages in " + work.string() + ")")
                                .c_str());
        return;
    }
    std::filesystem::remove_all(work);
    state.counters["growth_pct"] = 100.0 * static_cast<double>(rss.back() - rss.front()) / rss.front();
    state.counters["rss_first_kb"] = static_cast<double>(rss.front());
    state.counters["rss_tenth_kb"] = static_cast<double>(rss[kPlays / 2 - 1]);
    state.counters["rss_last_kb"] = static_cast<double>(rss.back());
    state.counters["plays"] = plays;
    state.counters["play_s"] = loop.playSeconds;
}

} // namespace

int main(int argc, char** argv) {
    for (const GameEntry& entry : kGames)
        benchmark::RegisterBenchmark((std::string("BM_TwentyPlays/") + entry.game).c_str(), BM_TwentyPlays, entry)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
