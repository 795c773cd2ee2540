// The zoo map's set-up and its three ways in: the intro travel of a run's
// first visit, a first entry (the zoom out from the lower left corner) and a
// return from a spot (the zoom-out around that spot); the gate, the entrance
// and the leaving, the snapshot hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "framework/QXSprite.h"
#include "shell/core/Common.h"
#include "tests/scenes/MapFixture.h"
#include "ui-kit/KVPopupMenu.h"

namespace {

class MapEntry : public zt::MapTest {};

// The set-up: the triggers tagged 1..11 and idling with their marks hidden,
// the tap areas tagged and not swallowing, the band stage hidden until it has
// appeared, the focus point, the counter on the scene, the hint arrows and the
// bag, in the document's own order.
TEST_F(MapEntry, TheSetUpWiresTriggersTapAreasCounterArrowsAndBag) {
    progress()->addLovingHeart(7);
    progress()->mapIntroDone = true;
    MainScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getGameNumber(), GAME_MAIN_SCENE);
    ASSERT_NE(map->zooMap, nullptr);
    ASSERT_EQ(map->repairTriggers.size(), 10u);
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE(n);
        QXSkeletonAnimation* t = trigger(n);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getTag(), n);
        EXPECT_EQ(t->getParent(), map->zooMap);
        EXPECT_EQ(t->getAnimationName(), "aniIdle");
        EXPECT_TRUE(t->isClickAble());
        EXPECT_FALSE(t->isTouchSwallowsTouches());
        ze::Node* area = node("triggerLayer_" + std::to_string(n - 1));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->getTag(), n);
        EXPECT_FALSE(QXBase::convertToQXBase(area)->isTouchSwallowsTouches());
        if (n <= 10) {
            EXPECT_EQ(map->repairTriggers[static_cast<size_t>(n - 1)], t);
            ASSERT_NE(t->getChildByTag(1), nullptr);
            EXPECT_FALSE(t->getChildByTag(1)->isVisible());
        }
    }
    EXPECT_FALSE(trigger(11)->isVisible());
    EXPECT_EQ(map->focusPoint, ze::Vec2(681.5f, 384));
    ze::Node* sign = node("new");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->getLocalZOrder(), 15);
    EXPECT_FALSE(sign->isVisible());

    // The counter: on the scene at the top right, the stored total.
    ze::Node* counter = map->getChildByTag(MainScene::kTagCounter);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter, node("UI"));
    EXPECT_EQ(counter->getLocalZOrder(), 50);
    EXPECT_EQ(counter->getPosition(), ze::Vec2(1363 - (150 / 1.5f - 10), 768 - 60));
    EXPECT_EQ(document()->getSubLabel("number")->getString(), "7");

    // Eleven hint arrows, hidden: the document's ten, then the bag's.
    ASSERT_EQ(map->hintSprites.size(), 11u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(map->hintSprites[static_cast<size_t>(i)], node("tip_" + std::to_string(i))) << i;
        EXPECT_EQ(map->hintSprites[static_cast<size_t>(i)]->getLocalZOrder(), 15) << i;
    }
    ze::Node* bag = map->getBag();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->getLocalZOrder(), 1000);
    EXPECT_EQ(map->hintSprites[10]->getParent(), bag);
    EXPECT_EQ(map->hintSprites[10]->getName(), "tip_11");
    for (ze::Node* arrow : map->hintSprites) EXPECT_FALSE(arrow->isVisible());
    // No spot opened yet: the bag stands at one of the trash points.
    bool onPoint = false;
    for (ze::Node* point : map->trashPoints) onPoint = onPoint || point->getPosition() == bag->getPosition();
    EXPECT_TRUE(onPoint);
    EXPECT_EQ(map->trashPoints.size(), 4u);

    // Once the band stage has appeared it stands there from the start.
    progress()->showBandGame();
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_TRUE(trigger(11)->isVisible());
}

