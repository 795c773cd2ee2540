// KVPopupMenu: the main button, the row and the column, unfolding and folding.
#include "ui-kit/KVPopupMenu.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXButton.h"

namespace {

constexpr float kMoveSeconds = 0.2f;
// Must stay longer than kMoveSeconds, so that a removed button finishes sliding home before it
// goes.
constexpr float kRemoveDelay = 0.5f;

// The tag lets a new move replace an old one without stopping other actions on the button, such as
// the delayed removal in removeItem.
ze::Action* tagged(ze::Action* action) {
    action->setTag(TAG_POPUP_MOVE);
    return action;
}

// Takes out every copy of the tag; a tag that is not in the list changes nothing.
void eraseTag(std::vector<int>& tags, int tag) { tags.erase(std::remove(tags.begin(), tags.end(), tag), tags.end()); }

} // namespace

KVPopupMenu::KVPopupMenu() : mainTag_(TAG_MENU_MAIN) {}
KVPopupMenu::~KVPopupMenu() = default;

KVPopupMenu* KVPopupMenu::create(const QXTouchHandler& onClick) { return ze::createObject<KVPopupMenu>(onClick); }

bool KVPopupMenu::init(const QXTouchHandler& onClick) {
    if (!KVToolbar::init(onClick)) return false;
    setInvisibleBackKey(true);
    // The layer sees every touch on the window and never takes one.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    const ze::Size window = ze::Director::getInstance()->getWinSize();
    setCustomizeTouchRect(ze::Rect(0, 0, window.width, window.height), false);
    // Returning false leaves the touch to the buttons and to whatever lies behind. While the menu
    // is folded closeMenu returns at once, so such touches send no notification.
    setOnTouchAble([this](ze::Node*, QXTouchEvent*) {
        if (autoClose_) closeMenu(true, false);
        return false;
    });
    return true;
}

// Added buttons sit at (0, 0) until a fold or unfold places them, and the direction depends on
// where the menu lies in the window, so the first layout happens here. For buttons added later,
// closeMenu(false, true) does the same.
void KVPopupMenu::onEnter() {
    KVToolbar::onEnter();
    foldList(true, true);
    foldList(false, true);
}

// --- Buttons ------------------------------------------------------------------------------

QXButton* KVPopupMenu::setMainButton(const std::string& file, float x, float y, int tag, float scale,
                                     const char* suffix, const char* selectedFile, int z, int touchPriority) {
    mainTag_ = tag;
    QXButton* main = addButton(file, x, y, tag, scale, suffix, selectedFile, z, touchPriority);
    // The size is taken after scaling: a picture 100 wide at scale 0.8 counts as 80, which with
    // the default space of 10 gives a step of 90. Without a button the former size stays.
    if (main)
        mainSize_ = ze::Size(main->getContentSize().width * main->getScaleX(),
                             main->getContentSize().height * main->getScaleY());
    return main;
}

QXButton* KVPopupMenu::addHorizontalButton(const std::string& file, int tag, float scale, const char* suffix,
                                           const char* selectedFile, int touchPriority) {
    // The tag is listed even if no button can be made; folding and unfolding skip such tags, but
    // getHorizontalButtonCount counts them.
    horizontal_.push_back(tag);
    return addButton(file, 0, 0, tag, scale, suffix, selectedFile, 0, touchPriority);
}

QXButton* KVPopupMenu::addVerticalButton(const std::string& file, int tag, float scale, const char* suffix,
                                         const char* selectedFile, int touchPriority) {
    vertical_.push_back(tag);
    return addButton(file, 0, 0, tag, scale, suffix, selectedFile, 0, touchPriority);
}

QXButton* KVPopupMenu::addFixedHorizontalButton(const std::string& file, int tag, float scale, const char* suffix,
                                                const char* selectedFile, int touchPriority) {
    // A fixed button is in two lists: its index here gives its folded place, its index in
    // horizontal_ its order when unfolded.
    fixedHorizontal_.push_back(tag);
    return addHorizontalButton(file, tag, scale, suffix, selectedFile, touchPriority);
}

