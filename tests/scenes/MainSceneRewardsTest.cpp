// What the zoo map changes from visit to visit: the repair mark over a run of
// visits, the trash bag's alternation, the counter and band level from the
// stored total, the hearts of a won game with the mark and the bag that
// follow, the band stage's first reveal once the third heart unlocks it (after
// the return zoom-out, the map kept disabled while it scrolls), and the
// interstitial on the map after the third game left.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/data/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "tests/scenes/MapFixture.h"

namespace {

class MapRewards : public zt::MapTest {
protected:
    // The trigger carrying the repair mark on this visit (user tag 1112), or 0.
    int markedTrigger() {
        int marked = 0;
        for (int n = 1; n <= 10; ++n)
            if (QXBase::convertToQXBase(trigger(n))->getUserTag() == USER_TAG_REPAIR_MARK) {
                EXPECT_EQ(marked, 0) << "two marks";
                marked = n;
            }
        return marked;
    }
    std::string counterText() { return document()->getSubLabel("number")->getString(); }
};

// A run in which the mark is never tapped, one visit after another (each a new
// map): none, a random trigger T, none, T four times, then the draw.
TEST_F(MapRewards, TheRepairMarkOverEightVisits) {
    struct Visit {
        bool marked;
        int repairCount, repairStreak;
    };
    const Visit visits[] = {{false, 2, 0}, {true, 1, 0}, {false, 2, 0}, {true, 2, 1},
                            {true, 2, 2},  {true, 2, 3}, {true, 2, 4}};
    progress()->mapIntroDone = true;
    int t = 0;
    for (size_t v = 0; v < sizeof visits / sizeof visits[0]; ++v) {
        SCOPED_TRACE("visit " + std::to_string(v + 1));
        ASSERT_NE(enterMap(), nullptr);
        step();
        const int marked = markedTrigger();
        EXPECT_EQ(marked != 0, visits[v].marked);
        if (v == 1) t = marked;
        if (marked) {
            EXPECT_EQ(marked, t);
            EXPECT_EQ(progress()->repairMarkTag, t);
            // The mark shows "aniIn", then idles with its sound 1.6 s later.
            auto* mark = dynamic_cast<QXSkeletonAnimation*>(trigger(marked)->getChildByTag(1));
            ASSERT_NE(mark, nullptr);
            EXPECT_TRUE(mark->isVisible());
            EXPECT_EQ(mark->getLocalZOrder(), 150);
            EXPECT_EQ(mark->getAnimationName(), "aniIn");
            runFor(1.65);
            EXPECT_EQ(mark->getAnimationName(), "aniIdle");
            EXPECT_TRUE(hasActivity("sound", "P041:p011"));
        }
        EXPECT_EQ(progress()->repairCount, visits[v].repairCount);
        EXPECT_EQ(progress()->repairStreak, visits[v].repairStreak);
    }
    ASSERT_GE(t, 1);
    // From visit 8 on r is drawn: below the threshold the mark moves to another
    // trigger with a new streak, otherwise no mark and the count grows. Both
    // outcomes come within some visits (the scene base seeds the generator
    // from the test's clock).
    bool moved = false, skipped = false;
    for (int v = 8; v < 100 && !(moved && skipped); ++v) {
        SCOPED_TRACE("visit " + std::to_string(v));
        const int before = progress()->repairCount, streak = progress()->repairStreak, old = progress()->repairMarkTag;
        ASSERT_NE(enterMap(), nullptr);
        const int marked = markedTrigger();
        if (streak < 4) continue; // a moved mark is kept again for a while
        if (marked) {
            moved = true;
            EXPECT_NE(marked, old);
            EXPECT_EQ(progress()->repairStreak, 1);
            EXPECT_EQ(progress()->repairCount, 1);
        } else {
            skipped = true;
            EXPECT_EQ(progress()->repairCount, before + 1);
            EXPECT_EQ(progress()->repairStreak, 4);
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(skipped);
}

// A new random mark leaves out both the spot left last and the old mark, also
// when they stand side by side in the list.
TEST_F(MapRewards, ANewMarkAvoidsTheLastSpotAndTheOldMark) {
    progress()->mapIntroDone = true;
    MainScene* map = enterMap();
    ASSERT_NE(map, nullptr);
    std::set<int> seen;
    for (int seed = 1; seed <= 60; ++seed) {
        ze::Random::instance().seed(static_cast<uint32_t>(seed));
        map->repairTriggers.clear();
        for (int n = 1; n <= 10; ++n) {
            QXBase::convertToQXBase(trigger(n))->setUserTag(0);
            map->repairTriggers.pushBack(trigger(n));
        }
        progress()->lastMapSpot = 4;
        progress()->repairMarkTag = 5;
        progress()->repairCount = 6;
        map->randRepair();
        const int marked = progress()->repairMarkTag;
        EXPECT_NE(marked, 4);
        EXPECT_NE(marked, 5);
        EXPECT_EQ(map->repairTriggers.size(), 8u);
        EXPECT_EQ(progress()->repairCount, 1);
        seen.insert(marked);
    }
    EXPECT_EQ(seen.size(), 8u) << "every other trigger can carry the mark";
}

// The bag: the intro visit hides it, then visits alternate moving it to a new
// point (shown) and hiding it; tapping it makes the next visit one without it.
TEST_F(MapRewards, TheBagAlternatesBetweenHiddenAndMovedToANewPoint) {
    struct Visit {
        bool intro;
        bool shown;
        int trashCountAfter;
    };
    const Visit visits[] = {{true, false, 2}, {false, true, 1}, {false, false, 2}, {false, true, 1}, {false, false, 2},
                            {false, true, 1}};
    int lastPoint = -1;
    for (size_t v = 0; v < sizeof visits / sizeof visits[0]; ++v) {
        SCOPED_TRACE("visit " + std::to_string(v + 1));
        progress()->mapIntroDone = !visits[v].intro;
        MainScene* map = enterMap();
        ASSERT_NE(map, nullptr);
        runFor(0.4);
        ze::Node* bag = map->getBag();
        ASSERT_NE(bag, nullptr);
        EXPECT_EQ(progress()->trashCount, visits[v].trashCountAfter);
        const bool shown = bag->isVisible() && bag->getOpacity() == 255;
        EXPECT_EQ(shown, visits[v].shown);
        EXPECT_EQ(hasActivity("sound", "P041:p012"), visits[v].shown);
        if (visits[v].shown) {
            EXPECT_NE(progress()->lastTrashPoint, lastPoint);
            lastPoint = progress()->lastTrashPoint;
            EXPECT_EQ(bag->getPosition(), map->trashPoints[static_cast<size_t>(lastPoint)]->getPosition());
            EXPECT_TRUE(QXBase::convertToQXBase(bag)->isEnabled());
        }
        activity_.clear();
    }

    // A shown bag tapped: its scroll, the litter game, and the next visit without it.
    progress()->trashCount = 2;
    MainScene* map = enterInteractiveMap();
    ASSERT_NE(map, nullptr);
    runFor(0.4);
    ze::Node* bag = map->getBag();
    ASSERT_TRUE(bag->isVisible());
    tapNodeCentre(bag);
    EXPECT_TRUE(hasActivity("sound", "P041:sfx_11"));
    EXPECT_FALSE(map->sceneJson->isEnabled());
    EXPECT_GE(secondsUntilGoto(12, 4), 0);
    EXPECT_EQ(progress()->lastMapSpot, MAP_SPOT_BAG);
    EXPECT_EQ(progress()->trashCount, 1);
    EXPECT_EQ(progress()->bagPosition, bag->getPosition());
    director()->replaceScene(ze::Scene::create());
    step();
    Loading::resetState();
    ASSERT_NE(returnToMap(MAP_SPOT_BAG, progress()->mapPosition), nullptr);
    EXPECT_FALSE(map_->getBag()->isVisible());
    EXPECT_EQ(map_->getBag()->getPosition(), progress()->bagPosition);
    EXPECT_EQ(progress()->trashCount, 2);
}

// The stored total on entry: the band level the entrance derives (and copies
// as seen), the counter capped at "100", and no band reveal without a new unlock.
TEST_F(MapRewards, TheBandLevelAndTheCounterFollowTheStoredTotal) {
    struct Case {
        int total;
        int bandLevel;
        const char* counter;
    };
    for (const Case& c : {Case{2, 0, "2"}, Case{3, 1, "3"}, Case{9, 1, "9"}, Case{10, 2, "10"}, Case{55, 5, "55"},
                          Case{120, 7, "100"}}) {
        SCOPED_TRACE(c.total);
        progress()->resetMembers();
        ze::UserDefault::getInstance()->setIntegerForKey("LovingHeart", c.total);
        MainScene* map = enterInteractiveMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(progress()->bandLevel, c.bandLevel);
        EXPECT_EQ(progress()->bandLevelSeen, c.bandLevel);
        EXPECT_EQ(counterText(), c.counter);
        EXPECT_FALSE(map->isBandScrollRunning());
        EXPECT_FALSE(map->isBandScrollWaiting());
        EXPECT_FALSE(trigger(11)->isVisible());
        EXPECT_TRUE(map->sceneJson->isEnabled());
    }
}

// A game won with two hearts, left through trigger 5: the total rises as each
// heart sets off (0.2 s, 0.5 s), the counter when the first arrives, the
// third step does nothing; the game's result is cleared by the entrance after
// the map read it. The visit marks another trigger and moves the bag at 1.45 s.
TEST_F(MapRewards, AWonGameFliesItsHeartsThenTheMarkAndTheBagFollow) {
    progress()->repairCount = 2;
    progress()->trashCount = 2;
    progress()->isGameWon = true;
    progress()->wonHearts = 2;
    const ze::Vec2 position(681.5f + 1363 - 700, 384 + 768 - 800);
    MainScene* map = returnToMap(5, position);
    ASSERT_NE(map, nullptr);
    const int64_t start = sinceOrigin();
    EXPECT_FALSE(progress()->isGameWon);
    EXPECT_EQ(progress()->wonHearts, 0);
    const int marked = markedTrigger();
    EXPECT_NE(marked, 0);
    EXPECT_NE(marked, 5);
    EXPECT_EQ(progress()->getLovingHeart(), 0);
    std::vector<std::pair<int64_t, int>> totals;
    std::vector<std::pair<int64_t, std::string>> texts;
    bool enabledEarly = false;
    while (sinceOrigin() - start < 2000) {
        step();
        const int64_t at = sinceOrigin() - start;
        const int total = progress()->getLovingHeart();
        if (totals.empty() || totals.back().second != total) totals.push_back({at, total});
        if (texts.empty() || texts.back().second != counterText()) texts.push_back({at, counterText()});
        if (at < 1300 && map->sceneJson->isEnabled()) enabledEarly = true;
    }
    EXPECT_FALSE(enabledEarly);
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_NEAR(totals[1].first, 200, 20);
    EXPECT_EQ(totals[1].second, 1);
    EXPECT_NEAR(totals[2].first, 500, 20);
    EXPECT_EQ(totals[2].second, 2);
    // The counter shows the stored total when a heart arrives: the second
    // heart set off before the first arrived, so it reads "2" from 0.8 s on.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].second, "0");
    EXPECT_NEAR(texts[1].first, 800, 40);
    EXPECT_EQ(texts[1].second, "2");
    EXPECT_EQ(countActivity("sound", "P041:p012"), 1);
    EXPECT_EQ(progress()->trashCount, 1);
    EXPECT_TRUE(map->getBag()->isVisible());
    EXPECT_TRUE(map->sceneJson->isEnabled());
    EXPECT_FALSE(map->isBandScrollRunning());
}

// The third heart unlocks the first band member during the hearts of a
// return: the band scroll waits for the zoom-out, the hearts' re-enabling at
// 1.45 s leaves the map disabled while the scroll runs, the scroll ends at the
// stage at zoom 1, the stage is recorded as shown and pops in 0.5 s later.
TEST_F(MapRewards, TheThirdHeartRevealsTheBandStageAfterTheZoomOut) {
    ze::UserDefault::getInstance()->setIntegerForKey("LovingHeart", 2);
    progress()->isGameWon = true;
    progress()->wonHearts = 1;
    const ze::Vec2 position(681.5f + 1363 - 700, 384 + 768 - 800);
    MainScene* map = returnToMap(5, position);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(progress()->bandLevel, 0);
    ASSERT_TRUE(waitFor([&] { return map->isBandScrollWaiting(); }, 1.0));
    EXPECT_EQ(progress()->getLovingHeart(), 3);
    EXPECT_EQ(progress()->bandLevel, 1);
    EXPECT_FALSE(progress()->bandCheckPending);
    EXPECT_TRUE(map->isZoomingOut());
    EXPECT_FALSE(map->isBandScrollRunning());
    ASSERT_TRUE(waitFor([&] { return !map->isZoomingOut(); }, 2));
    EXPECT_FLOAT_EQ(map->zooMap->getScale(), MainScene::kMinScale);
    EXPECT_TRUE(map->isBandScrollRunning());
    EXPECT_FALSE(map->isBandScrollWaiting());
    bool enabledMidScroll = false;
    int frames = 0;
    while (map->isBandScrollRunning() && frames++ < 600) {
        if (map->sceneJson->isEnabled() || map->zooMap->isMoveAble()) enabledMidScroll = true;
        step();
    }
    EXPECT_FALSE(enabledMidScroll);
    ASSERT_FALSE(map->isBandScrollRunning()) << "the band scroll never ended";
    EXPECT_EQ(map->getStalledScrolls(), 0);
    EXPECT_TRUE(map->sceneJson->isEnabled());
    EXPECT_TRUE(GameManager::isShowBandGame());
    // At the stage the zoom reached 1 unless the limits held the map first.
    if (!map->mapClamped) {
        EXPECT_NEAR(map->zooMap->getScale(), 1.0f, 0.04f);
    }
    const ze::Vec2 d = map->focusPoint - worldOf(trigger(11));
    EXPECT_TRUE((std::fabs(d.x) < 30 && std::fabs(d.y) < 30) ||
                (map->mapClamped && (std::fabs(d.x) < 60 || std::fabs(d.y) < 60)))
        << d.x << " " << d.y;
    EXPECT_FALSE(trigger(11)->isVisible());
    ASSERT_TRUE(waitFor([&] { return trigger(11)->isVisible(); }, 0.6));
    runFor(1.0);
    EXPECT_TRUE(node("new")->isVisible());
    EXPECT_TRUE(hasActivity("sound", "P003:sfx_13"));
    // The check fires once a run: the next return does not scroll again.
    director()->replaceScene(ze::Scene::create());
    step();
    progress()->bandLevelSeen = 0;
    ASSERT_NE(returnToMap(5, position), nullptr);
    runFor(2.0);
    EXPECT_FALSE(map_->isBandScrollRunning());
    EXPECT_TRUE(trigger(11)->isVisible());
}

// The map asks for an interstitial (action 31 "3") when it is entered after
// the third game left, and counts again from there.
TEST_F(MapRewards, TheThirdGameLeftBringsTheMapsInterstitial) {
    for (int game = 1; game <= 3; ++game) {
        ASSERT_NE(enterInteractiveMap(), nullptr);
        EXPECT_TRUE(platformCalls(31).empty()) << game;
        ASSERT_NE(runScene(static_cast<GameNumber>(game)), nullptr);
    }
    ASSERT_NE(enterMap(), nullptr);
    const std::vector<std::string> calls = platformCalls(31);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("\"3\""), std::string::npos) << calls[0];
    EXPECT_EQ(progress()->gamesPlayed, 0);
}

} // namespace
