// The toolbar's music button and missing pictures, and the popup menu's
// unfolding and folding from each quarter of the window.
#include <cmath>
#include <string>
#include <vector>

#include "framework/QXButton.h"
#include "tests/ui-kit/UiKitFixture.h"
#include "ui-kit/KVPopupMenu.h"
#include "ui-kit/KVTags.h"

namespace {

class ToolbarTest : public zt::UiKitTest {};

// Where a move ended, within a thousandth of a point.
::testing::AssertionResult endsAt(const ze::Vec2& actual, const ze::Vec2& expected) {
    if (std::fabs(actual.x - expected.x) < 1e-3f && std::fabs(actual.y - expected.y) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ze::pointToString(actual) << ", expected " << ze::pointToString(expected);
}

TEST_F(ToolbarTest, MusicButtonSwitchesMusicAndEffectsTogether) {
    std::vector<int> clicks;
    KVToolbar* toolbar = KVToolbar::create([&](ze::Node* node, QXTouchEvent*) { clicks.push_back(node->getTag()); });
    toolbar->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    // The button is made with a neutral picture; the toolbar puts in the on or off picture because
    // of the tag, already on entering and before the first step.
    QXButton* music = toolbar->addButton("base/none.png", 200, 200, TAG_MUSIC);
    ASSERT_NE(music, nullptr);
    scene()->addChild(toolbar);
    EXPECT_EQ(music->getSpriteFileName(), "button/music_on.png") << "the picture follows the switch on entering";
    step();

    tap(200, 200);
    EXPECT_TRUE(QXUtils::getIsBGMusicMute());
    EXPECT_TRUE(QXUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), "button/music_off.png");
    tap(200, 200);
    EXPECT_FALSE(QXUtils::getIsBGMusicMute());
    EXPECT_FALSE(QXUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), "button/music_on.png");
    // One tap writes two switches, music first: the tap that mutes stores 1 and 1, the next one 0
    // and 0. Four entries in this order also show that nothing was stored twice.
    EXPECT_EQ(activity("store"),
              (std::vector<std::string>{"isBGMusicMute=1", "isEffectMute=1", "isBGMusicMute=0", "isEffectMute=0"}));
    EXPECT_EQ(clicks, (std::vector<int>{TAG_MUSIC, TAG_MUSIC}));

    // Without files of its own the toolbar shows its default pictures.
    KVToolbar* plain = KVToolbar::create(nullptr);
    QXButton* plainMusic = plain->addButton("base/none.png", 400, 200, TAG_MUSIC);
    // The switch is changed directly and before the toolbar enters the scene, so the off picture
    // can only come from reading the state on entering.
    QXUtils::setIsBGMusicMute(true);
    scene()->addChild(plain);
    EXPECT_EQ(plainMusic->getSpriteFileName(), "button/music_def_off.png");
}

TEST_F(ToolbarTest, AMissingPictureGivesNoButtonAndTheToolbarWorksOn) {
    std::vector<int> clicks;
    KVToolbar* toolbar = KVToolbar::create([&](ze::Node* node, QXTouchEvent*) { clicks.push_back(node->getTag()); });
    EXPECT_EQ(toolbar->addButton("button/no_such_button.png", 100, 100, TAG_BACK), nullptr);
    ASSERT_NE(toolbar->addButton("button/home.png", 300, 100, TAG_HOME), nullptr);
    scene()->addChild(toolbar);
    step();
    // There is no back button, as its picture was missing, so the back key presses the home
    // button; the tap then gives the same tag a second time.
    backKey();
    tap(300, 100);
    EXPECT_EQ(clicks, (std::vector<int>{TAG_HOME, TAG_HOME}));
}

