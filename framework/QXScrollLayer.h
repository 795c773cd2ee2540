#pragma once
// Scroll layers: a QXLayer whose children are items laid out along one axis,
// scrolled by moving the layer itself inside a fixed scroll rectangle of its
// parent under a drag of the finger. A quick flick carries on with inertia,
// the content pulls like a rubber band beyond its ends and bounces back; in
// page mode a drag flips whole pages. Pages also drive lazy loading (only the
// current page and its neighbours are shown and loaded), an optional page
// indicator and a page-change callback. Items can be clicked and selected,
// and inserted or removed with slides while the layer is on screen.
//
// QXHScrollLayer lays its items out left to right and scrolls along x,
// QXVScrollLayer top to bottom along y. In what follows P is the layer's
// position on its axis, S the scroll rectangle's extent on it and L the
// content length (scaled by the layer's scale). Render thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefContainers.h"
#include "framework/QXLayer.h"

class QXTrackBar;
namespace ze {
class FiniteTimeAction;
class Touch;
}

// One item: its content (a framework node, a child of the layer) and its
// extent; only the extent along the layer's axis counts for the layout.
class QXScrollItem : public ze::Ref {
public:
    static QXScrollItem* create(QXBase* content, float width, float height);
    // For each file a QXSprite (premultiplied alpha) tagged with the file's
    // index, at (x, y) with that scale, in an item of its scaled size. Files
    // that do not load are skipped with a log line.
    static ze::RefVector<QXScrollItem> create(const std::vector<std::string>& files, float x, float y, float scale);

    QXBase* getContentBase() const { return content_; }
    ze::Node* getContentNode() const { return node_.get(); }
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    void setWidth(float width) { width_ = width; }
    void setHeight(float height) { height_ = height; }

    bool init(QXBase* content, float width, float height);

private:
    QXBase* content_ = nullptr;
    // The content stays alive while the item exists, even once it has left the layer.
    ze::RefPtr<ze::Node> node_;
    float width_ = 0, height_ = 0;
};

class QXScrollLayer : public QXLayer {
public:
    using ItemClickHandler = std::function<void(ze::Node*, QXTouchEvent*)>;
    using PageChangeHandler = std::function<void(QXScrollLayer*, int newPage, int oldPage)>;
    using LayerHandler = std::function<void(QXScrollLayer*)>;

    // Action tag of every scroll motion of the layer.
    static constexpr int kScrollActionTag = 3101;
    // Children of the protected node with this tag stay centred while the items scroll.
    static constexpr int kJsonBackgroundTag = 32020;
    // Numbers the completion keys of insertions and removals (all layers).
    static int s_scheduleNo;

    // --- Building ---------------------------------------------------------------------------
    // Replaces the items and children and lays them out from the scroll
    // rectangle's start (rectangles in the parent's space; a null touch
    // rectangle is the scroll rectangle). Items get no press effect when the
    // click opacity is 255 and the colour white. A negative spacing counts as 0.
    void initWithItems(const ze::RefVector<QXScrollItem>& items, const ze::Rect& scrollRect, const ze::Rect* touchRect,
                       bool lazyPages, uint8_t clickOpacity, const ze::Color3B& clickColor, bool clickable,
                       bool itemTouchAreaFromTouchRect, bool clip, float spacing);
    // Makes items of the layer's own framework children, laid out where they
    // stand; the scroll rectangle is the layer's bounding box.
    void initWithSubNodes(bool clip);

    // --- Pages and positions ------------------------------------------------------------------
    // Pages are whole numbers; positions between pages are fractions.
    void showPage(float page, bool lazy, bool animated);
    void showCurrPage(bool animated) { showPage(currentPage_, true, animated); }
    void showNextPage() { showPage(currentPage_ + 1, true, true); }
    void showPrevPage() { showPage(currentPage_ - 1, true, true); }
    void showLast(bool lazy, bool animated);
    void loadFirstPageOnce(bool lazy, bool animated);
    // Shows the page at once and hides every item outside it.
    void showPageAndHideOther(float page);
    float getCurrentPage() const;
    float getPageCount() const { return pageCount_; }
    float getPageFromPosition(float position) const;
    // The first and last item of the page and where the page starts (the
    // layer's position on its axis that shows it, negated horizontally); the
    // first item is -1 when no item begins on the page.
    virtual void getPageItems(float page, int& first, int& last, float& pagePosition) const;
    int getCurrentPageFirstItem() const;
    void lazyLoadPage(float page, bool async);
    void setFirstPageLoaded(bool loaded) { firstPageLoaded_ = loaded; }
    bool isFirstPageLoaded() const { return firstPageLoaded_; }
    float getMinPosition() const;
    float getMaxPosition() const;
    const ze::Vec2& getFirstPagePosition() const { return firstPagePosition_; }
    void setFirstPagePosition(const ze::Vec2& position) { firstPagePosition_ = position; }
    ze::Vec2 getLastPagePosition() const;
    virtual float getItemScrollPosition(int index) const = 0;
    void setScrollRect(const ze::Rect& rect);
    void resetScrollRectWithBoundingBox();
    const ze::Rect& getScrollRect() const { return scrollRect_; }
    const ze::Rect& getTouchRect() const { return touchRect_; }
    void setScrollFirstLastSpace(float first, float last);
    void setScrollContentLength(float length);
    float getScrollContentLength() const;
    // The content length from the items, then the settle step (unless paused);
    // the page count stays.
    void refreshScrollContent();
    // On: drags are clamped between the scroll bounds widened by the two rooms;
    // no rubber band and no overshoot.
    void setLimitScroll(bool on, float roomAfterEnd = 0, float roomBeforeStart = 0);
    bool isLimitScroll() const { return limitScroll_; }
    // The settle step after a drag of offset o (points along the axis) over t
    // milliseconds; (0, 0) brings the layer back inside its bounds.
    void updateScrollPosition(float offset, int64_t durationMs);

