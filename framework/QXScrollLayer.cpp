// Scroll layers: layout, pages, the drag with its rubber band, the settle step
// (flicks with inertia, overshoot and bounce), lazy pages, item clicks and
// selection. Insertion and removal are in QXScrollLayerItems.cpp.
#include "framework/QXScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLog.h"
#include "framework/QXSprite.h"
#include "framework/QXTrackBar.h"

namespace {

// Flick and settle constants: the room of the overshoot, and the durations of
// the overshoot, the bounce or glide, the return from beyond a bound and a
// page flip (seconds).
constexpr float kOvershoot = 50.0f;
constexpr float kOvershootTime = 0.1f;
constexpr float kGlideTime = 0.3f;
constexpr float kReturnTime = 0.2f;
constexpr float kPageTime = 0.3f;
// A drag flips the page when it went further than this.
constexpr float kPageFlipOffset = 100.0f;
// The rubber band: a step beyond a bound of d points moves by d x 50 / (excess + 50).
constexpr float kRubberBand = 50.0f;
// Far below the z order the items are added with, so the background is drawn behind them.
constexpr int kBackgroundZ = -1000;

} // namespace

int QXScrollLayer::s_scheduleNo = 0;

// --- QXScrollItem ------------------------------------------------------------------------

bool QXScrollItem::init(QXBase* content, float width, float height) {
    // An item needs both the content object and its node. The two are kept as separate pointers to
    // one thing: the node is used for position and visibility, the base for touches, textures and
    // selection.
    if (!content || !content->nodeInstance()) return false;
    content_ = content;
    node_ = content->nodeInstance();
    width_ = width;
    height_ = height;
    return true;
}

QXScrollItem* QXScrollItem::create(QXBase* content, float width, float height) {
    return ze::createObject<QXScrollItem>(content, width, height);
}

// An image that fails to load is logged and skipped, so the result may be shorter than the file
// list.
ze::RefVector<QXScrollItem> QXScrollItem::create(const std::vector<std::string>& files, float x, float y,
                                                  float scale) {
    ze::RefVector<QXScrollItem> items;
    for (size_t i = 0; i < files.size(); ++i) {
        QXSprite* sprite = QXSprite::create(files[i], true);
        if (!sprite) {
            qxLog("QXScrollItem: image cannot be loaded", files[i]);
            continue;
        }
        // The tag is the index in the file list, with gaps where an image failed. initWithItems
        // later replaces it with the index in the item list.
        sprite->setTag(static_cast<int>(i));
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        const ze::Size size = sprite->getContentScaleSize();
        items.pushBack(create(sprite, size.width, size.height));
    }
    return items;
}

// --- Construction ------------------------------------------------------------------------

QXScrollLayer::QXScrollLayer() {
    // The layer itself is dragged but not clicked. It swallows touches, while its items are told
    // not to, so a drag that begins on an item still reaches the layer.
    setMoveAble(true);
    setClickAble(false);
    setRelativeMove(false);
    setMoveEffect(false);
    setTouchSwallowsTouches(true);
}

QXScrollLayer::~QXScrollLayer() {
    onItemClick_ = nullptr;
    onPageChange_ = nullptr;
    onScrollStoped_ = nullptr;
    items_.clear();
}

QXHScrollLayer::QXHScrollLayer() { setVerticalMove(false); }

QXVScrollLayer::QXVScrollLayer() { setHorizontalMove(false); }

// --- Axis helpers ------------------------------------------------------------------------

float QXScrollLayer::axisPosition() const { return isHScrollbox() ? getPosition().x : getPosition().y; }

// Only the scroll axis changes. The other coordinate is the current one, so a motion built from
// this never shifts the layer sideways.
ze::Vec2 QXScrollLayer::withAxisPosition(float p) const {
    return isHScrollbox() ? ze::Vec2(p, getPosition().y) : ze::Vec2(getPosition().x, p);
}

float QXScrollLayer::axisScale() const { return isHScrollbox() ? getScaleX() : getScaleY(); }

float QXScrollLayer::itemExtent(const QXScrollItem* item) const {
    return isHScrollbox() ? item->getWidth() : item->getHeight();
}

float QXScrollLayer::getScrollContentLength() const { return isHScrollbox() ? contentWidth_ : contentHeight_; }

void QXScrollLayer::setScrollContentLength(float length) {
    if (isHScrollbox())
        contentWidth_ = length;
    else
        contentHeight_ = length;
}

void QXScrollLayer::computePageCount() {
    const float s = isHScrollbox() ? scrollRect_.size.width : scrollRect_.size.height;
    if (s <= 0) {
        // A view without size has no pages, and the division below must not be reached.
        pageCount_ = 0;
        return;
    }
    const float q = getScrollContentLength() / s;
    const float whole = std::floor(q);
    pageCount_ = std::max(0.0f, whole + (q - whole > 0.05f ? 1.0f : 0.0f));
}

