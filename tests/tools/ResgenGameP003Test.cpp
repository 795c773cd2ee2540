// The lion hair salon's resources read back the way the game reads them: the
// scene document through QXLayerJson with every node the scene and its seven
// steps look up, its timelines with their frame events, the placements that
// keep a scripted play short (foam, drops, long mane, dress-up boards), and the
// lion's skeleton through the skeletal runtime with its bones, slots, hair
// skins, bounding boxes, animations and hair pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/Atlas.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonBounds.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/base/Clock.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXLayerJson.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSkeletonDataCache.h"
#include "framework/QXSprite.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ResgenTestSupport.h"

namespace {

constexpr const char* kDocument = "game/json/p003_hairCut.json";

// Pads to two digits as the document and skeleton names are written: 7 gives "07" and 10 gives
// "10". Numbers of 100 and more would pass through unpadded.
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The eighteen style pieces in the order of the scene's list, and the ten
// pieces of the long mane.
const std::vector<std::string>& stylePieces() {
    // The numbering has gaps (there is no "5-7" and no plain "5"), so these names are listed
    // rather than counted out. The vector is built on the first call and lives until the program
    // ends, which is why a reference to it can be returned.
    static const std::vector<std::string> pieces = {"boz", "1-1", "1-2", "2",   "2-1", "3",   "3-1", "4",   "5-1",
                                                    "5-2", "5-3", "5-4", "5-5", "5-6", "5-8", "5-9", "5-10", "6"};
    return pieces;
}

std::vector<std::string> longManePieces() {
    std::vector<std::string> out;
    // Gives "dtf01" to "dtf10". The leading zero matters, because the same strings name slots,
    // bones (with "bone" added), atlas regions and picture files further down.
    for (int i = 1; i <= 10; ++i) out.push_back("dtf" + two(i));
    return out;
}

// The engine on the generated tree with headless drawing (pictures need it),
// the salon's document built in a running scene.
class P003Resources : public ::testing::Test {
protected:
    // The engine starts first because the cache, the director and the document reader are all used
    // on top of it. A failed ASSERT here leaves SetUp at once; gtest then skips the test body but
    // still runs TearDown, so TearDown has to cope with a scene or a document that was not made.
    void SetUp() override {
        ze::EngineConfig config;
        config.clock = &clock_;
        config.searchPaths = {zt::resourcesDir()};
        config.writablePath = dir_.file("writable");
        ASSERT_TRUE(ze::Engine::start(config));
        // The cache is reached through a process-wide instance, so data left by an earlier test
        // could otherwise answer for this one. Clearing it makes the document's skeletons load
        // from the files of this tree.
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
        scene_ = ze::Scene::create();
        ze::Director::getInstance()->runWithScene(scene_.get());
        // One frame passes before the document is made and another after it is added, so the
        // document joins a scene that has already been stepped and the tests start from a settled
        // one.
        step();
        doc_ = QXLayerJson::create(kDocument);
        ASSERT_NE(doc_, nullptr);
        scene_->addChild(doc_);
        step();
    }

    void TearDown() override {
        // The scene goes first, then the cached skeleton data, and the engine last, so whatever
        // these two release is released while the engine is still up.
        scene_ = nullptr;
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
        ze::Engine::shutdown();
    }

    void step(int frames = 1) { ze::Director::getInstance()->stepFrames(frames); }

    // "." stands for the document itself; other parents are looked up in the whole document, at
    // whatever depth they sit. A missing parent gives null just as a missing child does, so
    // callers should print both names on failure.
    ze::Node* child(const std::string& parent, const std::string& name) {
        ze::Node* p = parent == "." ? doc_ : doc_->getSubNode(parent);
        return p ? p->getChildByName(name) : nullptr;
    }

    // The box starts as (0, 0, width, height) in the node's own space and is carried to the world
    // by the node's full transform, so scales of the parents count: a 100 x 40 node under a scale
    // of 0.75 measures 75 x 30. Children that stick out are not included.
    static ze::Rect worldRect(ze::Node* node) {
        return ze::rectApplyTransform(ze::Rect(0, 0, node->getContentSize().width, node->getContentSize().height),
                                      node->getNodeToWorldTransform());
    }

    zt::TempDir dir_;
    ze::ManualClock clock_;
    ze::RefPtr<ze::Scene> scene_;
    // A plain pointer that owns nothing: the scene the document is added to keeps it alive, so it
    // must not be used once scene_ has been let go.
    QXLayerJson* doc_ = nullptr;
};

enum class Kind { Layer, Sprite, Skel, Label, Scroll, Particle, Node };

// Null fails for every kind: a dynamic_cast of null is null, and Node tests for it directly.
// Objects of derived classes pass too, so Node accepts whatever exists.
bool fits(ze::Node* n, Kind k) {
    switch (k) {
    case Kind::Layer:
        return dynamic_cast<QXLayer*>(n) != nullptr;
    case Kind::Sprite:
        return dynamic_cast<QXSprite*>(n) != nullptr;
    case Kind::Skel:
        return dynamic_cast<QXSkeletonAnimation*>(n) != nullptr;
    case Kind::Label:
        return dynamic_cast<ze::Label*>(n) != nullptr;
    case Kind::Scroll:
        return dynamic_cast<QXScrollLayer*>(n) != nullptr;
    case Kind::Particle:
        return dynamic_cast<ze::ParticleSystem*>(n) != nullptr;
    case Kind::Node:
        return n != nullptr;
    }
    // Each enumerator returns inside the switch; this line only answers for a value outside the
    // enum and gives the function a result on every path.
    return false;
}

} // namespace

