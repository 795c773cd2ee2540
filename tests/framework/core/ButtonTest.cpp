// QXButton: the animations on their action tags, the click sound and the title.
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/render/Label.h"
#include "framework/QXButton.h"
#include "framework/QXUtils.h"
#include "tests/framework/core/CoreFixture.h"
#include "tools/sound/SoundWriter.h"

namespace {

class ButtonTest : public zt::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The 100 x 50 size matters to the tests: the title is expected at its middle, 50, 25, and
        // a finger at x 420 must be off a button placed at 300.
        writePng("img/button.png", 100, 50, ze::Color4B(200, 100, 50, 255));
    }
    void TearDown() override {
        QXUtils::resetSoundState();
        CoreTest::TearDown();
    }
    // Animation types, position and scale are set before addChild, because entering the scene is
    // when the button saves its scale and starts its idle animation. The scene owns the button, so
    // the pointer is valid only while it stays there.
    QXButton* addButton(QXButton::ClickAniType click, QXButton::NormalAniType idle, float scale = 1.0f) {
        QXButton* b = QXButton::create("img/button.png");
        // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and cannot
        // be used in a function that returns one.
        EXPECT_NE(b, nullptr);
        b->setClickAniType(click);
        b->setNormalAniType(idle);
        b->setPosition(300, 300);
        b->setScale(scale);
        scene()->addChild(b);  // the scene's entrance has finished: s is taken now
        step();
        return b;
    }
};

// The bounce is relative to the saved scale: 2.0 x 1.2 = 2.4 near 0.1 s. The second tap comes at
// about 0.3 s, while the tagged action still runs, and is dropped. Once the action has ended the
// scale is exactly 2.0 again and clicks count once more.
TEST_F(ButtonTest, ScaleBounceSwallowsClicksWhileItRuns) {
    QXButton* b = addButton(QXButton::ClickAniType::Scale, QXButton::NormalAniType::None, 2.0f);
    EXPECT_EQ(b->getSavedScale(), 2.0f);
    int clicks = 0;
    b->setOnClick([&](ze::Node*, QXTouchEvent*) { ++clicks; });
    tap(300, 300);
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(b->getActionByTag(QXButton::kTagClickBounce), nullptr);
    runFor(0.1);
    EXPECT_NEAR(b->getScale(), 2.4f, 0.05f) << "s x 1.2";
    runFor(0.2);
    tap(300, 300);
    EXPECT_EQ(clicks, 1) << "the second tap falls in the running bounce";
    runFor(0.4);
    EXPECT_EQ(b->getActionByTag(QXButton::kTagClickBounce), nullptr);
    EXPECT_EQ(b->getScale(), 2.0f);
    tap(300, 300);
    EXPECT_EQ(clicks, 2);
}

// One pass is a 5 s wait followed by 0.6 s of bouncing. At 4.9 s the button rests, at 5.1 s it is
// larger, and at 5.65 s it rests again. The second bounce begins at 10.6 s, so 10.65 s catches it
// growing.
TEST_F(ButtonTest, IdleBounceEveryFivePointSixSeconds) {
    QXButton* b = addButton(QXButton::ClickAniType::None, QXButton::NormalAniType::Bounce);
    EXPECT_NE(b->getActionByTag(QXButton::kTagIdle), nullptr);
    runFor(4.9);
    EXPECT_EQ(b->getScale(), 1.0f);
    runFor(0.2);
    EXPECT_GT(b->getScale(), 1.0f);
    runFor(0.55);  // 5.65 s: the six steps are over
    EXPECT_EQ(b->getScale(), 1.0f);
    runFor(5.0);  // 10.65 s: the second pass bounces
    EXPECT_GT(b->getScale(), 1.0f);

    // Called in the middle of a bounce, with the scale above 1. The readings of 0.95 and 1.0 show
    // that the squash starts from the saved scale and not from the interrupted one.
    b->setNormalAniType(QXButton::NormalAniType::Squash);  // restarts at once
    runFor(1.0);
    EXPECT_NEAR(b->getScaleX(), 0.95f, 0.01f);
    EXPECT_NEAR(b->getScaleY(), 1.0f, 0.01f);
}

