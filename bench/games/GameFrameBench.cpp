// The mini-games' frames as a child plays them: each game's win script
// (tests/scripts/<game>-win.txt) played through the host headless at
// 1363 x 768, as `zoo --headless --script` plays it, on a fresh data folder.
// Every frame whose drawn scene is the game's own (no loading, no transition)
// is measured: its logic (the frame's work before the drawing: input, the
// scheduler's update callbacks, actions, timelines, skeletons, physics, the
// sound step, scene changes), its drawing (visit, draw, glFinish), and, drawn
// right after it, its fill floor (bench/support/FillFloor.h) covering as many
// screen pixels as the frame's drawn sprites, labels, skeletons, colour layers
// and particles cover (coveredPixels below). The busiest stretch is the
// second of game frames (60 in a row) with the most logic and drawing time;
// its figures are reported:
//   logic_ms   median logic of its frames (bound 1 ms), logic_max_ms its worst;
//   frame_ms, floor_ms   median drawn frame and median floor;
//   ratio      median of frame / floor over its frames (bound 1.3);
//   stretch_s  the script time where it starts; screens  median pixels
//   covered, in screens; draw_calls  median draw calls of its frames;
//   engine_cpu_ms, driver_cpu_ms  the render thread's CPU time of a drawn
//   frame in the engine and inside the GL driver (DriverTime.h), medians;
//   game_frames  game frames of the whole play.
// One entry per game: BM_GameFrames/P001 and so on (kGames below).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/host/HostSession.h"
#include "bench/support/DriverTime.h"
#include "bench/support/FillFloor.h"
#include "engine/render/GL.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderHost.h"
#include "engine/scene/Scene.h"
#include "framework/QXSkeletonAnimation.h"
#include "shell/Loading.h"
#include "shell/PBase.h"
#include "shell/core/GameNumber.h"

