// Touch dispatch among many listeners bound to nodes of a running scene.
#include <benchmark/benchmark.h>

#include "bench/support/BenchWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"

namespace {

// One touch phase (began, then moved, then ended) dispatched among `n` listeners:
// half refuse, half take the touch without swallowing it, so every phase visits
// hundreds of listeners.
void BM_TouchPhaseAmongListeners(benchmark::State& state) {
    zb::BenchWorld world(1363, 768, false);
    ze::EventDispatcher* dispatcher = ze::EventDispatcher::getInstance();
    ze::Scene* scene = world.scene.get();
    world.director->stepFrame();

    const int n = static_cast<int>(state.range(0));
    int calls = 0;
    for (int i = 0; i < n; ++i) {
        ze::Node* node = ze::Node::create();
        scene->addChild(node, i % 7);
        auto* l = ze::EventListenerTouchOneByOne::create();
        bool accept = (i % 2) == 0;
        l->onTouchBegan = [&calls, accept](ze::Touch*, ze::Event*) { ++calls; return accept; };
        l->onTouchMoved = [&calls](ze::Touch*, ze::Event*) { ++calls; };
        l->onTouchEnded = [&calls](ze::Touch*, ze::Event*) { ++calls; };
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    }
    world.director->stepFrame();

    std::vector<ze::Touch*> touches;
    ze::RefPtr<ze::Touch> touch = ze::Touch::create(0, {10, 10}, {10, 758});
    touches.push_back(touch.get());
    ze::EventTouch began(ze::TouchPhase::Began, touches), moved(ze::TouchPhase::Moved, touches),
        ended(ze::TouchPhase::Ended, touches);
    for (auto _ : state) {
        dispatcher->dispatchEvent(&began);
        dispatcher->dispatchEvent(&moved);
        dispatcher->dispatchEvent(&ended);
    }
    // Three phases per iteration.
    state.counters["us_per_phase"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bound_us"] = 100;
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_TouchPhaseAmongListeners)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
