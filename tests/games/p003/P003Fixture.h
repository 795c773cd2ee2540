#pragma once
// The hair salon's tests: the game frame's fixture with the salon opened
// through its registration, its story closed, and steps driven by touches
// injected frame by frame in design space (the window is the design size).

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/scene/Director.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSprite.h"
#include "games/p003/P003.h"
#include "games/p003/P003Steps001.h"
#include "games/p003/P003Steps005.h"
#include "games/p003/P003Steps006.h"
#include "tests/games/GameFrameFixture.h"

namespace zt {

class P003Test : public GameFrameTest {
protected:
    P003* openSalon() {
        auto* salon = dynamic_cast<P003*>(runScene(GAME_P003));
        EXPECT_NE(salon, nullptr);
        return salon;
    }

    // The salon with its story closed and the step of that number running and
    // ready for its tool.
    P003* salonAtStep(int number) {
        P003* salon = openSalon();
        if (!salon) return nullptr;
        EXPECT_GE(stepUntil([&] { return salon->storyJson != nullptr; }, 5), 0);
        if (!salon->storyJson) return nullptr;
        // The story's button takes touches once the dialog is in.
        step(30);
        tapNode(salon->storyJson->getSubNode("close"));
        if (!reach(salon, 1)) return nullptr;
        if (number >= 2) {
            latherAll(salon);
            if (!reach(salon, 2)) return nullptr;
        }
        if (number >= 3) {
            rinseAll();
            if (!reach(salon, 3)) return nullptr;
        }
        if (number >= 4) {
            dryAll();
            if (!reach(salon, 4)) return nullptr;
        }
        if (number >= 5) {
            cutAll();
            if (!reach(salon, 5)) return nullptr;
        }
        return salon;
    }

    // Steps until the step of that number runs with its tool ready.
    bool reach(P003* salon, int number) {
        const bool reached =
            stepUntil([&] { return salon->currentStep == number && toolReady(salon, number); }, 4) >= 0;
        EXPECT_TRUE(reached) << "step " << number;
        return reached;
    }

    // Whether the step's tool takes touches (its entry timeline has ended).
    static bool toolReady(P003* salon, int number) {
        // The perm step's styles take touches once its panel has come in.
        const char* tools[] = {"", "ball", "showerLayer", "drierLayer", "knifeLayer", "hair01"};
        auto* tool = dynamic_cast<QXBase*>(salon->sceneJson->getSubNode(tools[number]));
        return tool && tool->isMoveAble();
    }

    template <class Step>
    static Step* stepOf(P003* salon, int number) {
        auto* entry = salon->getStepsFromVector(nullptr, number, false);
        return entry ? dynamic_cast<Step*>(entry->first.get()) : nullptr;
    }

    // One touch: down at the first point, a move a frame through the others
    // (straight segments in steps of at most 15 points), up at the last unless
    // keepHeld.
    void stroke(const std::vector<ze::Vec2>& points, bool keepHeld = false) {
        if (points.empty()) return;
        injectTouch(ze::TouchPhase::Began, 0, points[0].x, points[0].y);
        step();
        moves(points[0], std::vector<ze::Vec2>(points.begin() + 1, points.end()));
        const ze::Vec2 at = points.back();
        if (!keepHeld) {
            injectTouch(ze::TouchPhase::Ended, 0, at.x, at.y);
            step();
        }
    }

    // The held touch moved from `from` through the points, a move a frame.
    void moves(ze::Vec2 from, const std::vector<ze::Vec2>& points) {
        for (const ze::Vec2& to : points) {
            const ze::Vec2 d = to - from;
            const int n = std::max(1, static_cast<int>(std::max(std::fabs(d.x), std::fabs(d.y)) / 15));
            for (int k = 1; k <= n; ++k) {
                const ze::Vec2 p = from + d * (static_cast<float>(k) / n);
                injectTouch(ze::TouchPhase::Moved, 0, p.x, p.y);
                step();
            }
            from = to;
        }
    }

    static constexpr float kBallX = 1150, kBallY = 420;
    static constexpr float kToolX = 1160, kToolY = 460;