namespace {

using Clock = std::chrono::steady_clock;

struct GameEntry {
    const char* game;
    const char* script;
    std::vector<GameNumber> scenes;  // the game's scene bases
};

// Each game, its win script and its scenes; a game added appends its line.
const GameEntry kGames[] = {
    {"P001", "p001-win.txt", {GAME_P001, GAME_P001_RECORDER}},
    {"P002", "p002-win.txt", {GAME_P002}},
    {"P003", "p003-win.txt", {GAME_P003}},
};

constexpr float kScreenW = 1363, kScreenH = 768;
constexpr int kStretchFrames = 60;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The screen pixels the node's drawn descendants cover: the bounding boxes of
// sprites, labels, skeletons and colour layers clipped to the screen, and for
// a particle system its live particles' quads (the mean of start and end size,
// scaled as the system is).
double coveredPixels(ze::Node* node) {
    if (!node->isVisible()) return 0;
    double covered = 0;
    if (auto* particles = dynamic_cast<ze::ParticleSystem*>(node)) {
        const ze::Vec2 o = node->convertToWorldSpace(ze::Vec2(0, 0));
        const ze::Vec2 x = node->convertToWorldSpace(ze::Vec2(1, 0));
        const float endSize = particles->getEndSize() == ze::ParticleSystem::kStartSizeEqualToEndSize
                                  ? particles->getStartSize()
                                  : particles->getEndSize();
        const double side = (particles->getStartSize() + endSize) / 2 * (x - o).length();
        covered += particles->getParticleCount() * side * side;
    }
    const bool drawn = dynamic_cast<ze::Sprite*>(node) || dynamic_cast<ze::Label*>(node) ||
                       dynamic_cast<QXSkeletonAnimation*>(node) || dynamic_cast<ze::LayerColor*>(node);
    if (drawn && node->getParent() && node->getOpacity() > 0) {
        const ze::Rect box = node->getBoundingBox();
        ze::Node* parent = node->getParent();
        const ze::Vec2 a = parent->convertToWorldSpace(ze::Vec2(box.getMinX(), box.getMinY()));
        const ze::Vec2 b = parent->convertToWorldSpace(ze::Vec2(box.getMaxX(), box.getMaxY()));
        const float w = std::min(std::max(a.x, b.x), kScreenW) - std::max(std::min(a.x, b.x), 0.0f);
        const float h = std::min(std::max(a.y, b.y), kScreenH) - std::max(std::min(a.y, b.y), 0.0f);
        if (w > 0 && h > 0) covered += static_cast<double>(w) * h;
    }
    for (ze::Node* child : node->getChildren()) covered += coveredPixels(child);
    return covered;
}

// A fill floor whose covered screens are set frame by frame: the opaque
// background and as many full-screen sprites of one screen-sized picture as
// make up the screens, the last one cut to the rest.
class AdjustableFloor {
public:
    AdjustableFloor() : scene_(ze::Scene::create()) {
        holder_ = ze::Node::create();
        scene_->addChild(holder_);
        zb::addFillFloor(holder_, kScreenW, kScreenH, kMaxScreens, textures_);
        holder_->setVisible(true);
        for (ze::Node* child : holder_->getChildren())
            if (child->getLocalZOrder() >= 0) sheets_.push_back(static_cast<ze::Sprite*>(child));
    }
    void setScreens(double screens) {
        screens = std::min(screens, static_cast<double>(kMaxScreens));
        const int whole = static_cast<int>(screens);
        for (int i = 0; i < static_cast<int>(sheets_.size()); ++i) {
            ze::Sprite* s = sheets_[i];
            const float h = i < whole ? kScreenH : i == whole ? static_cast<float>((screens - whole) * kScreenH) : 0;
            s->setVisible(h >= 1);
            if (h >= 1) s->setTextureRect(ze::Rect(0, kScreenH - h, kScreenW, h));
        }
    }
    ze::Scene* scene() const { return scene_.get(); }

private:
    static constexpr int kMaxScreens = 24;
    ze::RefPtr<ze::Scene> scene_;
    ze::Node* holder_ = nullptr;
    std::vector<ze::Sprite*> sheets_;
    std::vector<ze::RefPtr<ze::Texture2D>> textures_;
};

struct FrameFigures {
    double seconds = 0, logicMs = 0, frameMs = 0, floorMs = 0, screens = 0, drawCalls = 0, engineCpuMs = 0,
           driverCpuMs = 0;
};

// Stands between the director and the engine's render host: notes when the
// frame's logic ends, times the frame's drawing and, for a game frame, draws
// and times the floor after it.
class TimingRenderHost : public ze::RenderHost {
public:
    TimingRenderHost(ze::RenderHost* inner, const std::vector<GameNumber>& scenes) : inner_(inner), scenes_(scenes) {}

    void renderFrame(ze::Node* scene) override {
        logicEnd = Clock::now();
        auto t0 = Clock::now();
        const int64_t cpu0 = zb::DriverTime::threadCpuNanos(), driver0 = zb::DriverTime::driverNanos();
        inner_->renderFrame(scene);
        glFinish();
        frameMs = msSince(t0);
        driverCpuMs = (zb::DriverTime::driverNanos() - driver0) * 1e-6;
        engineCpuMs = (zb::DriverTime::threadCpuNanos() - cpu0) * 1e-6 - driverCpuMs;
        drawCalls = ze::Renderer::getInstance()->getLastFrameStats().drawCalls;
        PBase* base = PBase::getRunningBase();
        gameFrame = base && std::find(scenes_.begin(), scenes_.end(), base->getGameNumber()) != scenes_.end() &&
                    !Loading::s_isLoading && !ze::Director::getInstance()->isInTransition();
        if (!gameFrame) return;
        screens = coveredPixels(scene) / (kScreenW * kScreenH);
        floor_.setScreens(screens);
        t0 = Clock::now();
        inner_->renderFrame(floor_.scene());
        glFinish();
        floorMs = msSince(t0);
    }

