// Layout-1 documents: widget options, positions relative to the parent's
// anchor point, sprite sheets, named animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Label.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson1x.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "tests/framework/documents/DocumentFixture.h"

namespace {

constexpr const char* kAll = "fixtures/json/layout1_all.json";

class Layout1Test : public zt::DocumentTest {
protected:
    // The scene holds the document after the local reference ends, so the raw pointer is good for
    // as long as the document stays in the scene. Null means either that create failed or that the
    // file was read as another layout; in the second case the document has still joined the scene.
    QXLayerJson1x* load(const std::string& path) {
        ze::RefPtr<QXLayerJson> doc(QXLayerJson::create(path));
        if (doc) scene()->addChild(doc.get());
        return dynamic_cast<QXLayerJson1x*>(doc.get());
    }
};

// What one widget must look like after reading. The position is compared twice, with the node's
// own and with the one saved for resets.
struct WidgetRow {
    const char* name;
    ze::Vec2 position;  // after the parent's anchor shift
    ze::Vec2 anchor;
    int z;
    int tag;
    bool visible;
};

const WidgetRow kWidgetRows[] = {
    // Under the root panel, anchor (0, 0): nothing is added.
    {"board", {100, 100}, {0.5f, 0.5f}, 0, 4, true},
    // x 10 under a parent 200 x 100 anchored at (0.5, 0.5): 10 + 100, 0 + 50.
    {"pic", {110, 50}, {0.5f, 0.5f}, 0, 0, true},
    {"btn", {50, 50}, {0.5f, 0.5f}, 1, 0, true},
    {"caption", {300, 300}, {0.5f, 0.5f}, 1, 0, true},
    {"points", {300, 200}, {0.5f, 0.5f}, 2, 0, true},
    // No "anchorPointX": 0.5 (layout 2 would give 0).
    {"noAnchor", {50, 50}, {0.5f, 0.5f}, 9, 0, false},
};

TEST_F(Layout1Test, WidgetOptionsAndPlacement) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson1x* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->isSpriteFrameMode());
    EXPECT_EQ(doc->getContentSize(), ze::Size(1363, 768));
    // A missing node ends the whole test, so the rows after it are not checked in that run.
    for (const WidgetRow& row : kWidgetRows) {
        SCOPED_TRACE(row.name);
        ze::Node* node = doc->getSubNode(row.name);
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->getPositionX(), row.position.x);
        EXPECT_FLOAT_EQ(node->getPositionY(), row.position.y);
        EXPECT_EQ(node->getAnchorPoint(), row.anchor);
        EXPECT_EQ(node->getLocalZOrder(), row.z);
        EXPECT_EQ(node->getTag(), row.tag);
        EXPECT_EQ(node->isVisible(), row.visible);
        // The saved position must include the anchor shift as well: for pic that is (110, 50), not
        // the (10, 0) of the file. Otherwise a reset would move the widget.
        if (QXBase* base = QXBase::convertToQXBase(node)) {
            EXPECT_EQ(base->getSavedPosition(), row.position);
        }
    }
    // The table relies on this size: half of 200 x 100 is the (100, 50) added to pic.
    EXPECT_EQ(doc->getSubLayer("board")->getContentSize(), ze::Size(200, 100));
    EXPECT_EQ(doc->getSubSprite("pic")->getContentSize(), ze::Size(40, 40));
    QXButton* btn = doc->getSubButton("btn");
    ASSERT_NE(btn, nullptr);
    EXPECT_FALSE(btn->getClickEffect());  // a pressed image replaces the press effect
    EXPECT_EQ(btn->getDisabledFileName(), "fixtures/images/btn1_off.png");
    ASSERT_NE(btn->getTitleControl(), nullptr);
    EXPECT_EQ(btn->getTitleControl()->getString(), "Go");
    ze::Label* caption = doc->getSubLabel("caption");
    EXPECT_EQ(caption->getHorizontalAlignment(), ze::TextHAlignment::CENTER);
    EXPECT_EQ(caption->getDimensions(), ze::Size(200, 50));
    EXPECT_EQ(caption->getTextColor(), ze::Color4B(10, 20, 30, 255));
    EXPECT_EQ(caption->getString(), "Hello");
    EXPECT_EQ(doc->getSubLabel("points")->getKind(), ze::Label::Kind::BMFont);
    // Nothing in this test starts an animation, so the one found at index 0 was started by reading
    // the document, already looping.
    QXSkeletonAnimation* walker = doc->getSubSkeleton("walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->getAnimationName(0), "aniIdle");
    EXPECT_TRUE(walker->isAnimationLoop(0));
    // Unknown class names are skipped with their subtree.
    EXPECT_EQ(doc->getSubNode("oddity"), nullptr);
    // The child is looked up by its own name, because dropping the parent alone could still leave
    // the child registered.
    EXPECT_EQ(doc->getSubNode("hiddenKid"), nullptr);

    // Scroll kinds: "direction" 1 is vertical, anything else horizontal.
    QXScrollLayer* area = doc->getSubScrollLayer("area");
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->isHScrollbox());
    EXPECT_TRUE(area->isClipAreaEnabled());
    EXPECT_EQ(area->getItemCount(), 3);
    EXPECT_TRUE(doc->getSubScrollLayer("strip")->isHScrollbox());
    EXPECT_TRUE(doc->getSubScrollLayer("pages")->pageMode);
    // The vertical list: row1 at 180 + 100 with its top at 310, 110 above the
    // list's 200: every row moves down by 110.
    EXPECT_FLOAT_EQ(doc->getSubNode("row1")->getPositionY(), 170);
    // The same 110 applies here, so row3 stood at 140 before the move: 140 - 110 = 30.
    EXPECT_FLOAT_EQ(doc->getSubNode("row3")->getPositionY(), 30);
}