TEST_F(P003Resources, EveryNodeTheSceneAndItsStepsLookUpIsThereWithItsKind) {
    // Typed lookups of the document.
    struct DocCase {
        const char* name;
        Kind kind;
    };
    for (const DocCase& c : std::initializer_list<DocCase>{
             {"lionSk", Kind::Skel},        {"birdSk", Kind::Skel},        {"head_front", Kind::Skel},
             {"bird", Kind::Layer},         {"scaleLayer", Kind::Layer},   {"showerLayer", Kind::Layer},
             {"drierLayer", Kind::Layer},   {"knifeLayer", Kind::Layer},   {"hairLayer", Kind::Layer},
             {"colorLayer", Kind::Layer},   {"decoLayer", Kind::Layer},    {"photoLayer", Kind::Layer},
             {"bubbleLayer", Kind::Layer},  {"cloud01", Kind::Sprite},     {"cloud02", Kind::Sprite},
             {"area", Kind::Sprite},        {"head_back", Kind::Sprite},   {"ball", Kind::Sprite},
             {"seat", Kind::Sprite},        {"water", Kind::Particle}}) {
        // Stays null for kinds without a typed lookup in this switch. A Label, Scroll or Node row
        // added to the table above would therefore fail with its name until a case is written for
        // it.
        ze::Node* n = nullptr;
        switch (c.kind) {
        case Kind::Layer: n = doc_->getSubLayer(c.name); break;
        case Kind::Sprite: n = doc_->getSubSprite(c.name); break;
        case Kind::Skel: n = doc_->getSubSkeleton(c.name); break;
        case Kind::Particle: n = doc_->getSubParticle(c.name); break;
        default: break;
        }
        EXPECT_NE(n, nullptr) << c.name;
    }

    // Names the steps reach as children of a node ("." = the document itself).
    struct ChildCase {
        std::string parent, name;
        Kind kind;
    };
    // Names such as "collisionLayer", "offset_pos" and "decoScroll" occur under more than one
    // parent, so a lookup by name alone could not tell them apart. Each row names the parent as
    // well, and the check goes from that parent to its child.
    std::vector<ChildCase> children = {
        {".", "move_pos", Kind::Node},           {"scaleLayer", "start_pos", Kind::Node},
        {"scaleLayer", "end_pos", Kind::Node},   {"photoLayer", "photoSprite", Kind::Sprite},
        {"showerLayer", "collisionLayer", Kind::Layer}, {"showerLayer", "offset_pos", Kind::Node},
        {"drierLayer", "drier", Kind::Sprite},   {"drierLayer", "collisionLayer", Kind::Layer},
        {"drierLayer", "offset_pos", Kind::Node}, {"drierLayer", "wind_pos", Kind::Node},
        {"knifeLayer", "knife", Kind::Skel},     {"knifeLayer", "collisionNode", Kind::Node},
        {"knifeLayer", "offset_pos", Kind::Node}, {"hairLayer", "stylesPanel01", Kind::Sprite},
        {"colorLayer", "colorScroll", Kind::Scroll}, {"decoLayer", "1stLayer", Kind::Layer},
        {"decoLayer", "2ndLayer", Kind::Layer},  {"decoLayer", "3rdLayer", Kind::Layer},
        {"2ndLayer", "decoScroll", Kind::Scroll}, {"3rdLayer", "decoScroll", Kind::Scroll},
    };
    for (const char* n : {"1stPanel", "glass", "cloth", "glass_back", "cloth_back", "star_glass", "star_gloth"})
        children.push_back({"1stLayer", n, Kind::Sprite});
    // Each pass adds four rows. For i = 3 they are hairLayer > styleLayer03, then styleLayer03 >
    // hair03, num03 and highlight03, so the style layer is checked as a child first and then
    // serves as a parent.
    for (int i = 1; i <= 6; ++i) {
        const std::string nn = two(i), style = "styleLayer" + nn;
        children.push_back({"hairLayer", style, Kind::Layer});
        children.push_back({style, "hair" + nn, Kind::Sprite});
        children.push_back({style, "num" + nn, Kind::Label});
        children.push_back({style, "highlight" + nn, Kind::Sprite});
    }
    // The pen is a child of its list item and the parent of its three points. For i = 2:
    // colorItem02 > color02, then color02 > shot02_pos, offset02_pos and color02_pos.
    for (int i = 1; i <= 7; ++i) {
        const std::string nn = two(i), pen = "color" + nn;
        children.push_back({"colorItem" + nn, pen, Kind::Sprite});
        for (const std::string& point : {"shot" + nn + "_pos", "offset" + nn + "_pos", "color" + nn + "_pos"})
            children.push_back({pen, point, Kind::Node});
    }
    for (const ChildCase& c : children) {
        ze::Node* n = child(c.parent, c.name);
        EXPECT_TRUE(n && fits(n, c.kind)) << c.parent << " > " << c.name;
    }
    // The label starts at "0%".
    ze::Label* num = dynamic_cast<ze::Label*>(child("styleLayer01", "num01"));
    ASSERT_NE(num, nullptr);
    EXPECT_EQ(num->getString(), "0%");

    // The foam: every child of the bubble layer named "bubble_..." (twelve).
    int bubbles = 0;
    for (ze::Node* n : doc_->getSubLayer("bubbleLayer")->getChildren()) {
        const char* key = doc_->getSubKeyByNode(n);
        // The key may be null, and a std::string must not be built from null, so that is tested
        // first. rfind with position 0 can only match at the start, which makes it a prefix test:
        // "bubble_03" counts, "bubbleLayer" does not.
        if (key && std::string(key).rfind("bubble_", 0) == 0) ++bubbles;
    }
    EXPECT_EQ(bubbles, 12);

    // The lists hold their items in number order, item 1 first: seven pens,
    // six glasses, six clothes.
    struct ListCase {
        ze::Node* list;
        int count;
        const char* itemPrefix;
        const char* contentPrefix;
    };
    // Both boards have a list called "decoScroll", so each is reached through its own board. The
    // cast in the loop below turns a missing or wrongly typed list into a failure that names its
    // item prefix.
    const ListCase lists[] = {
        {doc_->getSubLayer("colorLayer")->getChildByName("colorScroll"), 7, "colorItem", "color"},
        {doc_->getSubLayer("2ndLayer")->getChildByName("decoScroll"), 6, "glassItem", "deco"},
        {doc_->getSubLayer("3rdLayer")->getChildByName("decoScroll"), 6, "clothItem", "deco"},
    };
    for (const ListCase& l : lists) {
        auto* scroll = dynamic_cast<QXScrollLayer*>(l.list);
        ASSERT_NE(scroll, nullptr) << l.itemPrefix;
        // Fatal on purpose: the loop below indexes items up to this count, and a shorter list
        // would be read past its end.
        ASSERT_EQ(scroll->getItemCount(), l.count) << l.itemPrefix;
        for (int i = 0; i < l.count; ++i) {
            ze::Node* content = scroll->getItem(i)->getContentNode();
            // Items are indexed from 0 but named from 1: index 0 of the pen list must be
            // "colorItem01" and hold a sprite "color01".
            EXPECT_EQ(content->getName(), l.itemPrefix + two(i + 1));
            EXPECT_TRUE(dynamic_cast<QXSprite*>(content->getChildByName(l.contentPrefix + two(i + 1))))
                << l.itemPrefix << i + 1;
            // Loading left the items where the document put them (no shift down).
            EXPECT_LE(worldRect(content).getMaxY(), worldRect(scroll).getMaxY() + 0.01f) << l.itemPrefix << i + 1;
        }
    }
}

