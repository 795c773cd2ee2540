/*
 * Wraps a label as a pressable item and shows its state on the label itself: scale for a press,
 * colour for being disabled. The label's earlier scale and colour are saved just before each
 * change and put back when the state ends.
 */
#include "engine/render/MenuItemLabel.h"

#include "engine/base/Log.h"
#include "engine/render/Label.h"

namespace ze {
namespace {

constexpr float kHighlightScale = 1.2f;
const Color3B kDisabledColor(126, 126, 126);

} // namespace

MenuItemLabel::MenuItemLabel() = default;
MenuItemLabel::~MenuItemLabel() = default;

MenuItemLabel* MenuItemLabel::create(Label* label, const Callback& callback) {
    auto* item = new MenuItemLabel();
    if (item->initWithLabel(label, callback)) {
        item->autorelease();
        return item;
    }
    item->release();
    return nullptr;
}

bool MenuItemLabel::initWithLabel(Label* label, const Callback& callback) {
    if (!label) {
        ZE_ERROR("MenuItemLabel: no label");
        return false;
    }
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size& size = label->getContentSize();
    setContentSize(size);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(size.width / 2, size.height / 2);
    addChild(label);
    label_ = label;
    callback_ = callback;
    labelColor_ = label->getColor();
    return true;
}

void MenuItemLabel::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    if (!enabled) {
        // A press in progress loses its highlight first; once the item is disabled, selected()
        // does nothing.
        unselected();
        labelColor_ = label_->getColor();
        label_->setColor(kDisabledColor);
    } else {
        label_->setColor(labelColor_);
    }
    enabled_ = enabled;
}

void MenuItemLabel::selected() {
    // The menu calls this on every move over the item. Without the selected_ test the scale would
    // compound, 1.2 and then 1.44, and the saved scale would be lost.
    if (!enabled_ || selected_) return;
    selected_ = true;
    labelScale_ = Vec2(label_->getScaleX(), label_->getScaleY());
    label_->setScale(labelScale_.x * kHighlightScale, labelScale_.y * kHighlightScale);
}

void MenuItemLabel::unselected() {
    if (!selected_) return;
    selected_ = false;
    label_->setScale(labelScale_.x, labelScale_.y);
}

void MenuItemLabel::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItemLabel> keep(this);  // the callback may remove the item
    // Runs a copy, so the callback may replace the item's own callback while it is running.
    Callback callback = callback_;
    callback(this);
}

bool MenuItemLabel::containsWorldPoint(const Vec2& worldPoint) const {
    const Size& size = getContentSize();
    // Tested in the item's own space. The highlight scales only the label, so the touch area stays
    // the same during a press.
    return Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

} // namespace ze