    Clock::time_point logicEnd;
    double frameMs = 0, floorMs = 0, screens = 0, drawCalls = 0, engineCpuMs = 0, driverCpuMs = 0;
    bool gameFrame = false;

private:
    ze::RenderHost* inner_;
    std::vector<GameNumber> scenes_;
    AdjustableFloor floor_;
};

void BM_GameFrames(benchmark::State& state, const GameEntry& entry) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "zoo-bench-game-frames";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    zoo::host::HostOptions options;
    options.headless = true;
    options.resources = ZOO_BENCH_RESOURCES;
    options.dataDir = (data / "data").string();
    options.shots = (data / "shots").string();
    std::FILE* sink = std::tmpfile();
    std::vector<FrameFigures> frames;
    int64_t gameFrames = 0;
    bool ok = true;
    for (auto _ : state) {
        zoo::host::HostSession session(options, sink, sink);
        if (!session.loadScript(std::string(ZOO_BENCH_SCRIPTS) + "/" + entry.script) || !session.prepareFolders() ||
            !session.start(nullptr) || !ze::RenderSystem::isRunning()) {
            ok = false;
            break;
        }
        ze::Director* director = ze::Director::getInstance();
        ze::RenderHost* engineHost = director->getRenderHost();
        TimingRenderHost timing(engineHost, entry.scenes);
        director->setRenderHost(&timing);
        Clock::time_point frameStart;
        session.setFrameStep([&] {
            frameStart = Clock::now();
            timing.logicEnd = frameStart;
            timing.gameFrame = false;
            director->stepFrame();
        });
        while (!session.isOver()) {
            const double seconds = session.nextFrameMicros() * 1e-6;
            session.applyDueEvents();
            session.runFrame();
            if (!timing.gameFrame) continue;
            ++gameFrames;
            FrameFigures f;
            f.seconds = seconds;
            f.logicMs = std::chrono::duration<double, std::milli>(timing.logicEnd - frameStart).count();
            f.frameMs = timing.frameMs;
            f.floorMs = timing.floorMs;
            f.screens = timing.screens;
            f.drawCalls = timing.drawCalls;
            f.engineCpuMs = timing.engineCpuMs;
            f.driverCpuMs = timing.driverCpuMs;
            frames.push_back(f);
        }
        director->setRenderHost(engineHost);
        ok = session.finish() == 0;
    }
    std::fclose(sink);
    std::filesystem::remove_all(data);
    if (!ok || frames.size() < kStretchFrames) {
        state.SkipWithError("the win script did not play through");
        return;
    }
    // The busiest second: the window of game frames with the most logic and drawing.
    size_t best = 0;
    double bestSum = -1, sum = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        sum += frames[i].logicMs + frames[i].frameMs;
        if (i >= kStretchFrames) sum -= frames[i - kStretchFrames].logicMs + frames[i - kStretchFrames].frameMs;
        if (i + 1 >= kStretchFrames && sum > bestSum) {
            bestSum = sum;
            best = i + 1 - kStretchFrames;
        }
    }
    std::vector<double> logic, frame, floor, ratio, screens, calls, engine, driver;
    for (size_t i = best; i < best + kStretchFrames; ++i) {
        logic.push_back(frames[i].logicMs);
        frame.push_back(frames[i].frameMs);
        floor.push_back(frames[i].floorMs);
        ratio.push_back(frames[i].floorMs > 0 ? frames[i].frameMs / frames[i].floorMs : 0);
        screens.push_back(frames[i].screens);
        calls.push_back(frames[i].drawCalls);
        engine.push_back(frames[i].engineCpuMs);
        driver.push_back(frames[i].driverCpuMs);
    }
    state.counters["logic_ms"] = zb::median(logic);
    state.counters["logic_max_ms"] = *std::max_element(logic.begin(), logic.end());
    state.counters["frame_ms"] = zb::median(frame);
    state.counters["floor_ms"] = zb::median(floor);
    state.counters["ratio"] = zb::median(ratio);
    state.counters["screens"] = zb::median(screens);
    state.counters["draw_calls"] = zb::median(calls);
    state.counters["engine_cpu_ms"] = zb::median(engine);
    state.counters["driver_cpu_ms"] = zb::median(driver);
    state.counters["stretch_s"] = frames[best].seconds;
    state.counters["game_frames"] = static_cast<double>(gameFrames);
    state.counters["bound_logic_ms"] = 1.0;
    state.counters["bound_ratio"] = 1.3;
}

} // namespace

int main(int argc, char** argv) {
    for (const GameEntry& entry : kGames)
        benchmark::RegisterBenchmark((std::string("BM_GameFrames/") + entry.game).c_str(), BM_GameFrames, entry)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
