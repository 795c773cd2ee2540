#pragma once
// TestGameMenu: the developer's menu of a DEBUG_APP build, which lists the
// mini-games 1 to 13 by scene name ("P001" .. "P013") and opens any of them
// through the loading sequence. The title's parents' button and the zoo map's
// more-games button (tag 125) open it when DEBUG_APP is set; the shipped
// build never shows it.
//
// A framework layer holding an engine text menu in the system font: the title
// "Test Menu", one item per game in four columns 250 apart and rows 60 apart,
// and "Back" below them, which closes the modal dialog the menu is shown in
// (the back key does the same). Each item is named after its text, so host
// scripts address it. Render thread only.

#include "framework/QXLayer.h"
#include "shell/core/GameNumber.h"

namespace ze {
class MenuItemLabel;
}

class TestGameMenu : public QXLayer {
public:
    static constexpr const char* kTitle = "Test Menu";
    static constexpr const char* kBackName = "Back";
    static constexpr float kTitleFontSize = 28;
    static constexpr float kItemFontSize = 32;

    // A menu layer in a modal dialog (auto-removed) added to the running scene
    // and shown with DIALOG_ANI_FADE_SCALE; nothing without a running scene.
    static void show();

    static TestGameMenu* create();
    // The framework layer's set-up, then the menu laid out on the window size.
    bool init() override;

    // The loading sequence to the number when it has a registered scene;
    // otherwise nothing.
    void onMenuItemClick(ze::MenuItemLabel* item, GameNumber number);
    // Closes the dialog that holds the menu.
    void onMenuItemBackClick(ze::MenuItemLabel* item);
};