TEST_F(P003Resources, TimelinesSendTheirEventsAndLeaveTheToolsWhereTheyRest) {
    struct Case {
        const char* range;
        const char* target;  // "" = the whole document
        std::vector<std::string> events;
    };
    // "toolIn" is played on the whole document and again on single tools, since a play moved to
    // another target must send the same events in the same order. The lists are compared whole, so
    // an extra or repeated event fails as well as a missing one.
    const Case cases[] = {
        {"intro", "", {"Aniend"}},
        {"toolIn", "", {"Common:sfx_05", "Aniend"}},
        {"toolIn", "drierLayer", {"Common:sfx_05", "Aniend"}},
        {"toolIn", "knifeLayer", {"Common:sfx_05", "Aniend"}},
        {"showerIn", "showerLayer", {"Common:sfx_05", "Aniend"}},
        {"photoIn", "", {"Aniend"}},
        {"boardIn", "2ndLayer", {"Aniend"}},
        {"boardOut", "3rdLayer", {"Aniend"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range) + " on " + (*c.target ? c.target : "the document"));
        // Null asks for the play on the document itself; the resting checks at the end of the loop
        // then have no single node to measure and are skipped.
        ze::Node* target = *c.target ? doc_->getSubNode(c.target) : nullptr;
        const ze::Vec2 before = target ? target->getPosition() : ze::Vec2();
        const float seconds = doc_->getAnimationDuration(c.range);
        EXPECT_GE(seconds, 0.2f);
        EXPECT_LE(seconds, 0.5f);
        std::vector<std::string> events;
        // The callback is attached through the set-up function, which gets the timeline as part of
        // the play call, so events on the first frame are meant to be caught too. It refers to
        // this pass's vector, so the play has to finish within the step below.
        QXActionTimeline* played = doc_->playAnimationOnly(c.range, true, false, target, [&](QXActionTimeline* t) {
            t->setFrameEventCallback([&](ze::EventFrame* e) { events.push_back(e->getEvent()); });
        });
        ASSERT_NE(played, nullptr);
        // Frames are counted at 60 a second. The cast drops the fraction and the 3 extra frames
        // make up for it: 0.33 s is 19.8 frames, cut to 19, and 22 are stepped; 0.5 s gives 33.
        step(static_cast<int>(seconds * 60) + 3);
        EXPECT_EQ(events, c.events);
        if (target) {
            // A retargeted play only pulses the target: back at scale 1, in place.
            EXPECT_FLOAT_EQ(target->getScaleX(), 1.0f);
            EXPECT_FLOAT_EQ(target->getScaleY(), 1.0f);
            EXPECT_EQ(target->getPosition(), before);
        }
    }
}