TEST_F(Layout1Test, SpriteSheetsNeedAsManyImagesAsSheets) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson1x* sheet = load("fixtures/json/layout1_sheet.json");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isSpriteFrameMode());
    ASSERT_NE(sheet->getSubSprite("a"), nullptr);
    EXPECT_EQ(sheet->getSubSprite("a")->getContentSize(), ze::Size(40, 40));
    EXPECT_EQ(sheet->getSubButton("b")->getContentSize(), ze::Size(50, 30));
    // A count of images that does not match the sheets turns sprite frame mode off but does not
    // fail the document: it still loads, and its sprite has the same 40 x 40 size as in the good
    // file.
    QXLayerJson1x* bad = load("fixtures/json/layout1_badsheet.json");
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->isSpriteFrameMode());
    EXPECT_EQ(bad->getSubSprite("a")->getContentSize(), ze::Size(40, 40));
}

// Durations and loop flags are read first, before anything plays. Then move runs to its end, pulse
// loops until stopped, and both are started and stopped together. The order matters, since each
// part expects the one before it to have left its animation stopped.
TEST_F(Layout1Test, NamedAnimationsPlayByName) {
    ZT_REQUIRE_FIXTURES();
    QXLayerJson1x* doc = load(kAll);
    ASSERT_NE(doc, nullptr);
    // Frames 0 and 10 at 0.1 s: the longest node ends at 1 s.
    EXPECT_FLOAT_EQ(doc->getAnimationDuration("move"), 1.0f);
    EXPECT_FLOAT_EQ(doc->getAnimationDuration("pulse"), 1.0f);
    EXPECT_TRUE(doc->isAnimationLoop("pulse"));
    EXPECT_FALSE(doc->isAnimationLoop("move"));
    // An animation naming only unknown nodes is kept, empty.
    ASSERT_NE(doc->getJsonAnimation("ghost"), nullptr);
    EXPECT_EQ(doc->getJsonAnimation("ghost")->getNodeCount(), 0u);
    EXPECT_FLOAT_EQ(doc->getAnimationDuration("ghost"), 0.0f);
    // An unknown name answers the same 0 as the empty ghost, so a duration alone cannot tell the
    // two apart.
    EXPECT_FLOAT_EQ(doc->getAnimationDuration("nothing"), 0.0f);
    EXPECT_FALSE(doc->isAnimationPlaying("nothing"));

    // Layout 1 answers no timeline and ignores the loop argument.
    ze::Node* pic = doc->getSubNode("pic");
    // The null result is no sign of failure here; whether the animation started has to be asked by
    // name.
    EXPECT_EQ(doc->playAnimation("move", true, true), nullptr);
    EXPECT_TRUE(doc->isAnimationPlaying("move"));
    // The overshoot is gone by the last frame, so the peak is collected frame by frame. The loop
    // must outlast the animation's one second, which 90 frames do at sixty a second (1.5 s); with
    // too few, the checks below would read a pose still in motion. The bound of 212 lies two units
    // beyond the final 210, well clear of the 0.01 tolerance.
    float furthest = 0;
    for (int i = 0; i < 90; ++i) {
        step();
        furthest = std::max(furthest, pic->getPositionX());
    }
    // The second key frame: 110 plus the board's anchor shift, eased with back
    // out (tween 23), which overshoots before it settles.
    EXPECT_GT(furthest, 212.0f);
    EXPECT_NEAR(pic->getPositionX(), 210, 0.01);
    EXPECT_NEAR(pic->getPositionY(), 50, 0.01);
    EXPECT_NEAR(pic->getRotation(), 30, 0.01);
    EXPECT_NEAR(pic->getScaleX(), 1.5, 0.001);
    EXPECT_EQ(pic->getOpacity(), 128);
    // It has ended although true was passed for both arguments: the document's own loop flag,
    // false for move, decides.
    EXPECT_FALSE(doc->isAnimationPlaying("move"));

    // A looping animation runs until it is stopped.
    doc->playAnimation("pulse");
    // At sixty frames a second this is 2 s, twice the length of pulse, so still playing means that
    // it has started over.
    step(120);
    EXPECT_TRUE(doc->isAnimationPlaying("pulse"));
    doc->stopAnimation("pulse");
    EXPECT_FALSE(doc->isAnimationPlaying("pulse"));
    // Starts both regardless of how they ended before: move ran out by itself, pulse was stopped
    // by name.
    doc->playAllAnimation();
    EXPECT_TRUE(doc->isAnimationPlaying("move"));
    EXPECT_TRUE(doc->isAnimationPlaying("pulse"));
    doc->stopAllAnimation();
    EXPECT_FALSE(doc->isAnimationPlaying("move"));
    EXPECT_FALSE(doc->isAnimationPlaying("pulse"));
    EXPECT_EQ(doc->playAnimationOnly("move"), nullptr);
}

