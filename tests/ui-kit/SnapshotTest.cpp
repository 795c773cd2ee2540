// The snapshot layer: the flash, the framed layout, its buttons and the back
// key, on a small drawn frame.
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "framework/QXButton.h"
#include "tests/ui-kit/UiKitFixture.h"
#include "ui-kit/KVSnapshotLayer.h"
#include "ui-kit/KVTags.h"

namespace {

// Runs on a 341 by 192 frame instead of the fixture's default 1363 by 768. The layout checks read
// their sizes from the director and the sprites, so they hold for either frame.
class SnapshotTest : public zt::UiKitTest {
protected:
    SnapshotTest() : UiKitTest(341, 192) {}

    // The scene base's layer: close, share, e-mail and album buttons.
    KVSnapshotLayer* addLayer(std::vector<std::string>& log) {
        // Each click leaves its node's tag in the log, with a suffix when no touch came along: a
        // tap on close gives "3104", the back key "3104 without event". The callback holds a
        // reference to log, so no click may reach the layer once the test's vector is gone.
        KVSnapshotLayer* layer = KVSnapshotLayer::create([&log](ze::Node* node, QXTouchEvent* event) {
            log.push_back(std::to_string(node->getTag()) + (event ? "" : " without event"));
        });
        EXPECT_NE(layer->addButton("button/snapshot/close.png", TAG_CLOSE, 1, 0, 0), nullptr);
        EXPECT_NE(layer->addButton("button/snapshot/facebook.png", 104, 0.8f, 0, 0, "_", "selected"), nullptr);
        EXPECT_NE(layer->addButton("button/snapshot/email.png", 102, 0.7f, 0, 0, "_", "selected"), nullptr);
        EXPECT_NE(layer->addButton("button/snapshot/photos.png", 110, 0.7f, 0, 0, "_", "selected"), nullptr);
        // A picture that cannot be found must give a null button and leave the four buttons above
        // untouched.
        EXPECT_EQ(layer->addButton("button/snapshot/missing.png", 111, 1, 0, 0), nullptr);
        scene()->addChild(layer, 9000);
        return layer;
    }

