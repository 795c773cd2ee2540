#pragma once
// The zoo map's tests: the shell's fixture (the engine drawing on the generated
// resources at a chosen frame size, a manual clock, the desktop platform side)
// with helpers that enter the map in each of its modes, read its nodes, and
// touch it with one or two fingers in world coordinates.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Touch.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSkeletonAnimation.h"
#include "scenes/MainScene.h"
#include "shell/core/GameManager.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/SceneFixture.h"

namespace zt {

class MapTest : public ShellTest {
protected:
    explicit MapTest(int frameWidth = 1363, int frameHeight = 768) : ShellTest(frameWidth, frameHeight) {}

    GameManager* progress() { return GameManager::getInstance(); }

    // The registered map, running from the next frame (its entrance done).
    MainScene* enterMap() {
        map_ = dynamic_cast<MainScene*>(runScene(GAME_MAIN_SCENE));
        EXPECT_NE(map_, nullptr);
        return map_;
    }
    // A first entry (the intro of this run is over, no spot opened yet) whose
    // zoom has ended: the map interactive at 0.667 from the lower left corner.
    MainScene* enterInteractiveMap() {
        progress()->mapIntroDone = true;
        progress()->lastMapSpot = -1;
        if (!enterMap()) return nullptr;
        runFor(2.6);
        return map_;
    }
    // A return through a spot with the map left at `position`.
    MainScene* returnToMap(int spot, const ze::Vec2& position) {
        progress()->mapIntroDone = true;
        progress()->lastMapSpot = spot;
        progress()->mapPosition = position;
        return enterMap();
    }

    QXLayerJson* document() { return map_ ? map_->sceneJson : nullptr; }
    ze::Node* node(const std::string& name) { return document() ? document()->getSubNode(name) : nullptr; }
    QXSkeletonAnimation* trigger(int number) { return map_ ? map_->getTrigger(number) : nullptr; }
    static ze::Vec2 worldOf(ze::Node* n) {
        return n && n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : ze::Vec2();
    }
    // The centre of a framework node's touch rectangle, in world coordinates.
    static ze::Vec2 touchCentre(ze::Node* n) {
        QXBase* base = QXBase::convertToQXBase(n);
        if (!base) return ze::Vec2();
        const ze::Rect r = base->getContentRectInWorld();
        return ze::Vec2(r.getMidX(), r.getMidY());
    }
    void tapAt(const ze::Vec2& p) { tap(p.x, p.y); }
    void tapNodeCentre(ze::Node* n) { tapAt(touchCentre(n)); }

    // Touches in world coordinates, dispatched at the next frame.
    static void touches(ze::TouchPhase phase, const std::vector<std::pair<int, ze::Vec2>>& points) {
        std::vector<ze::TouchPoint> view;
        for (const auto& p : points) {
            const ze::Vec2 v = ze::Director::getInstance()->convertToUI(p.second);
            view.push_back({p.first, v.x, v.y});
        }
        ze::EventDispatcher::getInstance()->queueTouches(phase, view);
    }
    // One finger from a to b in `moves` steps, one a frame, then lifted.
    void drag(const ze::Vec2& a, const ze::Vec2& b, int moves) {
        touches(ze::TouchPhase::Began, {{0, a}});
        step();
        for (int i = 1; i <= moves; ++i) {
            touches(ze::TouchPhase::Moved, {{0, a + (b - a) * (static_cast<float>(i) / moves)}});
            step();
        }
        touches(ze::TouchPhase::Ended, {{0, b}});
        step();
    }
    // Two fingers about a centre, `moves` move events of `stepOut` each
    // (positive: apart), the first finger left of the centre; lifted unless asked.
    void pinch(const ze::Vec2& centre, float halfGap, float stepOut, int moves, bool lift = true) {
        float gap = halfGap;
        touches(ze::TouchPhase::Began, {{0, centre - ze::Vec2(gap, 0)}, {1, centre + ze::Vec2(gap, 0)}});
        step();
        for (int i = 0; i < moves; ++i) {
            gap += stepOut;
            touches(ze::TouchPhase::Moved, {{0, centre - ze::Vec2(gap, 0)}, {1, centre + ze::Vec2(gap, 0)}});
            step();
        }
        if (!lift) return;
        touches(ze::TouchPhase::Ended, {{0, centre - ze::Vec2(gap, 0)}, {1, centre + ze::Vec2(gap, 0)}});
        step();
    }

    // The map's edges in world coordinates: left, right, bottom, top.
    struct Edges {
        float left, right, bottom, top;
    };
    Edges mapEdges() {
        QXLayer* m = map_->zooMap;
        const ze::Rect box = m->getBoundingBox();
        return {box.getMinX(), box.getMaxX(), box.getMinY(), box.getMaxY()};
    }

    // Steps frames until the condition holds, at most `seconds` of virtual time.
    bool waitFor(const std::function<bool()>& condition, double seconds) {
        for (int i = 0; i <= static_cast<int>(seconds * 60) + 1; ++i) {
            if (condition()) return true;
            step();
        }
        return condition();
    }

    // Steps until `goto N accepted` is recorded; the seconds it took, or -1.
    double secondsUntilGoto(int number, double limit) {
        const std::string line = std::to_string(number) + " accepted";
        for (int i = 0; i <= static_cast<int>(limit * 60); ++i) {
            if (hasActivity("goto", line)) return i / 60.0;
            step();
        }
        return -1;
    }

    MainScene* map_ = nullptr;
};

} // namespace zt
