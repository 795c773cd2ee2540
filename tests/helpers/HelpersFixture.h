#pragma once
// The game fixture (engine on the generated resources, manual clock, shell
// state reset) with headless drawing (pictures, fonts and render textures need
// it) and a running empty scene that the helpers' nodes join, so their actions
// step with the frames.

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/GameFixture.h"

namespace zt {

class HelpersTest : public GameTest {
protected:
    HelpersTest() : GameTest(true) {}

    void SetUp() override {
        GameTest::SetUp();
        scene_ = ze::Scene::create();
        ze::Director::getInstance()->runWithScene(scene_);
        step();
    }

    ze::Scene* scene_ = nullptr;
};

} // namespace zt
