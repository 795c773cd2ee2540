// One frame of the scheduler and the action pass with many running nodes, each
// moving under a repeated relative move.
#include <benchmark/benchmark.h>

#include "engine/base/Clock.h"
#include "engine/base/Threads.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/actions/Actions.h"

namespace {

struct RunningNodes {
    explicit RunningNodes(int n) {
        ze::setRenderThread();
        ze::installClock(&clock);
        director->reset();
        scene = ze::Scene::create();
        director->runWithScene(scene.get());
        director->stepFrame();
        for (int i = 0; i < n; ++i) {
            ze::Node* node = ze::Node::create();
            node->setPosition(static_cast<float>(i % 1363), static_cast<float>(i % 768));
            scene->addChild(node);
            // Passes of different lengths, so restarts spread over the frames.
            float seconds = 0.5f + static_cast<float>(i % 17) * 0.1f;
            node->runAction(ze::RepeatForever::create(ze::MoveBy::create(seconds, ze::Vec2(10, -5))));
        }
        director->stepFrame();
    }
    ~RunningNodes() {
        scene = nullptr;
        director->reset();
        ze::ActionManager::getInstance()->reset();
        ze::Scheduler::getInstance()->reset();
        ze::Scheduler::getInstance()->setActionPass([](float dt) { ze::ActionManager::getInstance()->update(dt); });
        ze::EventDispatcher::getInstance()->reset();
        ze::AutoreleasePool::framePool().clear();
        ze::installClock(nullptr);
    }
    ze::ManualClock clock;
    ze::Director* director = ze::Director::getInstance();
    ze::RefPtr<ze::Scene> scene;
};

// The scheduler tick alone: the action pass, updates and timers.
void BM_SchedulerAndActionsFrame(benchmark::State& state) {
    RunningNodes world(static_cast<int>(state.range(0)));
    ze::Scheduler* scheduler = ze::Scheduler::getInstance();
    for (auto _ : state) scheduler->update(1.0f / 60.0f);
    state.counters["bound_ms"] = 2;
}
BENCHMARK(BM_SchedulerAndActionsFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

// A whole frame without drawing (the visit keeps the transforms current).
void BM_WholeFrameWithoutDrawing(benchmark::State& state) {
    RunningNodes world(static_cast<int>(state.range(0)));
    for (auto _ : state) world.director->stepFrame();
}
BENCHMARK(BM_WholeFrameWithoutDrawing)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
