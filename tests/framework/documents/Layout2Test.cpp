// Layout-2 documents: key defaults and the traps of the layout, kinds, the
// registry, nested documents and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/TMXTiledMap.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLayerJson2x.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSkeletonDataCache.h"
#include "framework/QXSprite.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonData.h"
#include "tests/framework/documents/DocumentFixture.h"

namespace {

constexpr const char* kAll = "fixtures/json/layout2_all.json";

::testing::AssertionResult near(const ze::Vec2& actual, const ze::Vec2& expected) {
    if (std::fabs(actual.x - expected.x) < 1e-4f && std::fabs(actual.y - expected.y) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") instead of (" << expected.x
                                         << ", " << expected.y << ")";
}

class Layout2Test : public zt::DocumentTest {
protected:
    QXLayerJson* load(const std::string& path) {
        ze::RefPtr<QXLayerJson> doc(QXLayerJson::create(path));
        if (doc) scene()->addChild(doc.get());
        return doc.get();
    }
};

// A node as the document's keys leave it: defaults, truncation to hundredths,
// skews replacing the rotation, colours and alphas modulo 256.
struct NodeRow {
    const char* name;
    ze::Vec2 position;
    ze::Vec2 anchor;
    ze::Vec2 scale;
    ze::Vec2 skew;
    ze::Color3B color;
    int opacity;
    bool visible;
    int tag;
};

const NodeRow kNodeRows[] = {
    // Anchor given, tag, a layer placed by its anchor.
    {"panel", {331.5f, 124}, {0.5f, 0.5f}, {1, 1}, {0, 0}, {255, 255, 255}, 255, true, 7},
    // Position written with two decimals, tag 3.
    {"twin", {10.56f, 20}, {0.5f, 0.5f}, {1, 1}, {0, 0}, {255, 255, 255}, 255, true, 3},
    // No "AnchorPoint": (0, 0), not the engine's (0.5, 0.5); no "Tag": -1.
    {"noAnchor", {50, 50}, {0, 0}, {1, 1}, {0, 0}, {255, 255, 255}, 255, true, -1},
    // "Rotation" alone is replaced by the (absent) skews.
    {"turned", {150, 50}, {0.5f, 0.5f}, {1, 1}, {0, 0}, {255, 255, 255}, 255, true, -1},
    // The skews win over "Rotation".
    {"skewed", {250, 50}, {0.5f, 0.5f}, {1, 1}, {10, 20}, {255, 255, 255}, 255, true, -1},
    {"tilted", {350, 50}, {0.5f, 0.5f}, {1.5f, 0.5f}, {15, 15}, {255, 255, 255}, 255, true, -1},
    {"faded", {450, 50}, {0.5f, 0.5f}, {1, 1}, {0, 0}, {255, 128, 0}, 128, false, -1},
    // Alpha 300 and R 300, G 511, B 256 wrap modulo 256.
    {"wrapped", {550, 50}, {0.5f, 0.5f}, {1, 1}, {0, 0}, {44, 255, 0}, 44, true, -1},
    // X 10.567 -> 10.56, no Y -> 0; scale 0.999 -> 0.99, -1.257 -> -1.25.
    {"truncated", {10.56f, 0}, {0.5f, 0.5f}, {0.99f, -1.25f}, {0, 0}, {255, 255, 255}, 255, true, -1},
    // A "LayoutOnly" sprite: a plain node with the sprite's name, place and tag.
    {"layoutOnly", {750, 50}, {0.5f, 0.5f}, {1, 1}, {0, 0}, {255, 255, 255}, 255, true, 9},
};

TEST_F(Layout2Test, NodeKeysGiveTheDocumentsValues) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    for (const NodeRow& row : kNodeRows) {
        SCOPED_TRACE(row.name);
        ze::Node* node = doc->getSubNode(row.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getName(), row.name);
        EXPECT_TRUE(near(node->getPosition(), row.position));
        EXPECT_TRUE(near(node->getAnchorPoint(), row.anchor));
        EXPECT_TRUE(near(ze::Vec2(node->getScaleX(), node->getScaleY()), row.scale));
        EXPECT_TRUE(near(ze::Vec2(node->getRotationSkewX(), node->getRotationSkewY()), row.skew));
        EXPECT_EQ(node->getColor(), row.color);
        EXPECT_EQ(node->getOpacity(), row.opacity);
        EXPECT_EQ(node->isVisible(), row.visible);
        EXPECT_EQ(node->getTag(), row.tag);
        // Framework nodes saved the document's values for later resets.
        if (QXBase* base = QXBase::convertToQXBase(node)) {
            EXPECT_TRUE(near(base->getSavedPosition(), row.position));
        }
    }
}

TEST_F(Layout2Test, KindsSkipsZOrdersAndRegistry) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);

    // The root "LayerObjectData" sizes the document itself and is not registered.
    EXPECT_EQ(doc->getContentSize(), ze::Size(1363, 768));
    EXPECT_EQ(doc->getSubKeyByNode(doc), nullptr);
    EXPECT_EQ(doc->getSubNode("layout2_all"), nullptr);

    // Children count z-orders 10, 20, ... over the nodes actually made: the
    // unknown "oddity" between "first" and "third" is skipped with its child.
    ze::Node* single = doc->getSubNode("single");
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(single->getChildrenCount(), 2u);
    EXPECT_EQ(doc->getSubNode("first")->getLocalZOrder(), 10);
    EXPECT_EQ(doc->getSubNode("third")->getLocalZOrder(), 20);
    EXPECT_EQ(doc->getSubNode("oddity"), nullptr);
    EXPECT_EQ(doc->getSubNode("underOddity"), nullptr);
    // Registration is pre-order: a parent before its children.
    EXPECT_LT(doc->getSubNodeIndexByKey("single"), doc->getSubNodeIndexByKey("first"));
    EXPECT_LT(doc->getSubNodeIndexByKey("first"), doc->getSubNodeIndexByKey("third"));

    // "EditorOnly" drops the node with its subtree; "LayoutOnly" keeps the
    // subtree inside a plain node.
    EXPECT_EQ(doc->getSubNode("editorOnly"), nullptr);
    EXPECT_EQ(doc->getSubNode("x"), nullptr);
    ze::Node* layoutOnly = doc->getSubNode("layoutOnly");
    ASSERT_NE(layoutOnly, nullptr);
    EXPECT_EQ(QXBase::convertToQXBase(layoutOnly), nullptr);
    ASSERT_NE(doc->getSubNode("y"), nullptr);
    EXPECT_EQ(doc->getSubNode("y")->getParent(), layoutOnly);

    // Typed lookups by kind.
    EXPECT_NE(doc->getSubLayer("panel"), nullptr);
    EXPECT_NE(doc->getSubLayer("box"), nullptr);
    EXPECT_NE(doc->getSubLayer("single"), nullptr);
    EXPECT_NE(doc->getSubSprite("spot"), nullptr);
    EXPECT_NE(doc->getSubSprite("kv"), nullptr);
    EXPECT_NE(doc->getSubSprite("photo"), nullptr);
    EXPECT_NE(doc->getSubImageView("photo"), nullptr);
    EXPECT_EQ(doc->getSubButton("photo"), nullptr);
    EXPECT_NE(doc->getSubButton("okButton"), nullptr);
    EXPECT_NE(doc->getSubImageView("okButton"), nullptr);
    EXPECT_NE(doc->getSubLabel("title"), nullptr);
    EXPECT_NE(doc->getSubLabel("score"), nullptr);
    EXPECT_NE(doc->getSubSkeleton("hero"), nullptr);
    EXPECT_NE(doc->getSubBase("hero"), nullptr);
    EXPECT_EQ(doc->getSubSprite("hero"), nullptr);
    EXPECT_NE(doc->getSubScrollLayer("list"), nullptr);
    EXPECT_NE(doc->getSubLayer("list"), nullptr);
    EXPECT_EQ(doc->getSubScrollLayer("panel"), nullptr);
    EXPECT_NE(doc->getSubParticle("sparks"), nullptr);
    EXPECT_NE(doc->getSubTMXTiledMap("map"), nullptr);
    EXPECT_NE(doc->getSubLayerJson("inner"), nullptr);
    EXPECT_NE(doc->getSubLayer("inner"), nullptr);
    EXPECT_EQ(doc->getSubSprite("panel"), nullptr);
    EXPECT_EQ(doc->getSubBase("title"), nullptr);

    // Framework-only keys.
    EXPECT_EQ(doc->getSubBase("panel")->getUserString(), "hello");
    // The generator numbers the animated nodes' action tags; unanimated nodes keep 0.
    EXPECT_NE(doc->getSubBase("spot")->getAnimationActionTag(), 0);
    EXPECT_EQ(doc->getSubBase("first")->getAnimationActionTag(), 0);
    EXPECT_EQ(doc->getSubBase("spot")->getUserString(), "");
    QXBase* twin = doc->getSubBase("twin");
    EXPECT_TRUE(twin->isClickAble());
    EXPECT_TRUE(twin->isTouchSwallowsTouches());
    EXPECT_FALSE(twin->getClickEffect());
    ASSERT_TRUE(twin->hasCustomizeTouchRect());
    EXPECT_EQ(twin->getCustomizeTouchRect(), ze::Rect(0, 0, 60, 60));
    EXPECT_FALSE(doc->getSubBase("spot")->isClickAble());
    // A layer with a non-zero anchor is placed by it; one without by its corner.
    EXPECT_FALSE(doc->getSubNode("panel")->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(doc->getSubNode("box")->isIgnoreAnchorPointForPosition());
}