// --- Building ----------------------------------------------------------------------------

void QXScrollLayer::initWithItems(const ze::RefVector<QXScrollItem>& items, const ze::Rect& scrollRect,
                                  const ze::Rect* touchRect, bool lazyPages, uint8_t clickOpacity,
                                  const ze::Color3B& clickColor, bool clickable, bool itemTouchAreaFromTouchRect,
                                  bool clip, float spacing) {
    const bool h = isHScrollbox();
    fromSubNodes_ = false;
    scrollRect_ = scrollRect;
    // Without a touch rectangle of its own the layer reacts on the whole visible area.
    // onItemClicked tests clicks against the same rectangle.
    touchRect_ = touchRect ? *touchRect : scrollRect;
    lazyPages_ = lazyPages;
    preSelectedItem_ = -2;
    selectedItem_ = -1;
    setCustomizeTouchRect(touchRect_, true);
    spacing_ = spacing < 0 ? 0 : spacing;
    const bool noEffect = clickOpacity == 255 && clickColor == ze::Color3B::WHITE;
    // Selection is made in onItemClicked, which is called only for clickable items, so selecting
    // on click forces them to be clickable.
    if (selectOnClick) clickable = true;

    // A caller may pass the layer's own list to lay it out again, in which case there is nothing
    // to copy.
    if (&items != &items_) items_ = items;
    // The contents are children being taken out and put back: they stay alive
    // through their items.
    removeAllChildrenWithCleanup(true);
    background_ = nullptr;
    if (items_.empty()) return;

    if (clip) setClipArea(scrollRect_, true);
    float cursor;
    // The cursor is the leading edge of the next item. It runs right from the left edge of the
    // view, or down from its top edge, since y grows upwards.
    if (h) {
        cursor = scrollRect_.origin.x;
        contentWidth_ = 0;
        contentHeight_ = scrollRect_.size.height;
    } else {
        cursor = scrollRect_.origin.y + scrollRect_.size.height;
        contentWidth_ = scrollRect_.size.width;
        contentHeight_ = 0;
    }
    ze::WeakPtr<ze::Node> self(this);
    for (size_t i = 0; i < items_.size(); ++i) {
        QXScrollItem* item = items_.at(i);
        ze::Node* n = item->getContentNode();
        QXBase* base = item->getContentBase();
        // The tag is the item's index from here on: getItemIndex and onItemClicked rely on it, so
        // it must not be used for anything else.
        n->setTag(static_cast<int>(i));
        float a;
        if (h) {
            // With spacing, the anchor is moved to the leading edge and the node sits right at the
            // cursor. Without it, the anchor stays and a is its distance from that edge: an item
            // 100 wide with anchor 0.5 is placed at cursor + 50.
            if (spacing_ > 0) {
                n->setAnchorPoint(ze::Vec2(0, n->getAnchorPoint().y));
                a = 0;
            } else {
                a = item->getWidth() * n->getAnchorPoint().x;
            }
            n->setPosition(cursor + a, n->getPosition().y);
            cursor += item->getWidth() + spacing_;
            contentWidth_ += item->getWidth() + spacing_;
        } else {
            if (spacing_ > 0) {
                n->setAnchorPoint(ze::Vec2(n->getAnchorPoint().x, 1));
                a = 0;
            } else {
                a = item->getHeight() * (1 - n->getAnchorPoint().y);
            }
            n->setPosition(n->getPosition().x, cursor - a);
            cursor -= item->getHeight() + spacing_;
            contentHeight_ += item->getHeight() + spacing_;
        }
        // Done after the anchor and position are set, so that the saved properties are those of
        // the finished layout.
        base->saveCurrentProperties();
        base->setTouchSwallowsTouches(false);
        // The items' priority is one below the layer's own number. A layer priority of 0 leaves
        // the items' priority alone.
        if (getTouchPriority() != 0) base->setTouchPriority(getTouchPriority() - 1);
        base->setClickAble(clickable);
        if (noEffect) {
            base->noClickMoveEffect();
        } else {
            base->setEffectOpacity(clickOpacity);
            base->setEffectColor(clickColor);
        }
        if (hasSelectedSuffix_)
            base->setSelectedSpriteSuffix(itemSelectedSuffix_.c_str(),
                                          itemSelectedFile_.empty() ? nullptr : itemSelectedFile_.c_str(), false);
        if (itemTouchAreaFromTouchRect && dynamic_cast<QXLayer*>(n)) {
            const ze::Vec2& p = n->getPosition();
            // The rectangle is relative to the item's position. An item 100 wide with anchor 0.5
            // is touched from -50 to 50 across, over the full height of the layer's touch
            // rectangle, even if its content is lower than that.
            if (h)
                base->setCustomizeTouchRect(
                    ze::Rect(-a, touchRect_.origin.y - p.y, item->getWidth(), touchRect_.size.height), true);
            else
                base->setCustomizeTouchRect(
                    ze::Rect(touchRect_.origin.x - p.x, -a, touchRect_.size.width, item->getHeight()), true);
        }
        if (clickable)
            base->setOnClick([self](ze::Node* node, QXTouchEvent* event) {
                // The item can be held elsewhere and outlive the layer, so the click handler keeps
                // only a weak pointer and does nothing once the layer is gone.
                if (auto* layer = static_cast<QXScrollLayer*>(self.get())) layer->onItemClicked(node, event);
            });
        addChild(n);
    }
    // The lengths were summed in the layer's own units. Positions and bounds are in the parent's,
    // hence the scale. The sum holds one spacing after the last item too: three items of 100 with
    // spacing 10 make 330.
    contentWidth_ *= getScaleX();
    contentHeight_ *= getScaleY();
    computePageCount();
    currentPage_ = previousPage_ = 0;
    // Lets loadFirstPageOnce show page 0 when the layer next enters the scene.
    firstPageLoaded_ = false;
}

