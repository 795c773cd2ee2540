/*
 * Turns single touches into presses on child items. A touch that begins on an item makes it the
 * selected one; moves switch its highlight on and off, and the end or cancellation of the touch
 * clears the selection, with an end over the item also activating it. The listener is created at
 * initialisation but registered only between onEnter and onExit.
 */
#include "engine/render/Menu.h"

#include "engine/render/MenuItemLabel.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Touch.h"

namespace ze {

Menu::Menu() = default;

// The listener's callbacks hold a bare pointer to this menu, so the listener must leave the
// dispatcher before the menu is gone.
Menu::~Menu() {
    if (listener_) EventDispatcher::getInstance()->removeEventListener(listener_.get());
}

Menu* Menu::create() { return createObject<Menu>(); }

Menu* Menu::createWithItems(const std::vector<MenuItemLabel*>& items) {
    auto* menu = new Menu();
    if (menu->initWithItems(items)) {
        menu->autorelease();
        return menu;
    }
    menu->release();
    return nullptr;
}

bool Menu::init() { return initWithItems({}); }

bool Menu::initWithItems(const std::vector<MenuItemLabel*>& items) {
    if (!Layer::init()) return false;
    for (MenuItemLabel* item : items)
        if (item) addChild(item);
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    return true;
}

void Menu::onEnter() {
    // Registered while the menu is on the running scene: a clean-up on the way
    // out drops the listeners bound to the node, and the menu may come back.
    if (!listener_->isRegistered())
        EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    Layer::onEnter();
}

void Menu::onExit() {
    EventDispatcher::getInstance()->removeEventListener(listener_.get());
    // Leaving the scene in mid-press counts as a cancelled touch, so the item does not keep its
    // highlight.
    onTouchCancelled();
    Layer::onExit();
}

bool Menu::isShown() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItemLabel* Menu::itemAt(const Vec2& worldPoint) {
    // Sorting puts the children in drawing order; the backward walk then meets the front-most item
    // first.
    sortAllChildren();
    const auto& children = getChildren();
    for (size_t i = children.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItemLabel*>(children.at(i));
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(worldPoint)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // One press at a time: while an item is held, a second finger is turned down.
    if (selected_ || !isShown()) return false;
    MenuItemLabel* item = itemAt(touch->getLocation());
    if (!item) return false;
    selected_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!selected_) return;
    // The item may have been taken out of the menu during the press. The reference in selected_
    // keeps it alive, but it no longer counts as under the finger.
    bool over = selected_->getParent() == this && selected_->containsWorldPoint(touch->getLocation());
    if (over) selected_->selected();
    else selected_->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    RefPtr<MenuItemLabel> item = std::move(selected_);
    if (!item) return;
    bool over = item->getParent() == this && item->containsWorldPoint(touch->getLocation());
    // The highlight is removed before the callback runs, so the callback finds the label at its
    // normal scale.
    item->unselected();
    if (!over) return;
    RefPtr<Menu> keep(this);  // the callback may remove the menu
    item->activate();
}

void Menu::onTouchCancelled() {
    RefPtr<MenuItemLabel> item = std::move(selected_);
    if (item) item->unselected();
}

} // namespace ze
