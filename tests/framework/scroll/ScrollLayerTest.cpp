// Scroll layers: page counts, the settle step after a drag (flicks with their
// target, overshoot and bounce), the drag itself with its rubber band and
// limits, page mode, and item clicks.
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSprite.h"
#include "tests/framework/scroll/ScrollFixture.h"

using zt::ScrollTest;

TEST_F(ScrollTest, PageCountsFromTheContentLength) {
    // Content length in scroll lengths of 100: a rest above 0.05 makes a page.
    const std::pair<float, float> cases[] = {{50, 1}, {100, 1}, {204, 2}, {206, 3}, {250, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(makeStrip<QXHScrollLayer>(1, c.first, 50, 100, 50)->getPageCount(), c.second);
        EXPECT_EQ(makeStrip<QXVScrollLayer>(1, 50, c.first, 50, 100)->getPageCount(), c.second);
    }
    // Filled from children of which none is a framework node: no page.
    for (bool horizontal : {true, false}) {
        QXScrollLayer* layer = horizontal ? static_cast<QXScrollLayer*>(ze::createObject<QXHScrollLayer>())
                                          : static_cast<QXScrollLayer*>(ze::createObject<QXVScrollLayer>());
        layer->setContentSize(ze::Size(300, 300));
        layer->addChild(ze::Node::create());
        layer->initWithSubNodes(false);
        EXPECT_EQ(layer->getPageCount(), 0);
        EXPECT_EQ(layer->getItemCount(), 0);
    }
}

TEST_F(ScrollTest, FlickAndSettleTable) {
    // Ten items of 100 in a window of 200: the layer's x lies in [-800, 0].
    struct Case {
        float start, offset;
        int ms;
        bool limit;
        float final, lowest, highest;
        double seconds;  // until the stop is reported; 0 = at once
    } cases[] = {
        {-300, -100, 250, false, -300, -300, -300, 0.3},  // 200 / 250 = 0: no distance, still a motion
        {-300, -100, 100, false, -500, -500, -300, 0.3},  // 200 / 100 = 2
        {-300, -100, 150, false, -400, -400, -300, 0.3},  // 200 / 150 = 1
        {-300, -31, 100, false, -362, -362, -300, 0.3},
        {-300, -100, 300, false, -300, -300, -300, 0},    // too slow for a flick
        {-300, -100, 0, false, -300, -300, -300, 0},
        {-300, -30, 100, false, -300, -300, -300, 0},     // too short
        {-700, -200, 10, false, -800, -850, -700, 0.4},   // far past the end: overshoot 50, bounce
        {-700, -200, 10, true, -800, -800, -700, 0.3},    // limited: straight to the bound
        {-100, 200, 10, false, 0, -100, 50, 0.4},         // far past the start
        {50, 0, 0, false, 0, 0, 50, 0.2},                 // let go beyond a bound: back in 0.2 s
        {-900, 0, 0, false, -800, -900, -800, 0.2},
    };
    QXHScrollLayer* layer = makeStrip<QXHScrollLayer>(10, 100, 100, 200, 100);
    step();
    EXPECT_EQ(layer->getMinPosition(), -800);
    EXPECT_EQ(layer->getMaxPosition(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.offset) + " " + std::to_string(c.ms) +
                     (c.limit ? " limited" : ""));
        layer->setLimitScroll(c.limit);
        layer->setPosition(c.start, 0);
        stops_ = 0;
        layer->updateScrollPosition(c.offset, c.ms);
        float lowest = c.start, highest = c.start;
        if (c.seconds > 0) {
            watch(layer, c.seconds - 0.05, lowest, highest);
            EXPECT_EQ(stops_, 0);
            watch(layer, 0.1, lowest, highest);
        }
        EXPECT_EQ(stops_, 1);
        EXPECT_FLOAT_EQ(layer->getPosition().x, c.final);
        // Frames sample the turn of an overshoot: it is reached within half a
        // point, never passed.
        EXPECT_NEAR(lowest, c.lowest, 0.5);
        EXPECT_NEAR(highest, c.highest, 0.5);
        EXPECT_GE(lowest, c.lowest - 1e-3);
        EXPECT_LE(highest, c.highest + 1e-3);
        EXPECT_EQ(layer->getPosition().y, 0);
    }
}