// Makes items of the children already in place, without moving them. Each item's extent reaches
// halfway into the gaps to its neighbours, so the extents add up to the length of the content.
void QXScrollLayer::initWithSubNodes(bool clip) {
    const bool h = isHScrollbox();
    fromSubNodes_ = true;
    scrollRect_ = getBoundingBox();
    if (clip) setClipArea(scrollRect_, true);
    touchRect_ = scrollRect_;
    setCustomizeTouchRect(touchRect_, true);
    preSelectedItem_ = -2;
    selectedItem_ = -1;
    items_.clear();

    // A copy is sorted, so the layer's own child order stays as it is. The sort is stable:
    // children at the same coordinate keep that order.
    std::vector<ze::Node*> children(getChildren().begin(), getChildren().end());
    std::stable_sort(children.begin(), children.end(), [h](ze::Node* a, ze::Node* b) {
        return h ? a->getPosition().x < b->getPosition().x : a->getPosition().y > b->getPosition().y;
    });
    const ze::Size size = getContentSize();
    float previousEdge = 0;
    float maxRight = 0, minBottom = 99999;
    for (size_t k = 0; k < children.size(); ++k) {
        ze::Node* child = children[k];
        QXBase* base = convertToQXBase(child);
        if (!base) continue;
        const ze::Rect box = child->getBoundingBox();
        const bool lastChild = k + 1 == children.size();
        const ze::Rect next = lastChild ? box : children[k + 1]->getBoundingBox();
        const bool firstItem = items_.empty();
        QXScrollItem* item;
        if (h) {
            // With boxes at 10 to 110 and 130 to 230, the first item runs from 0 to 120 and the
            // second from 120 to 230, giving widths of 120 and 110.
            const float start = firstItem ? 0 : (previousEdge + box.getMinX()) / 2;
            const float end = lastChild ? box.getMaxX() : (box.getMaxX() + next.getMinX()) / 2;
            previousEdge = box.getMaxX();
            maxRight = std::max(maxRight, box.getMaxX());
            item = QXScrollItem::create(base, end - start, size.height);
        } else {
            // The same from the top down: start is the upper edge and end the lower one, so the
            // height is start - end.
            const float start = firstItem ? size.height : (previousEdge + box.getMaxY()) / 2;
            const float end = lastChild ? box.getMinY() : (box.getMinY() + next.getMaxY()) / 2;
            previousEdge = box.getMinY();
            minBottom = std::min(minBottom, box.getMinY());
            item = QXScrollItem::create(base, size.width, start - end);
        }
        base->setTouchSwallowsTouches(false);
        if (getTouchPriority() != 0) base->setTouchPriority(getTouchPriority() - 1);
        child->setTag(static_cast<int>(items_.size()));
        items_.pushBack(item);
    }
    if (h) {
        contentWidth_ = maxRight * getScaleX();
        contentHeight_ = scrollRect_.size.height;
    } else {
        contentWidth_ = scrollRect_.size.width;
        // Measured from the top of the view to the lowest child. With a view of 400, scale 1 and a
        // lowest edge at -200, the height is 600.
        contentHeight_ = items_.empty() ? 0 : scrollRect_.size.height - minBottom * getScaleY();
    }
    // The present position counts as the start of page 0. The bounds and page numbers are measured
    // from it.
    firstPagePosition_ = getPosition();
    computePageCount();
    currentPage_ = previousPage_ = 0;
    firstPageLoaded_ = false;
}

// --- Bounds and pages --------------------------------------------------------------------

