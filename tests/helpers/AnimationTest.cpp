// Preset node animations: one table over the finite kinds (duration, family
// tag, end pose against the saved pose), replacement within a family, the
// endless families stopped back to the saved pose (delayed ones included),
// the texture blink, the sounding move and the score labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"
#include "helpers/InteractiveAnimation.h"
#include "tests/helpers/HelpersFixture.h"

namespace {

using IA = InteractiveAnimation;

// Every test gets a fresh sprite in the running scene, and time moves only when a test calls step
// or runFor, so a pose can be checked at a chosen moment. The sprite carries two looks: the saved
// one (scale 2, rotation 10) and the current one (scale 0.5, rotation 40). An end value therefore
// tells which of the two an animation worked from.
class AnimationTest : public zt::HelpersTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because it creates and runs scene_, which the sprite joins
        // below.
        HelpersTest::SetUp();
        sprite_ = QXSprite::create("game/common/arrow.png");
        // A fatal failure here also skips the test body, so the tests use sprite_ without a null
        // check.
        ASSERT_NE(sprite_, nullptr);
        sprite_->setPosition(300, 200);
        // The saved pose differs from the current look, so every end is measured
        // against the saved one.
        sprite_->setScale(2);
        sprite_->setRotation(10);
        // Has to stand between the two pairs of setters: it stores position (300, 200), scale 2
        // and rotation 10 before the current look is changed.
        sprite_->saveCurrentProperties();
        sprite_->setScale(0.5f);
        sprite_->setRotation(40);
        scene_->addChild(sprite_);
    }

    // Checks both axes, so a squash that leaves x and y unequal fails even when one of them is
    // right.
    void expectScale(float s) {
        EXPECT_NEAR(sprite_->getScaleX(), s, 1e-4);
        EXPECT_NEAR(sprite_->getScaleY(), s, 1e-4);
    }

    QXSprite* sprite_ = nullptr;
};

// Builds a callback that adds one to n at each run. It holds n by reference, so the counter must
// outlive every action that can still call it.
ze::CallFunc* counter(int& n) {
    return ze::CallFunc::create([&n]() { ++n; });
}

// Gives the tip rows the same float result as the other kinds, since tips answer an action and not
// a duration. A null action, or one without a finite length, yields -1, which matches no row.
float lengthOf(ze::Action* action) {
    auto* finite = dynamic_cast<ze::FiniteTimeAction*>(action);
    return finite ? finite->getDuration() : -1;
}

