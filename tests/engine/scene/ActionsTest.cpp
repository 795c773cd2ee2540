/*
 * Runs actions on nodes one frame at a time and compares position, colour, visibility and similar
 * values with numbers worked out by hand. A test puts a fake sprite in the fixture's scene, starts
 * an action on it and advances with step() or longStep(). The first step after a start counts as
 * zero time, so a 1 s action ends on its 61st step. Table-driven tests take a new sprite for each
 * case and remove it afterwards, and callbacks report their order through log_ or local variables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/Actions.h"
#include "tests/support/SceneFixture.h"

namespace {

using ze::Vec2;

// A node with the abilities that drawing nodes lend to actions.
struct FakeSprite : ze::Node, ze::Flippable, ze::ProgressTarget, ze::AnimationTarget {
    static FakeSprite* make() { return ze::createObject<FakeSprite>(); }
    void setFlippedX(bool f) override { flipX = f; }
    void setFlippedY(bool f) override { flipY = f; }
    bool isFlippedX() const override { return flipX; }
    bool isFlippedY() const override { return flipY; }
    void setPercentage(float p) override { percentage = p; }
    float getPercentage() const override { return percentage; }
    ze::Ref* getAnimationFrame() const override { return frame.get(); }
    void setAnimationFrame(ze::Ref* f) override { frame = f; }

    bool flipX = false, flipY = false;
    float percentage = 0;
    ze::RefPtr<ze::Ref> frame;
};

// Supplies the sprites, pictures and long frames that the tests share. Pictures 0 to 2 belong to
// the animation and picture 3 to an untouched sprite, so the index read back tells whether an
// action has changed or restored the picture.
class ActionsTest : public zt::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        for (int i = 0; i < 4; ++i) frames_.push_back(ze::Node::create());  // any reference object is a frame
    }
    void TearDown() override {
        frames_.clear();
        SceneTest::TearDown();
    }

    // The default start (10, 20) is built into the expected numbers: a move by 100 in x ends at
    // 110. The scene holds the sprite, so a test that removes it and goes on using it needs a
    // reference of its own.
    FakeSprite* sprite(Vec2 at = Vec2(10, 20)) {
        FakeSprite* s = FakeSprite::make();
        s->setPosition(at);
        s->frame = frames_[3].get();  // the picture shown before any animation
        scene()->addChild(s);
        return s;
    }
    // One frame of `seconds` (the manual clock moves by exactly that much).
    void longStep(double seconds) {
        // The clock moves first because the main loop measures the frame by it; in the other order
        // the time would count towards the next frame.
        clock_->advanceSeconds(seconds);
        director()->mainLoop();
    }
    int frameIndex(const FakeSprite* s) const {
        for (size_t i = 0; i < frames_.size(); ++i)
            if (s->frame.get() == frames_[i].get()) return static_cast<int>(i);
        return -1;
    }
    // Frames 0-2 with 1, 2 and 1 delay units of 0.25 s: one loop lasts 1 s.
    ze::Animation* animation(unsigned loops, bool restore) {
        // The picture changes at 0.25 s and 0.75 s, which are frames 15 and 45 at 60 frames a
        // second. Checks near a change look a frame to either side, such as 14 and 16, since
        // rounding could move the change itself by a frame.
        ze::Animation* a = ze::Animation::create(
            {ze::AnimationFrame::create(frames_[0].get(), 1), ze::AnimationFrame::create(frames_[1].get(), 2),
             ze::AnimationFrame::create(frames_[2].get(), 1)},
            0.25f, loops);
        a->setRestoreOriginalFrame(restore);
        return a;
    }

    std::vector<ze::RefPtr<ze::Ref>> frames_;
    std::vector<std::string> log_;
};

// Each kind on a fresh node: values right after runAction (frame -1), after the
// zero first step (frame 0) and at later frames of 1/60 s, then the exact final
// value on the frame the action ends (and not one frame earlier).
TEST_F(ActionsTest, EachKindAtChosenTimesAndAtItsEnd) {
    using Read = std::function<float(FakeSprite*)>;
    using Make = std::function<ze::FiniteTimeAction*()>;
    using Setup = std::function<void(FakeSprite*)>;
    const Read x = [](FakeSprite* s) { return s->getPositionX(); };
    const Read y = [](FakeSprite* s) { return s->getPositionY(); };
    const Read rot = [](FakeSprite* s) { return s->getRotation(); };
    const Read opacity = [](FakeSprite* s) { return float(s->getOpacity()); };
    const Read red = [](FakeSprite* s) { return float(s->getColor().r); };
    const Read blue = [](FakeSprite* s) { return float(s->getColor().b); };
    const Read visible = [](FakeSprite* s) { return s->isVisible() ? 1.0f : 0.0f; };
    const Read percent = [](FakeSprite* s) { return s->percentage; };
    const Read shown = [this](FakeSprite* s) { return float(frameIndex(s)); };
    const Setup none = [](FakeSprite*) {};
    // A value expected after the given frame; -1 means that runAction has been called but no step
    // made. Within a case the frames must ascend, because the loop below can only step forward.
    struct Check {
        int frame;
        float value;
    };
    struct Case {
        const char* name;
        Make make;
        Setup setup;
        Read read;
        std::vector<Check> checks;
        int endFrame;
        float endValue;
    };
    // Halfway values are the start plus the curve at t = frame / 60. For the two-arc jump, t =
    // 0.25 is the top of the first arc, 20 + 50 = 70, and t = 0.5 is the landing, back at 20. The
    // Bezier x at t = 0.5 is 10 + 0.375 * 100 + 0.125 * 100 = 60. Turning from 170 to -170 goes 20
    // degrees through 180, yet ends on -170 as given, not on 190. Blinking twice makes two spans
    // of 30 frames, each hidden first and visible later.
    const Case cases[] = {
        {"move by x", [] { return ze::MoveBy::create(1, Vec2(100, -40)); }, none, x, {{-1, 10}, {0, 10}, {30, 60}}, 60, 110},
        {"move by y", [] { return ze::MoveBy::create(1, Vec2(100, -40)); }, none, y, {{30, 0}}, 60, -20},
        {"move to ends exactly", [] { return ze::MoveTo::create(1, Vec2(0.7f, 123.456f)); },
         [](FakeSprite* s) { s->setPosition(10.1f, 20.3f); }, y, {{30, 71.878f}}, 60, 123.456f},
        {"jump by: two arcs", [] { return ze::JumpBy::create(1, Vec2(100, 0), 50, 2); }, none, y,
         {{0, 20}, {15, 70}, {30, 20}, {45, 70}}, 60, 20},
        {"jump to", [] { return ze::JumpTo::create(1, Vec2(50, 5), 30, 1); }, none, y, {{30, 42.5f}}, 60, 5},
        {"jump with height 0 is straight", [] { return ze::JumpBy::create(1, Vec2(0, 60), 0, 3); }, none, y,
         {{10, 30}, {30, 50}}, 60, 80},
        {"bezier by x", [] { return ze::BezierBy::create(1, {Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)}); }, none, x,
         {{30, 60}}, 60, 110},
        {"bezier by y", [] { return ze::BezierBy::create(1, {Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)}); }, none, y,
         {{30, 95}}, 60, 20},
        {"bezier to ends exactly", [] { return ze::BezierTo::create(1, {Vec2(10, 120), Vec2(110, 120), Vec2(0.3f, 7.7f)}); },
         none, x, {{30, 46.2875f}}, 60, 0.3f},
        {"scale to x/y", [] { return ze::ScaleTo::create(1, 2, 3); }, none,
         [](FakeSprite* s) { return s->getScaleY(); }, {{30, 2}}, 60, 3},
        {"scale by", [] { return ze::ScaleBy::create(1, 2); }, [](FakeSprite* s) { s->setScale(1.5f); },
         [](FakeSprite* s) { return s->getScaleX(); }, {{30, 2.25f}}, 60, 3},
        {"rotate to", [] { return ze::RotateTo::create(1, 90); }, none, rot, {{30, 45}}, 60, 90},
        {"rotate to across 180", [] { return ze::RotateTo::create(1, -170); },
         [](FakeSprite* s) { s->setRotation(170); }, rot, {{30, 180}}, 60, -170},
        {"rotate to across 180 the other way", [] { return ze::RotateTo::create(1, 170); },
         [](FakeSprite* s) { s->setRotation(-170); }, rot, {{30, -180}}, 60, 170},
        {"rotate to the short way from 350", [] { return ze::RotateTo::create(1, 10); },
         [](FakeSprite* s) { s->setRotation(350); }, rot, {{30, 360}}, 60, 10},
        {"rotate to skews", [] { return ze::RotateTo::create(1, 90, -90); }, none,
         [](FakeSprite* s) { return s->getRotationSkewY(); }, {{30, -45}}, 60, -90},
        {"rotate by", [] { return ze::RotateBy::create(1, 400); }, [](FakeSprite* s) { s->setRotation(10); }, rot,
         {{30, 210}}, 60, 410},
        {"rotate by in 0 s", [] { return ze::RotateBy::create(0, 30); }, none, rot, {{-1, 0}}, 0, 30},
        {"fade to", [] { return ze::FadeTo::create(1, 55); }, none, opacity, {{30, 155}}, 60, 55},
        {"fade in", [] { return ze::FadeIn::create(1); }, [](FakeSprite* s) { s->setOpacity(0); }, opacity,
         {{15, 64}}, 60, 255},
        {"fade out", [] { return ze::FadeOut::create(1); }, none, opacity, {{15, 191}}, 60, 0},
        {"tint to", [] { return ze::TintTo::create(1, 0, 128, 255); }, none, red, {{15, 191}}, 60, 0},
        {"tint by keeps within 0-255", [] { return ze::TintBy::create(1, -100, 0, 50); }, none, blue, {{30, 255}}, 60,
         255},
        {"tint by red", [] { return ze::TintBy::create(1, -100, 0, 50); }, none, red, {{30, 205}}, 60, 155},
        {"blink twice", [] { return ze::Blink::create(1, 2); }, none, visible, {{0, 0}, {18, 1}, {33, 0}, {48, 1}}, 60, 1},
        {"delay", [] { return ze::DelayTime::create(0.5f); }, none, x, {{15, 10}}, 30, 10},
        {"progress to", [] { return ze::ProgressTo::create(1, 80); }, [](FakeSprite* s) { s->percentage = 20; },
         percent, {{30, 50}}, 60, 80},
        {"progress from to", [] { return ze::ProgressFromTo::create(1, 10, 90); }, none, percent,
         {{0, 10}, {15, 30}}, 60, 90},
        {"show", [] { return ze::Show::create(); }, [](FakeSprite* s) { s->setVisible(false); }, visible, {{-1, 0}}, 0, 1},
        {"hide", [] { return ze::Hide::create(); }, none, visible, {{-1, 1}}, 0, 0},
        {"toggle visibility", [] { return ze::ToggleVisibility::create(); }, none, visible, {}, 0, 0},
        {"place", [] { return ze::Place::create(Vec2(5, 6)); }, none, x, {{-1, 10}}, 0, 5},
        {"flip x", [] { return ze::FlipX::create(true); }, none, [](FakeSprite* s) { return float(s->flipX); }, {}, 0, 1},
        {"flip y", [] { return ze::FlipY::create(true); }, none, [](FakeSprite* s) { return float(s->flipY); }, {}, 0, 1},
        {"animate, restoring the original frame", [this] { return ze::Animate::create(animation(1, true)); }, none,
         shown, {{-1, 3}, {0, 0}, {14, 0}, {16, 1}, {44, 1}, {46, 2}}, 60, 3},
        {"animate two loops", [this] { return ze::Animate::create(animation(2, false)); }, none, shown,
         {{0, 0}, {16, 1}, {30, 1}, {50, 2}, {60, 0}, {76, 1}}, 120, 2},
        {"animate reversed", [this] { return ze::Animate::create(animation(1, false))->reverse(); }, none, shown,
         {{0, 2}, {16, 1}, {46, 0}}, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSprite* s = sprite();
        c.setup(s);
        ze::FiniteTimeAction* a = c.make();
        ASSERT_NE(a, nullptr);
        s->runAction(a);
        int stepped = -1;
        for (const Check& k : c.checks) {
            while (stepped < k.frame) step(), ++stepped;
            EXPECT_NEAR(c.read(s), k.value, 0.01f) << "frame " << k.frame;
        }
        while (stepped < c.endFrame - 1) step(), ++stepped;
        // The loop above stops one frame short of the end, where the action must still be running.
        // With endFrame 0 there is no such frame to look at.
        if (c.endFrame > 0) {
            EXPECT_EQ(s->getNumberOfRunningActions(), 1u) << "ends one frame late";
        }
        while (stepped < c.endFrame) step(), ++stepped;
        EXPECT_EQ(c.read(s), c.endValue);
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
        s->removeFromParent();
    }
}

// Compositions run through a scripted list of frame times (the first frame is the
// zero step): the call order, with the x position seen by each call, and the end state.
TEST_F(ActionsTest, CompositionsUnderShortAndLongSteps) {
    // Builds a call that logs its name with the sprite's rounded x, such as "c@70". The variable
    // behind who is read when the call runs, so the log shows the sprite of the current case at
    // that moment.
    auto call = [this](const std::string& name, FakeSprite** who) {
        return ze::CallFunc::create([this, name, who] {
            log_.push_back(name + "@" + std::to_string(static_cast<int>(std::lround((*who)->getPositionX()))));
        });
    };
    FakeSprite* s = nullptr;
    const double f = 1.0 / 60;
    std::vector<double> thirtyFrames(31, f);
    struct Case {
        const char* name;
        std::function<ze::Action*()> make;
        std::vector<double> steps;
        std::vector<std::string> calls;
        float endX;
        bool running;
    };
    // Parts without duration stand at both the front and the back. The 5 s step has to pass
    // through them in order, with the move brought to its end before c reads x.
    auto headsAndTail = [&] {
        return ze::Sequence::create(call("a", &s), call("b", &s), ze::MoveBy::create(1, Vec2(60, 0)), call("c", &s),
                                    ze::DelayTime::create(0), call("d", &s));
    };
    // The repeat forever of a 0.1 s pass logs c on the zero step and once more on the 1 s step,
    // although several passes would fit. The next two frames add just 1/30 s, so the third call
    // shows that leftover time was carried into the new pass. The repeated move gets 60 timed
    // frames, two passes of 0.5 s, and ends at 10 + 2 * 10 = 30.
    const Case cases[] = {
        {"zero-duration heads act on the first step", headsAndTail, {f}, {"a@10", "b@10"}, 10, true},
        {"a long step finishes every child in order", headsAndTail, {f, 5}, {"a@10", "b@10", "c@70", "d@70"}, 70,
         false},
        {"repeat 3 over one long step",
         [&] { return ze::Repeat::create(ze::Sequence::create(ze::MoveBy::create(0.5f, Vec2(10, 0)), call("p", &s)), 3); },
         {f, 10}, {"p@20", "p@30", "p@40"}, 40, false},
        {"repeat of an instant acts n times at once", [&] { return ze::Repeat::create(call("i", &s), 3); }, {f},
         {"i@10", "i@10", "i@10"}, 10, false},
        {"spawn: together, as long as the longest",
         [&] {
             // After 0.5 s the move has covered half of its 60, so half sees 40, which needs the
             // move to be updated before the sequence listed after it. The spawn then goes on
             // until the 1 s move ends at 70.
             return ze::Spawn::create(ze::MoveBy::create(1, Vec2(60, 0)),
                                      ze::Sequence::create(ze::DelayTime::create(0.5f), call("half", &s)), call("s", &s));
         },
         {f, 0.5, 0.25, 0.25}, {"s@10", "half@40"}, 70, false},
        {"repeat forever completes one pass per step and carries the rest",
         [&] { return ze::RepeatForever::create(ze::Sequence::create(call("c", &s), ze::DelayTime::create(0.1f))); },
         {f, 1, f, f}, {"c@10", "c@10", "c@10"}, 10, true},
        {"repeat forever of a move",
         [&] { return ze::RepeatForever::create(ze::MoveBy::create(0.5f, Vec2(10, 0))); }, std::vector<double>(61, f), {},
         30, true},
        {"speed doubles the pace", [&] { return ze::Speed::create(ze::MoveBy::create(1, Vec2(60, 0)), 2); },
         thirtyFrames, {}, 70, false},
        {"targeted action moves the other node",
         [&] {
             return ze::Sequence::create(ze::TargetedAction::create(scene(), ze::MoveBy::create(0.5f, Vec2(7, 0))),
                                         ze::CallFunc::create([this] {
                                             log_.push_back("scene@" + std::to_string(int(scene()->getPositionX())));
                                         }));
         },
         {f, 1}, {"scene@7"}, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        scene()->setPosition(0, 0);
        s = sprite();
        s->runAction(c.make());
        for (double dt : c.steps) longStep(dt);
        EXPECT_EQ(log_, c.calls);
        EXPECT_NEAR(s->getPositionX(), c.endX, 1e-3);  // repeat forever carries a few microseconds over
        EXPECT_EQ(s->getNumberOfRunningActions(), c.running ? 1u : 0u);
        s->removeFromParent();
    }
}

// Stacking: every mover of the move, jump and Bezier families adds what others
// moved, so concurrent motions and code moves add up.
TEST_F(ActionsTest, RelativeMotionStacksWithOtherMovers) {
    struct Case {
        const char* name;
        std::function<void(FakeSprite*)> run;
        std::function<void(FakeSprite*)> atHalf;  // code that moves the node halfway
        Vec2 half, end;
    };
    const auto nothing = [](FakeSprite*) {};
    // In the second case the 0.5 s mover has added its full 100 to y by halfway, and the move to
    // keeps it: the node ends at y 120, not at the 20 it was given. The jump adds its peak to half
    // of the move, 20 + 40 + 30 = 90, and nothing at its end. Unshifted, the Bezier would pass
    // (60, 95) and end at (110, 20); both points carry the (5, -5).
    const Case cases[] = {
        {"two moves by",
         [](FakeSprite* s) {
             s->runAction(ze::MoveBy::create(1, Vec2(100, 0)));
             s->runAction(ze::MoveBy::create(1, Vec2(0, 50)));
         },
         nothing, Vec2(60, 45), Vec2(110, 70)},
        {"move to with a second mover ends shifted by it",
         [](FakeSprite* s) {
             s->runAction(ze::MoveTo::create(1, Vec2(200, 20)));
             s->runAction(ze::MoveBy::create(0.5f, Vec2(0, 100)));
         },
         nothing, Vec2(105, 120), Vec2(200, 120)},
        {"jump and move",
         [](FakeSprite* s) {
             s->runAction(ze::JumpBy::create(1, Vec2(0, 0), 40, 1));
             s->runAction(ze::MoveBy::create(1, Vec2(60, 60)));
         },
         nothing, Vec2(40, 90), Vec2(70, 80)},
        {"bezier shifted by code",
         [](FakeSprite* s) { s->runAction(ze::BezierBy::create(1, {Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)})); },
         [](FakeSprite* s) { s->setPosition(s->getPosition() + Vec2(5, -5)); }, Vec2(65, 90), Vec2(115, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSprite* s = sprite();
        c.run(s);
        step(31);  // the zero step and 30 frames
        c.atHalf(s);
        EXPECT_NEAR(s->getPositionX(), c.half.x, 0.05f);
        EXPECT_NEAR(s->getPositionY(), c.half.y, 0.05f);
        step(30);
        EXPECT_FLOAT_EQ(s->getPositionX(), c.end.x);
        EXPECT_FLOAT_EQ(s->getPositionY(), c.end.y);
        s->removeFromParent();
    }
}

// A derived curve that replaces only update(t), reading the start and previous
// positions its base set at the start (a quadratic curve that turns the node).
struct TurningCurve : ze::BezierBy {
    // The new object's reference goes to the autorelease pool, so the caller gets a pointer it
    // does not own. control and end are offsets from the start position, not positions in the
    // scene.
    static TurningCurve* create(float duration, Vec2 control, Vec2 end) {
        auto* a = new TurningCurve;
        a->initWithDuration(duration);
        a->control = control;
        a->endOffset = end;
        a->autorelease();
        return a;
    }
    void update(float t) override {
        // With control (100, 200) and end (200, 0), t = 0.5 gives 0.5 * (100, 200) + 0.25 * (200,
        // 0) = (100, 100). At t = 1 the control term is zero and the offset is the end itself.
        Vec2 offset = control * (2 * t * (1 - t)) + endOffset * (t * t);
        Vec2 c = target_->getPosition();
        // Whatever moved the node since the last update is added to the start, so the rest of the
        // curve shifts with it. Without this the node would be pulled back and the other mover
        // undone. It relies on previousPosition_ being the position this action set last.
        startPosition_ += c - previousPosition_;
        Vec2 n = startPosition_ + offset;
        target_->setPosition(n);
        previousPosition_ = n;
        // c still holds the position before this update, so the angle comes from the step just
        // taken. At t = 0 the offset is zero and gives no direction to turn to.
        if (t != 0) target_->setRotation(-ze::radToDeg(std::atan2(c.y - n.y, c.x - n.x)));
    }
    Vec2 control, endOffset;
};

TEST_F(ActionsTest, ASubclassReplacingUpdateUsesTheBaseStartHandling) {
    FakeSprite* s = sprite(Vec2(0, 0));
    s->runAction(TurningCurve::create(1, Vec2(100, 200), Vec2(200, 0)));
    s->runAction(ze::MoveBy::create(1, Vec2(0, 30)));
    step(31);
    EXPECT_NEAR(s->getPositionX(), 100, 0.05f);
    EXPECT_NEAR(s->getPositionY(), 115, 0.05f);
    step(30);
    EXPECT_FLOAT_EQ(s->getPositionX(), 200);
    EXPECT_FLOAT_EQ(s->getPositionY(), 30);
}

// A delay that draws its duration each time it starts (as a random delay does):
// the sequence around it follows the drawn durations on every pass.
struct DrawnDelay : ze::DelayTime {
    // Durations handed out in turn, starting over after the last. The list must not be empty,
    // since draw() takes the index modulo its size.
    std::vector<float> draws;
    size_t next = 0;
    static DrawnDelay* create(std::vector<float> draws) {
        auto* d = new DrawnDelay;
        d->draws = std::move(draws);
        // draws has to be filled before this line, because draw() reads it. The first value serves
        // until the action starts and a new one replaces it.
        d->initWithDuration(d->draw());
        d->autorelease();
        return d;
    }
    float draw() { return draws[next++ % draws.size()]; }
    // The duration changes while the action starts, so the sequence around it must read it after
    // the start, not keep the value from its creation. Here creation draws 9 and the first start
    // draws 0.5; with the 9 kept, the first call would come at frame 540 instead of 30.
    void startWithTarget(ze::Node* target) override {
        DelayTime::startWithTarget(target);
        setDuration(draw());
    }
    DrawnDelay* clone() const override { return create(draws); }
};

TEST_F(ActionsTest, DurationsDrawnAtTheStartTimeEachPass) {
    FakeSprite* s = sprite();
    std::vector<int> callFrames;
    int frame = 0;
    s->runAction(ze::RepeatForever::create(ze::Sequence::create(
        DrawnDelay::create({9, 0.5f, 1.0f, 0.25f}), ze::CallFunc::create([&] { callFrames.push_back(frame); }))));
    // The call captures frame by reference and so records the frame in which it fires. The fourth
    // pass draws 9 again, far longer than the one frame left after the third call.
    for (frame = 0; frame <= 106; ++frame) step();
    // 0.5 s, then 1 s, then 0.25 s after the zero step at frame 0.
    EXPECT_EQ(callFrames, (std::vector<int>{30, 90, 105}));
}

TEST_F(ActionsTest, ClonesAreDeepAndIndependent) {
    int calls = 0;
    auto* original = ze::Sequence::create(ze::MoveBy::create(1, Vec2(60, 0)), ze::CallFunc::create([&] { ++calls; }));
    FakeSprite* a = sprite();
    FakeSprite* b = sprite();
    a->runAction(original);
    step(31);
    b->runAction(original->clone());  // a copy of a half-run sequence starts from scratch
    // The original has now had 62 steps and is finished at 70, while the copy, with its zero step
    // and 30 frames, is halfway at 10 + 30 = 40.
    step(31);
    EXPECT_FLOAT_EQ(a->getPositionX(), 70);
    EXPECT_NEAR(b->getPositionX(), 40, 0.05f);
    EXPECT_EQ(calls, 1);
    step(30);
    EXPECT_FLOAT_EQ(b->getPositionX(), 70);
    EXPECT_EQ(calls, 2);  // the function object was copied
    EXPECT_FLOAT_EQ(a->getPositionX(), 70);
}

// An action followed by its reverse brings the node back to where it started.
TEST_F(ActionsTest, ReverseUndoes) {
    using Make = std::function<ze::FiniteTimeAction*()>;
    const std::pair<const char*, Make> cases[] = {
        {"move by", [] { return ze::MoveBy::create(1, Vec2(30, -12)); }},
        {"jump by", [] { return ze::JumpBy::create(1, Vec2(30, 0), 20, 2); }},
        {"bezier by", [] { return ze::BezierBy::create(1, {Vec2(0, 50), Vec2(40, 50), Vec2(40, 10)}); }},
        {"scale by", [] { return ze::ScaleBy::create(1, 4, 0.5f); }},
        {"rotate by", [] { return ze::RotateBy::create(1, 75, -20); }},
        {"tint by", [] { return ze::TintBy::create(1, -60, -20, -1); }},
        {"sequence", [] { return ze::Sequence::create(ze::MoveBy::create(0.5f, Vec2(30, 0)), ze::RotateBy::create(0.5f, 90)); }},
        {"spawn of unequal parts",
         [] { return ze::Spawn::create(ze::MoveBy::create(1, Vec2(30, 0)), ze::RotateBy::create(0.25f, 90)); }},
        {"repeat", [] { return ze::Repeat::create(ze::MoveBy::create(0.25f, Vec2(0, 8)), 3); }},
        {"eased", [] { return ze::EaseBackIn::create(ze::MoveBy::create(1, Vec2(30, 30))); }},
        {"custom curve", [] {
             auto* e = ze::EaseBezierAction::create(ze::MoveBy::create(1, Vec2(30, 30)));
             e->setBezierParameters(0, 0.9f, 0.95f, 1);
             return e;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        FakeSprite* s = sprite();
        // The tint takes this to (140, 80, 49), inside 0-255 in each channel. A channel that hit a
        // limit would lose part of its change, and the reverse would then miss the old colour.
        s->setColor(ze::Color3B(200, 100, 50));
        ze::FiniteTimeAction* a = c.second();
        ze::FiniteTimeAction* r = a->reverse();
        ASSERT_NE(r, nullptr);
        s->runAction(ze::Sequence::create(a, r));
        // The longest pairs last 2 s, 121 steps with the zero step, so 130 leaves a few to spare.
        step(130);
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
        EXPECT_NEAR(s->getPositionX(), 10, 1e-3);
        EXPECT_NEAR(s->getPositionY(), 20, 1e-3);
        EXPECT_NEAR(s->getScaleX(), 1, 1e-5);
        EXPECT_NEAR(s->getScaleY(), 1, 1e-5);
        EXPECT_NEAR(s->getRotationSkewX(), 0, 1e-3);
        EXPECT_NEAR(s->getRotationSkewY(), 0, 1e-3);
        EXPECT_EQ(s->getColor(), ze::Color3B(200, 100, 50));
        s->removeFromParent();
    }
    ze::LogCapture capture;
    // An absolute target does not tell where the node was before, so MoveTo has no reverse. One
    // such child, here Place, makes the whole sequence give null as well.
    EXPECT_EQ(ze::MoveTo::create(1, Vec2())->reverse(), nullptr);
    EXPECT_EQ(ze::Sequence::create(ze::MoveBy::create(1, Vec2()), ze::Place::create(Vec2()))->reverse(), nullptr);
}

TEST_F(ActionsTest, RemovalWithoutCleanUpPausesAndReAddingResumes) {
    FakeSprite* s = sprite();
    int done = 0;
    s->runAction(ze::Sequence::create(ze::MoveBy::create(1, Vec2(60, 0)), ze::CallFunc::create([&] { ++done; })));
    step(31);
    // Leaving the parent drops the scene's reference; without this one the sprite could be freed
    // while the test still uses it.
    ze::RefPtr<FakeSprite> keep(s);
    s->removeFromParentAndCleanup(false);
    // 90 frames are far more than the 30 the move has left, so x staying at 40 shows that the
    // action stood still.
    step(90);
    EXPECT_NEAR(s->getPositionX(), 40, 0.05f);
    EXPECT_EQ(done, 0);
    ze::Node* other = ze::Node::create();
    scene()->addChild(other);
    other->addChild(s);  // re-parented: the sequence goes on
    // These 29 frames and the one below are exactly the remaining half second: the time away is
    // not counted, and resuming adds no new zero step.
    step(29);
    EXPECT_EQ(done, 0);
    step(1);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(s->getPositionX(), 70);
}

// Actions may stop their node's actions or remove it during their own step.
TEST_F(ActionsTest, StoppingOrRemovingDuringAStep) {
    FakeSprite* s = sprite();
    // Both calls are instant and would otherwise fire in the same step, so the stop has to take
    // effect inside the running sequence, before it moves on to b.
    s->runAction(ze::Sequence::create(ze::CallFunc::create([&] {
                                          log_.push_back("a");
                                          s->stopAllActions();
                                      }),
                                      ze::CallFunc::create([&] { log_.push_back("b"); })));
    step(3);
    EXPECT_EQ(log_, (std::vector<std::string>{"a"}));

    log_.clear();
    ze::RefPtr<FakeSprite> keep(s);
    // Three passes last 0.3 s, so the 5 s step could run them all. The removal in the first pass
    // has to hold back the call after it and the two later passes too.
    s->runAction(ze::Repeat::create(
        ze::Sequence::create(ze::MoveBy::create(0.1f, Vec2(1, 0)), ze::RemoveSelf::create(),
                             ze::CallFunc::create([&] { log_.push_back("after"); })),
        3));
    longStep(1.0 / 60);
    longStep(5);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(s->getParent(), nullptr);
    EXPECT_EQ(ze::ActionManager::getInstance()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, BadPartsGiveNullAndALogLine) {
    ze::LogCapture capture;
    ze::FiniteTimeAction* none = nullptr;
    // An action without an end gives a sequence no point at which to start the next part and gives
    // easing no duration to work on. A repeat around it could never finish a pass.
    auto* forever = ze::RepeatForever::create(ze::DelayTime::create(1));
    EXPECT_EQ(ze::Sequence::create({ze::DelayTime::create(1), none}), nullptr);
    EXPECT_EQ(ze::Sequence::create(ze::DelayTime::create(1), forever), nullptr);
    EXPECT_EQ(ze::Spawn::create(forever), nullptr);
    EXPECT_EQ(ze::Repeat::create(none, 2), nullptr);
    EXPECT_EQ(ze::RepeatForever::create(forever), nullptr);
    EXPECT_EQ(ze::EaseSineIn::create(forever), nullptr);
    EXPECT_EQ(ze::EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(ze::TargetedAction::create(nullptr, ze::DelayTime::create(1)), nullptr);
    EXPECT_EQ(ze::Animate::create(nullptr), nullptr);
    EXPECT_EQ(capture.lines().size(), 9u);

    // Kinds that need an ability the node lacks do nothing and say so once.
    capture.clear();
    ze::Node* plain = ze::Node::create();
    scene()->addChild(plain);
    // A plain node cannot flip, show progress or hold a picture. The progress action updates over
    // several frames and still may log one line, so three kinds make three lines. The 1 s
    // animation sets the length, and the spawn has to run out normally even though its parts do
    // nothing.
    plain->runAction(ze::Spawn::create(ze::FlipX::create(true), ze::ProgressTo::create(0.1f, 50),
                                       ze::Animate::create(animation(1, true))));
    step(70);
    EXPECT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

} // namespace
