// TestGameMenu: the layout of the debug game menu and its two kinds of item.
#include "shell/TestGameMenu.h"

#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItemLabel.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/QXLog.h"
#include "shell/Loading.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"
#include "ui-kit/KVModalDialog.h"

namespace {

// The text doubles as the item's name, so two items with the same text could not be told apart by
// name. A null callback makes an item that does nothing.
ze::MenuItemLabel* textItem(const std::string& text, float size, const ze::Vec2& position,
                            const ze::MenuItemLabel::Callback& callback) {
    ze::Label* label = ze::Label::createWithSystemFont(text, "", size);
    ze::MenuItemLabel* item = label ? ze::MenuItemLabel::create(label, callback) : nullptr;
    if (!item) return nullptr;
    item->setName(text);
    item->setPosition(position);
    return item;
}

} // namespace

void TestGameMenu::show() {
    ze::Scene* scene = ze::Director::getInstance()->getRunningScene();
    if (!scene) {
        qxLog("TestGameMenu::show", "no running scene");
        return;
    }
    TestGameMenu* menu = create();
    // The dialog is made only for a finished menu, and if either fails the running scene stays
    // untouched.
    KVModalDialog* dialog = menu ? KVModalDialog::create(menu, true) : nullptr;
    if (!dialog) return;
    scene->addChild(dialog);
    dialog->show(DIALOG_ANI_FADE_SCALE);
}

TestGameMenu* TestGameMenu::create() { return ze::createObject<TestGameMenu>(); }

bool TestGameMenu::init() {
    if (!QXLayer::init()) return false;
    const ze::Size window = ze::Director::getInstance()->getWinSize();
    // Four columns of 250 make a block 1000 wide, centred in the window; 125 moves from its edge
    // to the middle of the first column. A window 1363 wide gives 306.5, 556.5, 806.5 and 1056.5.
    const float left = (window.width - 1000) / 2 + 125;
    // Four rows of 60 make the 240. A height of 768 gives 768 - 264 = 504 for the first row. More
    // than 16 games would need a fifth row and a larger block here.
    const float top = window.height - (window.height - 240) / 2;

    std::vector<ze::MenuItemLabel*> items;
    // The title is an item too, one that does nothing.
    items.push_back(textItem(kTitle, kTitleFontSize, ze::Vec2(window.width / 2, top + 100), nullptr));
    float lastY = top;
    for (int i = 1; i <= GAME_P013; ++i) {
        // The remainder picks the column and the quotient the row: game 6 gives 5 % 4 = 1 and 5 /
        // 4 = 1, one column right and one row down.
        const ze::Vec2 at(left + static_cast<float>((i - 1) % 4) * 250, top - static_cast<float>((i - 1) / 4) * 60);
        const GameNumber number = static_cast<GameNumber>(i);
        items.push_back(textItem(Common::getGameName(i), kItemFontSize, at,
                                 [this, number](ze::MenuItemLabel* item) { onMenuItemClick(item, number); }));
        lastY = at.y;
    }
    // Placed from the last row actually laid out, so it moves down with added games.
    items.push_back(textItem(kBackName, kItemFontSize, ze::Vec2(window.width / 2, lastY - 100),
                             [this](ze::MenuItemLabel* item) { onMenuItemBackClick(item); }));

    ze::Menu* menu = ze::Menu::createWithItems(items);
    if (!menu) return false;
    // Puts the menu's origin at the window's corner, because the item positions are window
    // coordinates.
    menu->setPosition(0, 0);
    addChild(menu);
    return true;
}

void TestGameMenu::onMenuItemClick(ze::MenuItemLabel*, GameNumber number) {
    if (PLoader::getLoader(number)) Loading::gotoScene(number, nullptr, false);
}

void TestGameMenu::onMenuItemBackClick(ze::MenuItemLabel*) {
    // Any other parent makes the cast null, and the click then does nothing.
    if (auto* dialog = dynamic_cast<KVModalDialog*>(getParent())) dialog->close(-1);
}
