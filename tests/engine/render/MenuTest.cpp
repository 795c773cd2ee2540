// The text menu of the debug screens: pressing, highlighting and choosing
// items, releases elsewhere, disabled and hidden items, a callback that
// removes the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItemLabel.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"

using namespace ze;

namespace {

// A running scene holding a menu of two items, "P001" at (200, 300) and "Back"
// at (500, 300), over a listener that logs the touches the menu lets through.
class MenuTest : public zt::RenderFixture {
protected:
    void SetUp() override {
        zt::RenderFixture::SetUp();
        zt::resetSceneSingletons();
        installClock(&clock_);
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_.get());
        first_ = item("P001", Vec2(200, 300));
        back_ = item("Back", Vec2(500, 300));
        menu_ = Menu::createWithItems({first_, back_});
        ASSERT_NE(menu_, nullptr);
        menu_->setPosition(0, 0);
        scene_->addChild(menu_);
        auto* behind = EventListenerTouchOneByOne::create();
        behind->onTouchBegan = [this](Touch*, Event*) {
            log_.push_back("behind");
            return false;
        };
        EventDispatcher::getInstance()->addEventListenerWithFixedPriority(behind, 1);
        step();
    }
    void TearDown() override {
        scene_ = nullptr;
        zt::resetSceneSingletons();
        installClock(nullptr);
        zt::RenderFixture::TearDown();
    }

    MenuItemLabel* item(const std::string& text, const Vec2& position) {
        Label* label = Label::createWithSystemFont(text, "", 28);
        EXPECT_NE(label, nullptr);
        MenuItemLabel* i = MenuItemLabel::create(label, [this](MenuItemLabel* chosen) {
            log_.push_back("chose " + chosen->getLabel()->getString());
        });
        i->setPosition(position);
        return i;
    }
    void step(int frames = 1) { Director::getInstance()->stepFrames(frames); }
    void touch(TouchPhase phase, const Vec2& at, int id = 0) {
        zt::injectTouch(phase, id, at.x, at.y);
        step();
    }

    ManualClock clock_;
    RefPtr<Scene> scene_;
    Menu* menu_ = nullptr;
    MenuItemLabel* first_ = nullptr;
    MenuItemLabel* back_ = nullptr;
    std::vector<std::string> log_;
};

const Vec2 kFirst(200, 300), kBack(500, 300), kNowhere(350, 600);

} // namespace

TEST_F(MenuTest, AnItemHighlightsWhilePressedAndIsChosenOnReleaseInside) {
    ASSERT_GT(first_->getContentSize().width, 0);
    EXPECT_EQ(first_->getContentSize(), first_->getLabel()->getContentSize());
    touch(TouchPhase::Began, kFirst + Vec2(first_->getContentSize().width / 2 - 1, 0));  // near its right edge
    EXPECT_EQ(menu_->getSelectedItem(), first_);
    EXPECT_TRUE(first_->isSelected());
    EXPECT_FLOAT_EQ(first_->getLabel()->getScale(), 1.2f);
    // One touch at a time: a second finger on the other item is not the menu's.
    touch(TouchPhase::Began, kBack, 1);
    EXPECT_FALSE(back_->isSelected());
    EXPECT_EQ(log_, (std::vector<std::string>{"behind"}));
    touch(TouchPhase::Ended, kBack, 1);
    log_.clear();

    touch(TouchPhase::Ended, kFirst);
    EXPECT_EQ(log_, (std::vector<std::string>{"chose P001"}));  // taken and swallowed: nothing behind
    EXPECT_FALSE(first_->isSelected());
    EXPECT_FLOAT_EQ(first_->getLabel()->getScale(), 1.0f);
    EXPECT_EQ(menu_->getSelectedItem(), nullptr);

    // Touches beside the items go to what lies behind the menu.
    log_.clear();
    touch(TouchPhase::Began, kNowhere);
    touch(TouchPhase::Ended, kNowhere);
    EXPECT_EQ(log_, (std::vector<std::string>{"behind"}));
}

