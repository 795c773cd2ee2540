// Node services of QXBase: defaults, the press effect, saved properties and
// restores, fades, grey state, following, cloning.
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "framework/QXBase.h"
#include "framework/QXButton.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"
#include "framework/QXSpriteShader.h"
#include "framework/QXTiled.h"
#include "tests/framework/core/CoreFixture.h"

namespace {

// The two images differ by the suffix _s, which lets the press tests swap from one file to the
// other by suffix as well as by whole name.
class ServicesTest : public zt::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        writePng("img/btn.png", 100, 100, ze::Color4B(255, 255, 255, 255));
        writePng("img/btn_s.png", 100, 100, ze::Color4B(0, 0, 255, 255));
    }
    // Puts the sprite on the scene when no parent is given. The result is a raw pointer, so tests
    // that take the sprite off its parent wrap it in a RefPtr first. The null check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    QXSprite* addSprite(const std::string& file, const ze::Vec2& at, ze::Node* parent = nullptr) {
        QXSprite* s = QXSprite::create(file);
        EXPECT_NE(s, nullptr);
        s->setPosition(at);
        (parent ? parent : scene())->addChild(s);
        return s;
    }
};

TEST_F(ServicesTest, FreshNodeDefaultsAndEffectPresets) {
    QXSprite* s = QXSprite::create();
    EXPECT_EQ(s->getUserTag(), -1.0f);
    EXPECT_EQ(s->getSavedScale(), 1.0f);
    EXPECT_EQ(s->getSavedOpacity(), 255);
    EXPECT_EQ(s->getEffectOpacity(), 200);
    EXPECT_EQ(s->getEffectColor(), ze::Color3B(166, 166, 166));
    EXPECT_EQ(s->getDoubleClickSpeed(), 250);
    EXPECT_TRUE(s->isTouchSwallowsTouches());
    EXPECT_TRUE(s->getTouchOneNodeOnce());
    EXPECT_FALSE(s->isClickAble() || s->isMoveAble() || s->isZoomAble() || s->isRotateAble());
    // The presets overwrite the effect values: the default one lowers the opacity from 200 to 180,
    // and the other switches the effect off and leaves 255, which is no dimming.
    s->defaultClickMoveEffect();
    EXPECT_EQ(s->getEffectOpacity(), 180);
    s->noClickMoveEffect();
    EXPECT_FALSE(s->getClickEffect() || s->getEffectColorEnabled() || s->getEffectOpacityEnabled());
    EXPECT_EQ(s->getEffectOpacity(), 255);

    // Click and move flags follow the callbacks; clearing them never removes listeners.
    s->setOnDoubleClick([](ze::Node*, QXTouchEvent*) {});
    EXPECT_TRUE(s->isClickAble());
    EXPECT_FALSE(s->getOnClick()) << "a double-click callback is not a click callback";
    // The double-click callback was the only one set, so clearing it takes the click flag away
    // again.
    s->setOnDoubleClick(nullptr);
    EXPECT_FALSE(s->isClickAble());
    int clicks = 0;
    s->setOnClick([&clicks](ze::Node*, QXTouchEvent*) { ++clicks; });
    ASSERT_TRUE(s->getOnClick());
    // The stored callback can be called directly. The null event is fine here because the lambda
    // ignores its arguments.
    s->getOnClick()(s, nullptr);
    EXPECT_EQ(clicks, 1);
    s->setOnClick(nullptr);
    EXPECT_FALSE(s->getOnClick());
    // The will-move callback is enough by itself to make the node movable.
    s->setOnWillMoveTo([](ze::Node*, QXTouchEvent*) { return true; });
    EXPECT_TRUE(s->isMoveAble());
}

TEST_F(ServicesTest, NodeKindsAndConversion) {
    ze::Node* plain = ze::Node::create();
    struct Row {
        ze::Node* node;
        int type;
    };
    QXSprite* sprite = QXSprite::create();
    QXLayer* layer = QXLayer::create();
    // Null and plain nodes both give 0. The image view and the button count as sprites and give 1,
    // and only the layer gives 2.
    const std::vector<Row> rows = {{nullptr, 0},         {plain, 0},
                                   {sprite, 1},          {QXSpriteImageView::create(), 1},
                                   {QXButton::create(), 1}, {layer, 2}};
    for (const Row& r : rows) EXPECT_EQ(QXBase::nodeQXInstanceType(r.node), r.type);
    EXPECT_EQ(QXBase::convertToQXBase(plain), nullptr);
    EXPECT_EQ(QXBase::convertToQXBase(sprite)->nodeInstance(), sprite);
    EXPECT_EQ(layer->getQXInstanceType(), 2);
}

