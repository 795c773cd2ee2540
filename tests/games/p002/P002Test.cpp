// The peacock make-over on the virtual clock: the colour read under a wheel's
// pointer at several turns against the wheel picture's known hues, a finger
// crossing the wrap of the angle (no jump, no half-minute coast), and the
// magazine: the 660 x 600 photograph, the cover saved to the album and the
// plain completion with two hearts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Touch.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSprite.h"
#include "games/p002/P002.h"
#include "tests/games/GameFrameFixture.h"
#include "ui-kit/KVModalDialog.h"

namespace {

using zt::GameFrameTest;

// The placeholder wheel: hue = the angle from the picture's +x axis
// (counter-clockwise), saturation 0.3 + 0.7 x the distance from the centre
// over the radius, full value. The pointer stands 55 of the radius 70 above
// the centre.
ze::Color3B wheelColourAt(double hue) {
    const double s = 0.3 + 0.7 * 55.0 / 70.0;
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    const double c = s, x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1)), m = 1 - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue / 60.0)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    auto byte = [m](double v) { return static_cast<uint8_t>(std::lround((v + m) * 255)); };
    return ze::Color3B(byte(r), byte(g), byte(b));
}

int distance(const ze::Color3B& a, const ze::Color3B& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class P002Test : public GameFrameTest {
protected:
    P002* start() {
        auto* game = dynamic_cast<P002*>(runScene(GAME_P002));
        EXPECT_NE(game, nullptr);
        return game;
    }

    // The game with its story closed by its button, 1.5 s on.
    P002* startPastTheStory() {
        P002* game = start();
        if (!game) return nullptr;
        runFor(4);
        if (!game->storyJson) {
            ADD_FAILURE() << "no story dialog";
            return nullptr;
        }
        tapNode(game->storyJson->getSubNode("close"));
        runFor(1.5);
        return game;
    }

    // A touch event of the wheel at a world point (the wheel's parent is the bar).
    QXTouchEvent wheelEvent(QXSprite* wheel, const ze::Vec2& world) {
        QXTouchEvent event;
        event.position = wheel->getParent()->convertToNodeSpace(world);
        return event;
    }
};

TEST_F(P002Test, TheColourUnderThePointerFollowsTheWheelsTurn) {
    P002* game = start();
    ASSERT_NE(game, nullptr);
    game->initFur();
    QXSprite* wheel = game->wheels[P002::WHEEL_FUR];
    ASSERT_NE(wheel, nullptr);
    // The pointer sits straight above the centre of the 140 x 140 picture.
    EXPECT_NEAR(game->wheelSamplePoint.x, 70, 0.5);
    EXPECT_NEAR(game->wheelSamplePoint.y, 125, 0.5);
    // Turned clockwise by r, the pointer shows the hue that stood r further
    // counter-clockwise: 90 + r.
    for (float turn : {0.f, 30.f, 90.f, 150.f, 210.f, -60.f, 270.f}) {
        SCOPED_TRACE(turn);
        wheel->setRotation(turn);
        EXPECT_LE(distance(game->sampleWheel(P002::WHEEL_FUR), wheelColourAt(90 + turn)), 12);
    }
    // The follower gives the colour to every item's spot.
    wheel->setRotation(90);
    game->startFollower(P002::WHEEL_FUR);
    step();
    QXScrollLayer* scroll = game->scrolls[P002::BAR_FUR];
    ASSERT_NE(scroll, nullptr);
    for (QXScrollItem* item : scroll->getItems()) {
        ze::Node* spot = game->iconOf(P002::BAR_FUR, item->getContentNode())->getChildByName("spot");
        ASSERT_NE(spot, nullptr);
        EXPECT_LE(distance(spot->getColor(), wheelColourAt(180)), 12);
    }
    game->stopFollower(P002::WHEEL_FUR);
}

TEST_F(P002Test, EachWheelStepIsTakenIntoTheHalfTurnAroundZero) {
    const std::vector<std::pair<float, float>> cases = {
        {0, 0}, {5, 5}, {-5, -5}, {180, 180}, {-180, 180}, {355, -5}, {-355, 5}, {540, 180}, {725, 5}, {NAN, 0},
    };
    for (const auto& [in, out] : cases) EXPECT_FLOAT_EQ(P002::normalizeStep(in), out) << in;
    // Coasting: the feather wheel only between 4 and 20, the others above 4.
    EXPECT_FALSE(P002::wheelCoasts(P002::WHEEL_FUR, 4));
    EXPECT_TRUE(P002::wheelCoasts(P002::WHEEL_FUR, -10));
    EXPECT_FALSE(P002::wheelCoasts(P002::WHEEL_FUR, 20));
    EXPECT_TRUE(P002::wheelCoasts(P002::WHEEL_HEAD, 30));
    EXPECT_FALSE(P002::wheelCoasts(P002::WHEEL_CLOTH, -4));
}

// The angle of the finger jumps by 360 where it passes straight right of the
// wheel's centre; the wheel turns on by the small step, and its release there
// coasts for a moment, not for half a minute.
TEST_F(P002Test, AFingerCrossingTheWrapTurnsTheWheelSmoothly) {
    P002* game = start();
    ASSERT_NE(game, nullptr);
    game->initFur();
    QXSprite* wheel = game->wheels[P002::WHEEL_FUR];
    ASSERT_NE(wheel, nullptr);
    const ze::Vec2 centre = wheel->getParent()->convertToWorldSpace(wheel->getPosition());
    auto at = [&](float degrees) {
        const float a = degrees * 3.14159265f / 180;
        return centre + ze::Vec2(50 * std::cos(a), 50 * std::sin(a));
    };
    QXTouchEvent begin = wheelEvent(wheel, at(20));
    ASSERT_TRUE(game->onWheelTouchAble(P002::WHEEL_FUR, &begin));
    float previous = wheel->getRotation();
    for (float degrees = 14; degrees >= -22; degrees -= 6) {
        QXTouchEvent move = wheelEvent(wheel, at(degrees));
        game->onWheelWillMoveTo(P002::WHEEL_FUR, &move);
        EXPECT_NEAR(wheel->getRotation() - previous, 6, 0.5) << degrees;
        previous = wheel->getRotation();
    }
    EXPECT_NEAR(game->wheelLastStep, 6, 0.5);
    QXTouchEvent end = wheelEvent(wheel, at(-22));
    game->onWheelTouchEnded(P002::WHEEL_FUR, &end);
    runFor(1.0);
    EXPECT_EQ(wheel->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(wheel->getRotation(), 42 + 6 * 50, 1);
    EXPECT_FALSE(game->isFollowerRunning(P002::WHEEL_FUR));
}

// The shot: the peacock drawn into its 660 x 600 photograph, the magazine up;
// its save button writes the cover into the album and ends the game with the
// plain completion (two hearts); Next and the other buttons then do nothing.
TEST_F(P002Test, TheMagazineSavesTheCoverAndEndsTheGameOnce) {
    P002* game = startPastTheStory();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->photoTexture, nullptr);
    EXPECT_EQ(game->photoTexture->getPixelsWide(), P002::kPhotoWidth);
    EXPECT_EQ(game->photoTexture->getPixelsHigh(), P002::kPhotoHeight);
    game->showMagezine();
    ASSERT_NE(game->photoSprite, nullptr);
    EXPECT_EQ(game->photoSprite->getContentSize().width, P002::kPhotoWidth);
    EXPECT_EQ(game->photoSprite->getContentSize().height, P002::kPhotoHeight);
    ASSERT_NE(game->magazineDialog.get(), nullptr);
    ASSERT_NE(game->magazineJson, nullptr);
    runFor(2);
    EXPECT_TRUE(game->magazineDialog.get()->isShown());
    activity_.clear();
    tapNode(game->magazineJson->getSubButton("button_save"));
    step(2);
    EXPECT_EQ(activity("complete"), std::vector<std::string>{"2 won 1"});
    EXPECT_EQ(platformCalls(17).size(), 1u);
    EXPECT_EQ(platform_.albumPictures().size(), 1u);
    tapNode(game->magazineJson->getSubButton("button_mail"));
    tapNode(game->nextButton);
    step(2);
    EXPECT_EQ(activity("complete").size(), 1u);
    EXPECT_TRUE(platformCalls(2).empty());
}

// The camera rises once (a second call does nothing); while it waits, a tap
// anywhere on the scene takes the photograph and brings the magazine.
TEST_F(P002Test, TheCameraRisesOnceAndATapAnywhereTakesThePhoto) {
    P002* game = startPastTheStory();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->camera, nullptr);
    const float y = game->camera->getPositionY();
    game->showCamera();
    game->showCamera();
    runFor(1.5);
    EXPECT_NEAR(game->camera->getPositionY(), y + 350, 0.5);
    EXPECT_TRUE(game->camera->isEnabled());
    EXPECT_FALSE(game->magazineMade);
    activity_.clear();
    tap(300, 700);
    runFor(1.5);
    EXPECT_TRUE(hasActivity("sound", "Common:camera"));
    EXPECT_TRUE(game->magazineMade);
    EXPECT_FALSE(game->camera->isEnabled());
}

