/*
 * Draws a row of dots and marks one by hiding it and placing a single highlighted sprite at its
 * spot. Setting the images or the count stores the values and rebuilds the children, so either may
 * come first. Selection acts on the built children, so after a bare rebuild the highlight stays
 * hidden until an index is selected again.
 */
#include "framework/QXTrackBar.h"

#include "framework/QXSprite.h"

namespace {
// Negative, so it cannot collide with the dots, whose tags are their indices from 0.
constexpr int kSelectedTag = -1;
}

QXTrackBar* QXTrackBar::create() { return ze::createObject<QXTrackBar>(); }

bool QXTrackBar::init() {
    if (!QXLayer::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    return true;
}

void QXTrackBar::setSpriteFile(const std::string& normalFile, const std::string& selectedFile, float scale,
                               float spacing) {
    normalFile_ = normalFile;
    selectedFile_ = selectedFile;
    dotScale_ = scale;
    dotSpacing_ = spacing;
    recreateSprites();
}

void QXTrackBar::setCount(int n) {
    if (n <= 0) return;
    count_ = n;
    recreateSprites();
    setSelectIndex(1);
}

void QXTrackBar::recreateSprites() {
    removeAllChildrenWithCleanup(true);
    // The old sprite went with the children; clearing the pointer makes setSelectIndex return
    // early if the rebuild stops below.
    selectedSprite_ = nullptr;
    if (count_ <= 0 || normalFile_.empty()) return;

    QXSprite* selected = QXSprite::create(selectedFile_, true);
    if (!selected) return;  // the sprite has logged the missing image
    selected->setScale(dotScale_);
    selected->setAnchorPoint(ze::Vec2(0, 0));
    selected->setVisible(false);
    addChild(selected, 1, kSelectedTag);
    selectedSprite_ = selected;
    const ze::Size dot = selected->getBoundingBox().size;

    // There is one gap fewer than dots: three dots 20 wide with spacing 5 give 70, at x = 0, 25
    // and 50.
    setContentSize(ze::Size(dot.width * count_ + (count_ - 1) * dotSpacing_, dot.height));
    for (int i = 0; i < count_; ++i) {
        QXSprite* normal = QXSprite::create(normalFile_, true);
        if (!normal) continue;
        normal->setScale(dotScale_);
        normal->setAnchorPoint(ze::Vec2(0, 0));
        normal->setPosition(i * (dot.width + dotSpacing_), 0);
        addChild(normal, 0, i);
    }
}

void QXTrackBar::setSelectIndex(int index) {
    if (index < 0 || index >= count_ || !selectedSprite_) return;
    ze::Node* dot = getChildByTag(index);
    if (!dot) return;
    // The previous dot is shown before the new one is hidden, so selecting the same index twice
    // still leaves it hidden.
    if (selectedIndex_ >= 0)
        if (ze::Node* previous = getChildByTag(selectedIndex_)) previous->setVisible(true);
    selectedSprite_->setVisible(true);
    selectedSprite_->setPosition(dot->getPosition());
    selectedIndex_ = index;
    dot->setVisible(false);
}

// Always with the touch settings, whatever is asked.
QXBase* QXTrackBar::clone(bool, bool) {
    QXTrackBar* copy = QXTrackBar::create();
    if (!copy) return nullptr;
    QXBase::copyProperties(this, copy, true);
    copy->normalFile_ = normalFile_;
    copy->selectedFile_ = selectedFile_;
    copy->dotScale_ = dotScale_;
    copy->dotSpacing_ = dotSpacing_;
    copy->count_ = count_;
    // Needs the fields copied above. setCount is avoided because it would select index 1; an unset
    // index of -1 is ignored by setSelectIndex.
    copy->recreateSprites();
    copy->setSelectIndex(selectedIndex_);
    return copy;
}
