// Scroll layers: taking items in and out while on screen. The items after the
// change slide over by the extent of the new or removed item; when the motion
// is over the content length is refreshed and the caller is called back. Each
// completion is a one-shot timer of the layer under a key of its own.
#include <algorithm>

#include "engine/scene/actions/Actions.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXUtils.h"

// Changes the item list and the node tags at once, then lets the slides run as actions and a
// one-shot timer settle the layer, so until that timer fires the list is ahead of what the screen
// shows. Insertion raises the tags of the following nodes by one and removal lowers them, because
// removal by node reads the index from the tag. addItem and the pointer and node forms of
// removeItem all end in the two index versions.
ze::Vec2 QXScrollLayer::insertItem(int index, QXScrollItem* item, float duration, const LayerHandler& callback,
                                   float delay) {
    if (!item) return ze::Vec2();
    const bool h = isHScrollbox();
    const int i = index < 0 ? 0 : std::min(index, getItemCount());
    items_.insert(static_cast<size_t>(i), item);
    ze::RefPtr<ze::Node> content = item->getContentNode();  // until the completion

    ze::Vec2 base;
    if (h)
        base = fromSubNodes_ ? ze::Vec2(0, 0) : ze::Vec2(scrollRect_.origin.x, 0);
    else
        base = fromSubNodes_ ? ze::Vec2(0, getContentSize().height)
                             : ze::Vec2(0, scrollRect_.origin.y + scrollRect_.size.height);
    float sx = 0, sy = 0;
    for (int k = 0; k < i; ++k) {
        sx += items_.at(static_cast<size_t>(k))->getWidth();
        sy += items_.at(static_cast<size_t>(k))->getHeight();
    }
    const ze::Size c = item->getContentBase()->getContentScaleSize();
    const float w = item->getWidth(), hgt = item->getHeight();
    ze::Vec2 target;
    // The count already includes the new item. At the start the content sits flush with the near
    // edge, at the end flush with the far edge, in between centred in its extent. With a
    // horizontal origin of 10, two items of 100 and a new one of extent 60 whose content is 40
    // wide, index 1 gives 10 + 100 + 30 = 140 and index 2 gives 10 + 200 + 60 - 20 = 250.
    if (i == 0)
        target = base + ze::Vec2(c.width / 2, -c.height / 2);
    else if (i == getItemCount() - 1)
        target = base + ze::Vec2(sx + w - c.width / 2, -(sy + hgt) + c.height / 2);
    else
        target = base + ze::Vec2(sx + w / 2, -(sy + hgt / 2));
    // Across the scroll axis the content keeps its own coordinate.
    if (h)
        target.y = content->getPosition().y;
    else
        target.x = content->getPosition().x;

    content->setTag(i);
    const ze::Vec2 slide = h ? ze::Vec2(w, 0) : ze::Vec2(0, -hgt);
    for (int k = i + 1; k < getItemCount(); ++k) {
        QXScrollItem* after = items_.at(static_cast<size_t>(k));
        ze::Node* node = after->getContentNode();
        QXBase* moved = after->getContentBase();
        node->setTag(node->getTag() + 1);
        node->runAction(ze::Sequence::create(ze::DelayTime::create(delay), ze::MoveBy::create(duration, slide),
                                             ze::CallFunc::create([moved] { moved->saveCurrentPosition(); })));
    }

    // The timer outlives this call, so it captures references to the item and its content, and a
    // copy of the callback instead of the caller's reference.
    ze::RefPtr<QXScrollItem> held(item);
    LayerHandler done = callback;
    scheduleOnce(
        [this, content, held, target, done, h](float) {
            // Content that already belongs to the layer is not added twice; content under another
            // parent is detached without clean-up first.
            if (content->getParent() != this) {
                if (content->getParent()) content->removeFromParentAndCleanup(false);
                addChild(content.get());
            }
            const ze::Vec2& p = content->getPosition();
            content->setPosition(h ? ze::Vec2(target.x, p.y) : ze::Vec2(p.x, target.y));
            held->getContentBase()->saveCurrentPosition();
            refreshScrollContent();
            if (done) done(this);
        },
        delay + duration, QXUtils::stringAddInt("scrollInsertItemKey", ++s_scheduleNo, 1));
    return target;
}

ze::Vec2 QXScrollLayer::addItem(QXScrollItem* item, float duration, const LayerHandler& callback, float delay) {
    return insertItem(getItemCount(), item, duration, callback, delay);
}

void QXScrollLayer::removeItem(int index, float duration, bool removeNode, const LayerHandler& callback) {
    if (index < 0 || index >= getItemCount()) return;
    const bool h = isHScrollbox();
    ze::RefPtr<QXScrollItem> item = items_.at(static_cast<size_t>(index));
    // The slide is the reverse of the one in insertItem: left by the width, or up by the height.
    const ze::Vec2 slide = h ? ze::Vec2(-item->getWidth(), 0) : ze::Vec2(0, item->getHeight());
    for (int k = index + 1; k < getItemCount(); ++k) {
        QXScrollItem* after = items_.at(static_cast<size_t>(k));
        ze::Node* node = after->getContentNode();
        QXBase* moved = after->getContentBase();
        node->setTag(node->getTag() - 1);
        node->runAction(ze::Sequence::create(ze::MoveBy::create(duration, slide),
                                             ze::CallFunc::create([moved] { moved->saveCurrentPosition(); })));
    }
    // The content goes at once, while the gap closes over the duration.
    if (removeNode) item->getContentNode()->removeFromParentAndCleanup(true);
    items_.erase(static_cast<size_t>(index));

    LayerHandler done = callback;
    scheduleOnce(
        [this, done](float) {
            refreshScrollContent();
            if (done) done(this);
        },
        duration, QXUtils::stringAddInt("scrollRemoveItemKey", ++s_scheduleNo, 1));
}

void QXScrollLayer::removeItem(QXScrollItem* item, float duration, bool removeNode, const LayerHandler& callback) {
    // A null item becomes -1 and, like an index below 0, removes nothing.
    const long index = item ? items_.indexOf(item) : -1;
    if (index >= 0) removeItem(static_cast<int>(index), duration, removeNode, callback);
}

void QXScrollLayer::removeItem(ze::Node* node, float duration, bool removeNode, const LayerHandler& callback) {
    if (node) removeItem(node->getTag(), duration, removeNode, callback);
}