TEST_F(P003Resources, PlacementsKeepTheScriptedPlayShort) {
    QXSkeletonAnimation* lion = doc_->getSubSkeleton("lionSk");
    ASSERT_NE(lion, nullptr);
    // A step of zero time brings the pose up to date without moving an animation on, so that the
    // bone positions read next are usable.
    lion->update(0);
    const ze::Vec2 nose = lion->getBoneWorldPosition("nose");

    // Step 2: one drag of the shower, its head kept on screen and above its
    // lowest place, brings every bubble's position into the rinsing area.
    QXLayer* bubbleLayer = doc_->getSubLayer("bubbleLayer");
    // The foam follows the nose bone, so its bubbles have their playing positions only after the
    // binding and a stepped frame. Measuring them earlier would give the places of the unbound
    // layer.
    lion->bindNodeToBone(bubbleLayer, "nose", ze::Vec2(), false, 0, false, 1);
    step();
    // Grown from the nose by rectangles of no size, so it spans the bubbles' positions and not
    // their pictures. Starting at a real point matters: an empty rectangle at (0, 0) would stretch
    // the result to the origin.
    ze::Rect foam(nose.x, nose.y, 0, 0);
    for (ze::Node* n : bubbleLayer->getChildren()) {
        const ze::Vec2 p = n->getParent()->convertToWorldSpace(n->getPosition());
        foam = foam.unionWithRect(ze::Rect(p.x, p.y, 0, 0));
    }
    QXLayer* shower = doc_->getSubLayer("showerLayer");
    auto* rinse = dynamic_cast<QXLayer*>(shower->getChildByName("collisionLayer"));
    ASSERT_NE(rinse, nullptr);
    const ze::Vec2 rest = shower->getPosition();
    const ze::Rect area = rinse->getContentRectInWorld();
    // Moves the shower by the distance between the two middles: foam at x = 600 and area at x =
    // 450 shift it by 150. The distance is measured in the world but added to a position in the
    // parent, so it holds while the parent is neither scaled nor turned.
    shower->setPosition(rest + ze::Vec2(foam.getMidX() - area.getMidX(), foam.getMidY() - area.getMidY()));
    // Read again after the move, as the first rectangle still describes the resting place.
    const ze::Rect moved = rinse->getContentRectInWorld();
    for (ze::Node* n : bubbleLayer->getChildren()) {
        const ze::Vec2 p = n->getParent()->convertToWorldSpace(n->getPosition());
        EXPECT_TRUE(moved.containsPoint(p)) << n->getName();
    }
    const ze::Vec2 head = shower->convertToWorldSpace(shower->getChildByName("shower")->getPosition());
    EXPECT_TRUE(ze::Rect(0, 0, 1363, 768).containsPoint(head)) << head.x << ", " << head.y;
    // The lowest place is 400 below the rest position; a drag that needed more could not be made
    // in the game.
    EXPECT_GE(shower->getPositionY(), rest.y - 400);

    // Step 3: the drops, dust and highlights lie within 300 x 200 around the
    // head, so the 400 x 400 wind area takes them all at once.
    QXLayer* drier = doc_->getSubLayer("drierLayer");
    const ze::Size wind = dynamic_cast<QXLayer*>(drier->getChildByName("collisionLayer"))->getContentSize();
    EXPECT_EQ(wind, ze::Size(400, 400));
    for (const char* prefix : {"water", "dust", "highlight"}) {
        const int count = std::string(prefix) == "water" ? 28 : 10;
        // Runs over water01 to water28, dust01 to dust10 and highlight01 to highlight10. Limits of
        // 150 and 100 either way make the 300 x 200; around the same centre, the wind area reaches
        // 200 each way and leaves 50 to spare at the sides and 100 above and below.
        for (int i = 1; i <= count; ++i) {
            const ze::Vec2 p = lion->getBoneWorldPosition(prefix + two(i));
            EXPECT_LE(std::fabs(p.x - nose.x), 150) << prefix << i;
            EXPECT_LE(std::fabs(p.y - nose.y), 100) << prefix << i;
        }
    }

    // Step 4: the knife's mask, made as the step makes it: a 20 x 20 square of
    // hair at each long-mane bone (half its 40 x 40 picture) in the smallest
    // rectangle holding them. It starts above the 1500 cells that end the
    // step, and one cut (101 x 101 cells) at the centre cell clears it.
    std::vector<ze::Vec2> centres;
    ze::Rect mask;
    for (const std::string& piece : longManePieces()) {
        const ze::Vec2 c = lion->getBoneWorldPosition(piece + "bone");
        const ze::Rect square(c.x - 10, c.y - 10, 20, 20);
        // The first square replaces the default rectangle, because joining with it would pull the
        // mask to the origin. The emptiness of centres marks that first pass, so the push must
        // stay after this line.
        mask = centres.empty() ? square : mask.unionWithRect(square);
        centres.push_back(c);
    }
    // Rounded, not cut: a float width of 89.99999 has to give 90 columns. The limit of 100 comes
    // from the cut: with 100 columns the centre is 50 and the cut reaches from 0 to 99, so nothing
    // is left at either edge.
    const int cols = static_cast<int>(std::lround(mask.size.width));
    const int rows = static_cast<int>(std::lround(mask.size.height));
    EXPECT_LE(cols, 100);
    EXPECT_LE(rows, 100);
    std::vector<char> cells(static_cast<size_t>(cols * rows), '0');
    // Cells lie row by row: row 2, column 5 of a grid 90 wide is element 185. Callers must keep
    // both numbers in range, as nothing is checked here.
    const auto cell = [&](int r, int c) -> char& { return cells[static_cast<size_t>(r * cols + c)]; };
    for (const ze::Vec2& c : centres)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int col = static_cast<int>(std::lround(c.x - 10 - mask.getMinX())) + x;
                // World y grows upwards while rows count down from the top. With the mask's top at
                // 300 and a bone at y = 270, the square's top is 280 and it fills rows 20 to 39.
                // Columns need no flip: a bone at x = 60 in a mask starting at 20 fills 30 to 49.
                const int row = static_cast<int>(std::lround(mask.getMaxY() - (c.y + 10))) + y;
                // Rounding can push a square one cell past the edge, and such cells are dropped.
                // Where squares overlap, a cell is set once, so the count is the area covered and
                // not 400 for each piece; ten pieces give 4000 at most.
                if (col >= 0 && col < cols && row >= 0 && row < rows) cell(row, col) = '1';
            }
    // Counts afresh at each call, so the same function serves before and after the cut.
    const auto count = [&] { return std::count(cells.begin(), cells.end(), '1'); };
    EXPECT_GT(count(), 1500);
    const int row = rows / 2, col = cols / 2;
    EXPECT_EQ(cell(row, col), '1');
    // The limits keep the cut inside the grid. With 90 rows the centre is 45, so the cut runs from
    // max(0, -5) = 0 to min(89, 95) = 89 and takes them all.
    for (int r = std::max(0, row - 50); r <= std::min(rows - 1, row + 50); ++r)
        for (int c = std::max(0, col - 50); c <= std::min(cols - 1, col + 50); ++c) cell(r, c) = '0';
    EXPECT_LE(count(), 1500);

    // Step 7: the panel at its place (x = right - 68), the clothes board at the
    // glasses board's place, the photo button where the step puts it with the
    // scale layer shrunk to 0.75 at the origin: the two lists, the two buttons
    // and the photo button do not cover each other, and all are on screen.
    QXLayer* scale = doc_->getSubLayer("scaleLayer");
    // Everything is placed before anything is measured: the world positions further down depend on
    // these scales and places, and reading them first would describe a layout that is not on
    // screen in this step.
    scale->setPosition(ze::Vec2(0, 0));
    scale->setScale(0.75f);
    QXLayer* deco = doc_->getSubLayer("decoLayer");
    deco->setPositionX(1363 - 68);
    ze::Node* board0 = deco->getChildByName("2ndLayer");
    ze::Node* board1 = deco->getChildByName("3rdLayer");
    // Both boards are children of the same layer, so the position can be copied as it is. Only the
    // x scale is read and set for both axes, which takes the glasses board to be scaled evenly.
    board1->setPosition(board0->getPosition());
    board1->setScale(board0->getScaleX());
    ze::Node* buttons = deco->getChildByName("1stLayer");
    ze::Node* panel = buttons->getChildByName("1stPanel");
    QXSprite* seat = doc_->getSubSprite("seat");
    QXLayer* photoLayer = doc_->getSubLayer("photoLayer");
    ze::Node* photo = photoLayer->getChildByName("photoSprite");
    const ze::Vec2 panelWorld = panel->getParent()->convertToWorldSpace(panel->getPosition());
    const ze::Vec2 seatWorld = seat->getParent()->convertToWorldSpace(seat->getPosition());
    // From the seat's position down half its height, up half the photo's height and 80 more. With
    // the seat at y = 200 and 100 high and the photo 60 high, that is 200 - 50 + 30 + 80 = 260.
    const float photoY = seatWorld.y - seat->getContentSize().height / 2 + photo->getContentSize().height / 2 + 80;
    // The target point is in world coordinates, but setPosition takes the parent's, hence the
    // conversion.
    photoLayer->setPosition(photoLayer->getParent()->convertToNodeSpace(ze::Vec2(panelWorld.x - 5, photoY)));
    struct Named {
        const char* name;
        ze::Rect rect;
    };
    const Named parts[] = {
        {"glasses list", worldRect(board0->getChildByName("decoScroll"))},
        {"clothes list", worldRect(board1->getChildByName("decoScroll"))},
        {"glass", worldRect(buttons->getChildByName("glass"))},
        {"cloth", worldRect(buttons->getChildByName("cloth"))},
        {"photo", worldRect(photo)},
    };
    for (size_t i = 0; i < std::size(parts); ++i) {
        const ze::Rect& r = parts[i].rect;
        EXPECT_TRUE(r.getMinX() >= 0 && r.getMaxX() <= 1363 && r.getMinY() >= 0 && r.getMaxY() <= 768) << parts[i].name;
        // Starting at i + 1 compares each pair once and no part with itself: ten pairs for the
        // five parts.
        for (size_t k = i + 1; k < std::size(parts); ++k)
            EXPECT_FALSE(r.intersectsRect(parts[k].rect)) << parts[i].name << " and " << parts[k].name;
    }
}