TEST_F(Layout2Test, KindOptions) {
    ZT_REQUIRE_FIXTURES();
    ze::LogCapture log;
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);

    // Layers: size, clip, backgrounds in the protected node under tag 32020.
    QXLayer* box = doc->getSubLayer("box");
    EXPECT_EQ(box->getContentSize(), ze::Size(100, 100));
    EXPECT_TRUE(box->isClipAreaEnabled());
    EXPECT_EQ(box->getClipArea(), ze::Rect(0, 0, 100, 100));
    EXPECT_FALSE(box->hasProtectedNode());
    QXLayer* panel = doc->getSubLayer("panel");
    auto* colour = dynamic_cast<ze::LayerColor*>(panel->getProtectedNode()->getChildByTag(QX_TAG_JSON_BACKGROUND));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getColor(), ze::Color3B(200, 220, 255));
    EXPECT_EQ(colour->getContentSize(), ze::Size(700, 520));
    EXPECT_TRUE(near(colour->getPosition(), ze::Vec2(350, 260)));
    auto* gradient = dynamic_cast<ze::LayerGradient*>(
        doc->getSubLayer("gradient")->getProtectedNode()->getChildByTag(QX_TAG_JSON_BACKGROUND));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getStartColor(), ze::Color3B(255, 0, 0));
    EXPECT_EQ(gradient->getEndColor(), ze::Color3B(0, 0, 255));
    EXPECT_EQ(gradient->getStartOpacity(), 200);
    EXPECT_EQ(gradient->getContentSize(), ze::Size(200, 100));
    ze::Node* backdrop = doc->getSubLayer("backed")->getProtectedNode()->getChildByTag(QX_TAG_JSON_BACKGROUND);
    ASSERT_NE(dynamic_cast<ze::Sprite*>(backdrop), nullptr);
    EXPECT_TRUE(near(backdrop->getPosition(), ze::Vec2(100, 50)));

    // Sprites and image views.
    EXPECT_TRUE(doc->getSubSprite("kv")->isFlippedX());
    EXPECT_FALSE(doc->getSubSprite("spot")->isFlippedX());
    EXPECT_EQ(doc->getSubSprite("spot")->getBlendFunc(), ze::BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(doc->getSubSprite("spot")->getContentSize(), ze::Size(300, 300));
    QXSpriteImageView* photo = doc->getSubImageView("photo");
    EXPECT_TRUE(photo->isScale9Enabled());
    EXPECT_EQ(photo->getCapInsets(), ze::Rect(10, 10, 180, 80));
    EXPECT_EQ(photo->getContentSize(), ze::Size(200, 100));
    // No image and a missing image leave a sprite without a picture.
    EXPECT_EQ(doc->getSubImageView("emptyView")->getContentSize(), ze::Size(0, 0));
    ASSERT_NE(doc->getSubSprite("lost"), nullptr);
    EXPECT_EQ(doc->getSubSprite("lost")->getContentSize(), ze::Size(0, 0));
    // The missing picture is tried once: one line from the sprite, one from the reader.
    int lostLines = 0;
    for (const std::string& line : log.lines())
        if (line.find("cannot load") != std::string::npos && line.find("missing.png") != std::string::npos) ++lostLines;
    EXPECT_EQ(lostLines, 2);
    EXPECT_EQ(doc->getSubSprite("lost")->getSpriteFileName(), "fixtures/images/missing.png");

    // Buttons: a pressed image of its own replaces the press effect; the same
    // file as the normal image keeps it.
    QXButton* ok = doc->getSubButton("okButton");
    EXPECT_FALSE(ok->getClickEffect());
    EXPECT_EQ(ok->getSelectedFileName(), "fixtures/images/ok_down.png");
    EXPECT_EQ(ok->getNormalFileName(), "fixtures/images/ok.png");
    ASSERT_NE(ok->getTitleControl(), nullptr);
    EXPECT_EQ(ok->getTitleControl()->getString(), "OK");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(doc->getSubButton("keepEffect")->getClickEffect());

    // Labels: alignment keys (absent = left / top, "HT_Center" / "VT_Center",
    // anything else right / bottom), custom size, text colour, font.
    ze::Label* title = doc->getSubLabel("title");
    EXPECT_EQ(title->getHorizontalAlignment(), ze::TextHAlignment::CENTER);
    EXPECT_EQ(title->getVerticalAlignment(), ze::TextVAlignment::CENTER);
    EXPECT_EQ(title->getDimensions(), ze::Size(300, 60));
    EXPECT_EQ(title->getTextColor(), ze::Color4B(20, 40, 60, 255));
    EXPECT_EQ(title->getColor(), ze::Color3B::WHITE);
    EXPECT_EQ(title->getFontSize(), 30);
    EXPECT_EQ(title->getString(), "Title");
    EXPECT_EQ(title->getLocalZOrder(), doc->getSubNode("title")->getLocalZOrder());
    ze::Label* plain = doc->getSubLabel("plainLabel");
    EXPECT_EQ(plain->getHorizontalAlignment(), ze::TextHAlignment::LEFT);
    EXPECT_EQ(plain->getVerticalAlignment(), ze::TextVAlignment::TOP);
    ze::Label* right = doc->getSubLabel("rightLabel");
    EXPECT_EQ(right->getHorizontalAlignment(), ze::TextHAlignment::RIGHT);
    EXPECT_EQ(right->getVerticalAlignment(), ze::TextVAlignment::BOTTOM);
    // Outline and shadow need a font file.
    EXPECT_FALSE(doc->getSubLabel("outlined")->isOutlined());
    EXPECT_FALSE(doc->getSubLabel("outlined")->isShadowed());
    EXPECT_EQ(doc->getSubLabel("outlined")->getKind(), ze::Label::Kind::SystemFont);
    EXPECT_TRUE(doc->getSubLabel("styled")->isOutlined());
    EXPECT_TRUE(doc->getSubLabel("styled")->isShadowed());
    ze::Label* score = doc->getSubLabel("score");
    EXPECT_EQ(score->getKind(), ze::Label::Kind::BMFont);
    EXPECT_EQ(score->getString(), "+1");

    // Particles take the document's blend function.
    EXPECT_EQ(doc->getSubParticle("sparks")->getBlendFunc(), ze::BlendFunc::ADDITIVE);

    // Skeletons: skin and the auto-played looping animation on track 0; a
    // missing skeleton file drops the node.
    QXSkeletonAnimation* hero = doc->getSubSkeleton("hero");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->getSkeleton()->getSkin(), nullptr);
    EXPECT_EQ(hero->getSkeleton()->getSkin()->getName(), "red");
    EXPECT_EQ(hero->getAnimationName(0), "aniIdle");
    EXPECT_TRUE(hero->isAnimationLoop(0));
    EXPECT_EQ(hero->getAtlasFile(), "fixtures/skeleton/tiny/tiny.atlas");
    EXPECT_NE(doc->getSubSkeleton("gapSkel"), nullptr);
    EXPECT_EQ(doc->getSubNode("ghost"), nullptr);

    // Scroll kinds: direction keys, page mode, the vertical list's first item
    // pulled under the list's top (row1's top 250 in a list 200 high: all down 50).
    QXScrollLayer* area = doc->getSubScrollLayer("area");
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->isHScrollbox());
    EXPECT_EQ(area->getItemCount(), 3);
    EXPECT_FALSE(area->pageMode);
    QXScrollLayer* list = doc->getSubScrollLayer("list");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isHScrollbox());
    EXPECT_FLOAT_EQ(doc->getSubNode("row1")->getPositionY(), 140);
    EXPECT_FLOAT_EQ(doc->getSubNode("row3")->getPositionY(), 0);
    EXPECT_FLOAT_EQ(doc->getSubBase("row1")->getSavedPosition().y, 140);
    QXScrollLayer* strip = doc->getSubScrollLayer("strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isHScrollbox());
    EXPECT_FLOAT_EQ(doc->getSubNode("tile2")->getPositionX(), 110);
    QXScrollLayer* pages = doc->getSubScrollLayer("pages");
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->isHScrollbox());
    EXPECT_TRUE(pages->pageMode);
    EXPECT_NE(doc->getSubLayer("pages"), nullptr);
}

