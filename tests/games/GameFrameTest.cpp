// The games' registration and set-up: every class registered under its number,
// its set-up chain with the document, the back
// button and the class's own steps, the steps before the document in their
// place, and a set-up that fails still shown.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/EventDispatcher.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "games/p001/P001.h"
#include "games/p001/P001_recorder.h"
#include "games/p003/P003.h"
#include "games/p005/P005.h"
#include "games/p008/P008.h"
#include "games/p009/P009.h"
#include "games/p010/P010.h"
#include "games/p011/P011.h"
#include "games/p013/P013.h"
#include "shell/core/GameManager.h"
#include "tests/games/GameFrameFixture.h"
#include "ui-kit/KVPopupMenu.h"
#include "ui-kit/KVTags.h"

namespace {

using zt::GameFrameTest;
using zt::kGameClasses;

// Every class's set-up: its number, the document of its row
// centred at z 0, the back button at the top left with the menu moved out,
// the data kept, no failure logged, and what its own steps leave behind.
TEST_F(GameFrameTest, EachClassIsSetUpWithItsDocumentBackButtonAndOwnSteps) {
    GameManager::getInstance()->repairMarkTag = 4;
    GameManager::getInstance()->showBandNewSign = true;
    const std::map<int, std::function<void(PBase*)>> ownSteps = {
        {GAME_P001, [](PBase* base) {
             auto* game = static_cast<P001*>(base);
             ASSERT_NE(game->sceneJson->getSubSprite("head_001"), nullptr);
             EXPECT_FALSE(game->sceneJson->getSubSprite("head_001")->isEnabled());
             EXPECT_FALSE(game->sceneJson->isEnabled());
         }},
        {GAME_P001_RECORDER, [](PBase* base) {
             auto* game = static_cast<P001_recorder*>(base);
             // The base's button gave way to the scene's own, tagged 0.
             EXPECT_FALSE(game->backButton->isVisible());
             EXPECT_FALSE(game->backButton->isEnabled());
             ASSERT_NE(game->ownBackButton, nullptr);
             EXPECT_EQ(game->ownBackButton->getTag(), 0);
             EXPECT_NE(game->secondsLabel, nullptr);
         }},
        {GAME_P005, [](PBase* base) { EXPECT_NE(static_cast<P005*>(base)->dolphin, nullptr); }},
        {GAME_P008, [](PBase* base) { EXPECT_NE(static_cast<P008*>(base)->bear, nullptr); }},
        {GAME_P009, [](PBase* base) {
             EXPECT_FALSE(base->sceneJson->isEnabled());
             ASSERT_NE(static_cast<P009*>(base)->squirrel, nullptr);
             EXPECT_FALSE(static_cast<P009*>(base)->squirrel->isVisible());
         }},
        {GAME_P010, [](PBase* base) { EXPECT_NE(static_cast<P010*>(base)->bed, nullptr); }},
        {GAME_P011, [](PBase* base) {
             EXPECT_EQ(GameManager::getInstance()->repairMarkTag, -1);
             ASSERT_NE(static_cast<P011*>(base)->stepLayer, nullptr);
             EXPECT_EQ(static_cast<P011*>(base)->stepLayer->getParent(), base->sceneJson);
         }},
        {GAME_P012, [](PBase* base) { EXPECT_FALSE(base->sceneJson->isEnabled()); }},
        {GAME_P013, [](PBase* base) {
             ASSERT_NE(base->sceneJson->getSubSkeleton("scale01"), nullptr);
             EXPECT_FALSE(base->sceneJson->getSubSkeleton("scale01")->isVisible());
             EXPECT_TRUE(GameManager::getInstance()->fromBandGame);
             EXPECT_FALSE(GameManager::getInstance()->showBandNewSign);
         }},
    };
    int data = 0;
    for (const zt::GameClass& c : kGameClasses) {
        SCOPED_TRACE(c.name);
        ze::LogCapture log;
        PLoader* record = PLoader::getLoader(c.number);
        ASSERT_NE(record, nullptr);
        ze::RefPtr<ze::Scene> scene(record->getCreateSceneSelector()(&data));
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        auto* game = dynamic_cast<PBase*>(scene->getChildren()[0]);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getGameNumber(), c.number);
        EXPECT_EQ(game->sceneData, &data);
        ASSERT_NE(game->sceneJson, nullptr);
        EXPECT_EQ(game->sceneJson->getJsonFileName(), c.document);
        EXPECT_EQ(game->sceneJson->getParent(), game);
        EXPECT_EQ(game->sceneJson->getLocalZOrder(), 0);
        EXPECT_EQ(game->sceneJson->getPosition(), ze::Vec2(game->winSize.width / 2, game->winSize.height / 2));
        ASSERT_NE(game->backButton, nullptr);
        EXPECT_EQ(game->backButton->getTag(), TAG_BACK);
        EXPECT_FLOAT_EQ(game->popupMenu->getPositionX(), game->popupMenu->getSavedPosition().x - 1500);
        EXPECT_FALSE(log.contains("set-up failed")) << c.name;
        EXPECT_FALSE(log.contains("goes on without")) << c.name;
        auto own = ownSteps.find(c.number);
        if (own != ownSteps.end()) own->second(game);
    }
}

