#pragma once
// A scene base of any number for the shell's tests, as a mini-game builds it
// (back button and document optional), counting its hooks.

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "shell/PBase.h"

namespace zt {

class TestScene : public PBase {
public:
    GameNumber getGameNumber() override { return number; }
    bool init(GameNumber n, bool game, const std::string& document) {
        number = n;
        if (!PBase::init()) return false;
        if (game) moveOutPopupMenu();
        if (!document.empty()) initSceneJson(document);
        return true;
    }
    void backCallback() override { ++backCalls; }
    void nextCallback() override { ++nextCalls; }
    void storyCallback() override { ++storyCalls; }
    void countDownCallback() override { ++countDownCalls; }

    // A scene holding a new test scene base, running from the next frame.
    static TestScene* run(GameNumber n, bool game = true, const std::string& document = std::string()) {
        TestScene* layer = ze::createObject<TestScene>(n, game, document);
        ze::Scene* scene = ze::Scene::create();
        if (!layer || !scene) return nullptr;
        scene->addChild(layer);
        ze::Director::getInstance()->replaceScene(scene);
        ze::Director::getInstance()->stepFrame();
        return layer;
    }

    GameNumber number = GAME_P004;
    int backCalls = 0, nextCalls = 0, storyCalls = 0, countDownCalls = 0;
};

} // namespace zt
