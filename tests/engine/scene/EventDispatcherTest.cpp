/*
 * Checks who receives touches, keys and custom events, in which order, and what happens when
 * listeners, nodes or scenes change in the middle of a touch. Listeners built by the helpers write
 * name, phase and touch id to a log, which is compared whole, so an extra or misplaced delivery
 * fails as surely as a lacking one. Queued touches and keys are delivered when the fixture steps a
 * frame, while custom events run at once inside the dispatch call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "tests/support/SceneFixture.h"

namespace {

class EventDispatcherTest : public zt::SceneTest {
protected:
    ze::EventDispatcher* d() { return ze::EventDispatcher::getInstance(); }
    std::vector<std::string> log;

    // A one-by-one listener that logs its phases and accepts when `accept`.
    ze::EventListenerTouchOneByOne* oneByOne(const std::string& name, bool accept, bool swallow) {
        auto* l = ze::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and the answer are captured by value because the callback runs long after this
        // helper has returned. The answer decides whether the listener owns the touch and hears
        // its later phases.
        l->onTouchBegan = [this, name, accept](ze::Touch* t, ze::Event*) {
            log.push_back(name + " began " + std::to_string(t->getId()));
            return accept;
        };
        l->onTouchMoved = [this, name](ze::Touch* t, ze::Event*) { log.push_back(name + " moved " + std::to_string(t->getId())); };
        l->onTouchEnded = [this, name](ze::Touch* t, ze::Event*) { log.push_back(name + " ended " + std::to_string(t->getId())); };
        l->onTouchCancelled = [this, name](ze::Touch* t, ze::Event*) {
            log.push_back(name + " cancelled " + std::to_string(t->getId()));
        };
        return l;
    }
    ze::EventListenerTouchAllAtOnce* allAtOnce(const std::string& name) {
        auto* l = ze::EventListenerTouchAllAtOnce::create();
        // Builds one callback per phase. Keeping the bare phase pointer is fine because the
        // callers pass string literals, which live as long as the program.
        auto logList = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<ze::Touch*>& ts, ze::Event*) {
                std::string s = name + " " + phase;
                // All ids of one call go into a single entry, so the log also shows how touches
                // were grouped.
                for (auto* t : ts) s += " " + std::to_string(t->getId());
                log.push_back(s);
            };
        };
        l->onTouchesBegan = logList("began");
        l->onTouchesMoved = logList("moved");
        l->onTouchesEnded = logList("ended");
        l->onTouchesCancelled = logList("cancelled");
        return l;
    }
    // The node is attached before its global z is set, so the order has to follow a change made on
    // a node already in the tree.
    ze::Node* nodeAt(ze::Node* parent, int z, float globalZ = 0) {
        ze::Node* n = ze::Node::create();
        parent->addChild(n, z);
        n->setGlobalZOrder(globalZ);
        return n;
    }
};

// Negative fixed priorities come first in rising order, then node listeners, then positive ones.
// Among nodes the one drawn last is asked first, so frontChild comes before its parent back
// despite being added later. Two listeners with the same fixed priority keep the order in which
// they were added.
TEST_F(EventDispatcherTest, OrderMixesFixedAndSceneGraphPriorities) {
    ze::Node* back = nodeAt(scene(), 0);
    ze::Node* front = nodeAt(scene(), 1);
    ze::Node* frontChild = nodeAt(back, 5);   // drawn after back, before front
    ze::Node* lifted = nodeAt(back, 0, 10);   // global z wins over drawing order
    d()->addEventListenerWithFixedPriority(oneByOne("fixed+1", false, false), 1);
    d()->addEventListenerWithSceneGraphPriority(oneByOne("back", false, false), back);
    d()->addEventListenerWithFixedPriority(oneByOne("fixed-1", false, false), -1);
    d()->addEventListenerWithSceneGraphPriority(oneByOne("front", false, false), front);
    d()->addEventListenerWithSceneGraphPriority(oneByOne("frontChild", false, false), frontChild);
    d()->addEventListenerWithSceneGraphPriority(oneByOne("lifted", false, false), lifted);
    d()->addEventListenerWithFixedPriority(oneByOne("fixed-5", false, false), -5);
    d()->addEventListenerWithFixedPriority(oneByOne("fixed+1 later", false, false), 1);
    down(0, 10, 10);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-5 began 0", "fixed-1 began 0", "lifted began 0", "front began 0",
                                             "frontChild began 0", "back began 0", "fixed+1 began 0",
                                             "fixed+1 later began 0"}));
}

// The front listener both accepts and swallows, so it alone hears all three phases. Neither the
// node behind it nor the list listener hears even the beginning.
TEST_F(EventDispatcherTest, SwallowedTouchesReachNobodyBehind) {
    ze::Node* back = nodeAt(scene(), 0);
    ze::Node* front = nodeAt(scene(), 1);
    d()->addEventListenerWithSceneGraphPriority(oneByOne("back", true, false), back);
    d()->addEventListenerWithSceneGraphPriority(oneByOne("front", true, true), front);
    d()->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    down(0, 10, 10);
    step();
    move(0, 20, 10);
    step();
    up(0, 20, 10);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"front began 0", "front moved 0", "front ended 0"}));
}

// Swallowing counts only for a touch the listener accepted: front refuses, so the touch goes on to
// back. Back accepts without swallowing, so the list listener gets it as well. When finger 0
// lifts, front hears nothing because it never took the touch.
TEST_F(EventDispatcherTest, RefusedAndUnswallowedTouchesGoOnAndReachAllAtOnce) {
    ze::Node* back = nodeAt(scene(), 0);
    ze::Node* front = nodeAt(scene(), 1);
    d()->addEventListenerWithSceneGraphPriority(oneByOne("back", true, false), back);
    d()->addEventListenerWithSceneGraphPriority(oneByOne("front", false, true), front);
    d()->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    down(0, 10, 10);
    step();
    down(1, 30, 30);  // a second finger
    step();
    up(0, 10, 10);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"front began 0", "back began 0", "all began 0", "front began 1",
                                             "back began 1", "all began 1", "back ended 0", "all ended 0"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedMidTouchGetsNothingMore) {
    ze::Node* n = nodeAt(scene(), 0);
    auto* l = oneByOne("n", true, true);
    d()->addEventListenerWithSceneGraphPriority(l, n);
    // Held here because it is registered only later, from inside a callback, and nothing else in
    // the test keeps it until then.
    ze::RefPtr<ze::EventListenerTouchOneByOne> late = oneByOne("late", true, true);
    l->onTouchMoved = [&](ze::Touch*, ze::Event*) {
        log.push_back("n moved");
        d()->removeEventListener(l);
        d()->addEventListenerWithFixedPriority(late.get(), -1);  // joins from the next event
    };
    down(0, 1, 1);
    step();
    // Two moves are queued but only one is logged, since the first callback takes its own listener
    // out. The late listener stays silent for this touch, moves and lift alike, as it never
    // accepted its beginning.
    move(0, 2, 1);
    move(0, 3, 1);
    step();
    up(0, 3, 1);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"n began 0", "n moved"}));
    down(0, 1, 1);
    step();
    EXPECT_EQ(log.back(), "late began 0");
}

TEST_F(EventDispatcherTest, ListenersOfDetachedNodesArePaused) {
    ze::Node* n = nodeAt(scene(), 0);
    d()->addEventListenerWithSceneGraphPriority(oneByOne("n", false, false), n);
    // This extra reference keeps the node alive while it has no parent; it is given back once the
    // scene holds the node again.
    n->retain();
    // Without clean-up the listener stays bound to the node and merely falls silent, so adding the
    // node back is enough to revive it.
    n->removeFromParentAndCleanup(false);
    tap(1, 1);
    EXPECT_TRUE(log.empty());
    scene()->addChild(n);
    n->release();
    tap(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"n began 0"}));
    n->removeFromParentAndCleanup(true);  // clean-up removes node-bound listeners
    log.clear();
    tap(1, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, EndedTouchesLiveUntilTheNextFrameIsOver) {
    ze::Node* n = nodeAt(scene(), 0);
    ze::WeakPtr<ze::Touch> ended;
    auto* l = oneByOne("n", true, true);
    // Stores only a weak pointer, so the test observes the touch's lifetime without prolonging it.
    l->onTouchEnded = [&](ze::Touch* t, ze::Event*) { ended = t; };
    d()->addEventListenerWithSceneGraphPriority(l, n);
    down(3, 5, 5);
    step();
    up(3, 5, 5);
    step();
    // Has to stop the test when the touch is already gone, because the next line reads through the
    // pointer.
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended.get()->getId(), 3);
    step();
    EXPECT_FALSE(ended);
}

// At this frame size the scale is 2 and the visible area starts at x = 169.5, so the window's top
// left corner is the world point (169.5, 768). The repeated beginning at (50, 50) would have given
// (194.5, 743), so the check also proves it was ignored. The move for id 9 leaves no active touch
// behind.
TEST_F(EventDispatcherTest, TouchLocationsAreWorldPointsAndUnknownIdsAreIgnored) {
    director()->setFrameSize(2048, 1536);
    ze::Vec2 seen;
    ze::Node* n = nodeAt(scene(), 0);
    auto* l = oneByOne("n", true, true);
    l->onTouchBegan = [&](ze::Touch* t, ze::Event*) {
        seen = t->getLocation();
        return true;
    };
    d()->addEventListenerWithSceneGraphPriority(l, n);
    d()->queueTouches(ze::TouchPhase::Moved, {{9, 1, 1}});
    d()->queueTouches(ze::TouchPhase::Began, {{0, 0, 0}});
    d()->queueTouches(ze::TouchPhase::Began, {{0, 50, 50}});  // already down
    step();
    EXPECT_NEAR(seen.x, 169.5f, 1e-3);
    EXPECT_NEAR(seen.y, 768.0f, 1e-3);
    EXPECT_EQ(d()->activeTouchCount(), 1u);
}

// Input is dropped while a transition runs, but the dispatcher still follows
// which fingers are down: a touch taken before the transition is cancelled for
// its listeners when it lifts during it, one that begins during it reaches
// nobody for its whole life, and the ids are free again afterwards.
TEST_F(EventDispatcherTest, TouchesAcrossATransitionAreTrackedButNotDelivered) {
    d()->addEventListenerWithFixedPriority(oneByOne("fixed", true, false), 1);  // outlives the scene change
    d()->addEventListenerWithFixedPriority(allAtOnce("all"), 2);
    // Two fingers are taken before the transition: one lifts during it, the other stays down to
    // its end.
    down(0, 5, 5);
    down(2, 5, 5);
    step();
    log.clear();

    ze::RefPtr<ze::Scene> next = ze::Scene::create();
    director()->replaceScene(ze::TransitionFade::create(1.0f, next.get()));
    step();
    ASSERT_TRUE(director()->isInTransition());
    up(0, 6, 6);      // lifted during the transition
    move(2, 7, 7);    // still down afterwards
    down(1, 5, 5);    // put down during the transition
    move(1, 8, 8);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"fixed cancelled 0", "all cancelled 0"}));
    // Fingers 1 and 2 are down; finger 0 has left the count even though its lift came as a cancel.
    EXPECT_EQ(d()->activeTouchCount(), 2u);
    // The step above was the fade's zero first step, so these 60 frames make up its full second.
    step(60);
    ASSERT_EQ(director()->getRunningScene(), next.get());
    log.clear();

    up(1, 8, 8);  // began unseen: its end is not delivered either
    up(2, 9, 9);  // began before: ends for the listeners that took it
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"fixed ended 2", "all ended 2"}));
    EXPECT_EQ(d()->activeTouchCount(), 0u);
    log.clear();
    tap(1, 1);  // id 0 is free again: a new touch, not the end of the old one
    EXPECT_EQ(log, (std::vector<std::string>{"fixed began 0", "all began 0", "fixed ended 0", "all ended 0"}));
}

TEST_F(EventDispatcherTest, ASwitchedOffDispatcherStillEndsTheTouchesItDelivered) {
    d()->addEventListenerWithFixedPriority(oneByOne("fixed", true, false), 1);
    down(0, 5, 5);
    step();
    log.clear();
    // From here a touch already accepted can only end as a cancel, and a new one is followed
    // without being announced. Tracking has to go on, or finger 1 would still count as down after
    // the dispatcher is switched on again.
    d()->setEnabled(false);
    up(0, 6, 6);    // the listener holds this touch: it learns that it is over
    down(1, 5, 5);  // never delivered, start or end
    step();
    up(1, 5, 5);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"fixed cancelled 0"}));
    EXPECT_EQ(d()->activeTouchCount(), 0u);
    d()->setEnabled(true);
    log.clear();
    tap(1, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"fixed began 0", "fixed ended 0"}));
}

// Key callbacks return nothing, so no listener can hold a key back from the others. Back is
// registered first yet logs second, which shows that drawing order decides and not the order of
// adding.
TEST_F(EventDispatcherTest, KeysReachEveryListenerFrontMostFirst) {
    ze::Node* back = nodeAt(scene(), 0);
    ze::Node* front = nodeAt(scene(), 1);
    for (auto [name, node] : {std::pair{"back", back}, std::pair{"front", front}}) {
        auto* k = ze::EventListenerKeyboard::create();
        // A copy is needed for the callback: before C++20 a lambda cannot capture a structured
        // binding.
        std::string nm = name;
        k->onKeyPressed = [this, nm](ze::KeyCode key, ze::Event*) {
            log.push_back(nm + (key == ze::KeyCode::Back ? " back" : " other"));
        };
        d()->addEventListenerWithSceneGraphPriority(k, node);
    }
    d()->queueKey(ze::KeyCode::Back, true);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"front back", "back back"}));
}

TEST_F(EventDispatcherTest, CustomEventsNestAndHonourRemoval) {
    // Captured by reference below and filled in after the first listener is added, so it is valid
    // by the time the event is sent.
    ze::EventListenerCustom* second = nullptr;
    d()->addCustomEventListener("outer", [&](ze::EventCustom* e) {
        log.push_back("outer " + *static_cast<std::string*>(e->getUserData()));
        // Passing the address of a local works only because the nested dispatch finishes before
        // this callback returns.
        std::string inner = "nested";
        d()->dispatchCustomEvent("inner", &inner);
        // The second listener is removed while its own event is still being dispatched, and must
        // not be called even though its turn was next.
        d()->removeEventListener(second);
    });
    second = d()->addCustomEventListener("outer", [&](ze::EventCustom*) { log.push_back("second"); });
    d()->addCustomEventListener("inner", [&](ze::EventCustom* e) {
        log.push_back("inner " + *static_cast<std::string*>(e->getUserData()));
    });
    std::string data = "data";
    d()->dispatchCustomEvent("outer", &data);
    // An event name without listeners is allowed and adds nothing to the log.
    d()->dispatchCustomEvent("nobody");
    EXPECT_EQ(log, (std::vector<std::string>{"outer data", "inner nested"}));
}

} // namespace
