// Modal dialogs: the show and close animations of every type as one table of
// timings and end states, the button pop-in, touches on and around the
// dialog, and a dialog whose document is missing.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSprite.h"
#include "tests/ui-kit/UiKitFixture.h"
#include "ui-kit/KVModalDialogEx.h"
#include "ui-kit/KVTags.h"

namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
// One frame of the manual clock, and a little.
constexpr int64_t kFrameSlackMs = 20;

class DialogTest : public zt::UiKitTest {
protected:
    // Frames until the condition holds (at most `seconds`); the time since
    // `startMs` when it first held, or -1.
    int64_t stepUntil(const std::function<bool()>& condition, int64_t startMs, double seconds = 2.0) {
        const int frames = static_cast<int>(seconds * 60) + 1;
        for (int i = 0; i <= frames; ++i) {
            if (condition()) return sinceOrigin() - startMs;
            step();
        }
        return -1;
    }
};

// The leave popup's document (design-sized root at the origin), scaled.
QXLayerJson* leaveDocument(float scale) {
    QXLayerJson* document = QXLayerJson::create("game/json/p046_popquite.json");
    EXPECT_NE(document, nullptr);
    if (document) document->setScale(scale);
    return document;
}

TEST_F(DialogTest, ShowAndCloseOfEveryTypeTimedAndEndingAsDescribed) {
    constexpr float s = 0.8f;  // the content's own scale: the animations work relative to it
    struct Case {
        int type;
        bool ex;
        int shownAs;           // the type taken (types without an animation show as 1)
        int64_t showMs;        // show start to the shown callback
        int64_t closeMs;       // close to close-done (KVModalDialogEx), to the content hidden (KVModalDialog)
        int64_t maskOutMs;     // the mask's fade to 0 on closing
        bool contentVisible;   // after the close animation
        float scaleX, scaleY;  // of the content after the close animation
        float y;               // of the content after the close animation (kNone: not moved)
    };
    const std::vector<Case> cases = {
        {1, false, 1, 400, 400, 500, false, s * 0.1f, s * 0.1f, kNone},
        {2, false, 2, 500, 500, 500, false, 0.5f, 0.5f, kNone},
        {3, false, 1, 400, 400, 500, false, s * 0.1f, s * 0.1f, kNone},
        {1, true, 1, 400, 400, 500, false, s * 0.1f, s * 0.1f, kNone},
        {2, true, 2, 500, 500, 500, false, 0.5f, 0.5f, kNone},
        {3, true, 3, 300, 300, 300, false, s, s, kNone},
        {4, true, 4, 500, 300, 500, false, 0, 0, kNone},
        {5, true, 5, 200, 200, 200, false, s * 1.5f, s * 1.5f, kNone},
        {6, true, 6, 500, 500, 500, true, s, s, 768 + 384 + 10},
        {7, true, 7, 500, 500, 500, true, s, s, -384 - 10},
        {8, true, 8, 400, 400, 400, true, s * 0.3f, s * 0.05f, kNone},
        {9, true, 9, 0, 0, 500, false, s, s, kNone},
        {42, true, 1, 400, 400, 500, false, s * 0.1f, s * 0.1f, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ex ? "KVModalDialogEx" : "KVModalDialog") + " type " + std::to_string(c.type));
        activity_.clear();
        QXLayerJson* document = leaveDocument(s);
        ASSERT_NE(document, nullptr);
        ze::RefPtr<KVModalDialog> dialog(c.ex ? KVModalDialogEx::create(document, true)
                                              : KVModalDialog::create(document, true));
        ASSERT_TRUE(dialog);
        scene()->addChild(dialog.get(), 1000);
        bool shown = false, closeDone = false, closing = false;
        dialog->setOnDialogShown([&](KVModalDialog*) { shown = true; });
        dialog->setOnDialogClose([&](KVModalDialog*) { closing = true; });
        if (c.ex)
            static_cast<KVModalDialogEx*>(dialog.get())->setOnDialogCloseDone([&](KVModalDialog*) {
                closeDone = true;
            });
        ze::LayerColor* mask = dialog->getMaskLayer();

        EXPECT_FALSE(dialog->isShowing());
        dialog->close(-1);
        EXPECT_FALSE(closing) << "closing a dialog never shown does nothing";

        const int64_t showAt = sinceOrigin();
        dialog->show(c.type);
        EXPECT_TRUE(dialog->isShowing());
        EXPECT_EQ(dialog->getAnimationType(), c.shownAs);
        const ze::Size window = ze::Director::getInstance()->getWinSize();
        EXPECT_EQ(mask->getBoundingBox(), ze::Rect(0, 0, window.width, window.height));
        const int64_t shownMs = stepUntil([&] { return shown; }, showAt);
        EXPECT_NEAR(shownMs, c.showMs, kFrameSlackMs);
        EXPECT_TRUE(dialog->isShown());
        EXPECT_EQ(stepUntil([&] { return mask->getOpacity() == 150; }, showAt) <= 500 + kFrameSlackMs, true)
            << "the mask fades in over 0.5 s";
        runFor(0.6);
        EXPECT_TRUE(document->isVisible());
        EXPECT_FLOAT_EQ(document->getScaleX(), s);
        EXPECT_FLOAT_EQ(document->getScaleY(), s);
        EXPECT_EQ(document->getPosition(), ze::Vec2(0, 0));
        EXPECT_EQ(mask->getOpacity(), 150);
        dialog->show(c.type);  // showing a visible dialog does nothing

        const int64_t closeAt = sinceOrigin();
        dialog->close(-1);
        EXPECT_TRUE(closing);
        closing = false;
        dialog->close(-1);
        EXPECT_FALSE(closing) << "a second close does nothing";
        const int64_t closedMs = c.ex ? stepUntil([&] { return closeDone; }, closeAt)
                                      : stepUntil([&] { return !document->isVisible(); }, closeAt);
        EXPECT_NEAR(closedMs, c.closeMs, kFrameSlackMs);
        const int64_t maskMs = stepUntil([&] { return mask->getOpacity() == 0; }, closeAt);
        EXPECT_NEAR(maskMs, c.maskOutMs, kFrameSlackMs);
        runFor(0.55 - (sinceOrigin() - closeAt) / 1000.0);
        EXPECT_TRUE(dialog->isVisible()) << "still visible before 0.6 s";
        EXPECT_EQ(document->isVisible(), c.contentVisible);
        EXPECT_NEAR(document->getScaleX(), c.scaleX, 1e-3);
        EXPECT_NEAR(document->getScaleY(), c.scaleY, 1e-3);
        if (!std::isnan(c.y)) {
            EXPECT_NEAR(document->getPositionY(), c.y, 1e-3);
        }
        EXPECT_NEAR(stepUntil([&] { return !dialog->isVisible(); }, closeAt), 600, kFrameSlackMs);
        EXPECT_NEAR(stepUntil([&] { return dialog->getParent() == nullptr; }, closeAt), 700, kFrameSlackMs);
        EXPECT_EQ(activity("sound"),
                  c.ex ? (std::vector<std::string>{"Common:popup", "Common:close"}) : std::vector<std::string>{});
    }
}