TEST_F(Layout2Test, SkeletonsInTheCacheAreShared) {
    ZT_REQUIRE_FIXTURES();
    QXSkeletonDataCache* cache = QXSkeletonDataCache::getInstance();
    QXSkeletonData* data =
        cache->addSkeletonData("fixtures/skeleton/tiny/tiny.json", "fixtures/skeleton/tiny/tiny.atlas");
    ASSERT_NE(data, nullptr);
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    QXSkeletonAnimation* hero = doc->getSubSkeleton("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getSharedData(), data);
    EXPECT_EQ(hero->getSkeletonDataFile(), "fixtures/skeleton/tiny/tiny.json");
    EXPECT_EQ(hero->getAtlasFile(), "fixtures/skeleton/tiny/tiny.atlas");
    doc->removeFromParent();
    step();
    cache->removeAllSkeletonData();
}

TEST_F(Layout2Test, NestedDocumentKeepsItsOwnRegistryAndTimeline) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    QXLayerJson* inner = doc->getSubLayerJson("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getJsonFileName(), "fixtures/json/nested_inner.json");
    EXPECT_TRUE(near(inner->getPosition(), ze::Vec2(100, 100)));
    // The inner "panel" is in the inner registry only; the outer one is the outer panel.
    ASSERT_NE(inner->getSubNode("panel"), nullptr);
    EXPECT_NE(inner->getSubNode("panel"), doc->getSubNode("panel"));
    EXPECT_NE(inner->getSubSprite("innerSprite"), nullptr);
    EXPECT_EQ(doc->getSubNode("innerSprite"), nullptr);
    EXPECT_NE(inner->getActionTimeline(), nullptr);
    EXPECT_NE(inner->getActionTimeline(), doc->getActionTimeline());
}

TEST_F(Layout2Test, RegistryLookupsAreFirstMatchByteForByte) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    // Two nodes named "twin": the sprite read first wins every lookup, so the
    // label lookup answers null though the second "twin" is a label.
    ze::Node* twin = doc->getSubNode("twin");
    ASSERT_NE(dynamic_cast<QXSprite*>(twin), nullptr);
    EXPECT_EQ(doc->getSubLabel("twin"), nullptr);
    EXPECT_EQ(doc->getSubNodeByIndex(doc->getSubNodeIndexByKey("twin")), twin);
    int labels = 0;
    for (int i = 0; i < doc->getSubNodeCount(); ++i)
        if (doc->getSubKeyByIndex(i) == "twin" && dynamic_cast<ze::Label*>(doc->getSubNodeByIndex(i))) ++labels;
    EXPECT_EQ(labels, 1);
    // Exact bytes: case, prefixes and the empty name find nothing.
    EXPECT_EQ(doc->getSubNode("Twin"), nullptr);
    EXPECT_EQ(doc->getSubNode("twi"), nullptr);
    EXPECT_EQ(doc->getSubNode(""), nullptr);
    // Indices outside the registry.
    const int count = doc->getSubNodeCount();
    EXPECT_EQ(doc->getSubNodeByIndex(-1), nullptr);
    EXPECT_EQ(doc->getSubNodeByIndex(count), nullptr);
    EXPECT_EQ(doc->getSubKeyByIndex(-1), "");
    EXPECT_EQ(doc->getSubKeyByIndex(count), "");
    EXPECT_STREQ(doc->getSubKeyByNode(twin), "twin");
    // Clicks are wired on framework nodes only.
    int clicks = 0;
    EXPECT_EQ(doc->setSubNodeOnClick("title", [&](ze::Node*, QXTouchEvent*) { ++clicks; }), nullptr);
    QXBase* spot = doc->setSubNodeOnClick("spot", [&](ze::Node*, QXTouchEvent*) { ++clicks; }, 1, 0, true);
    ASSERT_NE(spot, nullptr);
    EXPECT_TRUE(spot->isClickAble());
    EXPECT_TRUE(spot->getClickEffect());
}