QXButton* KVPopupMenu::addFixedVerticalButton(const std::string& file, int tag, float scale, const char* suffix,
                                              const char* selectedFile, int touchPriority) {
    fixedVertical_.push_back(tag);
    return addVerticalButton(file, tag, scale, suffix, selectedFile, touchPriority);
}

void KVPopupMenu::setVerticalMoreGameButton(const std::string& file, int tag, float scale, const char* suffix,
                                            const char* selectedFile, int, int touchPriority) {
    addFixedVerticalButton(file, tag, scale, suffix, selectedFile, touchPriority);
}

void KVPopupMenu::removeItem(int tag) {
    QXButton* button = getButtonByTag(tag);
    if (!button) return;
    if (opened_) {
        // The menu folds while the tag is still listed, because foldList only moves listed
        // buttons. The tags are erased afterwards, so reopening within the 0.5 s does not pull the
        // leaving button out again.
        closeMenu(true, false);
        button->runAction(ze::Sequence::create(ze::DelayTime::create(kRemoveDelay), ze::RemoveSelf::create()));
    } else {
        button->removeFromParent();
    }
    eraseTag(horizontal_, tag);
    eraseTag(vertical_, tag);
    eraseTag(fixedHorizontal_, tag);
    eraseTag(fixedVertical_, tag);
}

// Only the tag changes; the unfolding step still uses the size that setMainButton measured.
void KVPopupMenu::setMainButtonTag(int tag) {
    mainTag_ = tag;
    foldList(true, true);
    foldList(false, true);
}

// Which of the new tags stay visible when folded is still decided by fixedHorizontal_, which is
// not changed here.
void KVPopupMenu::setHorizontalButtonTags(const std::vector<int>& tags) {
    horizontal_ = tags;
    foldList(true, true);
}

void KVPopupMenu::setVerticalButtonTags(const std::vector<int>& tags) {
    vertical_ = tags;
    foldList(false, true);
}

// --- Opening and closing ------------------------------------------------------------------

void KVPopupMenu::onMenuButtonClick(ze::Node* node, QXTouchEvent* event) {
    // Keeps the menu alive until the end of this method, even if a click callback releases it.
    ze::RefPtr<KVPopupMenu> keep(this);
    // Toggles without notifying, since the toolbar call below already reports the click; otherwise
    // the callback would run twice. The null test keeps a null node from matching a missing main
    // button.
    if (node && node == getButtonByTag(mainTag_)) toggleMenu(false);
    KVToolbar::onMenuButtonClick(node, event);
}

void KVPopupMenu::openMenu(bool notify) {
    if (opened_) return;
    unfold();
    QXButton* main = getButtonByTag(mainTag_);
    // Calls the toolbar's version by name, because this class's override would toggle the menu
    // shut again.
    if (notify && main) KVToolbar::onMenuButtonClick(main, nullptr);
}

void KVPopupMenu::closeMenu(bool notify, bool immediately) {
    // An immediate close goes on even when the menu is folded, which makes it a way to lay the
    // buttons out again. With notify it then reports a click as well.
    if (!opened_ && !immediately) return;
    foldBoth(immediately);
    QXButton* main = getButtonByTag(mainTag_);
    if (notify && main) KVToolbar::onMenuButtonClick(main, nullptr);
}

void KVPopupMenu::toggleMenu(bool notify) {
    if (opened_)
        foldBoth(false);
    else
        unfold();
    QXButton* main = getButtonByTag(mainTag_);
    if (notify && main) KVToolbar::onMenuButtonClick(main, nullptr);
}

// The main button's position is relative to this layer, so it is converted before being compared
// with the window's middle. At (60, 1220) in a 720 x 1280 window the result is (1, -1): the row
// goes right, the column down. A button exactly in the middle gives +1.
ze::Vec2 KVPopupMenu::unfoldDirections(QXButton* main) const {
    const ze::Size window = ze::Director::getInstance()->getWinSize();
    const ze::Vec2 onWindow = convertToWorldSpace(main->getPosition());
    return ze::Vec2(onWindow.x > window.width / 2 ? -1.0f : 1.0f, onWindow.y > window.height / 2 ? -1.0f : 1.0f);
}

