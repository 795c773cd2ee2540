// Touch dispatch through QXBase with 500 framework nodes on screen: one touch
// phase (began, moved or ended) from the dispatcher into the nodes' touch
// models. Goal: at most 0.1 ms a phase.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/base/Clock.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "framework/QXBase.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;  // 500 nodes of 40 x 30 points in four layers

class Stage {
public:
    Stage() {
        ze::EngineConfig config;
        config.clock = &clock_;
        config.drawing = false;  // dispatch only; no GL needed for the touch model
        ze::Engine::start(config);
        scene_ = ze::Scene::create();
        for (int l = 0; l < 4; ++l) {
            QXLayer* layer = QXLayer::create();
            scene_->addChild(layer);
            for (int row = l * kRows / 4; row < (l + 1) * kRows / 4; ++row)
                for (int column = 0; column < kColumns; ++column) {
                    QXSprite* s = QXSprite::create();
                    s->setContentSize(ze::Size(40, 30));
                    s->setPosition(30 + column * 52.0f, 30 + row * 36.0f);
                    s->setOnClick([this](ze::Node*, QXTouchEvent*) { ++clicks_; });
                    s->setOnMoving([](ze::Node*, QXTouchEvent*) {});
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
    long clicks_ = 0;

private:
    ze::ManualClock clock_;
    ze::RefPtr<ze::Scene> scene_;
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

} // namespace

BENCHMARK_MAIN();