float QXScrollLayer::getMaxPosition() const {
    // A horizontal layer starts at its highest x and moves left to show later items. A vertical
    // one starts at its lowest y and moves up, so first and last space swap ends between the two.
    if (isHScrollbox()) return firstPagePosition_.x + firstSpace_;
    const float y = firstPagePosition_.y;
    // With y = 0, 600 of content and a view of 400, the layer may rise to 200. Content shorter
    // than the view leaves y itself as the bound.
    return std::max(y, y + contentHeight_ - scrollRect_.size.height) + lastSpace_;
}

float QXScrollLayer::getMinPosition() const {
    if (isHScrollbox()) {
        const float x = firstPagePosition_.x;
        // With x = 0, 1000 of content and a view of 400 the lowest position is -600. Short content
        // keeps x, so the lower bound never passes the start.
        return std::min(x, x - (contentWidth_ - scrollRect_.size.width)) - lastSpace_;
    }
    return firstPagePosition_.y - firstSpace_;
}

ze::Vec2 QXScrollLayer::getLastPagePosition() const {
    return isHScrollbox() ? ze::Vec2(getMinPosition(), getPosition().y) : ze::Vec2(getPosition().x, getMaxPosition());
}

// The page is a fraction while between pages: with a view of 400 and the layer 600 past its start
// it is 1.5. The upper end is limited to the last page, but a layer pulled back before its start
// gives a negative page.
float QXScrollLayer::getPageFromPosition(float position) const {
    const bool h = isHScrollbox();
    const float s = h ? scrollRect_.size.width : scrollRect_.size.height;
    if (s <= 0) return 0;
    const float page = h ? (firstPagePosition_.x - position) / s : (position - firstPagePosition_.y) / s;
    return page >= pageCount_ ? pageCount_ - 1 : page;
}

float QXScrollLayer::getCurrentPage() const { return pageMode ? currentPage_ : getPageFromPosition(axisPosition()); }

// Finds the items of a page by adding up extents. With items of 100, no spacing, scale 1 and a
// view of 250, page 1 covers 250 to 499: item 2 shows only half and is left to page 0, so first is
// 3, last is 4 and the offset is 300.
void QXScrollLayer::getPageItems(float page, int& first, int& last, float& pagePosition) const {
    const bool h = isHScrollbox();
    const float s = h ? scrollRect_.size.width : scrollRect_.size.height;
    const float scale = axisScale();
    // The end is one point short, so an item that ends exactly on the page border closes the page
    // and the next one is not counted in.
    const float start = s * page, end = s * (page + 1) - 1;
    first = -1;
    last = -1;
    pagePosition = 0;
    float a = 0, b = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const float extent = itemExtent(items_.at(i));
        const float e = extent * scale;
        const float step = (extent + spacing_) * scale;
        a += step;
        b += e;
        if (first < 0 && b - start > e * 0.5f) {
            first = static_cast<int>(i);
            // The offset is where the item begins, with the start position worked in. For a
            // horizontal layer the sign is reversed, and callers negate it to get a position.
            pagePosition = a - step + (h ? -firstPagePosition_.x : firstPagePosition_.y);
        }
        if (a >= end) {
            last = static_cast<int>(i);
            break;
        }
    }
    // The content ended before the page did, so the page reaches to the last item. An empty list
    // gives -1.
    if (last < 0) last = static_cast<int>(items_.size()) - 1;
}

int QXScrollLayer::getCurrentPageFirstItem() const {
    int first, last;
    float position;
    getPageItems(getCurrentPage(), first, last, position);
    return first;
}

// Shows and loads the page with its two neighbours and hides the other items, so the next drag in
// either direction finds its items ready. At the first and last page the page itself stands in for
// the absent neighbour.
void QXScrollLayer::lazyLoadPage(float page, bool async) {
    int first, last, unused;
    float position;
    getPageItems(page <= 0 ? page : page - 1, first, unused, position);
    getPageItems(page >= pageCount_ - 1 ? page : page + 1, unused, last, position);
    // No item begins on the earlier page, so everything from item 0 on is kept.
    if (first < 0) first = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        QXScrollItem* item = items_.at(i);
        const int k = static_cast<int>(i);
        if (k >= first && k <= last) {
            item->getContentBase()->loadSpriteTexture(async);
            item->getContentNode()->setVisible(true);
        } else {
            item->getContentNode()->setVisible(false);
        }
    }
}