void KVPopupMenu::unfold() {
    QXButton* main = getButtonByTag(mainTag_);
    if (opened_ || !main) return;
    opened_ = true;
    const ze::Vec2 direction = unfoldDirections(main);
    const ze::Vec2 rowStep(direction.x * (buttonSpace_ + mainSize_.width), 0);
    const ze::Vec2 columnStep(0, direction.y * (buttonSpace_ + mainSize_.height));
    const ze::Vec2 home = main->getPosition();
    // With the main button at (60, 1220), a size of 80 x 80 and a space of 10, the row lands at x
    // = 150, 240 and so on, the column at y = 1130, 1040 and so on.
    auto spread = [&](const std::vector<int>& tags, const ze::Vec2& step) {
        int slot = 0;  // buttons that are missing take no slot
        for (int tag : tags) {
            QXButton* button = getButtonByTag(tag);
            if (!button) continue;
            ++slot;
            // A fold still under way ends by hiding the button, so it has to be stopped before the
            // button moves out.
            button->stopActionByTag(TAG_POPUP_MOVE);
            button->runAction(tagged(ze::Sequence::create(
                ze::Show::create(), ze::EaseBackOut::create(ze::MoveTo::create(kMoveSeconds, home + step * slot)))));
        }
    };
    spread(horizontal_, rowStep);
    spread(vertical_, columnStep);
    main->loadSpriteTextureAddSuffix("_", "opened", false);
}

// Moves one list to its folded places without touching opened_ or the main button's picture, which
// foldBoth handles.
void KVPopupMenu::foldList(bool horizontal, bool immediately) {
    QXButton* main = getButtonByTag(mainTag_);
    if (!main) return;
    const ze::Vec2 direction = unfoldDirections(main);
    const ze::Vec2 step = horizontal ? ze::Vec2(direction.x * (buttonSpace_ + mainSize_.width), 0)
                                     : ze::Vec2(0, direction.y * (buttonSpace_ + mainSize_.height));
    const std::vector<int>& tags = horizontal ? horizontal_ : vertical_;
    const std::vector<int>& fixed = horizontal ? fixedHorizontal_ : fixedVertical_;
    const ze::Vec2 home = main->getPosition();
    for (size_t l = 0; l < tags.size(); ++l) {
        QXButton* button = getButtonByTag(tags[l]);
        if (!button) continue;
        const auto at = std::find(fixed.begin(), fixed.end(), tags[l]);
        // Buttons that are not fixed get -1, so the factor i + 1 is 0 and their place is the main
        // button itself. The first fixed one gets 0 and rests one step away, even if it is third
        // in the unfolded order.
        const int i = at == fixed.end() ? -1 : static_cast<int>(at - fixed.begin());
        const ze::Vec2 place = home + step * static_cast<float>(i + 1);
        // A move still under way would carry the button on past its folded place.
        button->stopActionByTag(TAG_POPUP_MOVE);
        if (immediately) {
            if (i < 0) {
                button->setVisible(false);
                button->setPosition(home);
            } else {
                button->setPosition(place);
            }
            // The first button goes just below the main one and each later one a level lower, so
            // the folded stack lies under the main button. Animated folds leave this order as it
            // is.
            reorderChild(button, main->getLocalZOrder() - static_cast<int>(l + 1));
        } else if (i < 0) {
            // Hiding comes last so that the button is seen sliding home.
            button->runAction(tagged(ze::Sequence::create(ze::MoveTo::create(kMoveSeconds, home), ze::Hide::create())));
        } else {
            button->runAction(tagged(ze::MoveTo::create(kMoveSeconds, place)));
        }
    }
}

void KVPopupMenu::foldBoth(bool immediately) {
    foldList(true, immediately);
    foldList(false, immediately);
    // Set as soon as the fold starts, so a click during the 0.2 s slide opens the menu again.
    opened_ = false;
    if (QXButton* main = getButtonByTag(mainTag_)) main->loadSpriteTextureRemoveSuffix("_", false);
}