TEST_F(MenuTest, ReleaseOutsideOrCancelChoosesNothing) {
    struct Case {
        const char* label;
        std::vector<Vec2> moves;  // after pressing "P001"
        TouchPhase end;
        Vec2 endAt;
        bool chosen;
    } cases[] = {
        {"lifted on the other item", {kBack}, TouchPhase::Ended, kBack, false},
        {"lifted beside it", {kNowhere}, TouchPhase::Ended, kNowhere, false},
        {"out and back in", {kNowhere, kFirst}, TouchPhase::Ended, kFirst, true},
        {"in, out, lifted outside", {kFirst + Vec2(3, 0), kNowhere}, TouchPhase::Ended, kNowhere, false},
        {"cancelled over it", {}, TouchPhase::Cancelled, kFirst, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log_.clear();
        touch(TouchPhase::Began, kFirst);
        for (const Vec2& at : c.moves) {
            touch(TouchPhase::Moved, at);
            EXPECT_EQ(first_->isSelected(), at == kFirst || at == kFirst + Vec2(3, 0));  // lit only while over it
            EXPECT_FALSE(back_->isSelected());
        }
        touch(c.end, c.endAt);
        EXPECT_EQ(log_, c.chosen ? std::vector<std::string>{"chose P001"} : std::vector<std::string>{});
        EXPECT_FALSE(first_->isSelected());
        EXPECT_FLOAT_EQ(first_->getLabel()->getScale(), 1.0f);
    }
}

TEST_F(MenuTest, DisabledAndHiddenItemsAreNeverPressed) {
    Node* holder = Node::create();
    menu_->retain();
    menu_->removeFromParentAndCleanup(false);
    holder->addChild(menu_);
    menu_->release();
    scene_->addChild(holder);
    step();
    struct Case {
        const char* label;
        bool enabled, itemVisible, holderVisible;
    } cases[] = {
        {"disabled item", false, true, true},
        {"hidden item", true, false, true},
        {"hidden menu ancestor", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log_.clear();
        first_->setEnabled(c.enabled);
        first_->setVisible(c.itemVisible);
        holder->setVisible(c.holderVisible);
        touch(TouchPhase::Began, kFirst);
        EXPECT_FALSE(first_->isSelected());
        touch(TouchPhase::Ended, kFirst);
        EXPECT_EQ(log_, (std::vector<std::string>{"behind"}));  // passed through
        first_->setEnabled(true);
        first_->setVisible(true);
        holder->setVisible(true);
    }

    // Disabled, the label is greyed; enabled again, its colour comes back.
    first_->getLabel()->setColor(Color3B(10, 200, 30));
    first_->setEnabled(false);
    EXPECT_EQ(first_->getLabel()->getColor(), Color3B(126, 126, 126));
    first_->setEnabled(true);
    EXPECT_EQ(first_->getLabel()->getColor(), Color3B(10, 200, 30));

    // Disabled while pressed: the highlight goes and the release chooses nothing.
    log_.clear();
    touch(TouchPhase::Began, kFirst);
    ASSERT_TRUE(first_->isSelected());
    first_->setEnabled(false);
    EXPECT_FALSE(first_->isSelected());
    touch(TouchPhase::Ended, kFirst);
    EXPECT_TRUE(log_.empty());
}

TEST_F(MenuTest, TheCallbackMayRemoveTheMenu) {
    pool_->clear();  // the scene is the menu's only owner
    WeakPtr<Menu> menu(menu_);
    WeakPtr<MenuItemLabel> item(back_);
    int calls = 0;
    back_->setCallback([&](MenuItemLabel* chosen) {
        ++calls;
        menu_->removeFromParent();
        // Still alive until the callback returns.
        EXPECT_EQ(chosen->getLabel()->getString(), "Back");
    });
    touch(TouchPhase::Began, kBack);
    // The release and a new touch on the same spot arrive in one frame.
    zt::injectTouch(TouchPhase::Ended, 0, kBack.x, kBack.y);
    zt::injectTouch(TouchPhase::Began, 1, kBack.x, kBack.y);
    step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(menu);
    EXPECT_FALSE(item);
    EXPECT_EQ(log_, (std::vector<std::string>{"behind"}));  // the menu no longer takes touches
}
