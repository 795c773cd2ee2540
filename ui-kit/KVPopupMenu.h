#pragma once
// KVPopupMenu: a toolbar whose main button (tag 3101 unless set otherwise)
// unfolds a row and a column of buttons in 0.2 s and folds them back onto it.
// The row unfolds away from the nearer side edge and the column away from the
// nearer top or bottom edge, seen from where the main button lies on the
// window. Fixed buttons stay visible next to the main button when the menu is
// folded. Folded buttons are hidden, so the back key presses a hidden back
// button (the menu's invisible-back-key flag is on).
//
// The scene base builds one in the top-left corner (row: home, back; column:
// music, camera, rate and the fixed more-games button); the zoo map folds it
// when the map is touched. The menu opens and closes only when told to (its
// main button, openMenu, closeMenu, toggleMenu). The moves run as actions of
// tag 9681. Render thread only.

#include <vector>

#include "ui-kit/KVTags.h"
#include "ui-kit/KVToolbar.h"

class KVPopupMenu : public KVToolbar {
public:
    static KVPopupMenu* create(const QXTouchHandler& onClick);

    // The toolbar's set-up, then the menu layer sees every touch on the window
    // without taking it; with auto close a touch folds the menu.
    bool init(const QXTouchHandler& onClick) override;
    // A click on the main button opens or closes the menu; every click then
    // goes on as a toolbar click.
    void onMenuButtonClick(ze::Node* node, QXTouchEvent* event) override;
    // Folds both lists at once.
    void onEnter() override;

    // The main button: its tag becomes the main tag; its size (content size x
    // scale) is the unfolding step, plus the button space.
    QXButton* setMainButton(const std::string& file, float x, float y, int tag = TAG_MENU_MAIN, float scale = 1.0f,
                            const char* suffix = nullptr, const char* selectedFile = nullptr, int z = 0,
                            int touchPriority = 0);
    // Buttons of the row and of the column, in unfolding order; a fixed one
    // also stays next to the main button when folded.
    QXButton* addHorizontalButton(const std::string& file, int tag, float scale = 1.0f, const char* suffix = nullptr,
                                  const char* selectedFile = nullptr, int touchPriority = 0);
    QXButton* addVerticalButton(const std::string& file, int tag, float scale = 1.0f, const char* suffix = nullptr,
                                const char* selectedFile = nullptr, int touchPriority = 0);
    QXButton* addFixedHorizontalButton(const std::string& file, int tag, float scale = 1.0f,
                                       const char* suffix = nullptr, const char* selectedFile = nullptr,
                                       int touchPriority = 0);
    QXButton* addFixedVerticalButton(const std::string& file, int tag, float scale = 1.0f, const char* suffix = nullptr,
                                     const char* selectedFile = nullptr, int touchPriority = 0);
    // A fixed button of the column; z is not used.
    void setVerticalMoreGameButton(const std::string& file, int tag, float scale = 1.0f, const char* suffix = nullptr,
                                   const char* selectedFile = nullptr, int z = 0, int touchPriority = 0);

    // With notify, the main button's click reaches the click callback after
    // the menu opened or closed (without opening or closing it again).
    void openMenu(bool notify);
    // Nothing when closed, unless immediately: then the buttons are put back
    // in their folded places at once.
    void closeMenu(bool notify, bool immediately);
    void toggleMenu(bool notify);
    bool isOpened() const { return opened_; }

    // Removes the button of the tag and takes the tag out of every list; an
    // open menu closes first and the button goes 0.5 s later.
    void removeItem(int tag);

    // Each folds what it changed at once.
    void setMainButtonTag(int tag);
    int getMainButtonTag() const { return mainTag_; }
    void setHorizontalButtonTags(const std::vector<int>& tags);
    void setVerticalButtonTags(const std::vector<int>& tags);
    int getHorizontalButtonCount() const { return static_cast<int>(horizontal_.size()); }
    int getVerticalButtonCount() const { return static_cast<int>(vertical_.size()); }

    void setButtonSpace(int space) { buttonSpace_ = space; }
    int getButtonSpace() const { return buttonSpace_; }
    void setAutoCloseMenu(bool on) { autoClose_ = on; }
    bool isAutoCloseMenu() const { return autoClose_; }

    KVPopupMenu();
    ~KVPopupMenu() override;

private:
    // +1 or -1 along x (the row) and along y (the column): towards the farther
    // window edge from the main button.
    ze::Vec2 unfoldDirections(QXButton* main) const;
    void unfold();
    void foldList(bool horizontal, bool immediately);
    // Both lists, then closed with the main button's normal picture.
    void foldBoth(bool immediately);

    int mainTag_;
    ze::Size mainSize_;
    std::vector<int> horizontal_, vertical_;
    std::vector<int> fixedHorizontal_, fixedVertical_;
    int buttonSpace_ = 10;
    bool autoClose_ = false;
    bool opened_ = false;
};