// The intro travel: the vehicle drives from "travel_start" to
// "travel_node01" in 4 s after 0.3 s, the first-entry zoom starts 0.3 s later
// (4.6 s) and three visitors fade in at the three walk starts; the map is
// interactive after the zoom (7.1 s), the intro ends at 7.4 s with the hint
// cycle, whose first step comes 10 s later; the vehicle drives back. The bag
// stays hidden on this visit.
TEST_F(MapEntry, TheIntroTravelBringsTheVehicleVisitorsAndTheFirstZoom) {
    MainScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    const int64_t start = sinceOrigin();
    auto since = [&] { return (sinceOrigin() - start) / 1000.0; };
    EXPECT_EQ(map->zooMap->getAnchorPoint(), ze::Vec2(0, 0));
    EXPECT_EQ(map->zooMap->getPosition(), ze::Vec2(0, 0));
    EXPECT_FALSE(map->sceneJson->isEnabled());
    EXPECT_FALSE(map->popupMenu->isEnabled());
    EXPECT_TRUE(hasActivity("sound", "P041:sfx_13"));
    ze::Node* vehicle = node("travle");
    EXPECT_EQ(vehicle->getPosition(), node("travel_start")->getPosition());
    EXPECT_FALSE(map->getBag()->isVisible());
    EXPECT_EQ(progress()->trashCount, 2);

    const ze::Vec2 arrival = node("travel_node01")->getPosition();
    ASSERT_TRUE(waitFor([&] { return vehicle->getPosition() == arrival; }, 5));
    EXPECT_NEAR(since(), 4.3, 0.05);
    ASSERT_TRUE(waitFor([&] { return hasActivity("sound", "P041:map"); }, 1));
    EXPECT_NEAR(since(), 4.6, 0.05);
    // Three visitors at three different walk starts.
    std::vector<ze::Vec2> starts;
    for (const char* n : {"person01_walkPos_01", "person03_walkPos_01", "person04_walkPos_01"})
        starts.push_back(node(n)->getPosition());
    int atStarts = 0;
    for (int k = 1; k <= 4; ++k)
        for (const ze::Vec2& s : starts) atStarts += node("person0" + std::to_string(k))->getPosition() == s;
    EXPECT_EQ(atStarts, 3);
    EXPECT_EQ(map->shownPersons.size(), 3u);

    ASSERT_TRUE(waitFor([&] { return map->sceneJson->isEnabled(); }, 3));
    EXPECT_NEAR(since(), 7.1, 0.05);
    EXPECT_FLOAT_EQ(map->zooMap->getScale(), MainScene::kMinScale);
    EXPECT_EQ(map->zooMap->getAnchorPoint(), ze::Vec2(0.5f, 0.5f));
    EXPECT_NE(map->sceneTouchListener, nullptr);
    EXPECT_FALSE(progress()->mapIntroDone);
    ASSERT_TRUE(waitFor([&] { return progress()->mapIntroDone; }, 1));
    EXPECT_NEAR(since(), 7.4, 0.05);
    EXPECT_TRUE(map->shownPersons.empty());
    EXPECT_TRUE(map->persons.empty());

    ASSERT_TRUE(waitFor([&] { return vehicle->getPosition() == node("travel_start")->getPosition(); }, 4));
    EXPECT_NEAR(since(), 10.4, 0.05);
    EXPECT_EQ(dynamic_cast<QXSkeletonAnimation*>(vehicle)->getAnimationName(), "animation2");
    EXPECT_FALSE(hasActivity("sound", "P041:event"));
    ASSERT_TRUE(waitFor([&] { return hasActivity("sound", "P041:event"); }, 8));
    EXPECT_NEAR(since(), 17.4, 0.1);
}