TEST_F(Layout2Test, RegistryEditsFollowTheTree) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    const int count = doc->getSubNodeCount();

    // Replacing: same parent, name, z-order and tag; properties on request.
    ze::Node* old = doc->getSubNode("spot");
    ze::Node* parent = old->getParent();
    const int z = old->getLocalZOrder();
    QXSprite* fresh = QXSprite::create();
    doc->replaceSubNode("spot", fresh, true);
    EXPECT_EQ(doc->getSubNode("spot"), fresh);
    EXPECT_EQ(fresh->getParent(), parent);
    EXPECT_EQ(fresh->getName(), "spot");
    EXPECT_EQ(fresh->getLocalZOrder(), z);
    EXPECT_TRUE(near(fresh->getPosition(), ze::Vec2(350, 300)));
    EXPECT_EQ(doc->getSubNodeCount(), count);
    // The same node again, or an unknown name: nothing changes.
    doc->replaceSubNode("spot", fresh, false);
    doc->replaceSubNode("nobody", QXSprite::create(), false);
    EXPECT_EQ(doc->getSubNode("spot"), fresh);
    EXPECT_EQ(doc->getSubNodeCount(), count);

    // Removing through the registry takes the node out of both.
    doc->removeSubNode("kv", true);
    EXPECT_EQ(doc->getSubNode("kv"), nullptr);
    EXPECT_EQ(doc->getSubNodeCount(), count - 1);

    // A node removed by other means looks up as null once it is gone; the
    // entry stays, so order and first-match are unchanged.
    const int index = doc->getSubNodeIndexByKey("faded");
    doc->getSubNode("faded")->removeFromParent();
    step();
    EXPECT_EQ(doc->getSubNode("faded"), nullptr);
    EXPECT_EQ(doc->getSubNodeIndexByKey("faded"), index);
    EXPECT_EQ(doc->getSubSprite("faded"), nullptr);
    doc->removeSubNode("faded", true);  // its node is gone: nothing happens
    EXPECT_EQ(doc->getSubNodeIndexByKey("faded"), index);

    // setSubNode: the first entry of a name takes the node, else a new entry.
    ze::Node* extra = ze::Node::create();
    doc->addChild(extra);
    doc->setSubNode("faded", extra);
    EXPECT_EQ(doc->getSubNode("faded"), extra);
    doc->setSubNode("brandNew", extra);
    EXPECT_EQ(doc->getSubNodeIndexByKey("brandNew"), doc->getSubNodeCount() - 1);
}

