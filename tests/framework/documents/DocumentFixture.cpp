/*
 * Runs an engine around each test, which then loads documents and steps frames itself. SetUp sets
 * the clock and search paths, starts the engine and runs an empty scene; TearDown drops the scene
 * before the engine shuts down. Both clear the skeleton cache and the moving touch id, which
 * outlive a single test.
 */
#include "tests/framework/documents/DocumentFixture.h"

#include <sys/stat.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "framework/QXBase.h"
#include "framework/QXSkeletonDataCache.h"

namespace zt {

std::string DocumentTest::resourceRoot() {
#ifdef ZOO_TEST_RESOURCES
    return ZOO_TEST_RESOURCES;
#else
    return std::string();
#endif
}

bool DocumentTest::haveFixtures() {
    const std::string root = resourceRoot();
    // With an empty root the path below would start at the top of the file system.
    if (root.empty()) return false;
    struct stat st;
    return ::stat((root + "/fixtures/json/layout2_all.json").c_str(), &st) == 0;
}

void DocumentTest::SetUp() {
    ze::EngineConfig config;
    config.clock = &clock_;
    config.searchPaths = {dir_.path() + "/res"};
    if (!resourceRoot().empty()) config.searchPaths.push_back(resourceRoot());
    config.writablePath = dir_.file("writable");
    dir_.write("res/.keep", "");
    ASSERT_TRUE(ze::Engine::start(config));
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    QXBase::globalMovingTouchId = -1;
    scene_ = ze::Scene::create();
    ze::Director::getInstance()->runWithScene(scene_.get());
    step();
}

void DocumentTest::TearDown() {
    scene_ = nullptr;
    // Cached skeletons hold textures of this engine run.
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    ze::Engine::shutdown();
    QXBase::globalMovingTouchId = -1;
}

std::string DocumentTest::writeFile(const std::string& name, const std::string& bytes) {
    dir_.write("res/" + name, bytes);
    // The name is relative to res, a search path, so it can go straight to a document's create.
    return name;
}

void DocumentTest::step(int frames) { ze::Director::getInstance()->stepFrames(frames); }

} // namespace zt