TEST_F(AnimationTest, FiniteKindsTakeTheirTimeUnderTheirTagAndEndOnTheSavedPose) {
    // Saved: scale 2, rotation 10, opacity 255. Current before each row: scale
    // 0.5, rotation 40, opacity 255, visible.
    struct Row {
        const char* what;
        // Each row passes one counting callback, in either of the callback places where the kind
        // has two, and null in the other.
        std::function<float(ze::Node*, int&)> start;  // the duration it answers
        // Includes the delay and any fades around the main part: "tip blink out" is 0.25 + 1.0 +
        // 0.25 = 1.5 s.
        float duration;
        int tag;
        // 2 and 10 are the saved values, 0.5 and 40 the untouched current ones. "hide grow and
        // fade" ends at 3.0, 1.5 times the saved scale, while "change shrink" ends at 0.45, 0.9
        // times the current 0.5 that it saved first.
        float scale, rotation;
        int opacity;
        // Separate from opacity: the hide rows end with the node switched off, but "tip blink out"
        // ends at opacity 0 with the node still visible.
        bool visible;
    } rows[] = {
        {"change shrink saves the scale first",
         [](ze::Node* n, int& c) { return IA::change(n, ANI_CHANGE_SHRINK, 0.1f, 2, counter(c)); }, 0.1f + 0.74f,
         TAG_ANI_CHANGE, 0.45f, 40, 255, true},
        {"change jelly", [](ze::Node* n, int& c) { return IA::changeWithFunc(n, ANI_CHANGE_JELLY, counter(c)); }, 0.37f,
         TAG_ANI_CHANGE, 2.0f, 40, 255, true},
        {"show pop", [](ze::Node* n, int& c) { return IA::show(n, ANI_SHOW_POP, 0.2f, 1, 0.3f, nullptr, counter(c)); },
         0.5f, TAG_ANI_SHOW, 2.0f, 40, 255, true},
        {"show fade: fade share times duration",
         [](ze::Node* n, int& c) { return IA::showWithEndFunc(n, ANI_SHOW_FADE, counter(c)); }, 0.3f, TAG_ANI_SHOW,
         0.5f, 40, 255, true},
        {"show zoom in", [](ze::Node* n, int& c) { return IA::show(n, ANI_SHOW_ZOOM_IN, 0, 2, 0.3f, counter(c), nullptr); },
         0.4f, TAG_ANI_SHOW, 2.0f, 40, 255, true},
        {"hide shrink on the spot", [](ze::Node* n, int& c) { return IA::hide(n, ANI_HIDE_SHRINK, 0, 1, {-9999, -9999},
                                                                             false, counter(c), nullptr); },
         0.5f, TAG_ANI_HIDE, 0.0f, 40, 255, false},
        {"hide fade", [](ze::Node* n, int& c) { return IA::hide(n, ANI_HIDE_FADE, 0.25f, 1, {-9999, -9999}, false,
                                                               counter(c), nullptr); },
         0.75f, TAG_ANI_HIDE, 0.5f, 40, 0, false},
        {"hide grow and fade", [](ze::Node* n, int& c) { return IA::hide(n, ANI_HIDE_GROW_FADE, 0, 1, {-9999, -9999},
                                                                        false, nullptr, counter(c)); },
         0.5f, TAG_ANI_HIDE, 3.0f, 40, 0, false},
        {"tip pulse, 3 times by default",
         [](ze::Node* n, int& c) { return lengthOf(IA::tipWithFunc(n, ANI_TIP_PULSE, counter(c))); }, 0.9f,
         TAG_ANI_TIP_PULSE, 2.0f, 40, 255, true},
        {"tip blink out ends invisible",
         [](ze::Node* n, int& c) { return lengthOf(IA::tip(n, ANI_TIP_BLINK_OUT, 0, 1, false, 5, 0.5f, counter(c))); },
         0.25f + 1.0f + 0.25f, TAG_ANI_TIP_BLINK_OUT, 0.5f, 40, 0, true},
        {"tip blink in ends opaque",
         [](ze::Node* n, int& c) { return lengthOf(IA::tip(n, ANI_TIP_BLINK_IN, 0, 2, false, 5, 0.25f, counter(c))); },
         0.125f + 1.0f + 0.125f, TAG_ANI_TIP_BLINK_IN, 0.5f, 40, 255, true},
        {"tip shake, 4 times by default",
         [](ze::Node* n, int& c) { return lengthOf(IA::tipWithFunc(n, ANI_TIP_SHAKE, counter(c))); }, 1.0f,
         TAG_ANI_TIP_ROTATE, 0.5f, 10, 255, true},
        {"tip swing",
         [](ze::Node* n, int& c) { return lengthOf(IA::tip(n, ANI_TIP_SWING, 0, 1, false, 5, 0.5f, counter(c))); },
         0.25f + 1.0f + 0.25f, TAG_ANI_TIP_ROTATE, 0.5f, 10, 255, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Drops what a failed row may have left running; its callback would refer to the counter
        // of an iteration that is over.
        sprite_->stopAllActions();
        sprite_->setScale(0.5f);
        sprite_->setRotation(40);
        sprite_->setOpacity(255);
        sprite_->setVisible(true);
        // The shrink row overwrites the saved scale with the current 0.5. Without this reset the
        // later rows that expect 2.0 or 3.0 would be measured from 0.5.
        sprite_->setSavedScaleX(2);
        sprite_->setSavedScaleY(2);
        int calls = 0;
        EXPECT_NEAR(r.start(sprite_, calls), r.duration, 1e-4);
        // Looked up before the first frame, while the action is sure to be still running.
        EXPECT_NE(sprite_->getActionByTag(r.tag), nullptr);
        // The extra 0.1 s covers the frame granularity and the zero first step of an action; the
        // jelly row, for example, runs 0.47 s for its 0.37 s.
        runFor(r.duration + 0.1);
        // Nothing may stay behind, neither the animation itself nor a helper action beside it.
        EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(calls, 1);
        expectScale(r.scale);
        EXPECT_NEAR(sprite_->getRotation(), r.rotation, 1e-3);
        EXPECT_EQ(sprite_->getOpacity(), r.opacity);
        EXPECT_EQ(sprite_->isVisible(), r.visible);
    }
}

TEST_F(AnimationTest, MovesTakeTheKindsDefaultTimesTheTimeScaleAndEndOnTheTarget) {
    struct Row {
        KVAniTypeMove kind;
        // A duration of 0 selects the kind's default, which timeScale multiplies: the slow ease
        // gives 1.0 at scale 2 and the back-in kind 0.25 at scale 0.5. The drop kind ignores the 3
        // passed to it and takes 0.55. The expected value leaves out the 0.1 s delay.
        float duration, timeScale, expected;
    } rows[] = {
        {ANI_MOVE_EASE, 0, 1, 0.2f},          {ANI_MOVE_EASE_SLOW, 0, 2, 1.0f}, {ANI_MOVE_LINEAR_SOUND, 0, 1, 0.1f},
        {ANI_MOVE_EASE_MEDIUM, 0.7f, 1, 0.7f}, {ANI_MOVE_DROP_IN, 3, 1, 0.55f},  {ANI_MOVE_BACK_OUT, 0, 1, 0.5f},
        {ANI_MOVE_BACK_IN, 0, 0.5f, 0.25f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // Each row starts away from the target; otherwise the second one would begin where the
        // first ended and prove nothing.
        sprite_->setPosition(300, 200);
        int starts = 0, ends = 0;
        // The offset is added to the target, so the move ends at (500 + 10, 100 - 10) = (510, 90).
        // The returned time includes the 0.1 s delay.
        const float d = IA::move(sprite_, r.kind, {500, 100}, 0.1f, r.duration, {10, -10}, r.timeScale,
                                 counter(starts), counter(ends));
        EXPECT_NEAR(d, 0.1f + r.expected, 1e-4);
        EXPECT_NE(sprite_->getActionByTag(TAG_ANI_MOVE), nullptr);
        // This kind takes its start place while the delay still runs: x is already the final 510,
        // and y lies half the picture's height plus 10 above 768.
        if (r.kind == ANI_MOVE_DROP_IN) {
            step();
            EXPECT_NEAR(sprite_->getPositionX(), 510, 1e-3) << "waits above the top edge";
            EXPECT_NEAR(sprite_->getPositionY(), 768 + sprite_->getContentSize().height / 2 + 10, 1e-3);
        }
        runFor(d + 0.05);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(ends, 1);
        EXPECT_NEAR(sprite_->getPositionX(), 510, 1e-2);
        EXPECT_NEAR(sprite_->getPositionY(), 90, 1e-2);
    }
    // Only the linear kind sounds, once.
    const std::vector<std::string> sounds = activity("sound");
    // The sounds are gathered over all the rows, because the activity log is not cleared between
    // them. A second kind playing this key would raise the count to 2.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Common:sfx_02"), 1);
}

TEST_F(AnimationTest, ANewAnimationReplacesItsFamilyOnlyAndNeedsAFrameworkNode) {
    int firstEnd = 0, secondEnd = 0, changeEnd = 0;
    IA::move(sprite_, ANI_MOVE_EASE, {0, 0}, 0, 0.5f, {}, 1, nullptr, counter(firstEnd));
    IA::changeWithFunc(sprite_, ANI_CHANGE_JELLY, counter(changeEnd));
    // Started before any frame has passed, so the first move is replaced while its 0.5 s are still
    // ahead. Two actions remain: this move and the jelly.
    IA::move(sprite_, ANI_MOVE_EASE, {600, 300}, 0, 0.2f, {}, 1, nullptr, counter(secondEnd));
    EXPECT_EQ(sprite_->getNumberOfRunningActions(), 2u);
    // Longer than the first move's 0.5 s too, so its count of 0 means it was dropped and not just
    // late.
    runFor(1.0);
    EXPECT_EQ(firstEnd, 0) << "the replaced move never ends";
    EXPECT_EQ(secondEnd, 1);
    EXPECT_EQ(changeEnd, 1) << "another family runs beside it";
    EXPECT_NEAR(sprite_->getPositionX(), 600, 1e-3);
    EXPECT_NEAR(sprite_->getPositionY(), 300, 1e-3);

    // Plain engine nodes: only move and score act on them.
    ze::Node* plain = ze::Node::create();
    scene_->addChild(plain);
    // The refusal shows in the return value: 0 where a duration is answered, null where an action
    // is.
    EXPECT_EQ(IA::changeDefault(plain, ANI_CHANGE_SHRINK), 0);
    EXPECT_EQ(IA::showDelay(plain, ANI_SHOW_POP, 0), 0);
    EXPECT_EQ(IA::hideDelay(plain, ANI_HIDE_FADE, 0), 0);
    EXPECT_EQ(IA::idleDefault(plain, ANI_IDLE_BREATHE), nullptr);
    EXPECT_EQ(IA::tipRepeat(plain, ANI_TIP_PULSE), nullptr);
    // Has to be checked before the move below, which does start an action on the plain node.
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
    EXPECT_GT(IA::moveWithEndFunc(plain, ANI_MOVE_EASE, {5, 5}, nullptr), 0);
    // A null node is refused with a duration of 0, also by move, which accepts plain nodes.
    EXPECT_EQ(IA::change(nullptr, ANI_CHANGE_JELLY, 0, 1, nullptr), 0);
    EXPECT_EQ(IA::move(nullptr, ANI_MOVE_EASE, {}, 0, 0, {}, 1, nullptr, nullptr), 0);
}

TEST_F(AnimationTest, StoppingTheEndlessFamiliesPutsTheSavedPoseBack) {
    struct Row {
        const char* what;
        // The closures read sprite_ through this when they are called, so the table can be built
        // before any animation starts.
        std::function<void()> start, stop;
        // Stopping puts back only what the animation had changed: the breathe row returns to scale
        // 2 but keeps 40 degrees, while the swing returns to 10 degrees but keeps scale 0.5.
        float scale, rotation;
        // The blink rows end at the opacity their kind aims for, 0 for blink out and 255 for blink
        // in, wherever in the cycle they are stopped.
        int opacity;
    } rows[] = {
        {"idle breathe", [this] { IA::idleDefault(sprite_, ANI_IDLE_BREATHE); }, [this] { IA::stopIdle(sprite_); },
         2.0f, 40, 255},
        {"idle squash", [this] { IA::idle(sprite_, ANI_IDLE_SQUASH, 0, 0.2f, nullptr); },
         [this] { IA::stopIdle(sprite_); }, 2.0f, 40, 255},
        {"repeating pulse", [this] { IA::tipRepeat(sprite_, ANI_TIP_PULSE); }, [this] { IA::stopTip(sprite_); }, 2.0f,
         40, 255},
        {"repeating blink out", [this] { IA::tipRepeat(sprite_, ANI_TIP_BLINK_OUT); }, [this] { IA::stopTip(sprite_); },
         0.5f, 40, 0},
        {"repeating blink in", [this] { IA::tipRepeat(sprite_, ANI_TIP_BLINK_IN); }, [this] { IA::stopTip(sprite_); },
         0.5f, 40, 255},
        {"swing interrupted by a new tip",
         [this] { IA::tip(sprite_, ANI_TIP_SWING, 0, 0, true, 0, 1, nullptr); },
         [this] { IA::tip(sprite_, ANI_TIP_PULSE, 5, 0, false, 5, 1, nullptr); }, 0.5f, 10, 255},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        sprite_->stopAllActions();
        sprite_->setScale(0.5f);
        sprite_->setRotation(40);
        sprite_->setOpacity(255);
        r.start();
        runFor(0.4);
        // In the last row this is no stop call but a new tip of the same family. Its 5 s delay
        // keeps the pulse from touching the scale while the row is checked.
        r.stop();
        step();
        expectScale(r.scale);
        EXPECT_NEAR(sprite_->getRotation(), r.rotation, 1e-3);
        EXPECT_EQ(sprite_->getOpacity(), r.opacity);
        // The pose must also hold afterwards; a loop that had survived the stop would move the
        // scale or rotation again within this half second.
        runFor(0.5);
        expectScale(r.scale);
        EXPECT_NEAR(sprite_->getRotation(), r.rotation, 1e-3);
    }
}

TEST_F(AnimationTest, ADelayedLoopWaitsAndAStoppedWaitReleasesTheHeldLoop) {
    // The cycle callback holds a marker: the loop (and so the callback) is
    // freed once the stopped wait is gone.
    auto marker = std::make_shared<int>(0);
    int cycles = 0;
    // With a delay the returned action is the wait, under its own tag, and not the loop; the idle
    // tag appears on the sprite only once the loop starts.
    ze::Action* wait = IA::idle(sprite_, ANI_IDLE_BREATHE, 2, 0.1f,
                                ze::CallFunc::create([marker, &cycles]() { ++cycles; }));
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->getTag(), TAG_ANI_DELAYED);
    // Just short of the 2 s delay, so the current scale must be untouched and no loop may be
    // running.
    runFor(1.9);
    expectScale(0.5f);
    EXPECT_EQ(sprite_->getActionByTag(TAG_ANI_IDLE), nullptr);
    // Stopping works on the wait as on the loop, and brings the saved scale back although the loop
    // never changed it.
    IA::stopIdle(sprite_);
    expectScale(2.0f);
    // The count is read only after more stepping, so that objects whose release waits for a frame
    // are gone too.
    step(2);
    EXPECT_EQ(marker.use_count(), 1) << "the held loop was released with its wait";
    // Passes the 2 s mark (1.9 + 1.0 = 2.9), when the loop would have started had the stop missed
    // it.
    runFor(1.0);
    EXPECT_EQ(cycles, 0);

    // Left to run, the loop starts after the delay and calls back every cycle
    // (0.3 s with a period of 0.1).
    IA::idle(sprite_, ANI_IDLE_BREATHE, 1, 0.1f, ze::CallFunc::create([&cycles]() { ++cycles; }));
    runFor(1.05);
    EXPECT_NE(sprite_->getActionByTag(TAG_ANI_IDLE), nullptr);
    // Brings the total to 1.70 s, or 0.70 s of looping after the 1 s delay. Cycles end 0.3 and 0.6
    // s into the loop, and the third would end at 0.9, hence 2 calls.
    runFor(0.65);
    EXPECT_EQ(cycles, 2);

    // A delayed repeating tip calls back at the start of every cycle.
    int tips = 0;
    // One pulse lasts 0.3 s (three take 0.9 in the table above) and the gap is 0.2 s, so a cycle
    // is 0.5 s. The calls come at 0.5 and 1.0 s, and the checks at 0.45, 0.55 and 1.05 s fall on
    // either side of them.
    IA::tip(sprite_, ANI_TIP_PULSE, 0.5f, 1, true, 0.2f, 1, counter(tips));
    runFor(0.45);
    EXPECT_EQ(tips, 0);
    runFor(0.1);
    EXPECT_EQ(tips, 1);
    runFor(0.5);
    EXPECT_EQ(tips, 2);
    // No frame passes between the stop and the check, so the saved scale must be back at once. The
    // stop also ends the callbacks into tips before it goes out of scope.
    IA::stopTip(sprite_);
    expectScale(2.0f);
}

TEST_F(AnimationTest, TextureBlinkSwapsToTheBlinkPictureAndBack) {
    // A picture with its "_blink" variant in the data folder.
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    // The content does not matter, since the test compares file names and not pixels.
    image->initWithSize(8, 8, false);
    ASSERT_TRUE(image->saveToFile(data_.file("shrub01.png")));
    // The name is the sprite's own with "_blink" before the extension, which is how the tip finds
    // its second picture.
    ASSERT_TRUE(image->saveToFile(data_.file("shrub01_blink.png")));
    QXSprite* shrub = QXSprite::create(data_.file("shrub01.png"));
    ASSERT_NE(shrub, nullptr);
    scene_->addChild(shrub);
    ASSERT_NE(IA::tip(shrub, ANI_TIP_TEXTURE_BLINK, 0, 1, true, 1, 1, nullptr), nullptr);
    EXPECT_NE(shrub->getActionByTag(TAG_ANI_TIP_TEXTURE), nullptr);
    runFor(0.55);
    EXPECT_EQ(shrub->getSpriteFileName(), data_.file("shrub01_blink.png"));
    // Stopped while the blink picture is showing; the original file must return without waiting
    // for another frame.
    IA::stopTip(shrub);
    EXPECT_EQ(shrub->getSpriteFileName(), data_.file("shrub01.png"));

    // A framework node that is not a sprite: its running tip stops, nothing new runs.
    QXLayer* layer = QXLayer::create();
    scene_->addChild(layer);
    IA::tipRepeat(layer, ANI_TIP_SHAKE);
    // The refusal comes after the family's running tip is stopped, so the shake is gone although
    // null is returned.
    EXPECT_EQ(IA::tipRepeat(layer, ANI_TIP_TEXTURE_BLINK), nullptr);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimationTest, ScoreLabelsPopUpHalfASecondApartAndGo) {
    int calls = 0;
    IA::score(scene_, {100, 100}, ANI_SCORE_FLOAT_UP, "fonts/num.fnt", "+3", 3, counter(calls));
    // Counts the labels in the scene and how many of them are visible. It reads the children
    // afresh at each call, as labels remove themselves while time passes.
    auto labels = [this] {
        int n = 0, shown = 0;
        for (ze::Node* child : scene_->getChildren()) {
            if (auto* label = dynamic_cast<ze::Label*>(child)) {
                ++n;
                if (label->isVisible()) ++shown;
            }
        }
        return std::make_pair(n, shown);
    };
    // All three exist from the start but are hidden, each waiting for its turn.
    EXPECT_EQ(labels(), std::make_pair(3, 0));
    // Checked before any frame, while every label is still at its start position.
    for (ze::Node* child : scene_->getChildren()) {
        if (auto* label = dynamic_cast<ze::Label*>(child)) {
            EXPECT_EQ(label->getLocalZOrder(), 999);
            EXPECT_EQ(label->getString(), "+3");
            EXPECT_EQ(label->getPosition(), ze::Vec2(100, 100));
        }
    }
    // The first label shows shortly after the start and the others follow half a second apart, so
    // one is visible at 0.15 s and two at 0.65 s. The callback runs once for each label, not once
    // for the whole group.
    runFor(0.15);
    EXPECT_EQ(labels(), std::make_pair(3, 1));
    EXPECT_EQ(calls, 1);
    runFor(0.5);
    EXPECT_EQ(labels(), std::make_pair(3, 2));
    runFor(2.5);
    EXPECT_EQ(labels().first, 0) << "every label removed itself";
    EXPECT_EQ(calls, 3);

    // A count of 0, a kind other than the known one and a font that cannot be loaded each add no
    // label.
    IA::score(scene_, {}, ANI_SCORE_FLOAT_UP, "fonts/num.fnt", "+1", 0, nullptr);
    IA::score(scene_, {}, static_cast<KVAniTypeScore>(1), "fonts/num.fnt", "+1", 2, nullptr);
    IA::score(scene_, {}, ANI_SCORE_FLOAT_UP, "fonts/missing.fnt", "+1", 2, nullptr);
    EXPECT_EQ(labels().first, 0);
    IA::scoreDefault(scene_);
    EXPECT_EQ(labels().first, 1);
}

} // namespace