TEST_F(Layout2Test, ReadingAgainDescribesOnlyTheNewFile) {
    ZT_REQUIRE_FIXTURES();
    ze::RefPtr<QXLayerJson2x> doc(QXLayerJson2x::create(kAll));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->initFromJsonFile("fixtures/json/nested_inner.json"));
    EXPECT_EQ(doc->getSubNodeCount(), 2);
    EXPECT_EQ(doc->getSubNode("spot"), nullptr);
    EXPECT_EQ(doc->getJsonFileName(), "fixtures/json/nested_inner.json");
    EXPECT_EQ(doc->getChildrenCount(), 1u);
}

TEST_F(Layout2Test, BadInputFailsWithALogLine) {
    writeFile("bad/malformed.json", "{\"Content\": {\"Content\": {\"ObjectData\": ");
    writeFile("bad/empty.json", "{}");
    writeFile("bad/scene_root.json",
              R"({"Content": {"Content": {"ObjectData": {"ctype": "GameNodeObjectData", "Name": "Scene",
                  "Size": {"X": 10, "Y": 10}, "Children": [
                    {"ctype": "SpriteObjectData", "Name": "kid"},
                    {"ctype": "NoSuchObjectData", "Name": "odd"}]}}}})");
    writeFile("bad/self.json",
              R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData", "Name": "root", "Children": [
                    {"ctype": "SpriteObjectData", "Name": "before"},
                    {"ctype": "ProjectNodeObjectData", "Name": "me", "FileData": {"Path": "bad/self.json"}},
                    {"ctype": "SpriteObjectData", "Name": "after"}]}}}})");
    {
        ze::LogCapture log;
        EXPECT_EQ(QXLayerJson::create("bad/malformed.json"), nullptr);
        EXPECT_FALSE(log.lines().empty());
    }
    {
        ze::LogCapture log;
        EXPECT_EQ(QXLayerJson::create("bad/missing.json"), nullptr);
        EXPECT_TRUE(log.contains("bad/missing.json"));
    }
    // Nothing to read is not a failure: the document stays empty.
    ze::RefPtr<QXLayerJson> empty(QXLayerJson::create("bad/empty.json"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getSubNodeCount(), 0);
    EXPECT_EQ(empty->getActionTimeline(), nullptr);
    EXPECT_EQ(empty->playAnimation("any"), nullptr);
    EXPECT_EQ(empty->getAnimationDuration(""), 0);

    // A root of an unlisted kind passes straight to its children; the
    // document keeps its own size; an unknown child kind is skipped.
    ze::RefPtr<QXLayerJson> sceneRoot(QXLayerJson::create("bad/scene_root.json"));
    ASSERT_NE(sceneRoot, nullptr);
    EXPECT_EQ(sceneRoot->getContentSize(), ze::Size(1363, 768));
    EXPECT_EQ(sceneRoot->getSubNodeCount(), 1);
    EXPECT_NE(sceneRoot->getSubSprite("kid"), nullptr);

    // A document that nests itself: the nested copy is refused and stays
    // empty; the rest is read.
    ze::LogCapture log;
    ze::RefPtr<QXLayerJson> self(QXLayerJson::create("bad/self.json"));
    ASSERT_NE(self, nullptr);
    EXPECT_TRUE(log.contains("nests itself"));
    QXLayerJson* me = self->getSubLayerJson("me");
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->getSubNodeCount(), 0);
    EXPECT_EQ(me->getChildrenCount(), 0u);
    EXPECT_NE(self->getSubNode("after"), nullptr);
    EXPECT_EQ(self->getSubNode("after")->getLocalZOrder(), 30);
}