// Node classes of their own, with the QXBase at other distances from the node.
struct Padding {
    virtual ~Padding() = default;
    // These bytes lie between the node part and the QXBase part, so a conversion that assumed one
    // fixed offset between the two would give a wrong pointer.
    char bytes[40] = {};
};
// Each N makes a separate class with its own type, though the bodies are alike. The overrides do
// nothing because the test only converts pointers to these objects.
template <int N>
struct PaddedCarrier : ze::Node, Padding, QXBase {
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    ze::Size getContentScaleSize() override { return {}; }
    ze::Rect getContentRectInWorld() override { return {}; }
    ze::Rect getContentRectInNode() override { return {}; }
    QXBase* clone(bool, bool) override { return nullptr; }
    void loadSpriteTextureAddSuffix(const std::string&, const std::string&, bool) override {}
    void loadSpriteTextureRemoveSuffix(const std::string&, bool) override {}
    char more[N * 8] = {};
};
// Carries no QXBase at all, so converting it must give null, also right after a class that does
// carry one.
template <int N>
struct PlainKind : ze::Node {};
template <int N>
struct SpriteKind : QXSprite {};

// The conversions answer what a dynamic cast answers, for more node classes
// than a thread remembers, visited in turn.
TEST_F(ServicesTest, ConversionsOfManyNodeClassesInTurn) {
    // Ten objects here and eight more below make 18 nodes, each of a different class. The RefPtrs
    // keep them alive through the three rounds.
    std::vector<ze::RefPtr<ze::Node>> nodes = {
        ze::RefPtr<ze::Node>::adopt(new PaddedCarrier<1>()), ze::RefPtr<ze::Node>::adopt(new PaddedCarrier<2>()),
        ze::RefPtr<ze::Node>::adopt(new PaddedCarrier<3>()), ze::RefPtr<ze::Node>::adopt(new PlainKind<1>()),
        ze::RefPtr<ze::Node>::adopt(new PlainKind<2>()),     ze::RefPtr<ze::Node>::adopt(new PlainKind<3>()),
        ze::RefPtr<ze::Node>::adopt(new SpriteKind<1>()),    ze::RefPtr<ze::Node>::adopt(new SpriteKind<2>()),
        ze::RefPtr<ze::Node>::adopt(new SpriteKind<3>()),    ze::RefPtr<ze::Node>::adopt(new SpriteKind<4>()),
    };
    for (ze::Node* n : std::vector<ze::Node*>{ze::Node::create(), ze::Sprite::create(), QXSprite::create(),
                                              QXSpriteImageView::create(), QXButton::create(), QXLayer::create(),
                                              ze::Layer::create(), ze::createObject<QXSpriteAni>()})
        nodes.emplace_back(n);
    ASSERT_GT(nodes.size(), 16u);
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < nodes.size(); ++i) {
            // A stride of 7 shares no factor with 18, so each round visits each node once, in the
            // order 0, 7, 14, 3 and so on, and the round number shifts the start. A node count
            // divisible by 7 would leave nodes out.
            ze::Node* n = nodes[(i * 7 + static_cast<size_t>(round)) % nodes.size()].get();
            SCOPED_TRACE(typeid(*n).name());
            // The dynamic cast is the reference answer, null included. Where it finds a QXBase,
            // nodeInstance must lead back to the same node.
            QXBase* expected = dynamic_cast<QXBase*>(n);
            EXPECT_EQ(QXBase::convertToQXBase(n), expected);
            if (expected) {
                EXPECT_EQ(expected->nodeInstance(), n);
            }
        }
}