// A first entry: no travel, the map from its lower left corner, disabled for
// 2.5 s (1 s wait, 1.5 s zoom to 0.667), the hint cycle from 3.5 s on (its
// first step 10 s later); the visitors stand still.
TEST_F(MapEntry, AFirstEntryZoomsOutFromTheCornerAndStartsTheHintsAfterThreeAndAHalfSeconds) {
    progress()->mapIntroDone = true;
    MainScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(hasActivity("sound", "P041:map"));
    EXPECT_FALSE(hasActivity("sound", "P041:sfx_13"));
    EXPECT_EQ(map->zooMap->getPosition(), ze::Vec2(0, 0));
    for (int k = 1; k <= 4; ++k) {
        ze::Node* visitor = node("person0" + std::to_string(k));
        EXPECT_EQ(visitor->getNumberOfRunningActions(), 0u) << k;
    }
    runFor(2.4);
    EXPECT_FALSE(map->sceneJson->isEnabled());
    EXPECT_EQ(map->sceneTouchListener, nullptr);
    runFor(0.15);
    EXPECT_TRUE(map->sceneJson->isEnabled());
    EXPECT_TRUE(map->zooMap->isMoveAble());
    EXPECT_FLOAT_EQ(map->zooMap->getScale(), MainScene::kMinScale);
    // The lower left corner stayed at the origin.
    EXPECT_NEAR(mapEdges().left, 0, 0.01);
    EXPECT_NEAR(mapEdges().bottom, 0, 0.01);
    runFor(13.4 - 2.55);
    EXPECT_FALSE(hasActivity("sound", "P041:event"));
    runFor(0.2);
    EXPECT_TRUE(hasActivity("sound", "P041:event"));
}

// A return: the map where it was left (anchor at its centre), the visitors
// walking at once, and 0.2 s later the zoom-out, 0.005 a frame, around the
// spot left last (a game's trigger, the band stage, the bag), which keeps its
// place until the limits hold the map; at 0.667 the map becomes interactive
// and the hint cycle and the bag start.
TEST_F(MapEntry, AReturnZoomsOutAroundTheSpotLeftLast) {
    struct Case {
        int spot;
        const char* target;
    };
    for (const Case& c : {Case{5, "trigger_4"}, Case{11, "trigger_10"}, Case{12, "bag"}}) {
        SCOPED_TRACE(c.spot);
        progress()->mapIntroDone = true;
        progress()->lastMapSpot = -1;
        progress()->bagPosition = ze::Vec2(1300, 700);
        // The map left with the spot at the focus point, as its scroll leaves it.
        const ze::Vec2 inMap = c.spot == 12 ? progress()->bagPosition : ze::Vec2(700, 800);
        const ze::Vec2 spotInMap = c.spot == 11 ? ze::Vec2(1950, 1000) : inMap;
        const ze::Vec2 position = ze::Vec2(681.5f, 384) - (spotInMap - ze::Vec2(1363, 768));
        MainScene* map = returnToMap(c.spot, position);
        ASSERT_NE(map, nullptr);
        ze::Node* target = c.spot == 12 ? map->getBag() : node(c.target);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(map->zooMap->getAnchorPoint(), ze::Vec2(0.5f, 0.5f));
        EXPECT_EQ(map->zooMap->getPosition(), position);
        EXPECT_FALSE(map->sceneJson->isEnabled());
        EXPECT_TRUE(map->isZoomingOut());
        for (int k = 1; k <= 4; ++k) EXPECT_GT(node("person0" + std::to_string(k))->getNumberOfRunningActions(), 0u);
        runFor(0.2);
        EXPECT_FLOAT_EQ(map->zooMap->getScale(), 1.0f);
        const ze::Vec2 at = worldOf(target);
        EXPECT_NEAR(at.x, 681.5f, 0.01);
        ASSERT_TRUE(waitFor([&] { return map->zooMap->getScale() < 1.0f; }, 0.1));
        for (int frame = 1; frame <= 10; ++frame) {
            EXPECT_NEAR(map->zooMap->getScale(), 1.0f - 0.005f * frame, 1e-4) << frame;
            EXPECT_NEAR(worldOf(target).x, at.x, 0.05) << frame;
            EXPECT_NEAR(worldOf(target).y, at.y, 0.05) << frame;
            step();
        }
        ASSERT_TRUE(waitFor([&] { return !map->isZoomingOut(); }, 2));
        EXPECT_FLOAT_EQ(map->zooMap->getScale(), MainScene::kMinScale);
        EXPECT_TRUE(map->sceneJson->isEnabled());
        EXPECT_NE(map->sceneTouchListener, nullptr);
        EXPECT_TRUE(QXBase::convertToQXBase(map->getBag())->isClickAble());
        if (c.spot != 5) continue;
        activity_.clear();
        runFor(10.05);
        EXPECT_TRUE(hasActivity("sound", "P041:event"));
    }
}

