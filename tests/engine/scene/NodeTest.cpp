/*
 * Checks scene nodes from outside: each test builds a small tree, usually attaches it to the
 * fixture's running scene, advances frames with step() and compares a log, a counter or a computed
 * value with the expected one. Probe writes its lifecycle calls to the shared g_log, while Ticker
 * and DrawCounter count through a pointer into the test's own locals. The log outlives a single
 * test, so it is emptied in SetUp and again between phases of a test. Several tests also depend on
 * when references are dropped, because step() releases autoreleased nodes at the end of the frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"
#include "tests/support/SceneFixture.h"

namespace {

std::vector<std::string> g_log;

// Each override logs before it calls Node, and the Node call is what reaches the children. A
// parent's entry therefore comes before those of its children; logging after the base call would
// reverse the expected order.
struct Probe : ze::Node {
    static Probe* make(const std::string& n) {
        Probe* p = ze::createObject<Probe>();
        p->setName(n);
        return p;
    }
    void onEnter() override {
        g_log.push_back("enter " + getName());
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_log.push_back("entered " + getName());
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        g_log.push_back("exiting " + getName());
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        g_log.push_back("exit " + getName());
        Node::onExit();
    }
    void cleanup() override {
        g_log.push_back("cleanup " + getName());
        Node::cleanup();
    }
};

// Counts its steps; never ends.
struct Ticker : ze::ActionInterval {
    // Points at a counter owned by the test. It must be set before the first update, which
    // dereferences it, and must outlive the action.
    int* steps;
    // A duration of 100 s is far longer than the few frames stepped here, so the action is still
    // running whenever a test looks at it.
    explicit Ticker(int* s = nullptr) : steps(s) { initWithDuration(100); }
    bool init() { return true; }
    // The copy counts into the same int as the original, and the caller owns the reference that
    // new creates.
    Ticker* clone() const override { return new Ticker(steps); }
    void update(float) override { ++*steps; }
};

class NodeTest : public zt::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        g_log.clear();
    }
};

// The scene is already running and past its entrance, so addChild sends both enter phases at once.
// Each phase walks the whole subtree before the next one starts: p and c both enter before either
// gets "entered". Removal with cleanup makes three such walks: exiting, exit, cleanup.
TEST_F(NodeTest, LifecycleOrder) {
    Probe* parent = Probe::make("p");
    Probe* child = Probe::make("c");
    parent->addChild(child);
    scene()->addChild(parent);
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter p", "enter c", "entered p", "entered c"}));
    g_log.clear();

    // Added under a parent that already runs, so only the new node is notified; p and c must not
    // enter a second time.
    Probe* late = Probe::make("late");
    parent->addChild(late);
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter late", "entered late"}));
    g_log.clear();

    parent->removeFromParentAndCleanup(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"exiting p", "exiting c", "exiting late", "exit p", "exit c",
                                               "exit late", "cleanup p", "cleanup c", "cleanup late"}));
}

TEST_F(NodeTest, AChildWithAParentIsRefused) {
    ze::Node* a = ze::Node::create();
    ze::Node* b = ze::Node::create();
    ze::Node* c = ze::Node::create();
    a->addChild(c);
    // Must exist before the second addChild, since it is there to catch the message which that
    // call logs.
    ze::LogCapture capture;
    b->addChild(c);
    EXPECT_EQ(c->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_TRUE(capture.contains("already has a parent"));
}

// Rotation, uneven scale and two different skews are combined so that the inverse has to undo a
// general affine matrix, not just a rotation. The points are the origin, the far corner of the 40
// x 20 content and one outside it.
TEST_F(NodeTest, TransformsRoundTripAndRotateClockwise) {
    ze::Node* parent = ze::Node::create();
    parent->setPosition(100, 50);
    parent->setRotation(30);
    parent->setScale(2, 0.5f);
    ze::Node* child = ze::Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, -5);
    child->setRotationSkewX(15);
    child->setRotationSkewY(-10);
    parent->addChild(child);
    scene()->addChild(parent);

    for (ze::Vec2 p : {ze::Vec2(0, 0), ze::Vec2(40, 20), ze::Vec2(-3, 7.5f)}) {
        ze::Vec2 back = child->convertToNodeSpace(child->convertToWorldSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }

    ze::Node* r = ze::Node::create();
    r->setRotation(90);
    scene()->addChild(r);
    // With y pointing up, a clockwise quarter turn takes (1, 0) to (0, -1); a counter-clockwise
    // one would give (0, 1).
    ze::Vec2 w = r->convertToWorldSpace({1, 0});
    EXPECT_NEAR(w.x, 0, 1e-5);
    EXPECT_NEAR(w.y, -1, 1e-5);
}

TEST_F(NodeTest, AnchorAndBoundingBox) {
    ze::Node* n = ze::Node::create();
    n->setContentSize({100, 40});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 100);
    // The anchor lies 50, 20 into the 100 x 40 content, so the box starts at 200 - 50 = 150 and
    // 100 - 20 = 80.
    EXPECT_EQ(n->getBoundingBox(), ze::Rect(150, 80, 100, 40));
    n->setIgnoreAnchorPointForPosition(true);
    // With the anchor ignored, the position itself is the lower left corner.
    EXPECT_EQ(n->getBoundingBox(), ze::Rect(200, 100, 100, 40));
    n->setIgnoreAnchorPointForPosition(false);
    n->setScale(2);
    // Scaling works about the anchor: the offset doubles to 100, 40, giving the corner 100, 60 and
    // the size 200 x 80.
    EXPECT_EQ(n->getBoundingBox(), ze::Rect(100, 60, 200, 80));
    // (50, 20) is the anchor point in node space, and the AR variant measures from the anchor,
    // hence zero.
    EXPECT_EQ(n->convertToNodeSpaceAR(n->convertToWorldSpace({50, 20})), ze::Vec2(0, 0));
}

TEST_F(NodeTest, ChildrenSortStablyByZThenArrival) {
    ze::Node* root = ze::Node::create();
    const char* names[] = {"a", "b", "c", "d"};
    int zs[] = {1, -1, 1, 0};
    for (int i = 0; i < 4; ++i) root->addChild(ze::Node::create(), zs[i], names[i]);
    // The z stays 1, yet reordering counts as a new arrival, which puts a behind c among equals.
    // Children with negative z come before the node itself and the others after it, so b (-1)
    // precedes root and d (0) follows it.
    root->reorderChild(root->getChildByName("a"), 1);  // a now arrives after c
    std::vector<std::string> order;
    root->walkInDrawingOrder([&](ze::Node* n) { order.push_back(n == root ? "root" : n->getName()); });
    EXPECT_EQ(order, (std::vector<std::string>{"b", "root", "d", "c", "a"}));
}

TEST_F(NodeTest, OpacityAndColourCascade) {
    ze::Node* parent = ze::Node::create();
    ze::Node* child = ze::Node::create();
    parent->addChild(child);
    child->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);  // cascading is off by default
    parent->setCascadeOpacityEnabled(true);
    // 128 * 128 / 255 = 64.25, truncated to 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setOpacity(255);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setOpacity(0);
    parent->setCascadeOpacityEnabled(false);
    // The child's own 128 is kept apart from the displayed value, so it returns in full even after
    // the parent was at 0.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 128, 0});
    child->setColor({128, 255, 255});
    // Per channel: 128 * 255 / 255 = 128, 255 * 128 / 255 = 128 and 255 * 0 / 255 = 0.
    EXPECT_EQ(child->getDisplayedColor(), ze::Color3B(128, 128, 0));
}

// A subtree built first, with cascading on for opacity, colour, both or
// neither at different levels and a protected node, then added under a
// parent that cascades both: every node shows its own values times what its
// owner passes down, and each node's last colour refresh saw its final values.
struct ColourProbe : ze::Node {
    static ColourProbe* make(uint8_t opacity, ze::Color3B color, bool cascadeOpacity, bool cascadeColor) {
        ColourProbe* p = ze::createObject<ColourProbe>();
        p->setCascadeOpacityEnabled(cascadeOpacity);
        p->setCascadeColorEnabled(cascadeColor);
        p->setOpacity(opacity);
        p->setColor(color);
        return p;
    }
    // Overwrites the previous snapshot on each refresh, so a refresh that ran before the final
    // values were set, with none after it, leaves a stale snapshot that the test detects.
    void updateColor() override {
        seenOpacity = getDisplayedOpacity();
        seenColor = getDisplayedColor();
    }
    uint8_t seenOpacity = 0;
    ze::Color3B seenColor;
};

TEST_F(NodeTest, AddedSubtreeTakesCascadedOpacityAndColourOnce) {
    ColourProbe* root = ColourProbe::make(128, {255, 128, 64}, true, true);
    ColourProbe* a = ColourProbe::make(200, {128, 255, 255}, true, true);
    ColourProbe* b = ColourProbe::make(100, {200, 200, 200}, true, false);   // opacity only
    ColourProbe* c = ColourProbe::make(150, {64, 64, 64}, false, true);      // colour only
    ColourProbe* d = ColourProbe::make(50, {100, 100, 100}, true, true);
    ColourProbe* e = ColourProbe::make(90, {30, 60, 90}, false, false);
    ColourProbe* f = ColourProbe::make(70, {10, 20, 30}, true, true);
    ColourProbe* p = ColourProbe::make(240, {255, 0, 128}, true, true);      // a's protected node
    b->addChild(d);
    c->addChild(e);
    d->addChild(f);
    a->addChild(b);
    a->addChild(c);
    a->setProtectedNode(p);
    // Added last, so the whole finished subtree has to take on root's values in this one call.
    root->addChild(a);

    // Truncates at every level, so the expected value must start from the owner's displayed value,
    // not from a product of all the real ones. Opacity down one branch: a is 200 * 128 / 255 =
    // 100, b is 100 * 100 / 255 = 39, d is 50 * 39 / 255 = 7, f is 70 * 7 / 255 = 1.
    auto mul = [](int v, int by) { return static_cast<uint8_t>(v * by / 255); };
    struct Case {
        ColourProbe* node;
        // Listed by hand because a protected node has no parent to ask: p belongs to a, but its
        // getParent() is null.
        ColourProbe* owner;
    } cases[] = {{a, root}, {b, a}, {c, a}, {p, a}, {d, b}, {e, c}, {f, d}};
    for (const Case& k : cases) {
        // An owner that does not cascade passes the neutral factor, 255 or white, which leaves the
        // node's own value unchanged.
        const uint8_t passedOpacity = k.owner->isCascadeOpacityEnabled() ? k.owner->getDisplayedOpacity() : 255;
        const ze::Color3B passedColor =
            k.owner->isCascadeColorEnabled() ? k.owner->getDisplayedColor() : ze::Color3B::WHITE;
        const ze::Color3B& real = k.node->getColor();
        const ze::Color3B expected(mul(real.r, passedColor.r), mul(real.g, passedColor.g), mul(real.b, passedColor.b));
        EXPECT_EQ(k.node->getDisplayedOpacity(), mul(k.node->getOpacity(), passedOpacity));
        EXPECT_EQ(k.node->getDisplayedColor(), expected);
        EXPECT_EQ(k.node->seenOpacity, k.node->getDisplayedOpacity());
        EXPECT_EQ(k.node->seenColor, k.node->getDisplayedColor());
    }
    // Spot values: d under b takes b's opacity but not its colour.
    EXPECT_EQ(d->getDisplayedColor(), ze::Color3B(100, 100, 100));
    EXPECT_EQ(e->getDisplayedOpacity(), 90);
}

// A protected node is hidden from lookups by name and tag and survives removeAllChildren, but
// still runs, moves and draws with its owner. Its place in the drawing order is right after the
// owner and before children with z of 0 or more.
TEST_F(NodeTest, ProtectedNodeIsNotAChild) {
    ze::Node* owner = ze::Node::create();
    ze::Node* bg = ze::Node::create();
    bg->setName("bg");
    bg->setTag(7);
    owner->setProtectedNode(bg);
    owner->addChild(ze::Node::create(), -1, "under");
    owner->addChild(ze::Node::create(), 0, "over");
    EXPECT_EQ(owner->getChildByName("bg"), nullptr);
    EXPECT_EQ(owner->getChildByTag(7), nullptr);
    std::vector<std::string> order;
    owner->walkInDrawingOrder([&](ze::Node* n) { order.push_back(n == owner ? "owner" : n->getName()); });
    EXPECT_EQ(order, (std::vector<std::string>{"under", "owner", "bg", "over"}));
    scene()->addChild(owner);
    EXPECT_TRUE(bg->isRunning());
    owner->removeAllChildren();
    EXPECT_EQ(owner->getProtectedNode(), bg);
    owner->setPosition(10, 0);
    EXPECT_EQ(bg->convertToWorldSpace({0, 0}), ze::Vec2(10, 0));
    EXPECT_EQ(bg->getParent(), nullptr);
    EXPECT_EQ(bg->getParentOrOwner(), owner);
    EXPECT_EQ(owner->getParentOrOwner(), scene());
}

TEST_F(NodeTest, ActionsAndTimersPauseWhileDetachedAndResumeWhenReadded) {
    ze::Node* n = ze::Node::create();
    int steps = 0, timer = 0;
    auto* ticker = new Ticker(&steps);
    n->runAction(ticker);
    ticker->release();  // the manager holds it
    n->schedule([&](float) { ++timer; }, "t");
    step(2);
    EXPECT_EQ(steps, 0);  // not running yet
    scene()->addChild(n);
    step(2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(timer, 2);
    // Removal drops the scene's reference, so the test holds its own until the node has been added
    // again. Removing without cleanup keeps the action and the timer, merely paused, so both go on
    // from 2 to 3.
    n->retain();
    n->removeFromParentAndCleanup(false);
    step(3);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(timer, 2);
    scene()->addChild(n);
    n->release();
    step();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(timer, 3);
    n->removeFromParentAndCleanup(true);
    EXPECT_EQ(ze::ActionManager::getInstance()->getNumberOfRunningActions(), 0u);
}

struct DrawCounter : ze::Node {
    int* draws;
    explicit DrawCounter(int* d) : draws(d) {}
    void draw(ze::Renderer*, const ze::Mat4&, uint32_t) override { ++*draws; }
};

TEST_F(NodeTest, InvisibleNodesAndNodesTheCameraDoesNotSeeDrawNothingBelowThem) {
    int draws = 0;
    // adopt takes over the reference made by new, so the nodes live until the end of the test
    // without a scene.
    ze::RefPtr<DrawCounter> parent = ze::RefPtr<DrawCounter>::adopt(new DrawCounter(&draws));
    ze::RefPtr<DrawCounter> child = ze::RefPtr<DrawCounter>::adopt(new DrawCounter(&draws));
    parent->addChild(child.get());
    // A null renderer is enough here because DrawCounter::draw ignores its arguments.
    parent->visit(nullptr, ze::Mat4(), 0);
    EXPECT_EQ(draws, 2);
    parent->setCameraMask(2, false);  // the default camera is 1; the child keeps mask 1
    parent->visit(nullptr, ze::Mat4(), 0);
    EXPECT_EQ(draws, 2);
    // Back to the default mask, so that visibility alone decides the next visit.
    parent->setCameraMask(1, false);
    parent->setVisible(false);
    parent->visit(nullptr, ze::Mat4(), 0);
    EXPECT_EQ(draws, 2);
}

TEST_F(NodeTest, WeakHandleSeesARemovedNodeGo) {
    ze::Node* n = ze::Node::create();
    scene()->addChild(n);
    ze::WeakPtr<ze::Node> weak(n);
    // Ends the frame so that the autorelease reference is gone and the scene holds the last one.
    // Without this step the node would outlive removeFromParent and the handle would still find
    // it.
    step();
    ASSERT_EQ(weak.get(), n);
    n->removeFromParent();
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(NodeTest, AutoreleasedNodesGoAtTheEndOfTheFrame) {
    long before = ze::Ref::liveObjectCount();
    ze::Node::create();
    ze::Node::create();
    EXPECT_EQ(ze::Ref::liveObjectCount(), before + 2);
    step();
    EXPECT_EQ(ze::Ref::liveObjectCount(), before);
}

} // namespace