TEST_F(ScrollTest, DragsFlickPullAndStayWithinLimits) {
    QXHScrollLayer* layer = makeStrip<QXHScrollLayer>(10, 100, 100, 200, 100);
    step();
    // A flick of -100 in 100 ms from -300 ends 200 further on.
    layer->setPosition(-300, 0);
    frameAt(0);
    down(0, 150, 50);
    step();
    frameAt(50);
    move(0, 100, 50);
    step();
    move(0, 50, 50);
    step();
    EXPECT_FLOAT_EQ(layer->getPosition().x, -400);
    frameAt(100);
    up(0, 50, 50);
    step();
    runFor(0.4);
    EXPECT_FLOAT_EQ(layer->getPosition().x, -600);

    // Beyond a bound the drag pulls like a rubber band: 100 more at 50 beyond
    // moves by 50. Let go, the layer returns.
    layer->setPosition(50, 0);
    frameAt(1000);
    down(0, 100, 50);
    step();
    move(0, 200, 50);
    step();
    EXPECT_FLOAT_EQ(layer->getPosition().x, 100);
    frameAt(2000);
    up(0, 200, 50);
    step();
    runFor(0.3);
    EXPECT_FLOAT_EQ(layer->getPosition().x, 0);

    // A touch outside the touch rectangle (the scroll rectangle) does nothing.
    down(0, 250, 50);
    step();
    move(0, 150, 50);
    step();
    up(0, 150, 50);
    step();
    EXPECT_FLOAT_EQ(layer->getPosition().x, 0);

    // Limited: the drag stops at the bound.
    layer->setLimitScroll(true);
    layer->setPosition(-20, 0);
    frameAt(3000);
    down(0, 100, 50);
    step();
    move(0, 200, 50);
    step();
    EXPECT_FLOAT_EQ(layer->getPosition().x, 0);
    up(0, 200, 50);
    step();

    // More room after the end lets the content go 50 further, and a layer
    // outside its bounds settles back at once.
    layer->setLimitScroll(false);
    layer->setScrollFirstLastSpace(0, 50);
    EXPECT_EQ(layer->getMinPosition(), -850);
    layer->setPosition(20, 0);
    layer->setScrollFirstLastSpace(0, 50);
    runFor(0.3);
    EXPECT_FLOAT_EQ(layer->getPosition().x, 0);
}

TEST_F(ScrollTest, VerticalLayersScrollUp) {
    // Ten items of 100 from the top of a window of 200: y lies in [0, 800].
    QXVScrollLayer* layer = makeStrip<QXVScrollLayer>(10, 100, 100, 100, 200);
    step();
    EXPECT_EQ(layer->getMinPosition(), 0);
    EXPECT_EQ(layer->getMaxPosition(), 800);
    EXPECT_FLOAT_EQ(layer->getItem(0)->getContentNode()->getPosition().y, 100);  // the top item
    layer->setPosition(0, 700);
    layer->updateScrollPosition(200, 10);
    float lowest = 700, highest = 700;
    watch(layer, 0.45, lowest, highest);
    EXPECT_NEAR(highest, 850, 0.5);
    EXPECT_LE(highest, 850 + 1e-3);
    EXPECT_FLOAT_EQ(layer->getPosition().y, 800);
    EXPECT_FLOAT_EQ(layer->getItemScrollPosition(2), 300);
    layer->showLast(false, false);
    EXPECT_FLOAT_EQ(layer->getPosition().y, 800);
}