namespace {

// The lion's data and atlas read on a worker thread, as the preloader does
// (page sizes from the files, no textures).
struct LionData {
    // The skeleton reader is given this atlas by plain pointer, so the two are kept together for
    // as long as a test uses the data. Either can be null after a failed read.
    ze::RefPtr<ze::Atlas> atlas;
    ze::RefPtr<ze::SkeletonData> data;
};

// The thread writes straight into the local result, and join both ends it and makes its writes
// visible, so the result must not be touched before that. A failed read is not reported here:
// callers assert on the member they need.
LionData readLion() {
    LionData lion;
    std::thread([&] {
        lion.atlas = ze::Atlas::createFromFile(zt::resource("game/skeleton/lion/lion.atlas"));
        // Leaves only the thread's function; data stays null, and the caller's assertion catches
        // it.
        if (!lion.atlas) return;
        const std::string json = zt::resource("game/skeleton/lion/lion.json");
        lion.data = ze::SkeletonJson(lion.atlas.get()).readSkeletonDataFile(json);
    }).join();
    return lion;
}

ze::RefPtr<ze::Image> decode(const std::string& rel) {
    // The new image goes into the smart pointer at once, so the early return on a file that cannot
    // be read does not leak it.
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    if (!image->initWithImageFile(zt::resource(rel))) return nullptr;
    return image;
}

} // namespace

