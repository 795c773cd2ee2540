// The host's demo page of the UI kit, played by taps and the back key: a
// dialog of each kind, the music buttons, the menu's back key and the
// snapshot preview.
#include <string>
#include <type_traits>

#include "app/demo/UiKitPage.h"
#include "engine/render/Label.h"
#include "framework/QXButton.h"
#include "tests/ui-kit/UiKitFixture.h"
#include "ui-kit/KVModalDialogEx.h"
#include "ui-kit/KVPopupMenu.h"
#include "ui-kit/KVSnapshotLayer.h"
#include "ui-kit/KVTags.h"

namespace {

class UiKitPageTest : public zt::UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        page_ = zoo::demo::createUiKitPage();
        ASSERT_TRUE(page_);
        ze::Director::getInstance()->replaceScene(page_.get());
        step(2);
    }
    void TearDown() override {
        page_ = nullptr;
        UiKitTest::TearDown();
    }

    // The page's first child of a kind (a subclass does not count for KVToolbar).
    template <class T>
    T* child() const {
        for (ze::Node* node : page_->getChildren())
            if (auto* found = dynamic_cast<T*>(node))
                if (!std::is_same<T, KVToolbar>::value || !dynamic_cast<KVPopupMenu*>(node)) return found;
        return nullptr;
    }
    void tapNode(ze::Node* node) {
        ASSERT_NE(node, nullptr);
        const ze::Rect box = node->getBoundingBox();
        const ze::Vec2 centre = node->getParent()->convertToWorldSpace(ze::Vec2(box.getMidX(), box.getMidY()));
        tap(centre.x, centre.y);
    }
    std::string status() const { return page_->getChildByName<ze::Label>(zoo::demo::kUiKitStatusName)->getString(); }

    ze::RefPtr<ze::Scene> page_;
};

TEST_F(UiKitPageTest, EachDialogKindOpensByItsButtonAndClosesByTheBackKey) {
    KVToolbar* toolbar = child<KVToolbar>();
    ASSERT_NE(toolbar, nullptr);
    for (int type = DIALOG_ANI_POP; type <= DIALOG_ANI_INSTANT; ++type) {
        SCOPED_TRACE(type);
        tapNode(toolbar->getButtonByTag(zoo::demo::kDialogTypeTag + type));
        KVModalDialog* dialog = child<KVModalDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dynamic_cast<KVModalDialogEx*>(dialog) != nullptr, type > DIALOG_ANI_FADE_SCALE);
        runFor(0.6);
        EXPECT_TRUE(dialog->isShown());
        EXPECT_NE(status().find("type " + std::to_string(type)), std::string::npos) << status();
        backKey();
        runFor(0.9);
        EXPECT_EQ(child<KVModalDialog>(), nullptr);
    }
}

TEST_F(UiKitPageTest, MenuBackKeyMusicAndSnapshot) {
    KVPopupMenu* menu = child<KVPopupMenu>();
    KVToolbar* toolbar = child<KVToolbar>();
    KVSnapshotLayer* snapshot = child<KVSnapshotLayer>();
    ASSERT_TRUE(menu && toolbar && snapshot);

    // The back key on the page: the folded menu presses its hidden back
    // button, which opens the leave popup; the next press closes the popup.
    backKey();
    step();
    KVModalDialog* leave = child<KVModalDialog>();
    ASSERT_NE(leave, nullptr);
    runFor(0.9);
    backKey();
    EXPECT_EQ(status(), "stay");
    runFor(0.9);
    EXPECT_EQ(child<KVModalDialog>(), nullptr);

    // Either music button switches both switches and both pictures follow.
    tapNode(toolbar->getButtonByTag(TAG_MUSIC));
    EXPECT_TRUE(QXUtils::getIsBGMusicMute() && QXUtils::getIsEffectMute());
    EXPECT_EQ(menu->getButtonByTag(TAG_MUSIC)->getSpriteFileName(), "button/music_off.png");
    EXPECT_EQ(toolbar->getButtonByTag(TAG_MUSIC)->getSpriteFileName(), "button/music_def_off.png");

    // The camera of the unfolded menu opens the preview of the page; the back
    // key closes it and brings the menu back.
    tapNode(menu->getButtonByTag(TAG_MENU_MAIN));
    runFor(0.3);
    tapNode(menu->getButtonByTag(109));
    EXPECT_TRUE(snapshot->isVisible());
    EXPECT_FALSE(menu->isVisible());
    runFor(0.6);
    EXPECT_TRUE(snapshot->isEnabled());
    runFor(0.3);
    backKey();
    EXPECT_FALSE(snapshot->isVisible());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(status(), "preview closed");
}

} // namespace