// Shown again with a type that does not fade in, the content is opaque again
// after the fade-out of the last close.
TEST_F(DialogTest, ADialogKeptAfterClosingShowsAgainOpaqueWithItsButtonsEnabled) {
    QXLayerJson* document = leaveDocument(1);
    ASSERT_NE(document, nullptr);
    int clicks = 0;
    document->getSubButton("correct")->setOnClick([&](ze::Node*, QXTouchEvent*) { ++clicks; });
    KVModalDialogEx* dialog = KVModalDialogEx::create(document, false);
    scene()->addChild(dialog, 1000);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialog->show(DIALOG_ANI_GROW);
        runFor(0.5);
        EXPECT_EQ(document->getDisplayedOpacity(), 255);
        EXPECT_TRUE(document->getSubButton("correct")->isEnabled());
        tap(361.5f + 440, 204 + 85);
        EXPECT_EQ(clicks, round + 1);
        dialog->close(-1);
        EXPECT_FALSE(document->getSubButton("correct")->isEnabled()) << "closing disables the content";
        runFor(0.8);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->getParent(), scene()) << "kept: created without auto-remove";
    }
}

// A close while the show animation runs ends it: the dialog never reports
// itself shown after closing began.
TEST_F(DialogTest, ClosingDuringTheShowAnimationCancelsIt) {
    QXLayerJson* document = leaveDocument(1);
    ASSERT_NE(document, nullptr);
    KVModalDialogEx* dialog = KVModalDialogEx::create(document, true);
    scene()->addChild(dialog, 1000);
    int shown = 0;
    dialog->setOnDialogShown([&](KVModalDialog*) { ++shown; });
    dialog->show(DIALOG_ANI_DROP);
    runFor(0.1);
    dialog->close(-1);
    runFor(0.65);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(dialog->isShown());
}