TEST(P003Lion, BonesSlotsAndEachHairSkinShowingExactlyItsPieces) {
    LionData lion = readLion();
    ASSERT_TRUE(lion.data);
    ze::SkeletonData* data = lion.data.get();
    // With the loops below this makes 80 names: 4 single bones, 28 drops, 20 for dust and
    // highlights, 18 style pieces and 10 long-mane pieces.
    std::vector<std::string> bones = {"root", "nose", "xiong", "bone159"};
    for (int i = 1; i <= 28; ++i) bones.push_back("water" + two(i));
    for (int i = 1; i <= 10; ++i) {
        bones.push_back("dust" + two(i));
        bones.push_back("highlight" + two(i));
    }
    for (const std::string& piece : stylePieces()) bones.push_back(piece + "bone");
    for (const std::string& piece : longManePieces()) bones.push_back(piece + "bone");
    for (const std::string& b : bones) EXPECT_TRUE(data->findBone(b)) << b;
    ze::Skeleton skeleton(data);
    // World positions are computed by this call, so it must come before the three heights are
    // read. They are whole numbers, which floats hold exactly, so plain equality will do.
    skeleton.updateWorldTransform();
    EXPECT_EQ(skeleton.findBone("nose")->worldY, 260);
    EXPECT_EQ(skeleton.findBone("xiong")->worldY, 120);
    EXPECT_EQ(skeleton.findBone("bone159")->worldY, 290);

    // Slots named after the pieces and the clothes parts carry their own name as
    // setup attachment; the clothes are regions on "xiong" (glasses on "bone159").
    std::vector<std::string> pieces = stylePieces();
    for (const std::string& p : longManePieces()) pieces.push_back(p);
    // A piece "5-8" must have a slot "5-8" that shows the attachment "5-8" by default and hangs on
    // the bone "5-8bone". One name therefore finds slot, picture and bone alike.
    for (const std::string& p : pieces) {
        const ze::SlotData* slot = data->findSlot(p);
        ASSERT_TRUE(slot) << p;
        EXPECT_EQ(slot->attachmentName, p);
        EXPECT_EQ(data->bones[slot->boneIndex].name, p + "bone");
    }
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "clothes" + two(i);
        const ze::SlotData* slot = data->findSlot(name);
        ASSERT_TRUE(slot) << name;
        // Only clothes05, the glasses, sits on the head's side of the split; clothes01 to
        // clothes04 share the other bone.
        EXPECT_EQ(data->bones[slot->boneIndex].name, i == 5 ? "bone159" : "xiong");
        ze::Attachment* a = data->defaultSkin->getAttachment(data->findSlotIndex(name), name);
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->getType(), ze::AttachmentType::Region) << name;
    }
    ASSERT_TRUE(data->findSlot("bu"));
    for (const char* box : {"box", "box1"}) {
        ze::Attachment* a = data->defaultSkin->getAttachment(data->findSlotIndex(box), box);
        ASSERT_TRUE(a) << box;
        EXPECT_EQ(a->getType(), ze::AttachmentType::BoundingBox) << box;
    }

    // The skin cleared, the slots set up, then "hairNN": exactly that style's
    // pieces show ("hair00": the long mane).
    struct SkinCase {
        const char* skin;
        std::set<std::string> shown;
    };
    // "boz" belongs to four styles, hair01 to hair04, and "4" has no second part. Taken together
    // the rows name all 28 pieces, so each piece is seen shown at least once and hidden at least
    // once.
    const SkinCase skins[] = {
        {"hair00", {"dtf01", "dtf02", "dtf03", "dtf04", "dtf05", "dtf06", "dtf07", "dtf08", "dtf09", "dtf10"}},
        {"hair01", {"boz", "1-1", "1-2"}},
        {"hair02", {"boz", "2", "2-1"}},
        {"hair03", {"boz", "3", "3-1"}},
        {"hair04", {"boz", "4"}},
        {"hair05", {"5-1", "5-2", "5-3", "5-4", "5-5", "5-6", "5-8", "5-9", "5-10"}},
        {"hair06", {"6"}},
    };
    for (const SkinCase& c : skins) {
        // One skeleton serves all seven skins, so the look before must be gone before the next is
        // set. Otherwise pieces of hair01 could still hang in their slots while hair02 is
        // measured, and the set comparison would blame the wrong skin.
        skeleton.clearSkin();
        skeleton.setSlotsToSetupPose();
        ASSERT_TRUE(skeleton.setSkin(c.skin)) << c.skin;
        std::set<std::string> shown;
        for (const std::string& p : pieces)
            if (skeleton.findSlot(p)->getAttachment()) shown.insert(p);
        // Compared as whole sets, so a piece too many fails just like a missing one.
        EXPECT_EQ(shown, c.shown) << c.skin;
        // The body and the clothes stay.
        EXPECT_TRUE(skeleton.findSlot("body")->getAttachment() && skeleton.findSlot("clothes01")->getAttachment());
    }

    // The face and body boxes: the head with its mane, and the body.
    skeleton.setSlotsToSetupPose();
    skeleton.updateWorldTransform();
    ze::SkeletonBounds bounds;
    // The boxes are laid out from the skeleton's current slots and bone transforms, so both are
    // refreshed just before this.
    bounds.update(skeleton);
    const auto* head = bounds.getPolygonOfSlot("box");
    const auto* body = bounds.getPolygonOfSlot("box1");
    ASSERT_TRUE(head && body);
    // Asks whether some box holds each point, not which one: the nose's height, a spot up in the
    // mane, and one below the "xiong" bone.
    EXPECT_TRUE(bounds.containsPoint(0, 260) && bounds.containsPoint(140, 360) && bounds.containsPoint(0, 60));
}