TEST_F(ToolbarTest, PopupMenuUnfoldsAwayFromTheNearerEdges) {
    constexpr float kStep = 80 + 10;  // the main button's size and the button space
    // A corner's case holds the main button's place and two signs: rowDirection 1 unfolds to the
    // right and -1 to the left, columnDirection 1 upwards and -1 downwards.
    struct Case {
        const char* corner;
        ze::Vec2 main;
        float rowDirection, columnDirection;
    };
    // Each main button lies in another quarter of the 1363 by 768 window and its items go towards
    // the middle. From the top right at 1300,700 the row's slots are at x 1210 and 1120, the
    // column's at y 610 and 520.
    const std::vector<Case> cases = {
        {"top left", {60, 700}, 1, -1},
        {"top right", {1300, 700}, -1, -1},
        {"bottom left", {60, 60}, 1, 1},
        {"bottom right", {1300, 60}, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        std::vector<int> clicks;
        KVPopupMenu* menu =
            KVPopupMenu::create([&](ze::Node* node, QXTouchEvent*) { clicks.push_back(node->getTag()); });
        QXButton* main =
            menu->setMainButton("button/menu.png", c.main.x, c.main.y, TAG_MENU_MAIN, 1, nullptr, nullptr, 100);
        ASSERT_NE(main, nullptr);
        QXButton* home = menu->addHorizontalButton("button/home.png", TAG_HOME);
        menu->addHorizontalButton("button/no_such_item.png", 7);  // missing: no button, no slot
        QXButton* back = menu->addHorizontalButton("button/back.png", TAG_BACK);
        QXButton* music = menu->addVerticalButton("button/music_on.png", TAG_MUSIC);
        menu->setVerticalMoreGameButton("button/moregame.png", 125, 1, nullptr, nullptr, 100);
        QXButton* more = menu->getButtonByTag(125);
        ASSERT_TRUE(home && back && music && more);
        scene()->addChild(menu);
        const ze::Vec2 row(c.rowDirection * kStep, 0), column(0, c.columnDirection * kStep);

        // Folded on entering: the fixed more-games button next to the main
        // button, the others hidden under it, all behind it in list order.
        EXPECT_FALSE(home->isVisible() || back->isVisible() || music->isVisible());
        EXPECT_EQ(home->getPosition(), c.main);
        EXPECT_TRUE(more->isVisible());
        // While folded, the fixed button holds the first column slot, for the top left corner
        // 60,610. Unfolding gives that slot to the music button and moves this one on to 60,520.
        EXPECT_EQ(more->getPosition(), c.main + column);
        EXPECT_EQ(home->getLocalZOrder(), 99);
        EXPECT_EQ(back->getLocalZOrder(), 97);
        EXPECT_EQ(more->getLocalZOrder(), 98);

        tap(c.main.x, c.main.y);
        EXPECT_TRUE(menu->isOpened());
        EXPECT_EQ(main->getSpriteFileName(), "button/menu_opened.png");
        // Checked before a frame has run: the tap itself must have started the move, not a later
        // update.
        EXPECT_EQ(home->getActionByTag(TAG_POPUP_MOVE) != nullptr, true);
        // A quarter of a second is enough for the items to arrive; the same time is allowed for
        // folding, after which they must be hidden again.
        runFor(0.25);
        EXPECT_TRUE(home->isVisible() && back->isVisible() && music->isVisible() && more->isVisible());
        EXPECT_TRUE(endsAt(home->getPosition(), c.main + row));
        // Back sits in the second slot although it was the third item added, since the missing
        // picture between them took no slot.
        EXPECT_TRUE(endsAt(back->getPosition(), c.main + row * 2));
        EXPECT_TRUE(endsAt(music->getPosition(), c.main + column));
        EXPECT_TRUE(endsAt(more->getPosition(), c.main + column * 2)) << "unfolded, the fixed button takes its slot";

        tap(c.main.x, c.main.y);
        EXPECT_FALSE(menu->isOpened());
        EXPECT_EQ(main->getSpriteFileName(), "button/menu.png");
        runFor(0.25);
        EXPECT_FALSE(home->isVisible() || back->isVisible() || music->isVisible());
        EXPECT_TRUE(endsAt(back->getPosition(), c.main));
        EXPECT_TRUE(more->isVisible());
        EXPECT_TRUE(endsAt(more->getPosition(), c.main + column));
        EXPECT_EQ(clicks, (std::vector<int>{TAG_MENU_MAIN, TAG_MENU_MAIN}));

        // Opened by code with notice; a touch elsewhere leaves it open (no auto close).
        menu->openMenu(true);
        // Near the middle of the window, 681,384, clear of the corner's unfolded items.
        tap(681, 384);
        EXPECT_TRUE(menu->isOpened());
        menu->removeItem(TAG_HOME);
        EXPECT_FALSE(menu->isOpened()) << "removing an item closes the open menu";
        EXPECT_EQ(menu->getHorizontalButtonCount(), 2);
        runFor(0.55);
        EXPECT_EQ(menu->getButtonByTag(TAG_HOME), nullptr);
        // Two taps, the opening by code with notice and the closing caused by the removal each
        // reported the main button, which makes four.
        EXPECT_EQ(clicks, (std::vector<int>{TAG_MENU_MAIN, TAG_MENU_MAIN, TAG_MENU_MAIN, TAG_MENU_MAIN}));
        // Clears the scene for the next corner. The menu's callback refers to this round's clicks
        // vector, so the menu must not stay in the scene beyond it.
        scene()->removeAllChildren();
    }
}

} // namespace
