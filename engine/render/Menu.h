#pragma once
// A menu of text items for debug screens: a layer whose MenuItemLabel children
// are its items, each placed by the caller in the menu's space.
//
// The menu takes touches as a layer does, bound to itself in the scene's
// drawing order, and swallows the touches it takes: one at a time, each
// beginning on a visible, enabled item of the menu while the menu and its
// ancestors are visible. The pressed item is highlighted while the finger is
// over it and is chosen when the finger lifts over it; lifted elsewhere or
// cancelled, nothing is chosen. The item's callback may remove the menu.

#include <vector>

#include "engine/scene/Scene.h"

namespace ze {

class EventListenerTouchOneByOne;
class MenuItemLabel;
class Touch;

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItemLabel*>& items);
    bool init() override;
    virtual bool initWithItems(const std::vector<MenuItemLabel*>& items);

    // The item being pressed, or null.
    MenuItemLabel* getSelectedItem() const { return selected_.get(); }

    void onEnter() override;
    void onExit() override;

    Menu();
    ~Menu() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    // The front-most visible, enabled item at a world point.
    MenuItemLabel* itemAt(const Vec2& worldPoint);
    bool isShown() const;

    RefPtr<EventListenerTouchOneByOne> listener_;
    RefPtr<MenuItemLabel> selected_;
};

} // namespace ze