// Goes to a page and reports the change. With scroll animation on, a page out of range is held at
// the nearest end. With it off, paging wraps round: before page 0 comes the last page and after
// the last comes page 0.
void QXScrollLayer::showPage(float page, bool lazy, bool animated) {
    ze::RefPtr<ze::Node> keepAlive(this);  // the callbacks may remove the layer
    if (pageScrollAni_) {
        if (page >= pageCount_) page = pageCount_ - 1;
        if (page < 0) page = 0;
    } else {
        if (page < 0) page = pageCount_ - 1;
        else if (page >= pageCount_) page = 0;
        // With no pages at all the wrap gives -1, which becomes page 0.
        if (page < 0) page = 0;
    }
    // Set before any callback runs, so a handler that asks for the current page gets the new one.
    currentPage_ = page;
    int first, last;
    float position;
    getPageItems(page, first, last, position);
    // No item begins on the page: the layer stays where it is.
    if (first < 0) position = isHScrollbox() ? -axisPosition() : axisPosition();
    // Comes before the move, so the items of the new page are visible while it slides in.
    if (lazyPages_) lazyLoadPage(page, lazy);
    const float target = isHScrollbox() ? -position : position;
    if (pageScrollAni_ && animated) {
        // The stop event is the last step of the sequence, so here it follows the page change
        // event. Without animation it is sent first, in the other branch.
        runScrollAction(ze::Sequence::create(
            ze::EaseSineOut::create(ze::MoveTo::create(kPageTime, withAxisPosition(target))),
            ze::CallFunc::create([this] { onScrollActionEndCallback(); })));
    } else {
        // A motion still running would go on and overwrite the position set here.
        stopActionByTag(kScrollActionTag);
        setPosition(withAxisPosition(target));
        doEventScrollStoped(this);
    }
    if (currentPage_ != previousPage_) {
        const int now = static_cast<int>(currentPage_), before = static_cast<int>(previousPage_);
        if (QXTrackBar* bar = getPageChangedTrackbar()) bar->setSelectIndex(now);
        if (onPageChange_) {
            // The handler is called through a copy, since it may replace or clear onPageChange_
            // while it runs.
            PageChangeHandler handler = onPageChange_;
            handler(this, now, before);
        }
    }
    previousPage_ = currentPage_;
    firstPageLoaded_ = true;
}

void QXScrollLayer::showLast(bool lazy, bool animated) {
    if (pageMode) {
        showPage(pageCount_ - 1, lazy, animated);
        return;
    }
    // Without pages the layer jumps to its end bound. The settle step then finds it within bounds,
    // so it only loads the items there and sends the stop event.
    setPosition(withAxisPosition(isHScrollbox() ? getMinPosition() : getMaxPosition()));
    updateScrollPosition(0, 0);
}

void QXScrollLayer::loadFirstPageOnce(bool lazy, bool animated) {
    // onEnter calls this each time the layer enters a scene. The flag keeps a layer that comes
    // back on the page it was showing.
    if (!firstPageLoaded_) showPage(currentPage_, lazy, animated);
}

void QXScrollLayer::showPageAndHideOther(float page) {
    showPage(page, lazyPages_, false);
    int first, last;
    float position;
    // Asks for currentPage_ and not page, since showPage may have limited or wrapped the number.
    getPageItems(currentPage_, first, last, position);
    for (size_t i = 0; i < items_.size(); ++i) {
        const int k = static_cast<int>(i);
        if (k < first || k > last) items_.at(i)->getContentNode()->setVisible(false);
    }
}

float QXHScrollLayer::getItemScrollPosition(int index) const {
    float total = 0;
    for (int i = 0; i <= index && i < getItemCount(); ++i) total += itemExtent(items_.at(i)) + spacing_;
    total *= getScaleX();
    return -std::max(total, getMinPosition());
}

float QXVScrollLayer::getItemScrollPosition(int index) const {
    float total = 0;
    for (int i = 0; i <= index && i < getItemCount(); ++i) total += itemExtent(items_.at(i)) + spacing_;
    total *= getScaleY();
    return std::min(total, getMaxPosition());
}

// --- Rectangles and lengths --------------------------------------------------------------

void QXScrollLayer::setScrollRect(const ze::Rect& rect) {
    scrollRect_ = rect;
    touchRect_ = rect;
    // The clip state is read first and put back after setClipArea, so a new rectangle neither
    // turns clipping on nor off.
    const bool clipping = isClipAreaEnabled();
    setClipArea(rect, true);
    setClipEnabled(clipping);
    setCustomizeTouchRect(touchRect_, true);
    updateScrollPosition(0, 0);
}

void QXScrollLayer::resetScrollRectWithBoundingBox() {
    // Must come before setScrollRect, which ends with a settle step that measures the bounds from
    // this position.
    firstPagePosition_ = getPosition();
    setScrollRect(getBoundingBox());
}

void QXScrollLayer::setScrollFirstLastSpace(float first, float last) {
    firstSpace_ = first;
    lastSpace_ = last;
    updateScrollPosition(0, 0);
}