TEST_F(ServicesTest, PressEffectWhileHeld) {
    QXSprite* s = addSprite("img/btn.png", ze::Vec2(200, 200));
    int clicks = 0;
    s->setOnClick([&](ze::Node*, QXTouchEvent*) { ++clicks; });
    // The suffix goes in front of the extension, so img/btn.png becomes img/btn_s.png while
    // pressed.
    s->setSelectedSpriteSuffix("_s", nullptr, false);
    step();

    down(0, 200, 200);
    step();
    // The effect colour and opacity were not set here, so the pressed look uses the defaults of a
    // fresh node.
    EXPECT_EQ(s->getColor(), ze::Color3B(166, 166, 166));
    EXPECT_EQ(s->getOpacity(), 200);
    EXPECT_EQ(s->getSpriteFileName(), "img/btn_s.png");
    up(0, 200, 200);
    step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(s->getColor(), ze::Color3B::WHITE);
    EXPECT_EQ(s->getOpacity(), 255);
    EXPECT_EQ(s->getSpriteFileName(), "img/btn.png");

    // A click-only node loses the pressed look once the finger leaves the square.
    down(0, 200, 200);
    step();
    // The finger moves 30 points but is still over the sprite, which spans x 150 to 250. The look
    // is therefore lost through the distance moved, not by leaving the sprite, and the release no
    // longer counts as a click.
    move(0, 230, 200);
    step();
    EXPECT_EQ(s->getOpacity(), 255);
    EXPECT_EQ(s->getSpriteFileName(), "img/btn.png");
    up(0, 230, 200);
    step();
    EXPECT_EQ(clicks, 1);

    // Selected state keeps the look after the touch.
    bool selectedSeen = false;
    s->setOnSelected([&](ze::Node*, bool selected) { selectedSeen = selected; });
    // The callback runs inside this call, so no frame is needed before the check.
    s->setIsSelected(true);
    EXPECT_TRUE(selectedSeen);
    // A release normally restores the file and the opacity; on a selected node it must leave both
    // as pressed.
    tap(200, 200);
    EXPECT_EQ(s->getSpriteFileName(), "img/btn_s.png");
    EXPECT_EQ(s->getOpacity(), 200);
}

TEST_F(ServicesTest, WholeFileSelectedLookReturnsToTheShownFile) {
    QXSprite* s = addSprite("img/btn.png", ze::Vec2(200, 200));
    // The callback does nothing itself; setting it makes the sprite clickable, so that a touch can
    // press it.
    s->setOnClick([](ze::Node*, QXTouchEvent*) {});
    s->setSelectedFileName("img/btn_s.png");
    step();
    down(0, 200, 200);
    step();
    EXPECT_EQ(s->getSpriteFileName(), "img/btn_s.png");
    up(0, 200, 200);
    step();
    // No normal file was named: the file shown before the press comes back.
    EXPECT_EQ(s->getSpriteFileName(), "img/btn.png");
    // The swap back must end with a texture in place, not only with the right file name.
    EXPECT_TRUE(s->isSpriteLoaded());
}

TEST_F(ServicesTest, SavedPropertiesAndRestores) {
    QXSprite* s = addSprite("img/btn.png", ze::Vec2(10, 20));
    s->setScale(1.5f, 0.5f);
    s->setRotation(30);
    s->setLocalZOrder(4);
    s->setGlobalZOrder(2.7f);
    s->setOpacity(120);
    s->saveCurrentProperties();
    // The global order is saved as a whole number: 2.7 becomes 2, which is why the restore further
    // down gives 2.0 and not 2.7.
    EXPECT_EQ(s->getSavedGlobalZOrder(), 2);

    // Each value is moved away from the saved one, so a restore that did nothing could not pass.
    s->setPosition(500, 500);
    s->setScale(3.0f);
    s->setRotation(90);
    s->setLocalZOrder(9);
    s->setGlobalZOrder(8);
    s->setOpacity(10);
    s->setVisible(false);
    s->setEnabled(false, false);

    // Durations: the restore runs as an action and ends exactly on the saved value.
    s->restoreSavedPosition(0.5f);
    s->restoreSavedScale(0.5f);
    s->restoreSavedRotation(0.5f);
    s->restoreSavedOpacity(0.5f);
    EXPECT_EQ(s->getPosition(), ze::Vec2(500, 500)) << "not at once";
    // Running for 0.6 s takes the 0.5 s actions past their end. The exact comparisons below hold
    // because the last step sets the saved value itself and leaves no rounding from the steps
    // between.
    runFor(0.6);
    EXPECT_EQ(s->getPosition(), ze::Vec2(10, 20));
    EXPECT_EQ(s->getScaleX(), 1.5f);
    EXPECT_EQ(s->getScaleY(), 0.5f);
    EXPECT_EQ(s->getRotation(), 30.0f);
    EXPECT_EQ(s->getOpacity(), 120);

    // These restores take no duration and act within the call, so they are checked without another
    // frame.
    s->restoreSavedZOrder();
    s->restoreSavedGlobalZOrder();
    s->restoreSavedVisible();
    s->restoreSavedEnabled(false);
    EXPECT_EQ(s->getLocalZOrder(), 4);
    EXPECT_EQ(s->getGlobalZOrder(), 2.0f);
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->isEnabled());

    // Zero duration: at once.
    s->setPosition(1, 1);
    s->restoreSavedPosition();
    EXPECT_EQ(s->getPosition(), ze::Vec2(10, 20));

    // Enabled, recursively through plain nodes.
    ze::Node* plain = ze::Node::create();
    s->addChild(plain);
    QXSprite* deep = addSprite("img/btn.png", ze::Vec2(), plain);
    deep->setEnabled(false, false);
    // The walk passes through the plain node, which has nothing to save itself, and records that
    // the deep sprite is disabled. Enabling it and restoring must then disable it again.
    s->saveCurrentEnabled(true);
    deep->setEnabled(true, false);
    s->restoreSavedEnabled(true);
    EXPECT_FALSE(deep->isEnabled());
    // Unlike the save above, this walk stops at the plain node, so the deep sprite keeps its saved
    // value of false.
    s->setSavedEnabled(true, true);  // direct framework children only
    EXPECT_FALSE(deep->getSavedEnabled());
}