    // --- Items and control ---------------------------------------------------------------------
    const ze::RefVector<QXScrollItem>& getItems() const { return items_; }
    QXScrollItem* getItem(int index) const;
    QXScrollItem* getItem(ze::Node* node) const;
    int getItemIndex(ze::Node* node) const;
    int getItemCount() const { return static_cast<int>(items_.size()); }
    void setSelectedItem(int index);
    int getSelectedItem() const { return selectedItem_; }
    int getPreSelectedItem() const { return preSelectedItem_; }
    // The pressed look given to items by initWithItems (copied).
    void setSpriteItemSelectedSuffix(const std::string& suffix, const std::string& file);
    // The previous background goes (with clean-up); the new one scrolls with
    // the items at z -1000. Null only removes.
    void setBackground(QXBase* background, float x, float y);
    void lockLayerJsonBackground();
    void pauseScroll();
    // Scrolling comes back 0.1 s later.
    void resumeScroll();
    bool isScrollPaused() const { return paused_; }
    void setIsPageScrollAni(bool on);
    bool getIsPageScrollAni() const { return pageScrollAni_; }
    void setPageChangedTrackbar(QXTrackBar* bar);
    QXTrackBar* getPageChangedTrackbar() const;
    void setOnItemClick(const ItemClickHandler& handler) { onItemClick_ = handler; }
    void setOnPageChange(const PageChangeHandler& handler) { onPageChange_ = handler; }
    void setOnScrollStoped(const LayerHandler& handler) { onScrollStoped_ = handler; }
    virtual void doEventScrollStoped(ze::Node* node);
    virtual bool isHScrollbox() const = 0;

    // --- Insertion and removal -------------------------------------------------------------------
    // Inserts the item at the index (clamped into 0 .. count); the following
    // items slide over by its extent in `duration` after `delay`. Answers where
    // the new content will sit; after delay + duration it is taken into the
    // layer there, the content length is refreshed and the callback runs.
    ze::Vec2 insertItem(int index, QXScrollItem* item, float duration, const LayerHandler& callback, float delay);
    ze::Vec2 addItem(QXScrollItem* item, float duration, const LayerHandler& callback, float delay);
    // Removes the item; the following ones slide back over its extent. With
    // removeNode its content leaves the layer, else it stays where it is.
    void removeItem(int index, float duration, bool removeNode, const LayerHandler& callback);
    void removeItem(QXScrollItem* item, float duration, bool removeNode, const LayerHandler& callback);
    // The node's tag is the index.
    void removeItem(ze::Node* node, float duration, bool removeNode, const LayerHandler& callback);

    // Public flags, as the document readers set them.
    bool pageMode = false;
    bool selectOnClick = false;

    // --- QXBase and the engine node --------------------------------------------------------------
    bool doEventTouchAble(ze::Node* node, QXTouchEvent* event) override;
    bool doEventWillMoveTo(ze::Node* node, QXTouchEvent* event) override;
    void doEventMoveEnded(ze::Node* node, QXTouchEvent* event) override;
    // Against the touch rectangle in the parent's space, which does not scroll.
    bool containsTouchLocation(ze::Touch* touch) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    ~QXScrollLayer() override;

protected:
    QXScrollLayer();
    // The layer's position on its axis, and the layer moved there.
    float axisPosition() const;
    ze::Vec2 withAxisPosition(float p) const;
    float axisScale() const;
    float itemExtent(const QXScrollItem* item) const;
    void computePageCount();
    // Starts a motion under the scroll tag, replacing the running one.
    void runScrollAction(ze::FiniteTimeAction* motion);
    void onScrollActionEndCallback();
    void onResumeScrollTimer();
    void onItemClicked(ze::Node* node, QXTouchEvent* event);
    ze::Vec2 touchInParent(const QXTouchEvent* event) const;

    ze::RefVector<QXScrollItem> items_;
    ze::Rect scrollRect_;
    ze::Rect touchRect_;
    float contentWidth_ = 0, contentHeight_ = 0;
    float spacing_ = 0;
    ze::Vec2 firstPagePosition_;
    float firstSpace_ = 0, lastSpace_ = 0;
    float pageCount_ = 0, currentPage_ = 0, previousPage_ = 0;
    bool pageScrollAni_ = true;
    bool lazyPages_ = false;
    bool fromSubNodes_ = false;
    bool firstPageLoaded_ = false;
    bool paused_ = false;
    bool limitScroll_ = false;
    int selectedItem_ = -1;
    int preSelectedItem_ = -2;
    bool hasSelectedSuffix_ = false;
    std::string itemSelectedSuffix_;
    std::string itemSelectedFile_;
    ze::WeakPtr<ze::Node> pageIndicator_;
    ze::WeakPtr<ze::Node> background_;
    ze::Vec2 lastTouchPoint_;
    bool backgroundLocked_ = false;
    ItemClickHandler onItemClick_;
    PageChangeHandler onPageChange_;
    LayerHandler onScrollStoped_;
};

// Built as the document readers build them: ze::createObject<QXHScrollLayer>()
// (a QXLayer's initialisation), then initWithItems or initWithSubNodes.
class QXHScrollLayer : public QXScrollLayer {
public:
    bool isHScrollbox() const override { return true; }
    float getItemScrollPosition(int index) const override;

    QXHScrollLayer();
};

class QXVScrollLayer : public QXScrollLayer {
public:
    bool isHScrollbox() const override { return false; }
    float getItemScrollPosition(int index) const override;

    QXVScrollLayer();
};
