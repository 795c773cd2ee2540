#pragma once
// A text item of a menu (Menu): a label, usually in the system font, and the
// function called when the item is chosen. The menu that holds the item hands
// it the touches: the item is highlighted (its label grown by a fifth) while it
// is pressed and chosen when the finger lifts inside it. A disabled item shows
// its label greyed and is never highlighted nor chosen.
//
// The item's size is its label's at creation and its anchor is its centre, so
// its position is where the middle of the text stands.

#include <functional>

#include "engine/scene/Node.h"

namespace ze {

class Label;

class MenuItemLabel : public Node {
public:
    using Callback = std::function<void(MenuItemLabel*)>;

    // Null with a log line without a label.
    static MenuItemLabel* create(Label* label, const Callback& callback = nullptr);
    virtual bool initWithLabel(Label* label, const Callback& callback);

    Label* getLabel() const { return label_; }
    void setCallback(const Callback& callback) { callback_ = callback; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    // Menu use: the finger is over the pressed item, it left it, and the item is
    // chosen (the callback runs; it may remove the item or its menu).
    virtual void selected();
    virtual void unselected();
    virtual void activate();

    // Whether a world point lies within the item's rectangle.
    bool containsWorldPoint(const Vec2& worldPoint) const;

    MenuItemLabel();
    ~MenuItemLabel() override;

private:
    Label* label_ = nullptr;  // a child
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
    Vec2 labelScale_{1, 1};    // the label's scale before the highlight
    Color3B labelColor_;       // the label's colour before it was greyed
};

} // namespace ze