TEST_F(ServicesTest, EnableAwareRestoreSwitchesDuringAndAfterTheMove) {
    QXSprite* s = addSprite("img/btn.png", ze::Vec2(0, 0));
    s->saveCurrentPosition();
    s->setPosition(100, 0);
    bool called = false;
    // The two times add up to 0.7 s. The check after about 0.4 s falls before that and finds the
    // node disabled and the callback not yet called; the one after about 0.8 s finds both changed.
    s->restoreSavedPosition(0.5f, false, true, false, 0.2f, [&] { called = true; });
    step();
    EXPECT_FALSE(s->isEnabled());
    runFor(0.4);
    EXPECT_FALSE(s->isEnabled());
    EXPECT_FALSE(called);
    runFor(0.4);
    EXPECT_TRUE(s->isEnabled());
    EXPECT_TRUE(called);
    EXPECT_EQ(s->getPosition(), ze::Vec2(0, 0));
}

TEST_F(ServicesTest, FadeToSavedOpacityAndChildren) {
    QXSprite* s = addSprite("img/btn.png", ze::Vec2(200, 200));
    // Without cascading, the child's drawn opacity does not follow the sprite's, so the fade has
    // to treat the child separately.
    s->setCascadeOpacityEnabled(false);
    ze::Sprite* plain = ze::Sprite::create(resourcePath("img/btn.png"));
    s->addChild(plain);
    s->setSavedOpacity(120);
    // The value -2 asks for the saved opacity instead of a fixed one: the sprite ends at its 120,
    // and the plain child, which has none, at 255. Both are put to 0 within the call, before a
    // frame has run.
    s->runActionFadeTo(0.5f, -2, 0, true, 0, false);
    EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_EQ(plain->getOpacity(), 0);
    // Half of the 0.5 s has passed, so the value must lie strictly between the two ends.
    runFor(0.25);
    EXPECT_GT(s->getOpacity(), 0);
    EXPECT_LT(s->getOpacity(), 120);
    runFor(0.35);
    EXPECT_EQ(s->getOpacity(), 120);
    EXPECT_EQ(plain->getOpacity(), 255) << "a plain child has no saved opacity";

    // Fade out with hide, and the opacity walk down a non-cascading node.
    s->runActionFadeOut(0.2f, 0.1f, true, 1, false);
    runFor(0.4);
    EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_FALSE(s->isVisible());
    EXPECT_FALSE(plain->isVisible());
    // Cascading is still off, so the value is written to the child as well; it would otherwise
    // keep its own.
    s->setOpacityAndChildren(77);
    EXPECT_EQ(plain->getOpacity(), 77);
}