// Follows one finger through press, leave, return and release. Pressing stops the idle animation
// and squashes to 1.1 x 0.8; leaving bounces back to 1.0 but keeps idle off, since the finger is
// still down. Only the final release starts idle again.
TEST_F(ButtonTest, PressInFollowsTheFingerAndNeverMoves) {
    QXButton* b = addButton(QXButton::ClickAniType::Press, QXButton::NormalAniType::Breath);
    EXPECT_TRUE(b->isMoveAble());
    int clicks = 0;
    b->setOnClick([&](ze::Node*, QXTouchEvent*) { ++clicks; });

    down(0, 300, 300);
    runFor(0.15);
    EXPECT_NEAR(b->getScaleX(), 1.1f, 1e-4);
    EXPECT_NEAR(b->getScaleY(), 0.8f, 1e-4);
    EXPECT_EQ(b->getActionByTag(QXButton::kTagIdle), nullptr);

    move(0, 420, 300);  // off the button: the leave bounce
    step();
    EXPECT_NE(b->getActionByTag(QXButton::kTagRelease), nullptr);
    runFor(0.7);
    EXPECT_EQ(b->getScaleX(), 1.0f);
    EXPECT_EQ(b->getScaleY(), 1.0f);
    EXPECT_EQ(b->getActionByTag(QXButton::kTagIdle), nullptr) << "not restarted by the leave bounce";

    move(0, 305, 300);  // back on it: squashed again
    runFor(0.15);
    EXPECT_NEAR(b->getScaleX(), 1.1f, 1e-4);
    EXPECT_NEAR(b->getScaleY(), 0.8f, 1e-4);

    up(0, 305, 300);
    step();
    EXPECT_NE(b->getActionByTag(QXButton::kTagRelease), nullptr);
    runFor(0.6);
    EXPECT_NE(b->getActionByTag(QXButton::kTagIdle), nullptr) << "the release restarts the idle animation";
    // The button is moveable and the finger travelled 120 units, yet in press mode it must stay in
    // place.
    EXPECT_EQ(b->getPosition(), ze::Vec2(300, 300));
    EXPECT_EQ(clicks, 0) << "the finger left the click square";

    // An ordinary tap afterwards shows that the abandoned click left nothing behind that blocks
    // the next one.
    tap(300, 300);
    EXPECT_EQ(clicks, 1);
}

// The jump takes over from the idle animation at once, before any frame is stepped. It stands 5
// above the resting height 0.3 s in and is back at 300 after 1.2 s.
TEST_F(ButtonTest, JumpReplacesTheIdleAnimation) {
    QXButton* b = addButton(QXButton::ClickAniType::None, QXButton::NormalAniType::Breath);
    b->playJumpAni();
    EXPECT_EQ(b->getActionByTag(QXButton::kTagIdle), nullptr);
    EXPECT_NE(b->getActionByTag(QXButton::kTagJump), nullptr);
    step();  // actions take a zero first step
    runFor(0.3);
    EXPECT_NEAR(b->getPositionY(), 305.0f, 0.01f);
    runFor(0.9);
    EXPECT_NEAR(b->getPositionY(), 300.0f, 0.01f);
}

TEST_F(ButtonTest, ClickSoundOnlyWhenNamed) {
    // The file has to exist before the tap that plays it; addEffect then ties the name used by the
    // button to its path.
    dir_.write("res/sound/click.wav", zoo::tools::encodeWav(zoo::tools::makeTone({440, 0.5, 22050, 1, 0.5})));
    QXUtils::addEffect("click", "sound/click.wav");
    auto* audio = ze::AudioEngine::getInstance();
    QXButton* b = addButton(QXButton::ClickAniType::None, QXButton::NormalAniType::None);
    int clicks = 0;
    b->setOnClick([&](ze::Node*, QXTouchEvent*) { ++clicks; });
    EXPECT_EQ(b->getClickSoundName(), "");
    tap(300, 300);
    EXPECT_EQ(clicks, 1);
    // The tap is delivered as a click, but with an empty sound name nothing is played.
    EXPECT_EQ(audio->soundCount(), 0);
    b->setClickSoundName("click");
    tap(300, 300);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(audio->soundCount(), 1);
}

TEST_F(ButtonTest, TitleAndDefaults) {
    QXButton* b = addButton(QXButton::ClickAniType::None, QXButton::NormalAniType::None);
    // The label is created by the first setTitle, so a button without a title has none.
    EXPECT_EQ(b->getTitleControl(), nullptr);
    b->setTitle("Go");
    ze::Label* label = b->getTitleControl();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Go");
    EXPECT_TRUE(label->isVisible());
    // The label hangs under the button's protected node, so it is not among the button's own
    // children.
    EXPECT_EQ(label->getParent(), b->getProtectedNode());
    EXPECT_EQ(label->getLocalZOrder(), 1);
    EXPECT_EQ(label->getPosition(), ze::Vec2(50, 25));
    // A null title hides the label but keeps it, so the pointer taken above can still be used for
    // the colour check.
    b->setTitle(nullptr);
    EXPECT_FALSE(label->isVisible());
    b->setTitleColor(ze::Color3B(1, 2, 3));
    EXPECT_EQ(label->getTextColor(), ze::Color4B(1, 2, 3, 255));

    QXButton::setDefaultClickAniType(QXButton::ClickAniType::Scale);
    EXPECT_EQ(QXButton::create()->getClickAniType(), QXButton::ClickAniType::Scale);
    // The default is static and shared by all buttons, so it is put back for later tests. The
    // check before it is non-fatal, which means this line runs even when that check fails.
    QXButton::setDefaultClickAniType(QXButton::ClickAniType::None);
    EXPECT_TRUE(QXButton::create()->isKeepContentSize());
    // An image that cannot be loaded makes create return null rather than an empty button.
    EXPECT_EQ(QXButton::create("img/none-such.png"), nullptr);
}

} // namespace