TEST_F(Layout2Test, EachScrollKindReadsItsOwnDirectionKey) {
    writeFile("scroll/kinds.json", R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData", "Name": "r",
        "Children": [
          {"ctype": "ScrollViewObjectData", "Name": "noKey", "Size": {"X": 100, "Y": 100}},
          {"ctype": "ScrollViewObjectData", "Name": "viewH", "ScrollDirectionType": "Horizontal"},
          {"ctype": "ScrollViewObjectData", "Name": "viewV", "ScrollDirectionType": "Vertical"},
          {"ctype": "ListViewObjectData", "Name": "listWrongKey", "ScrollDirectionType": "Vertical"},
          {"ctype": "ListViewObjectData", "Name": "listH", "Size": {"X": 100, "Y": 50}, "Children": [
            {"ctype": "LayerObjectData", "Name": "tall", "Size": {"X": 40, "Y": 80}, "Position": {"X": 0, "Y": 30}}]},
          {"ctype": "PageViewObjectData", "Name": "pageV", "DirectionType": "Vertical"}]}}}})");
    ze::RefPtr<QXLayerJson> doc(QXLayerJson::create("scroll/kinds.json"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->getSubScrollLayer("noKey")->isHScrollbox());
    EXPECT_TRUE(doc->getSubScrollLayer("viewH")->isHScrollbox());
    EXPECT_FALSE(doc->getSubScrollLayer("viewV")->isHScrollbox());
    EXPECT_TRUE(doc->getSubScrollLayer("listWrongKey")->isHScrollbox());
    EXPECT_FALSE(doc->getSubScrollLayer("pageV")->isHScrollbox());
    EXPECT_TRUE(doc->getSubScrollLayer("pageV")->pageMode);
    // A horizontal list keeps an item that reaches above it.
    EXPECT_FLOAT_EQ(doc->getSubNode("tall")->getPositionY(), 30);
}