TEST_F(ServicesTest, NonCascadingLayerOnlyShowsItselfAndFadesItsChildren) {
    QXLayer* layer = QXLayer::create();
    layer->setCascadeOpacityEnabled(false);
    layer->setVisible(false);
    scene()->addChild(layer);
    QXSprite* child = addSprite("img/btn.png", ze::Vec2(), layer);
    child->setVisible(false);
    // With cascading off, the children carry the fade: the layer only becomes visible, while the
    // hidden child is shown and brought up to 255.
    layer->runActionFadeIn(0.3f, 0, true, 1, false);
    runFor(0.4);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->getOpacity(), 0) << "the layer itself is not faded";
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->getOpacity(), 255);
}

TEST_F(ServicesTest, GreyStateWalksTheChildrenEveryTime) {
    QXSprite* s = addSprite("img/btn.png", ze::Vec2(200, 200));
    ze::GLProgram* gray = QXSpriteShaderGray::getShader();
    ASSERT_NE(gray, nullptr);
    s->setGrayEnabled(true, true);
    EXPECT_TRUE(s->isGrayEnabled());
    EXPECT_EQ(s->getProgram(), gray);
    ze::Sprite* late = ze::Sprite::create(resourcePath("img/btn.png"));
    QXSprite* lateFramework = addSprite("img/btn.png", ze::Vec2(), s);
    s->addChild(late);
    // The sprite is grey already, but the call must not return early on that account: the two
    // children were added after the first call and turn grey only if the walk runs again.
    s->setGrayEnabled(true, true);
    EXPECT_EQ(late->getProgram(), gray);
    EXPECT_TRUE(lateFramework->isGrayEnabled());
    s->setGrayEnabled(false, true);
    // Switching grey off puts the ordinary sprite program back, on the plain child as well, and
    // clears the flag of the framework child.
    EXPECT_EQ(s->getProgram()->getName(), "ze.sprite");
    EXPECT_EQ(late->getProgram()->getName(), "ze.sprite");
    EXPECT_FALSE(lateFramework->isGrayEnabled());
}

TEST_F(ServicesTest, FollowingIsWeak) {
    ze::Node* parent = ze::Node::create();
    parent->setPosition(100, 0);
    parent->setScale(2);
    scene()->addChild(parent);
    QXSprite* follower = addSprite("img/btn.png", ze::Vec2(), parent);
    ze::Node* target = ze::Node::create();
    target->setPosition(300, 40);
    target->setScale(4);
    target->setRotation(30);
    scene()->addChild(target);

    QXSprite* idle = addSprite("img/btn.png", ze::Vec2(5, 5));
    // Following null is allowed and leaves the node where it is.
    idle->followNode(nullptr, ze::Vec2(), false, false);
    step();
    EXPECT_EQ(idle->getPosition(), ze::Vec2(5, 5));

    follower->followNode(target, ze::Vec2(1, 2), true, true);
    step();
    // The target's place is first turned into the space of the follower's parent and the offset is
    // added afterwards, so the parent's scale of 2 does not affect the offset.
    EXPECT_EQ(follower->getPosition(), ze::Vec2(101, 22));  // (300-100)/2, 40/2, plus the offset
    // The target's scale of 4 is divided by the parent's 2, so both appear the same size on
    // screen. The rotation needs no correction, as the parent is not turned.
    EXPECT_EQ(follower->getScaleX(), 2.0f);
    EXPECT_EQ(follower->getRotation(), 30.0f);
    EXPECT_EQ(follower->getFollowingNode(), target);

    // The follower holds no reference that would keep the target alive, so taking it off the scene
    // is enough to end it.
    target->removeFromParent();
    step(2);  // the target is gone: the follow ends quietly
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
    // The timer must go too, or it would keep running with no node to follow.
    EXPECT_FALSE(follower->isScheduled("QXBaseFollowNode"));
}