// The gate pulses (its own scale + 0.1, then - 0.01, 0.3 s each, "gate01"
// alike) and then asks for the title; the map stays enabled meanwhile.
TEST_F(MapEntry, TheGatePulsesAndLeadsToTheTitle) {
    MainScene* map = enterInteractiveMap();
    ASSERT_NE(map, nullptr);
    ze::Node* gate = node("gate");
    ze::Node* gate01 = node("gate01");
    tapNodeCentre(gate);
    EXPECT_TRUE(map->sceneJson->isEnabled());
    runFor(0.3);
    EXPECT_NEAR(gate->getScale(), 1.1f, 0.01);
    EXPECT_NEAR(gate01->getScale(), 1.1f, 0.01);
    EXPECT_FALSE(hasActivity("goto", "14 accepted"));
    const double seconds = secondsUntilGoto(14, 1);
    EXPECT_GE(seconds, 0);
    EXPECT_NEAR(gate->getScale(), 0.99f, 0.001);
    EXPECT_NEAR(gate01->getScale(), 0.99f, 0.001);
}

// Entering: the band level from the stored total (unless from the band game),
// the scene base's entrance (banner, music) and then "Common:sfx_21";
// leaving removes the scene's touch listener and stops the ambience.
TEST_F(MapEntry, TheEntranceRefreshesTheBandLevelAndTheExitRemovesTheListener) {
    progress()->addLovingHeart(12);
    progress()->resetMembers();
    MainScene* map = enterInteractiveMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(progress()->bandLevel, 2);
    EXPECT_EQ(progress()->bandLevelSeen, 2);
    const std::vector<std::string> sounds = activity("sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_TRUE(hasActivity("music", "BGM:p041_main"));
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Common:sfx_21"), sounds.end());
    ASSERT_EQ(platformCalls(12).size(), 1u);
    EXPECT_NE(platformCalls(12)[0].find("\"5,-2,-2,0,0,"), std::string::npos);
    EXPECT_TRUE(Common::sound.isPlaying("Common:sfx_21"));

    ze::RefPtr<ze::EventListenerTouchAllAtOnce> listener = map->sceneTouchListener;
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isRegistered());
    director()->replaceScene(ze::Scene::create());
    step();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_FALSE(Common::sound.isPlaying("Common:sfx_21"));

    // From the band game the level the map saw stays.
    progress()->resetMembers();
    progress()->fromBandGame = true;
    progress()->bandLevelSeen = 1;
    ASSERT_NE(enterInteractiveMap(), nullptr);
    EXPECT_EQ(progress()->bandLevel, 0);
    EXPECT_EQ(progress()->bandLevelSeen, 1);
}

// The snapshot hides the hearts counter and shows it again afterwards.
TEST_F(MapEntry, TheSnapshotHidesTheCounter) {
    MainScene* map = enterInteractiveMap();
    ASSERT_NE(map, nullptr);
    ze::Node* counter = map->getChildByTag(MainScene::kTagCounter);
    ASSERT_NE(counter, nullptr);
    map->onSnapshotBefore();
    EXPECT_FALSE(counter->isVisible());
    map->onSnapshotAfter();
    EXPECT_TRUE(counter->isVisible());
    map->onSnapshotBefore();
    map->onSnapshotClosed();
    EXPECT_TRUE(counter->isVisible());
}

} // namespace