TEST_F(Layout2Test, TreesNestedTooDeeplyAreCut) {
    // 5000 nested layers: reading them all would exhaust the stack.
    std::string tree, close;
    for (int i = 0; i < 5000; ++i) {
        tree += R"({"ctype": "LayerObjectData", "Name": "n)" + std::to_string(i) + R"(", "Children": [)";
        close += "]}";
    }
    writeFile("bad/deep.json", R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData", "Name": "r",
        "Children": [)" + tree + close + "]}}}}");
    ze::LogCapture log;
    ze::RefPtr<QXLayerJson> deep(QXLayerJson::create("bad/deep.json"));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->getSubNodeCount(), QXLayerJson::kMaxNodeDepth);
    EXPECT_NE(deep->getSubNode("n0"), nullptr);
    EXPECT_EQ(deep->getSubNode("n" + std::to_string(QXLayerJson::kMaxNodeDepth)), nullptr);
    EXPECT_TRUE(log.contains("nested too deeply"));
    deep->playAllAnimation();
}

TEST_F(Layout2Test, NestingCyclesThroughOtherDocumentsAreRefused) {
    ZT_REQUIRE_FIXTURES();
    ze::LogCapture log;
    ze::RefPtr<QXLayerJson> a(QXLayerJson::create("fixtures/json/cycle_a.json"));
    ASSERT_NE(a, nullptr);
    QXLayerJson* b = a->getSubLayerJson("toB");
    ASSERT_NE(b, nullptr);
    QXLayerJson* backToA = b->getSubLayerJson("toA");
    ASSERT_NE(backToA, nullptr);
    EXPECT_EQ(backToA->getSubNodeCount(), 0);
    EXPECT_TRUE(log.contains("nests itself"));
    // The fixture's own self-nesting document too.
    ze::RefPtr<QXLayerJson> self(QXLayerJson::create("fixtures/json/self_nesting.json"));
    ASSERT_NE(self, nullptr);
    EXPECT_NE(self->getSubSprite("selfSprite"), nullptr);
    EXPECT_EQ(self->getSubLayerJson("me")->getSubNodeCount(), 0);
}

