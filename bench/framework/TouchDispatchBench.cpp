// Touch dispatch through QXBase with 500 framework nodes on screen: one touch
// phase (began, moved or ended) from the dispatcher into the nodes' touch
// models. Goal: at most 0.1 ms a phase.
//
// The first touch after a node is added, at 500, 1,000 and 2,000 nodes: timed
// interleaved with the same touch on the unchanged scene, the two medians and
// their ratio reported. Goal: at most 2 x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "framework/QXBase.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"

namespace {

// A grid of click- and move-able sprites over the screen, in four layers. The
// default is 500 nodes of 40 x 30 points (25 columns, 20 rows); larger grids
// keep the same screen area with smaller cells.
class Stage {
public:
    explicit Stage(int columns = 25, int rows = 20) {
        ze::EngineConfig config;
        config.clock = &clock_;
        config.drawing = false;  // dispatch only; no GL needed for the touch model
        ze::Engine::start(config);
        scene_ = ze::Scene::create();
        const float dx = 1300.0f / columns, dy = 720.0f / rows;
        cell_ = ze::Size(dx * 40 / 52, dy * 30 / 36);
        for (int l = 0; l < 4; ++l) {
            QXLayer* layer = QXLayer::create();
            scene_->addChild(layer);
            layers_.push_back(layer);
            for (int row = l * rows / 4; row < (l + 1) * rows / 4; ++row)
                for (int column = 0; column < columns; ++column) {
                    QXSprite* s = sprite();
                    s->setPosition(30 + column * dx, 30 + row * dy);
                    layer->addChild(s);
                }
        }
        ze::Director::getInstance()->runWithScene(scene_.get());
        ze::Director::getInstance()->stepFrame();
    }
    ~Stage() {
        scene_ = nullptr;
        ze::Engine::shutdown();
    }
    void phase(ze::TouchPhase phase, float x, float y) {
        auto* director = ze::Director::getInstance();
        ze::Vec2 view = director->convertToUI(ze::Vec2(x, y));
        auto* dispatcher = ze::EventDispatcher::getInstance();
        dispatcher->queueTouches(phase, {{0, view.x, view.y}});
        dispatcher->dispatchQueuedInput();
    }
    // A grid cell's sprite, not yet added.
    QXSprite* sprite() {
        QXSprite* s = QXSprite::create();
        s->setContentSize(cell_);
        s->setOnClick([this](ze::Node*, QXTouchEvent*) { ++clicks_; });
        s->setOnMoving([](ze::Node*, QXTouchEvent*) {});
        return s;
    }
    const std::vector<QXLayer*>& layers() const { return layers_; }
    long clicks_ = 0;

private:
    ze::ManualClock clock_;
    ze::RefPtr<ze::Scene> scene_;
    std::vector<QXLayer*> layers_;
    ze::Size cell_;
};

// The back-most node in the grid's lower-left corner: every listener in front
// of it is asked first.
constexpr float kBackX = 30, kBackY = 30;
// A spot that no node covers: every listener refuses.
constexpr float kMissX = 1340, kMissY = 750;

void BM_TouchBeganBackMost(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        stage.phase(ze::TouchPhase::Began, kBackX, kBackY);
        state.PauseTiming();
        stage.phase(ze::TouchPhase::Ended, kBackX, kBackY);
        state.ResumeTiming();
    }
    state.counters["clicks"] = static_cast<double>(stage.clicks_);
}
BENCHMARK(BM_TouchBeganBackMost)->Unit(benchmark::kMicrosecond);

void BM_TouchBeganMiss(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        stage.phase(ze::TouchPhase::Began, kMissX, kMissY);
        state.PauseTiming();
        stage.phase(ze::TouchPhase::Ended, kMissX, kMissY);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TouchBeganMiss)->Unit(benchmark::kMicrosecond);

void BM_TouchMovedDrag(benchmark::State& state) {
    Stage stage;
    stage.phase(ze::TouchPhase::Began, kBackX, kBackY);
    float dx = 0;
    for (auto _ : state) {
        dx = dx > 100 ? 0 : dx + 1;
        stage.phase(ze::TouchPhase::Moved, kBackX + dx, kBackY);
    }
    stage.phase(ze::TouchPhase::Ended, kBackX, kBackY);
}
BENCHMARK(BM_TouchMovedDrag)->Unit(benchmark::kMicrosecond);

void BM_TouchEndedClick(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        state.PauseTiming();
        stage.phase(ze::TouchPhase::Began, kBackX, kBackY);
        state.ResumeTiming();
        stage.phase(ze::TouchPhase::Ended, kBackX, kBackY);
    }
    state.counters["clicks"] = static_cast<double>(stage.clicks_);
}
BENCHMARK(BM_TouchEndedClick)->Unit(benchmark::kMicrosecond);

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

double microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Arguments: the grid (columns, rows) and the phase timed: 0 = a touch begins
// on the back-most node (every listener is asked), 1 = a finger held on it
// moves. Each iteration times the phase on the unchanged scene, then adds one
// more sprite (seeded position and layer, away from the finger) and times the
// same phase again, then removes the sprite and lets one more phase pass, so the
// next unchanged phase finds nothing left over from the removal; adding,
// removing and that phase are not timed.
void BM_FirstTouchAfterAddition(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
    const bool moved = state.range(2) != 0;
    Stage stage(columns, rows);
    std::mt19937 random(1607);
    std::uniform_real_distribution<float> x(400, 1300), y(300, 740);
    std::uniform_int_distribution<size_t> layer(0, stage.layers().size() - 1);
    std::vector<double> unchanged, afterAddition;
    float dx = 0;
    std::vector<double> settling;
    auto timedPhase = [&](std::vector<double>& into) {
        auto start = std::chrono::steady_clock::now();
        if (moved) {
            dx = dx > 100 ? 0 : dx + 1;
            stage.phase(ze::TouchPhase::Moved, kBackX + dx, kBackY);
        } else {
            stage.phase(ze::TouchPhase::Began, kBackX, kBackY);
        }
        double us = microsecondsSince(start);
        if (into.size() < 100000) into.push_back(us);
        if (!moved) stage.phase(ze::TouchPhase::Ended, kBackX, kBackY);
        return us;
    };
    if (moved) stage.phase(ze::TouchPhase::Began, kBackX, kBackY);
    for (auto _ : state) {
        double us = timedPhase(unchanged);
        QXSprite* s = stage.sprite();
        s->setPosition(x(random), y(random));
        stage.layers()[layer(random)]->addChild(s);
        us += timedPhase(afterAddition);
        s->removeFromParent();
        timedPhase(settling);
        state.SetIterationTime(us * 1e-6);
    }
    if (moved) stage.phase(ze::TouchPhase::Ended, kBackX, kBackY);
    double a = median(unchanged), b = median(afterAddition);
    state.counters["nodes"] = columns * rows;
    state.counters["unchanged_us"] = a;
    state.counters["after_addition_us"] = b;
    state.counters["ratio"] = a > 0 ? b / a : 0;
    state.counters["bound_ratio"] = 2;
}
BENCHMARK(BM_FirstTouchAfterAddition)
    ->ArgNames({"columns", "rows", "moved"})
    ->Args({25, 20, 0})
    ->Args({40, 25, 0})
    ->Args({50, 40, 0})
    ->Args({25, 20, 1})
    ->Args({50, 40, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