TEST_F(ServicesTest, FollowingStartsAgainAfterACleanUp) {
    ze::Node* target = ze::Node::create();
    target->setPosition(300, 40);
    scene()->addChild(target);
    // The reference keeps the follower alive while it is off the scene between the two follows.
    ze::RefPtr<QXSprite> follower = addSprite("img/btn.png", ze::Vec2());
    follower->followNode(target, ze::Vec2(), false, false);
    step();
    EXPECT_EQ(follower->getPosition(), ze::Vec2(300, 40));

    follower->removeFromParentAndCleanup(true);  // drops the follow timer
    // The target is still alive on the scene, so the null comes from the clean-up, not from a lost
    // target.
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
    scene()->addChild(follower.get());
    // The target is the same as before. The call must start a new timer all the same, and must not
    // take the follow to be still running.
    follower->followNode(target, ze::Vec2(), false, false);
    // Moving the target after the call shows that the new timer really updates the position.
    target->setPosition(50, 60);
    step();
    EXPECT_EQ(follower->getPosition(), ze::Vec2(50, 60));
    EXPECT_EQ(follower->getFollowingNode(), target);
}

TEST_F(ServicesTest, ProtectedNodesLiveInTheirOwnersSpace) {
    // The target sits in the protected node of a moved, scaled and turned layer.
    QXLayer* layer = QXLayer::create();
    layer->setPosition(100, 50);
    layer->setScale(2);
    layer->setRotation(10);
    scene()->addChild(layer);
    // The target hangs below the layer's protected node, so its world place, scale and rotation
    // are right only if the layer's transform is included.
    ze::Node* held = layer->getProtectedNode();
    ze::Node* target = ze::Node::create();
    held->addChild(target);
    target->setRotation(5);
    QXSprite* follower = addSprite("img/btn.png", ze::Vec2());
    follower->followNode(target, ze::Vec2(), true, true);
    step();
    EXPECT_EQ(follower->getPosition(), held->convertToWorldSpace(ze::Vec2()));
    // The layer's scale of 2 times the target's 1 gives 2, and the rotations add up: 10 + 5 = 15.
    // The follower sits directly on the scene, so nothing is divided out.
    EXPECT_EQ(follower->getScaleX(), 2.0f);
    EXPECT_EQ(follower->getRotation(), 15.0f);

    // A framework node that is itself a protected node is placed through its owner.
    QXLayer* owner = QXLayer::create();
    owner->setPosition(30, 40);
    owner->setScale(2);
    scene()->addChild(owner);
    QXSprite* sprite = QXSprite::create("img/btn.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(10, 20);
    // The sprite is handed over as the protected node and not through addChild, so its world
    // position has to be worked out through the owner.
    owner->setProtectedNode(sprite);
    EXPECT_EQ(sprite->getPositionWorld(), owner->convertToWorldSpace(ze::Vec2(10, 20)));
    // The opposite direction: a world position is turned back into the owner's space, which must
    // give the (-5, 7) it was made from.
    sprite->setPositionWorld(owner->convertToWorldSpace(ze::Vec2(-5, 7)));
    EXPECT_EQ(sprite->getPosition(), ze::Vec2(-5, 7));
    // Both nodes sit below a layer scaled by 2, so the ratio is 2 / 2 = 1 on each axis.
    EXPECT_EQ(sprite->getScaleFromNode(target), ze::Vec2(1, 1));
}

TEST_F(ServicesTest, ClonesCopyTouchOnlyWhenAsked) {
    QXSprite* s = addSprite("img/btn.png", ze::Vec2(200, 200));
    int clicks = 0;
    s->setOnClick([&](ze::Node*, QXTouchEvent*) { ++clicks; });
    s->setUserTag(3);
    s->setName("src");
    s->setLocalZOrder(6);
    ze::Sprite* plainChild = ze::Sprite::create(resourcePath("img/btn.png"));
    // The order 2 and the tag 11 are looked up on the copy below, to show that a plain child is
    // copied along with both values.
    s->addChild(plainChild, 2, 11);

    ze::Node* other = ze::Node::create();
    other->setPosition(50, 50);
    scene()->addChild(other);
    // The order -99999 means keep the source's own, so the copy gets 6. The copy also keeps its
    // place on screen: under a parent at (50, 50) it still stands at (200, 200) in the world.
    QXBase* copy = s->cloneToNode(other, -99999, true, true);
    ze::Node* node = copy->nodeInstance();
    EXPECT_EQ(node->getParent(), other);
    EXPECT_EQ(node->getLocalZOrder(), 6);
    EXPECT_EQ(copy->getPositionWorld(), ze::Vec2(200, 200));
    EXPECT_EQ(copy->getUserTag(), 3.0f);
    EXPECT_EQ(node->getName(), "src");
    ASSERT_NE(node->getChildByTag(11), nullptr);
    EXPECT_EQ(node->getChildByTag(11)->getLocalZOrder(), 2);

    // Source and copy cover the same spot, so the source is hidden first; the click can then only
    // come from the copy. Both callbacks count into the same variable, as the lambda holds it by
    // reference.
    s->setVisible(false);
    step();
    tap(200, 200);
    EXPECT_EQ(clicks, 1) << "the clone clicks through the copied callback";

    // With both flags false the copy has neither the touch callbacks nor the children.
    QXBase* bare = s->cloneToNode(other, 1, false, false);
    EXPECT_FALSE(bare->isClickAble());
    EXPECT_EQ(bare->nodeInstance()->getChildrenCount(), 0u);
}

// Callbacks, swap files and the user string are kept apart from the node until
// one is set: empty values set on a fresh node leave everything empty, and a
// copy from such a node still clears the selected look of the one it copies to.
TEST_F(ServicesTest, RarelySetValuesStartEmptyAndCopyFromANodeWithout) {
    QXSprite* bare = QXSprite::create();
    bare->setUserString("");
    bare->setNormalFileName("");
    bare->setOnClick(nullptr);
    bare->setOnMoving(nullptr);
    EXPECT_FALSE(bare->isClickAble() || bare->isMoveAble());
    // The getters return references, and their addresses are taken here, so they must refer to a
    // real empty string even when the node has none stored.
    for (const std::string* s : {&bare->getUserString(), &bare->getNormalFileName(), &bare->getSelectedSuffix(),
                                 &bare->getSelectedFileName(), &bare->getDisabledSuffix(),
                                 &bare->getDisabledFileName()})
        EXPECT_TRUE(s->empty());
    EXPECT_FALSE(bare->getOnClick());

    QXSprite* dressed = QXSprite::create();
    dressed->setUserString("user");
    dressed->setNormalFileName("img/btn.png");
    dressed->setSelectedFileName("img/btn.png");
    EXPECT_EQ(dressed->getUserString(), "user");
    EXPECT_EQ(dressed->getNormalFileName(), "img/btn.png");
    EXPECT_TRUE(dressed->hasSelectedSuffix());
    // A whole-file selected look is marked by the suffix "|", so hasSelectedSuffix is true
    // although no real suffix was set.
    EXPECT_EQ(dressed->getSelectedSuffix(), "|");
    EXPECT_EQ(dressed->getSelectedFileName(), "img/btn.png");
    EXPECT_TRUE(bare->getUserString().empty()) << "nodes share no values";

    // Copies from the first node to the second. The source has no selected look, and that absence
    // is copied as well: both the marker and the file name are cleared.
    QXBase::copyProperties(bare, dressed, true);
    EXPECT_FALSE(dressed->hasSelectedSuffix());
    EXPECT_TRUE(dressed->getSelectedSuffix().empty());
    EXPECT_TRUE(dressed->getSelectedFileName().empty());
    EXPECT_EQ(dressed->getUserString(), "user") << "a copy leaves the user string";
    // Setting an empty string on a node that has a value must remove the value, not be skipped as
    // it may be on a fresh node.
    dressed->setUserString("");
    EXPECT_TRUE(dressed->getUserString().empty());
}

TEST_F(ServicesTest, MoveInAndOut) {
    QXSprite* s = addSprite("img/btn.png", ze::Vec2(100, 100));
    // The sprite is hidden and put at the offset start within the call: (100, 100) + (0, -50) =
    // (100, 50). It then moves back to where it stood, and the times add up to 0.3 s, within the
    // 0.4 s run.
    s->runActionMoveIn(0.2f, ze::Vec2(0, -50), 0.1f);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->getPosition(), ze::Vec2(100, 50));
    runFor(0.4);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->getPosition(), ze::Vec2(100, 100));
    // Once hidden, the sprite is back at its starting place and not at (130, 100), so a later move
    // in starts from the right position.
    s->runActionMoveOut(0.2f, ze::Vec2(30, 0), 0);
    runFor(0.3);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->getPosition(), ze::Vec2(100, 100));
    // The removal drops the parent's reference, so this one keeps the sprite alive for the check
    // of its parent.
    ze::RefPtr<QXSprite> keep(s);
    s->runActionDelayRemoveSelf(0.1f);
    runFor(0.2);
    EXPECT_EQ(s->getParent(), nullptr);
}

} // namespace
