// The host's own work per frame, beyond the library's update and draw: the
// window input turned into events, the script's due events applied and
// recorded, pending touches converted and queued, the shot check. The
// library's frame is replaced by one that only drops the queued input.
// Bound: 0.2 ms a frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/host/HostSession.h"
#include "app/host/WindowInput.h"
#include "engine/scene/EventDispatcher.h"

namespace {

struct ScratchDir {
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zoo-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// A two-finger drag every frame (one move of each finger plus a key now and
// then), with a recording being written.
void BM_HostFrameOverhead(benchmark::State& state) {
    ScratchDir dir;
    zoo::host::HostOptions o;
    o.headless = true;
    o.demo = true;
    o.resources = dir.path;
    o.dataDir = dir.file("data");
    o.shots = dir.file("shots");
    o.record = state.range(0) ? dir.file("recording.txt") : std::string();
    std::FILE* sink = std::tmpfile();
    zoo::host::HostSession session(o, sink, sink);
    // A long script: a drag over the whole run.
    std::string script = "0 drag 100 100 1200 700 600\n";
    session.loadScriptText(script, "bench");
    if (!session.start()) {
        state.SkipWithError("the host did not start");
        return;
    }
    session.setFrameStep([] { ze::EventDispatcher::getInstance()->dispatchQueuedInput(true); });
    zoo::host::WindowInput input(1363, 768, [&session](const zoo::host::ScriptEvent& e) { session.apply(e); });
    float x = 300, y = 300;
    input.mouseDown(x, y, true);
    int64_t frame = 0;
    for (auto _ : state) {
        x += 0.37f;
        y -= 0.21f;
        input.setFrame(frame++);
        input.mouseMove(x, y, true);
        if (frame % 60 == 0) input.backKey();
        session.applyDueEvents();
        session.runFrame();
    }
    state.SetLabel(state.range(0) ? "recording" : "not recording");
    session.finish();
    std::fclose(sink);
}
BENCHMARK(BM_HostFrameOverhead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