// Mail and share: the cover written as a JPEG into the temporary folder, its
// path handed to the platform side (action 2 after the mail text, action 8),
// then the plain completion.
TEST_F(P002Test, TheMagazineMailsAndSharesTheCover) {
    const std::vector<std::pair<const char*, int>> cases = {{"button_mail", 2}, {"button_share", 8}};
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        P002* game = start();
        ASSERT_NE(game, nullptr);
        runFor(4);
        ASSERT_NE(game->storyJson, nullptr);
        tapNode(game->storyJson->getSubNode("close"));
        runFor(1.5);
        game->showMagezine();
        runFor(2);
        ASSERT_NE(game->magazineJson, nullptr);
        activity_.clear();
        tapNode(game->magazineJson->getSubButton(name));
        step(2);
        const std::vector<std::string> calls = platformCalls(action);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(calls[0].find("screenshot.jpg"), std::string::npos) << calls[0];
        if (action == 2) {
            EXPECT_NE(calls[0].find("Tumble Park!"), std::string::npos) << calls[0];
        }
        EXPECT_EQ(activity("complete"), std::vector<std::string>{"2 won 1"});
    }
}

// The magazine closes on the back key (a touch outside it does nothing) and
// removes itself; Next, still there, completes the game all the same.
TEST_F(P002Test, NextCompletesTheGameAlsoAfterTheMagazineHasGone) {
    P002* game = startPastTheStory();
    ASSERT_NE(game, nullptr);
    game->showMagezine();
    runFor(2);
    ASSERT_NE(game->magazineDialog.get(), nullptr);
    tap(40, 40);
    step(2);
    EXPECT_TRUE(game->magazineDialog.get()->isShown());
    backKey();
    runFor(1.5);
    EXPECT_EQ(game->magazineDialog.get(), nullptr);
    ASSERT_NE(game->nextButton, nullptr);
    activity_.clear();
    tapNode(game->nextButton);
    step(2);
    EXPECT_EQ(activity("complete"), std::vector<std::string>{"2 won 1"});
}