// Call after an item's size has changed. The length is summed anew and a layer now out of bounds
// is brought back, unless scrolling is paused.
void QXScrollLayer::refreshScrollContent() {
    float total = 0;
    for (size_t i = 0; i < items_.size(); ++i) total += itemExtent(items_.at(i)) + spacing_;
    setScrollContentLength(total * axisScale());
    if (!paused_) updateScrollPosition(0, 0);
}

void QXScrollLayer::setLimitScroll(bool on, float roomAfterEnd, float roomBeforeStart) {
    limitScroll_ = on;
    if (!on) {
        setMoveAbleRect(ze::Rect());
        return;
    }
    // Bounds of -600 and 0 with 20 of room on each side give a range that starts at -620 and is
    // 640 long. It is worked out once, so call this again when the content length changes.
    const float lo = getMinPosition() - roomBeforeStart;
    const float length = getMaxPosition() - getMinPosition() + roomAfterEnd + roomBeforeStart;
    if (isHScrollbox())
        setMoveAbleRect(ze::Rect(lo, -10000, length, 20000));
    else
        setMoveAbleRect(ze::Rect(-10000, lo, 20000, length));
}

// --- The settle step ---------------------------------------------------------------------

void QXScrollLayer::runScrollAction(ze::FiniteTimeAction* motion) {
    // The shared tag keeps one scroll motion at a time. Stopping the old one also drops the
    // callback at its end, so an interrupted motion sends no stop event.
    stopActionByTag(kScrollActionTag);
    motion->setTag(kScrollActionTag);
    runAction(motion);
}

void QXScrollLayer::onScrollActionEndCallback() { doEventScrollStoped(this); }

// Brings the layer to rest after a drag, given the distance and duration of that drag. Calls with
// 0 and 0 just pull it back into bounds or onto its page after a change of layout.
void QXScrollLayer::updateScrollPosition(float offset, int64_t durationMs) {
    if (!pageScrollAni_) return;
    const bool h = isHScrollbox();
    if (pageMode) {
        // Dragging left shows the next page of a horizontal layer, but dragging down, also
        // negative, shows the previous page of a vertical one. A drag of exactly 100 does not flip
        // and slides back to the current page.
        if (offset < -kPageFlipOffset)
            h ? showNextPage() : showPrevPage();
        else if (offset > kPageFlipOffset)
            h ? showPrevPage() : showNextPage();
        else
            showCurrPage(true);
        return;
    }
    const float lo = getMinPosition(), hi = getMaxPosition();
    const ze::Size win = ze::Director::getInstance()->getWinSize();
    const float window = h ? win.width : win.height;
    const float p = axisPosition();
    auto moveTo = [this](float duration, float to) { return ze::MoveTo::create(duration, withAxisPosition(to)); };
    auto ending = [this] { return ze::CallFunc::create([this] { onScrollActionEndCallback(); }); };
    float final = p;
    // A flick is a drag of more than 30 points in under 300 ms. Slower or shorter drags get no
    // inertia. The lower limit of 1 ms also keeps the division below from dividing by zero.
    const bool flick = durationMs >= 1 && durationMs <= 299 && std::fabs(offset) > 30;
    if (flick) {
        // A whole-number division: 80 ms gives a factor of 2, 101 to 200 ms a factor of 1, and
        // longer flicks 0, which leaves the layer where it was let go.
        const float k = static_cast<float>(200 / durationMs);
        // However fast the flick, the target lies no more than one window beyond a bound.
        const float target = std::max(lo - window, std::min(hi + window, p + k * offset));
        // With a lower bound of -600, a layer at -550 flicked by -60 in 80 ms aims at -670. It
        // runs on to -650, then glides back to -600.
        if (target < lo || target > hi) {
            const float bound = target < lo ? lo : hi;
            const float beyond = target < lo ? lo - kOvershoot : hi + kOvershoot;
            // A limited layer may not leave its bounds, so an empty delay takes the place of the
            // overshoot and it glides straight to the bound.
            ze::FiniteTimeAction* overshoot =
                limitScroll_ ? static_cast<ze::FiniteTimeAction*>(ze::DelayTime::create(0))
                             : ze::EaseSineIn::create(moveTo(kOvershootTime, beyond));
            runScrollAction(ze::Sequence::create(overshoot, ze::EaseSineOut::create(moveTo(kGlideTime, bound)),
                                                 ending()));
            final = bound;
        } else {
            runScrollAction(ze::Sequence::create(ze::EaseSineOut::create(moveTo(kGlideTime, target)), ending()));
            final = target;
        }
    } else if (p < lo || p > hi) {
        // Let go beyond a bound without a flick, the layer just returns to that bound.
        final = p < lo ? lo : hi;
        runScrollAction(ze::Sequence::create(ze::EaseSineOut::create(moveTo(kReturnTime, final)), ending()));
    } else {
        // Already at rest within bounds: no motion will run, so the stop event is sent at once.
        doEventScrollStoped(this);
    }
    // Uses the place where the layer will rest, not where it is now, so the items are loading
    // before the motion gets there.
    if (lazyPages_) lazyLoadPage(getPageFromPosition(final), true);
}