    QXButton* button(KVSnapshotLayer* layer, int tag) { return layer->getChildByTag<QXButton>(tag); }
};

TEST_F(SnapshotTest, FlashThenTheFramedPictureWithItsButtons) {
    scene()->addChild(ze::LayerColor::create(ze::Color4B(40, 120, 90, 255)));
    int behind = 0;
    QXButton* sceneButton = QXButton::create("game/common/next.png");
    ASSERT_NE(sceneButton, nullptr);
    sceneButton->setPosition(150, 150);
    // Counts the clicks that get past the layer to a button of the scene below it.
    sceneButton->setOnClick([&](ze::Node*, QXTouchEvent*) { ++behind; });
    scene()->addChild(sceneButton);
    std::vector<std::string> log;
    KVSnapshotLayer* layer = addLayer(log);
    step();
    // Adding the layer is not enough to show it; it stays hidden until snapShow.
    EXPECT_FALSE(layer->isVisible());

    layer->snapShow(scene(), true, true);
    ASSERT_NE(layer->getSnapshotSprite(), nullptr);
    EXPECT_TRUE(layer->isVisible());
    // 0.3 seconds falls inside the flash; the second run of 0.3 below brings the total to 0.6,
    // when the flash must be over.
    runFor(0.3);
    // During the flash: controls off, nothing of the layer takes a touch.
    EXPECT_FALSE(layer->isEnabled());
    // The negated "or" demands that both flags are off: a button merely invisible but still
    // enabled would fail here.
    for (int tag : {TAG_CLOSE, 104, 102, 110})
        EXPECT_FALSE(button(layer, tag)->isVisible() || button(layer, tag)->isEnabled());
    EXPECT_FALSE(layer->getSnapshotSprite()->isVisible() || layer->getFrameSprite()->isVisible());
    runFor(0.3);
    EXPECT_TRUE(layer->isEnabled());
    for (int tag : {TAG_CLOSE, 104, 102, 110})
        EXPECT_TRUE(button(layer, tag)->isVisible() && button(layer, tag)->isEnabled());
    EXPECT_TRUE(layer->getSnapshotSprite()->isVisible() && layer->getFrameSprite()->isVisible());

    // The layout: the picture 0.775 of the visible height, centred; the frame
    // as high as the visible area and 20 points narrower than a picture of
    // the same proportions; the row's gaps equal.
    ze::Director* director = ze::Director::getInstance();
    const ze::Size visible = director->getVisibleSize(), window = director->getWinSize();
    const ze::Rect picture = layer->getSnapshotSprite()->getBoundingBox();
    // With a visible height of 768 the picture is 595.2 high. For a picture 1363 wide per 768 of
    // height, the frame is then 768 high and 1363 - 20 = 1343 wide.
    EXPECT_NEAR(picture.size.height, visible.height * 0.775f, 0.01f);
    EXPECT_NEAR(picture.getMidX(), window.width / 2, 0.01f);
    const ze::Rect frame = layer->getFrameSprite()->getBoundingBox();
    EXPECT_NEAR(frame.size.height, visible.height, 0.01f);
    EXPECT_NEAR(frame.size.width, visible.height * picture.size.width / picture.size.height - 20, 0.05f);
    // The height left over is split 40 to 60 above and below the picture: of 768 - 595.2 = 172.8
    // points, 69.12 lie above it and 103.68 below, where the button row goes.
    EXPECT_NEAR(picture.getMaxY(), frame.getMaxY() - (frame.size.height - picture.size.height) * 0.4f, 0.01f);
    const ze::Rect a = button(layer, 104)->getBoundingBox(), b = button(layer, 102)->getBoundingBox(),
                   c = button(layer, 110)->getBoundingBox();
    // Three buttons leave four gaps across the picture's width. The first, from the picture's left
    // edge, is the measure for the two between the buttons and the one at the right edge.
    const float gap = a.getMinX() - picture.getMinX();
    EXPECT_NEAR(b.getMinX() - a.getMaxX(), gap, 0.01f);
    EXPECT_NEAR(c.getMinX() - b.getMaxX(), gap, 0.01f);
    EXPECT_NEAR(picture.getMaxX() - c.getMaxX(), gap, 0.01f);
    EXPECT_NEAR(a.getMidY(), (picture.getMinY() + frame.getMinY() + 34 * layer->getFrameSprite()->getScaleY()) / 2,
                0.01f);
    EXPECT_EQ(a.getMidY(), c.getMidY());
    EXPECT_NEAR(button(layer, TAG_CLOSE)->getPositionX(), frame.getMaxX() - 66 * layer->getFrameSprite()->getScaleX(),
                0.01f);

    // Shown: every touch is the layer's; clicks go to the creator.
    tap(150, 150);
    // The tap hits the spot of the scene's button, yet the count stays 0 while the layer is shown;
    // the same tap after closing brings it to 1.
    EXPECT_EQ(behind, 0);
    tap(a.getMidX(), a.getMidY());
    EXPECT_EQ(log, (std::vector<std::string>{"104"}));
    EXPECT_TRUE(layer->isVisible());
    const ze::Vec2 close = button(layer, TAG_CLOSE)->getPosition();
    tap(close.x, close.y);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"104", "3104"}));
    tap(150, 150);
    EXPECT_EQ(behind, 1);

    // Again without the flash: a new picture at once; the back key closes it
    // as the close button would, and a hidden layer ignores the key.
    ze::Sprite* first = layer->getSnapshotSprite();
    // Keeps the first picture alive after the layer lets go of it. Otherwise getParent could be
    // called on a destroyed sprite, and a new sprite might even get the old address and spoil the
    // comparison.
    ze::RefPtr<ze::Sprite> keep(first);
    layer->snapShow(scene(), false, true);
    EXPECT_NE(layer->getSnapshotSprite(), first);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_TRUE(layer->isEnabled() && button(layer, 104)->isVisible());
    backKey();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(layer->isEnabled());
    EXPECT_EQ(log, (std::vector<std::string>{"104", "3104", "3104 without event"}));
    runFor(1.0);
    backKey();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(SnapshotTest, AButtonHiddenWhenTheLayerFirstEnteredStaysHidden) {
    std::vector<std::string> log;
    KVSnapshotLayer* layer = KVSnapshotLayer::create(
        [&log](ze::Node* node, QXTouchEvent*) { log.push_back(std::to_string(node->getTag())); });
    QXButton* shown = layer->addButton("button/snapshot/photos.png", 110, 1, 0, 0);
    QXButton* hidden = layer->addButton("button/snapshot/email.png", 102, 1, 0, 0);
    // Hidden before the layer enters the scene, which is the state that showing the layer must
    // later respect instead of turning all buttons on.
    hidden->setVisible(false);
    scene()->addChild(layer, 9000);
    // The first round shows the layer with the flash, the second without it, so both ways of
    // bringing the buttons back are covered.
    for (int round = 0; round < 2; ++round) {
        layer->snapShow(scene(), round == 0, true);
        runFor(0.6);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(hidden->isVisible());
        layer->hide(true);
        EXPECT_TRUE(log.empty()) << "no close button: hiding notifies nobody";
    }
    // A missing picture file shows nothing.
    layer->snapShow("no_such_picture.png", false);
    // The last round left the layer hidden, and a picture that fails to load must not bring it
    // back.
    EXPECT_FALSE(layer->isVisible());
}

} // namespace