TEST(P003Lion, AnimationsTurnOnlyTheLeafBoneThatCarriesNothing) {
    LionData lion = readLion();
    ASSERT_TRUE(lion.data);
    ze::SkeletonData* data = lion.data.get();
    const int leaf = data->findBoneIndex("aniBone");
    ASSERT_GE(leaf, 0);
    // A bone with no slots draws nothing itself, and one with no children passes its turn on to
    // nobody. Together these two loops show that turning it cannot change the picture.
    for (const ze::SlotData& s : data->slots) EXPECT_NE(s.boneIndex, leaf) << s.name;
    for (const ze::BoneData& b : data->bones) EXPECT_NE(b.parentIndex, leaf) << b.name;

    ze::Skeleton skeleton(data);
    skeleton.updateWorldTransform();
    // The positions every animation is measured against; the order is that of getBones(), so index
    // i names the same bone in both.
    std::vector<ze::Vec2> setup;
    for (const ze::Bone& b : skeleton.getBones()) setup.emplace_back(b.worldX, b.worldY);
    for (const char* name : {"aniIn", "aniIdle", "aniFinish", "aniClose1", "aniClose2", "aniClose3", "aniEnjoy1",
                             "aniEnjoy2", "aniEnjoy3", "aniBlink3", "aniCool", "aniOut", "aniEnd"}) {
        const ze::SkeletonAnimation* a = data->findAnimation(name);
        ASSERT_TRUE(a) << name;
        EXPECT_FLOAT_EQ(a->getDuration(), 0.3f) << name;
        // Without the reset, the turn left by one animation would carry over, and an animation
        // that does nothing would still pass the last check.
        skeleton.setToSetupPose();
        // Sampled half-way through the 0.3 s at full weight, where the turn must be visible.
        a->apply(skeleton, 0.15f, 1.0f);
        skeleton.updateWorldTransform();
        for (size_t i = 0; i < skeleton.getBones().size(); ++i) {
            if (static_cast<int>(i) == leaf) continue;
            // Exact equality is wanted: an untouched bone goes through the same arithmetic as in
            // the set-up pose and has to give the same numbers.
            EXPECT_EQ(ze::Vec2(skeleton.getBones()[i].worldX, skeleton.getBones()[i].worldY), setup[i])
                << name << " moves " << skeleton.getBones()[i].getName();
        }
        // The counterpart of the loop above: the animation must really turn its bone and not be
        // empty.
        EXPECT_NE(skeleton.getBones()[static_cast<size_t>(leaf)].getWorldRotationX(), 0.0f) << name;
    }
}