// --- Touches -----------------------------------------------------------------------------

ze::Vec2 QXScrollLayer::touchInParent(const QXTouchEvent* event) const {
    // Without a touch the last point is returned, so the step worked out from it is zero.
    if (!event->touch) return lastTouchPoint_;
    const ze::Vec2 world = event->touch->getLocation();
    // Points are taken in the parent's space because the layer moves under the finger. In its own
    // space the same finger position would change with each move.
    return getParent() ? getParent()->convertToNodeSpace(world) : world;
}

bool QXScrollLayer::containsTouchLocation(ze::Touch* touch) {
    if (!touch) return false;
    if (!hasCustomizeTouchRect()) return QXBase::containsTouchLocation(touch);
    const ze::Vec2 world = touch->getLocation();
    if (!isCustomizeTouchRectInNodeSpace()) return getCustomizeTouchRect().containsPoint(world);
    // The node space of the rectangle is the parent's, so the touch area stays in place like a
    // window while the layer scrolls behind it.
    const ze::Vec2 p = getParent() ? getParent()->convertToNodeSpace(world) : world;
    return getCustomizeTouchRect().containsPoint(p);
}

bool QXScrollLayer::doEventTouchAble(ze::Node* node, QXTouchEvent* event) {
    // A finger put down catches the layer in mid-motion. Left running, the motion would fight with
    // the drag.
    stopActionByTag(kScrollActionTag);
    lastTouchPoint_ = touchInParent(event);
    return QXBase::doEventTouchAble(node, event);
}

// Within bounds the position already in the event stands. Beyond them it is replaced by a smaller
// step from the current position, which slows the layer the further out it is.
bool QXScrollLayer::doEventWillMoveTo(ze::Node* node, QXTouchEvent* event) {
    if (!limitScroll_) {
        const bool h = isHScrollbox();
        const ze::Vec2 now = touchInParent(event);
        const float d = h ? now.x - lastTouchPoint_.x : now.y - lastTouchPoint_.y;
        // Stored on each move, also within bounds, so the first step past a bound is one move and
        // not the whole drag so far.
        lastTouchPoint_ = now;
        const float p = axisPosition(), lo = getMinPosition(), hi = getMaxPosition();
        if (p < lo || p > hi) {
            const float bound = p < lo ? lo : hi;
            // At 50 points beyond the bound a finger step of 10 moves the layer by 10 x 50 / 100 =
            // 5. The same damping applies on the way back.
            const float target = p + d * kRubberBand / (std::fabs(p - bound) + kRubberBand);
            if (h)
                event->position.x = target;
            else
                event->position.y = target;
        }
    }
    return QXBase::doEventWillMoveTo(node, event);
}

void QXScrollLayer::doEventMoveEnded(ze::Node* node, QXTouchEvent* event) {
    // A handler run from here may remove the layer, which must live until the settle step is done.
    ze::RefPtr<ze::Node> keepAlive(this);
    QXBase::doEventMoveEnded(node, event);
    if (isEnabled() && !paused_)
        updateScrollPosition(isHScrollbox() ? event->touchOffset.x : event->touchOffset.y, event->elapsedMs);
}

void QXScrollLayer::onItemClicked(ze::Node* node, QXTouchEvent* event) {
    ze::RefPtr<ze::Node> keepAlive(this);
    // A click without a touch has only a position in the layer's own space, which is taken to
    // world space to be tested like the others.
    const ze::Vec2 world = event->touch ? event->touch->getLocation() : convertToWorldSpace(event->position);
    const ze::Vec2 p = getParent() ? getParent()->convertToNodeSpace(world) : world;
    // Items scrolled out of the view still exist and can be hit, so clicks outside the touch
    // rectangle are dropped.
    if (!touchRect_.containsPoint(p)) return;
    // Selected before the handler runs, so the handler already sees the new selection.
    if (selectOnClick) setSelectedItem(node->getTag());
    if (onItemClick_) {
        ItemClickHandler handler = onItemClick_;
        handler(node, event);
    }
}

// --- Items and control -------------------------------------------------------------------

QXScrollItem* QXScrollLayer::getItem(int index) const {
    return index >= 0 && index < getItemCount() ? items_.at(static_cast<size_t>(index)) : nullptr;
}

// Reads the tag and does not search the list, so it is meaningful only for the content nodes of
// this layer's items.
int QXScrollLayer::getItemIndex(ze::Node* node) const { return node ? node->getTag() : -1; }

