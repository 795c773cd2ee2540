// What a dialog (its text in the popup font, "@" a heart) and the snapshot
// preview draw over a scene, compared with golden images on a quarter-size
// frame (ZOO_UPDATE_GOLDEN=1 writes them anew).
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderSystem.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSprite.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/ui-kit/UiKitFixture.h"
#include "ui-kit/KVModalDialogEx.h"
#include "ui-kit/KVSnapshotLayer.h"
#include "ui-kit/KVTags.h"

namespace {

class GoldenTest : public zt::UiKitTest {
protected:
    GoldenTest() : UiKitTest(341, 192) {}

    // A scene of its own: a coloured ground, a picture and a back button.
    void buildScene() {
        scene()->addChild(ze::LayerColor::create(ze::Color4B(70, 130, 180, 255)));
        QXSprite* picture = QXSprite::create("game/p032_story/p001.png");
        ASSERT_NE(picture, nullptr);
        picture->setPosition(1050, 200);
        scene()->addChild(picture);
        QXButton* back = QXButton::create("game/common/back.png");
        ASSERT_NE(back, nullptr);
        back->setPosition(80, 680);
        scene()->addChild(back);
    }

    ze::RefPtr<ze::Image> screen() {
        step();
        return ze::RefPtr<ze::Image>(ze::RenderSystem::readScreen());  // autoreleased
    }
};

TEST_F(GoldenTest, LeaveDialogOverAScene) {
    buildScene();
    QXLayerJson* document = QXLayerJson::create("game/json/p046_popquite.json");
    ASSERT_NE(document, nullptr);
    // The popup font draws the heart unit "@" as a heart.
    document->getSubLabel("text")->setString("You need 3 @ more");
    KVModalDialogEx* dialog = KVModalDialogEx::create(document, true);
    scene()->addChild(dialog, 1000);
    dialog->show(DIALOG_ANI_BOUNCE);
    runFor(0.6);
    ASSERT_TRUE(dialog->isShown());
    EXPECT_TRUE(zt::matchesGolden(screen().get(), "dialog_over_scene", 3, 8));
}

TEST_F(GoldenTest, SnapshotPreviewOfTheScene) {
    buildScene();
    KVSnapshotLayer* layer = KVSnapshotLayer::create(nullptr);
    layer->addButton("button/snapshot/close.png", TAG_CLOSE, 1, 0, 0);
    layer->addButton("button/snapshot/facebook.png", 104, 0.8f, 0, 0, "_", "selected");
    layer->addButton("button/snapshot/email.png", 102, 0.7f, 0, 0, "_", "selected");
    layer->addButton("button/snapshot/photos.png", 110, 0.7f, 0, 0, "_", "selected");
    scene()->addChild(layer, 9000);
    step();
    layer->snapShow(scene(), true, true);
    runFor(0.6);
    ASSERT_TRUE(layer->isEnabled());
    EXPECT_TRUE(zt::matchesGolden(screen().get(), "snapshot_preview", 3, 8));
}

} // namespace