TEST_F(Layout1Test, WidgetTreeDecidesTheLayout) {
    // One file carries both layouts, with sprite two in the layout-2 part and the image one in
    // widgetTree, so the names found tell which part was read. The customProperty value is JSON
    // text inside a string, hence the escaped quotes, and names a JsonFile but no second file.
    // Written by the test itself, the document needs no generated fixtures.
    writeFile("l1/both.json", R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData", "Name": "r",
        "Children": [{"ctype": "SpriteObjectData", "Name": "two"}]}}},
      "widgetTree": {"classname": "Panel", "options": {"classname": "Panel", "name": "root", "width": 10,
        "height": 20}, "children": [
          {"classname": "ImageView", "options": {"classname": "ImageView", "name": "one", "x": 4}},
          {"classname": "KVSpineView", "options": {"classname": "KVSpineView", "name": "noFiles",
                                                    "customProperty": "{\"JsonFile\": \"a.json\"}"},
           "children": [{"classname": "ImageView", "options": {"classname": "ImageView", "name": "under"}}]}]}})");
    // This document does not join the scene, so the reference has to keep it alive for the checks.
    ze::RefPtr<QXLayerJson> doc(QXLayerJson::create("l1/both.json"));
    ASSERT_NE(dynamic_cast<QXLayerJson1x*>(doc.get()), nullptr);
    EXPECT_NE(doc->getSubSprite("one"), nullptr);
    EXPECT_EQ(doc->getSubNode("two"), nullptr);
    EXPECT_EQ(doc->getContentSize(), ze::Size(10, 20));
    // A skeleton without both files is dropped with its subtree.
    EXPECT_EQ(doc->getSubNode("noFiles"), nullptr);
    EXPECT_EQ(doc->getSubNode("under"), nullptr);
    // Only one is counted: the root panel gives the document its size without an entry of its own,
    // and noFiles and under were dropped.
    EXPECT_EQ(doc->getSubNodeCount(), 1);
}

} // namespace