QXScrollItem* QXScrollLayer::getItem(ze::Node* node) const { return getItem(getItemIndex(node)); }

// An index without an item, such as -1, clears the selection. The old item is switched off first,
// so choosing the same item again leaves it selected.
void QXScrollLayer::setSelectedItem(int index) {
    preSelectedItem_ = selectedItem_;
    if (QXScrollItem* old = getItem(selectedItem_)) old->getContentBase()->setIsSelected(false);
    selectedItem_ = index;
    if (QXScrollItem* item = getItem(index)) item->getContentBase()->setIsSelected(true);
}

// Only stored here. Items receive the suffix in initWithItems, so set it before building.
void QXScrollLayer::setSpriteItemSelectedSuffix(const std::string& suffix, const std::string& file) {
    hasSelectedSuffix_ = !suffix.empty();
    itemSelectedSuffix_ = suffix;
    itemSelectedFile_ = file;
}

// Replaces the earlier background; null just removes it. initWithItems takes out all children, the
// background included, so call this after it.
void QXScrollLayer::setBackground(QXBase* background, float x, float y) {
    if (ze::Node* old = background_.get()) old->removeFromParentAndCleanup(true);
    background_ = nullptr;
    ze::Node* node = background ? background->nodeInstance() : nullptr;
    if (!node) return;
    node->setPosition(x, y);
    addChild(node, kBackgroundZ);
    background_ = node;
}

void QXScrollLayer::lockLayerJsonBackground() {
    if (!hasProtectedNode()) return;
    backgroundLocked_ = true;
    // The background is held in place by update, which has to be scheduled to run each frame.
    scheduleUpdate();
}

void QXScrollLayer::update(float dt) {
    QXLayer::update(dt);
    // The background needs a new position only when the layer has moved or scaled.
    if (!backgroundLocked_ || !isTransformUpdated() || !hasProtectedNode()) return;
    const ze::Vec2 centre(scrollRect_.getMidX(), scrollRect_.getMidY());
    // The centre of the view is fixed in the parent's space. Converted to the layer's own space it
    // moves against the scroll: at scale 1, a layer shifted by -300 puts the background at +300,
    // so it appears to stand still.
    const ze::Vec2 local = getParentToNodeTransform().transformPoint(centre);
    for (ze::Node* child : ze::Node::getProtectedNode()->getChildren())
        if (child->getTag() == kJsonBackgroundTag) child->setPosition(local);
}

void QXScrollLayer::pauseScroll() {
    // Besides blocking touches, the flag keeps refreshScrollContent and the end of a running drag
    // from starting a settle motion.
    paused_ = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

void QXScrollLayer::resumeScroll() {
    // Scrolling stays paused until the timer fires a tenth of a second later, so code that runs
    // right after this call still finds the layer paused.
    scheduleOnce([this](float) { onResumeScrollTimer(); }, 0.1f, "onResumeScrollTimer");
}

void QXScrollLayer::onResumeScrollTimer() {
    paused_ = false;
    // pauseScroll turned off both directions; only the one this layer scrolls in is turned on
    // again.
    if (isHScrollbox())
        setHorizontalMove(true);
    else
        setVerticalMove(true);
    setEnabled(true, false);
}

// Also decides whether the layer can be dragged. Turned off, pages change only through calls, at
// once and wrapping round at the ends.
void QXScrollLayer::setIsPageScrollAni(bool on) {
    pageScrollAni_ = on;
    setMoveAble(on);
}

void QXScrollLayer::setPageChangedTrackbar(QXTrackBar* bar) {
    pageIndicator_ = bar;
    if (!bar) return;
    // The count is copied once, so attach the bar after the layer is built and again when the
    // number of pages changes. A single page needs no indicator and hides it.
    bar->setCount(static_cast<int>(pageCount_));
    bar->setSelectIndex(static_cast<int>(getCurrentPage()));
    bar->setVisible(pageCount_ > 1);
}

QXTrackBar* QXScrollLayer::getPageChangedTrackbar() const { return dynamic_cast<QXTrackBar*>(pageIndicator_.get()); }

void QXScrollLayer::doEventScrollStoped(ze::Node*) {
    if (onScrollStoped_) {
        // Called through a copy, as the handler may clear or replace itself.
        LayerHandler handler = onScrollStoped_;
        handler(this);
    }
}

// --- Lifecycle ---------------------------------------------------------------------------

void QXScrollLayer::onEnter() {
    QXLayer::onEnter();
    // Waits for the scene so that the first page is shown once, without animation, and with its
    // textures loaded in the background if pages are lazy.
    loadFirstPageOnce(true, false);
}

void QXScrollLayer::onExit() { QXLayer::onExit(); }