TEST(P003Lion, EachHairPieceIsAPageOfItsOwnOverItsPicture) {
    LionData lion = readLion();
    ASSERT_TRUE(lion.atlas);
    // Style pieces: regions declared at twice their 60 x 40 pictures (the
    // scene's render textures); long-mane pieces at their 40 x 40 pictures.
    std::vector<std::pair<std::string, bool>> pieces;
    // The flag tells the two sizes apart in the checks below: true for style pieces, false for the
    // long mane.
    for (const std::string& p : stylePieces()) pieces.emplace_back(p, true);
    for (const std::string& p : longManePieces()) pieces.emplace_back(p, false);
    for (const auto& [piece, style] : pieces) {
        SCOPED_TRACE(piece);
        const ze::AtlasRegion* region = lion.atlas->findRegion(piece);
        ASSERT_TRUE(region);
        const ze::AtlasPage& page = lion.atlas->getPages()[static_cast<size_t>(region->pageIndex)];
        EXPECT_EQ(page.name, piece + ".png");
        EXPECT_EQ(region->x, 0);
        EXPECT_EQ(region->y, 0);
        EXPECT_EQ(region->width, style ? 120 : 40);
        EXPECT_EQ(region->height, style ? 80 : 40);
        ze::RefPtr<ze::Image> picture = decode("game/skeleton/lion/" + piece + ".png");
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->getWidth(), style ? 60 : 40);
        EXPECT_EQ(picture->getHeight(), 40);
        const uint8_t* px = picture->getData();
        bool opaque = true;
        // Pixels are taken as four bytes with alpha last, so index 3 and every fourth byte after
        // it are read: 2400 of the 9600 bytes of a 60 x 40 picture. The results are gathered into
        // one flag to report a see-through picture once instead of once for each pixel.
        for (size_t i = 3; i < picture->getDataLen(); i += 4) opaque = opaque && px[i] == 255;
        EXPECT_TRUE(opaque);
    }
    // 28 pieces with a page each, plus one more, make 29.
    EXPECT_EQ(lion.atlas->getPages().size(), pieces.size() + 1);  // and "lion.png"

    // The dyed looks of the style pieces (colours 1 to 6) and the clothes.
    for (const std::string& p : stylePieces())
        for (int colour = 1; colour <= 6; ++colour) {
            // For piece "5-8" in colour 3 the file name is "5-8_003.png"; 18 pieces in 6 colours
            // make 108 files.
            const std::string rel = "game/p003_hairCut/hairRender/" + p + "_00" + std::to_string(colour) + ".png";
            ze::RefPtr<ze::Image> dyed = decode(rel);
            ASSERT_TRUE(dyed) << rel;
            EXPECT_TRUE(dyed->getWidth() == 60 && dyed->getHeight() == 40) << rel;
        }
    std::vector<std::string> clothes = {"game/skeleton/lion/clothes/clothes04/clothes000.png",
                                        "game/skeleton/lion/clothes/clothes04/cloth06_clothes04.png"};
    // Part 04 is left out because its two files do not follow this pattern and are listed above.
    // Six items with four parts each add 24, hence the 26 checked below; item 3 of part 01 is
    // "clothes01/cloth03_clothes01.png".
    for (int item = 1; item <= 6; ++item)
        for (const char* part : {"01", "02", "03", "05"})
            clothes.push_back("game/skeleton/lion/clothes/clothes" + std::string(part) + "/cloth" + two(item) +
                              "_clothes" + part + ".png");
    EXPECT_EQ(clothes.size(), 26u);
    for (const std::string& rel : clothes) EXPECT_TRUE(decode(rel)) << rel;
}