// The hair salon's steps before the document run before it, the others after
// it, in the order of its set-up.
class P003Probe : public P003 {
public:
    std::vector<std::string> trace;
    void note(const char* step) { trace.push_back(std::string(step) + (sceneJson ? " after" : " before")); }
    void initHairTexture() override { note("initHairTexture"); }
    void initHairCurTexture() override { note("initHairCurTexture"); }
    void hideNotUsedLayer() override { note("hideNotUsedLayer"); }
    void initModel() override {
        note("initModel");
        P003::initModel();
    }
    void initStepsControl() override { note("initStepsControl"); }
};

// The repair's two set-up steps after the document, in order.
class P011Probe : public P011 {
public:
    std::vector<std::string> trace;
    void initNormal() override {
        trace.push_back(sceneJson ? "initNormal after" : "initNormal before");
        P011::initNormal();
    }
    void initStepsControl() override {
        trace.push_back(sceneJson ? "initStepsControl after" : "initStepsControl before");
        P011::initStepsControl();
    }
};

TEST_F(GameFrameTest, StepsBeforeTheDocumentRunBeforeItAndTheOthersAfterInOrder) {
    auto* salon = new P003Probe();
    ze::RefPtr<ze::Scene> salonScene(PBase::createGameScene(salon, nullptr, "P003Probe"));
    ASSERT_NE(salonScene, nullptr);
    EXPECT_EQ(salon->trace, std::vector<std::string>({"initHairTexture before", "initHairCurTexture before",
                                                      "hideNotUsedLayer after", "initModel after",
                                                      "initStepsControl after"}));
    EXPECT_NE(salon->lion, nullptr);

    auto* repair = new P011Probe();
    ze::RefPtr<ze::Scene> repairScene(PBase::createGameScene(repair, nullptr, "P011Probe"));
    ASSERT_NE(repairScene, nullptr);
    EXPECT_EQ(repair->trace, std::vector<std::string>({"initNormal after", "initStepsControl after"}));
}

// A trampoline whose own first step fails: the set-up fails and says so, the
// scene is made and holds the layer all the same.
class P010Failing : public P010 {
public:
    bool initNormal() override { return false; }
};

TEST_F(GameFrameTest, ASceneWhoseSetUpFailsIsStillMadeAndLogged) {
    ze::LogCapture log;
    auto* layer = new P010Failing();
    ze::RefPtr<ze::Scene> scene(PBase::createGameScene(layer, nullptr, "P010"));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren()[0], layer);
    EXPECT_TRUE(log.contains("P010: the set-up failed"));
    // It runs, and can be left.
    director()->replaceScene(scene.get());
    step();
    tapNode(layer->backButton);
    EXPECT_NE(layer->backPopup, nullptr);
}

// The hair salon's loader queues nothing; every other class queues its document.
TEST_F(GameFrameTest, EachLoaderQueuesItsDocumentButTheSalons) {
    std::vector<std::string> started;
    ze::EventListenerCustom* listener = ze::EventDispatcher::getInstance()->addCustomEventListener(
        QXLayerJsonPreload::kStartNotification, [&started](ze::EventCustom* event) {
            if (auto* note = dynamic_cast<QXPreloadNotification*>(event)) started.push_back(note->getDocumentPath());
        });
    for (const zt::GameClass& c : kGameClasses) {
        SCOPED_TRACE(c.name);
        started.clear();
        PLoader::getLoader(c.number)->getAsyncLoadSceneSelector()();
        if (c.number == GAME_P003)
            EXPECT_TRUE(started.empty());
        else
            EXPECT_EQ(started, std::vector<std::string>{c.document});
    }
    ze::EventDispatcher::getInstance()->removeEventListener(listener);
    step(30);
}

} // namespace