    // The foam ball through the 4 x 3 grid of bubbles 45 apart around the
    // lion's nose (560, 590), row by row.
    void latherAll(P003*) {
        stroke({{kBallX, kBallY}, {470, 635}, {650, 635}, {650, 590}, {470, 590}, {470, 545}, {650, 545}});
    }
    // The shower's rinsing area over the whole foam grid.
    void rinseAll() { stroke({{kToolX, kToolY}, {560, 580}}); }
    // The drier held beside the mane until every drop has gone, then moved once more.
    void dryAll() {
        stroke({{kToolX, kToolY}}, true);
        runFor(0.3);
        moves({kToolX, kToolY}, {{800, 640}});
        runFor(0.25);
        moves({800, 640}, {{805, 640}});
        injectTouch(ze::TouchPhase::Ended, 0, 805, 640);
        step();
    }

    // The knife's blade sits at this offset from the finger once its grip has
    // jumped under it (the grip's offset from the blade, turned with the knife).
    static constexpr float kBladeDx = -65.0f, kBladeDy = -127.2f;
    // The knife held still while its grip jumps under the finger, then the
    // blade dragged to the world point, the finger kept down.
    void bladeTo(ze::Vec2 blade) {
        stroke({{kToolX, kToolY}}, true);
        runFor(0.2);
        moves({kToolX, kToolY}, {{blade.x - kBladeDx, blade.y - kBladeDy}});
    }
    // The blade swept to the middle of the long mane (the nose at (560, 590),
    // the mane's pieces in the 80 x 80 square above it): one cut there leaves
    // less than 1500 cells of hair, and the step ends on the drag step that
    // counts next.
    void cutAll() {
        bladeTo({560, 630});
        runFor(0.55);
        const ze::Vec2 at(560 - kBladeDx + 2, 630 - kBladeDy);
        injectTouch(ze::TouchPhase::Moved, 0, at.x, at.y);
        step();
        injectTouch(ze::TouchPhase::Ended, 0, at.x, at.y);
        step();
    }

    // The salon at the dye after the perm of that style (1 to 6): its pieces
    // to dye, its pens in place and Next enabled.
    P003* salonAtDye(int style) {
        P003* salon = salonAtStep(5);
        if (!salon) return nullptr;
        auto* perm = stepOf<P003Steps005>(salon, 5);
        if (!perm || perm->entries.size() < static_cast<size_t>(style)) return nullptr;
        tapNode(perm->entries[style - 1].icon);
        const bool permed = stepUntil([&] {
            return !perm->permRunning && P003Steps005::g_hairSlotNumber == style && salon->nextButton &&
                   salon->nextButton->isVisible() && salon->nextButton->isEnabled();
        }, 4) >= 0;
        EXPECT_TRUE(permed) << "the perm of style " << style;
        if (!permed) return nullptr;
        tapNode(salon->nextButton);
        auto* dye = stepOf<P003Steps006>(salon, 6);
        const bool ready = stepUntil([&] { return salon->currentStep == 6; }, 6) >= 0;
        EXPECT_TRUE(ready) << "step 6";
        if (!ready || !dye) return nullptr;
        // The panel in, then the list back at its place 0.5 s later in 0.5 s.
        const bool arrived = stepUntil([&] {
            return dye->colorList && dye->colorList->isFirstPageLoaded() &&
                   dye->colorList->getNumberOfRunningActions() == 0 && salon->nextButton &&
                   salon->nextButton->isEnabled();
        }, 4) >= 0;
        EXPECT_TRUE(arrived) << "the colour list";
        return arrived ? salon : nullptr;
    }

    // The salon at the dress-up with its panel in and the photo armed.
    P003* salonAtDress() {
        P003* salon = salonAtDye(2);
        if (!salon) return nullptr;
        tapNode(salon->nextButton);
        const bool ready = stepUntil([&] { return salon->currentStep == 7; }, 6) >= 0;
        EXPECT_TRUE(ready) << "step 7";
        if (!ready) return nullptr;
        // The lion steps back (1 s), the panel comes in (0.5 s), the photo is armed 1 s later.
        runFor(2.7);
        return salon;
    }
};

} // namespace zt