// A wish on the wallpaper step: a wrong wallpaper first shows no tick mark and
// no Next; the right one shows both; a wrong one again fades the mark and
// takes Next away; the right one again pops the same mark back.
TEST_F(P002Test, AWishShowsNextOnlyWhileTheWishedItemIsOn) {
    P002* game = start();
    ASSERT_NE(game, nullptr);
    game->initBackground();
    QXLayer* bar = game->bars[P002::BAR_WALLPAPER];
    QXScrollLayer* scroll = game->scrolls[P002::BAR_WALLPAPER];
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(scroll, nullptr);
    QXSprite* picture = game->makeWishPicture("game/p002_makeUp/background002.png", 2);
    ASSERT_NE(picture, nullptr);
    game->stepsLeftForWish = 1;
    game->wishesLeft = 1;
    game->showIdeaBuble(bar, picture);
    ASSERT_TRUE(game->wishPending);
    EXPECT_EQ(bar->getUserTag(), 1);
    auto icon = [&](int n) { return game->iconOf(P002::BAR_WALLPAPER, scroll->getItem(n - 1)->getContentNode()); };
    auto mark = [&] { return game->sceneJson->getChildByName("correct"); };
    auto nextOn = [&] { return game->nextButton && game->nextButton->isEnabled(); };

    game->applyItem(P002::BAR_WALLPAPER, icon(1), true);
    runFor(0.5);
    EXPECT_EQ(mark(), nullptr);
    EXPECT_FALSE(nextOn());
    EXPECT_EQ(game->chosenWallpaper, 1);

    game->applyItem(P002::BAR_WALLPAPER, icon(2), true);
    runFor(0.5);
    ze::Node* tick = mark();
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(nextOn());

    game->applyItem(P002::BAR_WALLPAPER, icon(3), true);
    runFor(1.2);
    EXPECT_EQ(tick->getOpacity(), 0);
    EXPECT_FALSE(nextOn());

    game->applyItem(P002::BAR_WALLPAPER, icon(2), true);
    runFor(1.2);
    EXPECT_EQ(mark(), tick);
    EXPECT_EQ(tick->getOpacity(), 255);
    EXPECT_TRUE(nextOn());

    // Next: the bar leaves and the wish is dismissed with its mark.
    game->nextCallback();
    EXPECT_FALSE(game->wishPending);
    EXPECT_EQ(game->wishedPicture, nullptr);
    EXPECT_EQ(mark(), nullptr);
}

// Each tap on the music box toggles the tune once, 0.5 s after it: two quick
// taps end on the tune it started with.
TEST_F(P002Test, TheMusicBoxTogglesOncePerTap) {
    P002* game = start();
    ASSERT_NE(game, nullptr);
    activity_.clear();
    game->onMusicBoxClick();
    runFor(0.6);
    EXPECT_TRUE(game->alternateTuneOn);
    EXPECT_EQ(activity("music"), std::vector<std::string>{"BGM:p002_makeUp_1"});
    game->onMusicBoxClick();
    step(6);
    game->onMusicBoxClick();
    runFor(0.6);
    EXPECT_TRUE(game->alternateTuneOn);
    EXPECT_EQ(activity("music"),
              (std::vector<std::string>{"BGM:p002_makeUp_1", "BGM:p002_makeUp", "BGM:p002_makeUp_1"}));
}

} // namespace