TEST_F(ScrollTest, PageModeFlipsPastAHundredPoints) {
    std::vector<std::pair<int, int>> changes;
    QXHScrollLayer* h = makeStrip<QXHScrollLayer>(6, 100, 100, 200, 100);
    h->pageMode = true;
    h->setOnPageChange([&](QXScrollLayer*, int now, int before) { changes.emplace_back(now, before); });
    EXPECT_EQ(h->getPageCount(), 3);
    const std::pair<float, float> steps[] = {{-100, 0}, {-101, 1}, {100, 1}, {101, 0}, {101, 0}, {-101, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.first);
        h->updateScrollPosition(s.first, 50);
        runFor(0.35);
        EXPECT_EQ(h->getCurrentPage(), s.second);
        EXPECT_FLOAT_EQ(h->getPosition().x, -200 * s.second);
    }
    // Reported only when the page changed; the first display of page 0 is not.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 0}}));

    // Vertical layers flip the other way for the same sign.
    QXVScrollLayer* v = makeStrip<QXVScrollLayer>(6, 100, 100, 100, 200);
    v->pageMode = true;
    step();
    v->updateScrollPosition(101, 50);
    runFor(0.35);
    EXPECT_EQ(v->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(v->getPosition().y, 200);
    v->updateScrollPosition(-101, 50);
    runFor(0.35);
    EXPECT_EQ(v->getCurrentPage(), 0);

    // Without page animations pages wrap, jump, and the user cannot drag.
    h->setIsPageScrollAni(false);
    EXPECT_FALSE(h->isMoveAble());
    h->showPage(2, true, true);
    EXPECT_FLOAT_EQ(h->getPosition().x, -400);
    h->showNextPage();
    EXPECT_EQ(h->getCurrentPage(), 0);
    EXPECT_FLOAT_EQ(h->getPosition().x, 0);
    h->showPrevPage();
    EXPECT_EQ(h->getCurrentPage(), 2);
    h->updateScrollPosition(-500, 50);
    step();
    EXPECT_EQ(h->getCurrentPage(), 2);
}

TEST_F(ScrollTest, ItemClicksCountInsideTheTouchRectangle) {
    std::vector<int> clicks;
    auto* layer = ze::createObject<QXHScrollLayer>();
    layer->selectOnClick = true;
    ze::RefVector<QXScrollItem> items;
    for (int i = 0; i < 5; ++i) items.pushBack(QXScrollItem::create(itemContent(100, 100), 100, 100));
    layer->initWithItems(items, ze::Rect(0, 0, 200, 100), nullptr, false, 180, ze::Color3B::GRAY, false, false, false,
                         0);
    layer->setOnItemClick([&](ze::Node* node, QXTouchEvent*) { clicks.push_back(node->getTag()); });
    scene()->addChild(layer);
    step();

    frameAt(0);
    tap(150, 50);
    EXPECT_EQ(clicks, std::vector<int>{1});
    EXPECT_EQ(layer->getSelectedItem(), 1);
    EXPECT_TRUE(layer->getItem(1)->getContentBase()->isSelected());
    frameAt(1000);
    tap(50, 50);
    EXPECT_EQ(clicks, (std::vector<int>{1, 0}));
    EXPECT_EQ(layer->getPreSelectedItem(), 1);
    EXPECT_FALSE(layer->getItem(1)->getContentBase()->isSelected());

    // A drag across items clicks none; it scrolls the layer.
    frameAt(2000);
    down(0, 150, 50);
    step();
    move(0, 100, 50);
    step();
    move(0, 50, 50);
    step();
    frameAt(3000);
    up(0, 50, 50);
    step();
    EXPECT_EQ(clicks.size(), 2u);
    EXPECT_FLOAT_EQ(layer->getPosition().x, -100);

    // Item 2 now shows at 100..200 and item 3 at 200..300, past the window.
    frameAt(4000);
    tap(150, 50);
    frameAt(5000);
    tap(250, 50);
    EXPECT_EQ(clicks, (std::vector<int>{1, 0, 2}));
}

TEST_F(ScrollTest, ItemsFromTheLayersOwnChildren) {
    auto* layer = ze::createObject<QXHScrollLayer>();
    layer->setContentSize(ze::Size(400, 100));
    layer->setPosition(30, 20);
    for (float x : {300.0f, 0.0f, 150.0f}) {  // in another order than on screen
        QXLayer* child = itemContent(100, 100);
        child->setPositionX(x);
        layer->addChild(child);
    }
    ze::Node* plain = ze::Node::create();  // not a framework node: skipped
    plain->setPositionX(-50);
    layer->addChild(plain);
    layer->initWithSubNodes(true);
    ASSERT_EQ(layer->getItemCount(), 3);
    // Each item reaches halfway to its neighbours; the first starts at 0.
    const float widths[] = {125, 150, 125}, lefts[] = {0, 150, 300};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(layer->getItem(i)->getWidth(), widths[i]);
        EXPECT_EQ(layer->getItem(i)->getContentNode()->getPosition().x, lefts[i]);
        EXPECT_EQ(layer->getItem(i)->getContentNode()->getTag(), i);
    }
    EXPECT_FLOAT_EQ(layer->getScrollContentLength(), 400);
    EXPECT_EQ(layer->getScrollRect(), ze::Rect(30, 20, 400, 100));
    EXPECT_EQ(layer->getFirstPagePosition(), ze::Vec2(30, 20));
    EXPECT_EQ(layer->getPageCount(), 1);
    EXPECT_TRUE(layer->isClipAreaEnabled());
}

TEST_F(ScrollTest, LazyPagesShowOnlyTheCurrentPageAndItsNeighbours) {
    writePng("item.png", 100, 100, ze::Color4B(255, 0, 0, 255));
    auto* layer = ze::createObject<QXHScrollLayer>();
    ze::RefVector<QXScrollItem> items;
    for (int i = 0; i < 10; ++i) items.pushBack(QXScrollItem::create(QXSprite::spriteWithoutLoad("item.png"), 100, 100));
    layer->initWithItems(items, ze::Rect(0, 0, 200, 100), nullptr, true, 255, ze::Color3B::WHITE, false, false,
                         false, 0);
    layer->pageMode = true;
    scene()->addChild(layer);  // shows page 0: pages 0 and 1 load
    auto shown = [layer] {
        std::string out;
        for (QXScrollItem* item : layer->getItems()) {
            auto* sprite = static_cast<QXSprite*>(item->getContentNode());
            out += !sprite->isVisible() ? "." : (sprite->isSpriteLoaded() || sprite->isSpriteLoading()) ? "L" : "v";
        }
        return out;
    };
    EXPECT_EQ(shown(), "LLLL......");
    layer->showPage(2, true, false);
    EXPECT_EQ(shown(), "..LLLLLL..");
    // Pages already seen keep their textures; only their visibility changes.
    layer->showPage(4, true, false);
    EXPECT_EQ(shown(), "......LLLL");
    EXPECT_TRUE(static_cast<QXSprite*>(layer->getItem(2)->getContentNode())->isSpriteLoaded() ||
                static_cast<QXSprite*>(layer->getItem(2)->getContentNode())->isSpriteLoading());
}
