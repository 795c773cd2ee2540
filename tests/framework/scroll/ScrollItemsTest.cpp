// Scroll layer items taken in and out on screen: tags change at once, the
// following items slide after the delay, and the completion (one per call,
// each under a key of its own) takes the new content in, refreshes the
// content length and calls back.
#include <string>
#include <vector>

#include "framework/QXScrollLayer.h"
#include "tests/framework/scroll/ScrollFixture.h"

using zt::ScrollTest;

namespace {

std::vector<float> xs(const QXScrollLayer* layer) {
    std::vector<float> out;
    for (QXScrollItem* item : layer->getItems()) out.push_back(item->getContentNode()->getPosition().x);
    return out;
}

std::vector<int> tags(const QXScrollLayer* layer) {
    std::vector<int> out;
    for (QXScrollItem* item : layer->getItems()) out.push_back(item->getContentNode()->getTag());
    return out;
}

} // namespace

TEST_F(ScrollTest, InsertionSlidesTheFollowingItemsAfterTheDelay) {
    QXHScrollLayer* layer = makeStrip<QXHScrollLayer>(5, 100, 100, 200, 100);
    step();
    int done = 0;
    QXLayer* content = itemContent(100, 100, 7);
    scene()->addChild(content);  // the caller flies it in from elsewhere
    content->setPosition(900, 7);
    const ze::Vec2 target = layer->insertItem(2, QXScrollItem::create(content, 100, 100), 0.3f,
                                              [&](QXScrollLayer*) { ++done; }, 0.2f);
    // Halfway along the new slot, at the content's own height.
    EXPECT_EQ(target, ze::Vec2(250, 7));
    EXPECT_EQ(tags(layer), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    runFor(0.15);
    EXPECT_EQ(xs(layer), (std::vector<float>{0, 100, 900, 200, 300, 400}));
    runFor(0.4);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(xs(layer), (std::vector<float>{0, 100, 250, 300, 400, 500}));
    EXPECT_EQ(content->getParent(), layer);
    EXPECT_EQ(content->getSavedPosition(), ze::Vec2(250, 7));
    EXPECT_EQ(layer->getItem(3)->getContentBase()->getSavedPosition(), ze::Vec2(300, 0));
    EXPECT_FLOAT_EQ(layer->getScrollContentLength(), 600);
    EXPECT_EQ(layer->getMinPosition(), -400);
    EXPECT_EQ(layer->getPageCount(), 3);  // not recomputed
}

TEST_F(ScrollTest, InsertionIndicesAndSimultaneousInsertions) {
    QXHScrollLayer* layer = makeStrip<QXHScrollLayer>(2, 100, 100, 200, 100);
    step();
    std::vector<std::string> done;
    QXLayer* front = itemContent(60, 40);
    QXLayer* back = itemContent(60, 40);
    const int before = QXScrollLayer::s_scheduleNo;
    const ze::Vec2 atFront = layer->insertItem(-3, QXScrollItem::create(front, 100, 100), 0.1f,
                                               [&](QXScrollLayer*) { done.push_back("front"); }, 0);
    const ze::Vec2 atBack = layer->insertItem(99, QXScrollItem::create(back, 100, 100), 0.1f,
                                              [&](QXScrollLayer*) { done.push_back("back"); }, 0);
    EXPECT_EQ(QXScrollLayer::s_scheduleNo, before + 2);
    // The first slot is filled from its start, the last up to its end.
    EXPECT_EQ(atFront, ze::Vec2(30, 0));
    EXPECT_EQ(atBack, ze::Vec2(300 + 100 - 30, 0));
    EXPECT_EQ(layer->getItem(0)->getContentNode(), front);
    EXPECT_EQ(layer->getItem(3)->getContentNode(), back);
    runFor(0.2);
    EXPECT_EQ(done, (std::vector<std::string>{"front", "back"}));
    EXPECT_EQ(tags(layer), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ScrollTest, RemovalSlidesTheOthersOverAKeptNode) {
    QXHScrollLayer* layer = makeStrip<QXHScrollLayer>(5, 100, 100, 200, 100);
    step();
    int done = 0;
    ze::Node* kept = layer->getItem(1)->getContentNode();
    layer->removeItem(1, 0.2f, false, [&](QXScrollLayer*) { ++done; });
    EXPECT_EQ(tags(layer), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(layer->getItemCount(), 4);
    runFor(0.3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(xs(layer), (std::vector<float>{0, 100, 200, 300}));
    // Not an item any more, but still a visible child where it was.
    EXPECT_EQ(kept->getParent(), layer);
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(kept->getPosition().x, 100);
    EXPECT_FLOAT_EQ(layer->getScrollContentLength(), 400);

    // With the node: it leaves the layer.
    ze::WeakPtr<ze::Node> gone(layer->getItem(0)->getContentNode());
    layer->removeItem(layer->getItem(0), 0.1f, true, nullptr);
    runFor(0.2);
    EXPECT_FALSE(gone);
    EXPECT_EQ(xs(layer), (std::vector<float>{0, 100, 200}));

    // Nothing that is not an item: no slide, no callback.
    ze::RefPtr<QXScrollItem> stranger = QXScrollItem::create(itemContent(10, 10), 10, 10);
    ze::Node* badTag = itemContent(10, 10);
    badTag->setTag(17);
    layer->removeItem(-1, 0.1f, true, [&](QXScrollLayer*) { ++done; });
    layer->removeItem(3, 0.1f, true, [&](QXScrollLayer*) { ++done; });
    layer->removeItem(stranger.get(), 0.1f, true, [&](QXScrollLayer*) { ++done; });
    layer->removeItem(badTag, 0.1f, true, [&](QXScrollLayer*) { ++done; });
    runFor(0.2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(layer->getItemCount(), 3);
}
