#pragma once
// A started engine on a manual clock with one running scene, for benchmarks.
// With drawing, each frame is drawn headless and waited for (the rasteriser
// finishes inside the frame's time).

#include "engine/base/Clock.h"
#include "engine/render/GL.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace zb {

struct BenchWorld {
    BenchWorld(int width, int height, bool drawing) : drawing_(drawing) {
        ze::EngineConfig config;
        config.clock = &clock;
        config.frameWidth = width;
        config.frameHeight = height;
        config.drawing = drawing;
        ok = ze::Engine::start(config);
        scene = ze::Scene::create();
        director->runWithScene(scene.get());
    }
    ~BenchWorld() {
        scene = nullptr;
        ze::Engine::shutdown();
    }
    void frame() {
        director->stepFrame();
        if (drawing_) glFinish();
    }

    ze::ManualClock clock;
    ze::Director* director = ze::Director::getInstance();
    ze::RefPtr<ze::Scene> scene;
    bool ok = false;

private:
    bool drawing_;
};

} // namespace zb