TEST(Layout2Values, TruncationToHundredthsIsTowardZero) {
    auto json = ze::JsonDocument::parse(
        R"({"a": 0.999, "b": -1.257, "c": 10.567, "d": "text", "e": 2, "f": 1e300, "g": null, "h": -0.001})");
    ASSERT_NE(json, nullptr);
    ze::JsonValue o = json->root();
    EXPECT_FLOAT_EQ(QXLayerJson2x::Json_getFloatRound2(o, "a", 7), 0.99f);
    EXPECT_FLOAT_EQ(QXLayerJson2x::Json_getFloatRound2(o, "b", 7), -1.25f);
    EXPECT_FLOAT_EQ(QXLayerJson2x::Json_getFloatRound2(o, "c", 7), 10.56f);
    EXPECT_FLOAT_EQ(QXLayerJson2x::Json_getFloatRound2(o, "d", 7), 7);
    EXPECT_FLOAT_EQ(QXLayerJson2x::Json_getFloatRound2(o, "E", 7), 2);
    EXPECT_FLOAT_EQ(QXLayerJson2x::Json_getFloatRound2(o, "missing", 1), 1);
    // Defaults come back as given; numbers beyond single precision are infinite.
    EXPECT_FLOAT_EQ(QXLayerJson2x::Json_getFloatRound2(o, "missing", 0.555f), 0.555f);
    EXPECT_FLOAT_EQ(QXLayerJson2x::Json_getFloatRound2(o, "g", 0.555f), 0.555f);
    EXPECT_EQ(QXLayerJson2x::Json_getFloatRound2(o, "f", 7), std::numeric_limits<float>::infinity());
    EXPECT_EQ(QXLayerJson2x::Json_getFloatRound2(o, "h", 7), 0.0f);
}

TEST(Layout2Values, LookupsIgnoreCaseAndTakeTheFirstMatch) {
    auto json = ze::JsonDocument::parse(
        R"({"Flag": true, "flag": false, "Other": 1, "items": [1, 2], "Position": {"x": 3.333}, "position": {"X": 9}})");
    ASSERT_NE(json, nullptr);
    ze::JsonValue o = json->root();
    EXPECT_TRUE(QXLayerJson::Json_getBool(o, "FLAG", false));
    EXPECT_FALSE(QXLayerJson::Json_getBool(o, "other", true));  // present but not the literal true
    EXPECT_TRUE(QXLayerJson::Json_getBool(o, "absent", true));
    EXPECT_EQ(QXLayerJson::Json_getItemAt(o.member("items"), 1).asInt(), 2);
    EXPECT_FALSE(QXLayerJson::Json_getItemAt(o.member("items"), 2).valid());
    EXPECT_TRUE(near(QXLayerJson2x::parseJsonPosition(o.member("POSITION")), ze::Vec2(3.33f, 0)));
    EXPECT_EQ(QXLayerJson2x::parseJsonColor(o.member("none")), ze::Color3B::WHITE);
    EXPECT_TRUE(near(QXLayerJson2x::parseJsonAnchorPoint(o.member("none")), ze::Vec2(0, 0)));
    EXPECT_TRUE(near(QXLayerJson2x::parseJsonScale(o.member("none")), ze::Vec2(1, 1)));
    bool present = true;
    QXLayerJson2x::parseJsonSize(o.member("none"), &present);
    EXPECT_FALSE(present);
    EXPECT_EQ(QXLayerJson2x::parseJsonBlendFunc(o.member("none")), ze::BlendFunc::ALPHA_PREMULTIPLIED);
}

} // namespace