TEST_F(DialogTest, ButtonsPopInOneIntervalApart) {
    QXLayerJson* document = QXLayerJson::create("game/json/p032_story.json");
    ASSERT_NE(document, nullptr);
    KVModalDialogEx* dialog = KVModalDialogEx::create(document, true);
    // Sprites and image views of the document; a label is no sprite and is skipped.
    const std::vector<std::string> names = {"back", "up", "close", "text"};
    for (const std::string& name : names) dialog->addAniButton(name);
    scene()->addChild(dialog, 1000);
    const int64_t showAt = sinceOrigin();
    dialog->show(DIALOG_ANI_POP);
    std::vector<int64_t> started(3, -1);
    for (int frame = 0; frame < 90; ++frame) {
        for (size_t i = 0; i < 3; ++i) {
            QXSprite* sprite = document->getSubSprite(names[i]);
            ASSERT_NE(sprite, nullptr);
            if (started[i] < 0 && sprite->getScale() > 0) started[i] = sinceOrigin() - showAt;
        }
        step();
    }
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_GE(started[i], 200 * static_cast<int64_t>(i + 1));
        EXPECT_LE(started[i], 200 * static_cast<int64_t>(i + 1) + kFrameSlackMs);
        EXPECT_FLOAT_EQ(document->getSubSprite(names[i])->getScale(),
                        document->getSubSprite(names[i])->getSavedScale());
    }
    EXPECT_EQ(document->getSubLabel("text")->getScale(), 1.0f);
}

TEST_F(DialogTest, TouchesStopAtTheDialogAndOutsideClicksNeedAHandler) {
    int behind = 0;
    QXButton* sceneButton = QXButton::create("game/common/next.png");
    ASSERT_NE(sceneButton, nullptr);
    sceneButton->setPosition(100, 100);
    sceneButton->setOnClick([&](ze::Node*, QXTouchEvent*) { ++behind; });
    scene()->addChild(sceneButton);
    QXLayerJson* document = leaveDocument(1);
    ASSERT_NE(document, nullptr);
    int closes = 0, correct = 0;
    document->getSubButton("correct")->setOnClick([&](ze::Node*, QXTouchEvent*) { ++correct; });
    KVModalDialog* dialog = KVModalDialog::create(document, false);
    dialog->setOnDialogClose([&](KVModalDialog*) { ++closes; });
    scene()->addChild(dialog, 1000);
    dialog->show(DIALOG_ANI_POP);
    runFor(0.5);

    // The content's touch area is the box around its framework nodes: here the
    // panel's two buttons, so the panel's text lies outside it.
    tap(100, 100);                 // on the mask, over the scene's button
    tap(361.5f + 320, 204 + 300);  // on the panel's text
    EXPECT_EQ(behind, 0);
    EXPECT_EQ(closes, 0) << "no outside handler: a click outside does nothing";
    tap(361.5f + 440, 204 + 85);
    EXPECT_EQ(correct, 1);

    dialog->setClickOutsideClose(true);
    tap(361.5f + 320, 204 + 85);
    EXPECT_EQ(closes, 0) << "between the buttons, inside the content";
    tap(100, 100);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(behind, 0);
    runFor(0.7);
    tap(100, 100);
    EXPECT_EQ(behind, 1) << "a hidden dialog takes no touches";

    dialog->setClickOutsideClose(false);
    dialog->show(DIALOG_ANI_POP);
    runFor(0.5);
    tap(100, 100);
    EXPECT_EQ(behind, 1) << "without a handler the dialog still swallows the touch";
    EXPECT_EQ(closes, 1);
}

TEST_F(DialogTest, AMissingDocumentGivesAnEmptyDialogThatTheBackKeyCloses) {
    QXLayerJson* missing = QXLayerJson::create("game/json/no_such_dialog.json");
    EXPECT_EQ(missing, nullptr);
    for (bool ex : {false, true}) {
        SCOPED_TRACE(ex ? "KVModalDialogEx" : "KVModalDialog");
        KVToolbar::resetKeyState();
        ze::RefPtr<KVModalDialog> dialog(ex ? KVModalDialogEx::create(missing, true)
                                            : KVModalDialog::create(missing, true));
        ASSERT_TRUE(dialog);
        ASSERT_NE(dialog->getContentNode(), nullptr);
        scene()->addChild(dialog.get(), 1000);
        dialog->show(DIALOG_ANI_BOUNCE);
        runFor(0.5);
        EXPECT_TRUE(dialog->isShown());
        backKey();
        runFor(0.8);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

} // namespace
