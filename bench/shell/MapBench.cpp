// The zoo map's frames, over the whole game as the program links it.
//
// BM_MapLogicFrame: one frame of the map's own work (the scheduler's update
// of its actions and per-frame functions), not the drawing: a return
// visit whose visitors walk their loops and whose hint cycle runs, with the
// return zoom-out step (re-anchoring, scale, limits) run every frame (the
// scale set back to 1 whenever it reaches 0.667). logic_ms is the median
// frame (bound: 1 ms).
//
// BM_MapFrameVersusFillFloor: the interactive map drawn headless at
// 1363 x 768 against its fill floor (bench/support/FillFloor.h), the floor
// covering as many pixels as the map's drawn sprites, labels and skeletons
// cover on the screen (their bounding boxes clipped to it). ratio = median
// map frame / median floor frame (bound: 1.3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "bench/support/FillFloor.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scheduler.h"
#include "framework/QXLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXUtils.h"
#include "platform/DesktopPlatform.h"
#include "scenes/MainScene.h"
#include "shell/Loading.h"
#include "shell/core/Common.h"
#include "shell/core/GameManager.h"
#include "shell/core/PLoader.h"
#include "ui-kit/KVToolbar.h"

namespace {

constexpr float kScreenW = 1363, kScreenH = 768;

// The game's state as at a launch over a fresh data folder, the platform side installed.
struct GameSide {
    explicit GameSide(const char* name)
        : data((std::filesystem::temp_directory_path() / name).string()), platform(prepare(data)) {
        platform.install();
        QXUtils::start();
    }
    static const std::string& prepare(const std::string& folder) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ze::FileUtils::getInstance()->setSearchPaths({ZOO_BENCH_RESOURCES});
        ze::FileUtils::getInstance()->setWritablePath(folder);
        QXUtils::resetPlatformState();
        QXUtils::resetSoundState();
        Common::sound.reset();
        KVToolbar::resetKeyState();
        Loading::resetState();
        GameManager::getInstance()->resetMembers();
        return folder;
    }
    std::string data;
    zoo::platform::DesktopPlatform platform;
};

// Enters the map as a return through trigger 5 (visitors walking) or as a
// first entry whose zoom has ended; the running map, or null.
MainScene* enterMap(zb::BenchWorld& world, bool returning) {
    GameManager* progress = GameManager::getInstance();
    progress->mapIntroDone = true;
    progress->lastMapSpot = returning ? 5 : -1;
    progress->mapPosition = returning ? ze::Vec2(1344.5f, 352) : ze::Vec2(0, 0);
    PLoader* record = PLoader::getLoader(GAME_MAIN_SCENE);
    ze::Scene* scene = record ? record->getCreateSceneSelector()(nullptr) : nullptr;
    if (!scene) return nullptr;
    world.director->replaceScene(scene);
    world.frame();
    ze::Node* layer = scene->getChildrenCount() > 0 ? scene->getChildren()[0] : nullptr;
    auto* map = dynamic_cast<MainScene*>(layer);
    if (!map) return nullptr;
    for (int i = 0; i < 180; ++i) world.frame();
    return map;
}

void BM_MapLogicFrame(benchmark::State& state) {
    // Drawn (the pictures load only with a GL context), but only the logic is timed.
    zb::BenchWorld world(1363, 768, true);
    if (!world.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    GameSide side("zoo-bench-map-logic");
    MainScene* map = enterMap(world, true);
    if (!map || !map->zooMap) {
        state.SkipWithError("no map");
        return;
    }
    // The hint cycle steps every 10 s: show one at once so its wiggle runs.
    map->hintIndex = 0;
    map->hintTip();
    using clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = clock::now();
        if (map->zooMap->getScale() <= MainScene::kMinScale + 0.001f) map->zooMap->setScale(1.0f);
        map->updateMapScale(1.0f / 60);
        ze::Scheduler::getInstance()->update(1.0f / 60);
        ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
    }
    state.counters["logic_ms"] = zb::median(ms);
    state.counters["bound_ms"] = 1.0;
}
BENCHMARK(BM_MapLogicFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// The screen pixels the node's drawn descendants cover (bounding boxes, clipped).
double coveredPixels(ze::Node* node) {
    if (!node->isVisible()) return 0;
    double covered = 0;
    const bool drawn = dynamic_cast<ze::Sprite*>(node) || dynamic_cast<ze::Label*>(node) ||
                       dynamic_cast<QXSkeletonAnimation*>(node);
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

void BM_MapFrameVersusFillFloor(benchmark::State& state) {
    zb::BenchWorld world(1363, 768, true);
    if (!world.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    GameSide side("zoo-bench-map-frame");
    MainScene* map = enterMap(world, false);
    if (!map) {
        state.SkipWithError("no map");
        return;
    }
    ze::Scene* scene = world.director->getRunningScene();
    const double screens = coveredPixels(map) / (kScreenW * kScreenH);
    std::vector<ze::RefPtr<ze::Texture2D>> textures;
    ze::Node* floor = ze::Node::create();
    scene->addChild(floor, 10000);
    zb::addFillFloor(floor, kScreenW, kScreenH, screens, textures);
    world.frame();
    zb::compareWithFloor(state, world, map, floor, [] {});
    state.counters["bound_ratio"] = 1.3;
    state.counters["screens_of_sprites"] = screens;
}
BENCHMARK(BM_MapFrameVersusFillFloor)->Unit(benchmark::kMillisecond)->Iterations(150);

} // namespace

BENCHMARK_MAIN();
