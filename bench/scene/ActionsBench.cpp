// One frame of the scheduler and the action pass with many running nodes, each
// moving under a repeated relative move.
#include <benchmark/benchmark.h>

#include "bench/support/BenchWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/actions/Actions.h"

namespace {

struct RunningNodes : zb::BenchWorld {
    explicit RunningNodes(int n) : BenchWorld(1363, 768, false) {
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
