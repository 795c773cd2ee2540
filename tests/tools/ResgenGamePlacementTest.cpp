// Placement rules of the games' placeholder documents, measured on the built
// documents: what keeps a scripted play short and every search loop finite
// (feathers a drop can reach one by one, bar items where the lists leave them,
// a colour wheel under its pointer, teeth enough for every set-up draw, depth
// layers tall enough for a fish, one content height for the trampoline's sky,
// pieces of litter clear of the bins, musicians' tap areas apart).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Math.h"
#include "framework/QXBase.h"
#include "framework/QXLayer.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "helpers/YHUtil.h"
#include "tests/tools/ResgenGameFixture.h"

namespace {

using zt::Lookup;

// The digits are a least width filled with zeros: ("feather", 3) gives "feather03" and ("Lv", 4,
// 3) gives "Lv004". Longer numbers keep all their digits. The text must fit 63 characters, beyond
// which snprintf cuts it off.
std::string numbered(const char* prefix, int n, int digits = 2) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%0*d", prefix, digits, n);
    return text;
}

ze::Vec2 centre(const ze::Rect& r) { return ze::Vec2(r.getMidX(), r.getMidY()); }

// The world rectangle of a node's own content (children not included).
ze::Rect worldBox(ze::Node* node) {
    // Built from two opposite corners, with min and fabs so that a mirrored node still gets a
    // positive size. For a turned node two corners are not enough, so use it only on upright ones.
    const ze::Vec2 a = node->convertToWorldSpace(ze::Vec2(0, 0));
    const ze::Vec2 b = node->convertToWorldSpace(ze::Vec2(node->getContentSize().width, node->getContentSize().height));
    return ze::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

class ResgenGamePlacement : public zt::GameDocumentTest {};

} // namespace

TEST_F(ResgenGamePlacement, EachPeacockFeatherIsReachedByADropAtItsCentre) {
    QXLayerJson* doc = document("game/json/p002_makeUp.json");
    ASSERT_NE(doc, nullptr);
    QXSkeletonAnimation* peacock = doc->getSubSkeleton("peacock");
    QXSprite* fur = doc->getSubSprite("peacockFur");
    ASSERT_TRUE(peacock && fur);
    // As the scene dresses it: ten copies of the template, bound to the feather bones.
    std::vector<ze::Node*> copies;
    for (int n = 1; n <= 10; ++n) {
        QXBase* copy = fur->cloneToNode(peacock, -1, false, true);
        ASSERT_NE(copy, nullptr);
        // Copy n goes to the bone "feather01bone" to "feather10bone". The copies are kept in that
        // order, because the test below depends on which one comes first.
        peacock->bindNodeToBone(copy->nodeInstance(), numbered("feather", n) + "bone", ze::Vec2(), true, 0, false, 1);
        copies.push_back(copy->nodeInstance());
    }
    // The bound copies need stepped frames to take their places on the bones; the rectangles are
    // read only after that.
    step(2);
    std::vector<ze::Rect> rects;
    for (ze::Node* copy : copies) {
        auto* judge = dynamic_cast<QXLayer*>(copy->getChildByName("judgeRect"));
        ASSERT_NE(judge, nullptr);
        rects.push_back(judge->getContentRectInWorld());
    }
    // The capture takes the first copy whose rectangle holds the finger: a drop
    // at a copy's centre must lie in no earlier copy's rectangle.
    const ze::Vec2 home = peacock->getPosition();
    // Only earlier copies are compared, since the first match wins: feather 3 is checked against 1
    // and 2, while a centre that also lies in a later rectangle does no harm. For ten feathers
    // that makes 45 checks.
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_NEAR(rects[i].size.width, 70, 0.01) << i;
        EXPECT_NEAR(rects[i].size.height, 110, 0.01) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(rects[j].containsPoint(centre(rects[i]))) << "feather " << i + 1 << " lies in feather " << j + 1;
        // The photograph draws the peacock at the centre of a 660 x 600 texture.
        EXPECT_GE(rects[i].getMinX(), home.x - 330) << i;
        EXPECT_LE(rects[i].getMaxX(), home.x + 330) << i;
        EXPECT_GE(rects[i].getMinY(), home.y - 300) << i;
        EXPECT_LE(rects[i].getMaxY(), home.y + 300) << i;
    }
    // The body, the drop target of wallpaper, pattern and cloth.
    const ze::Rect body = peacock->getBoundingBox();
    // Size and middle together fix the target: x from 480 to 720 and y from 180 to 480, each give
    // or take the tolerance.
    EXPECT_NEAR(body.size.width, 240, 0.5);
    EXPECT_NEAR(body.size.height, 300, 0.5);
    EXPECT_NEAR(body.getMidX(), 600, 0.5);
    EXPECT_NEAR(body.getMidY(), 330, 0.5);
}

TEST_F(ResgenGamePlacement, PeacockBarsHoldSixItemsWhereTheListsLeaveThem) {
    QXLayerJson* doc = document("game/json/p002_makeUp.json");
    ASSERT_NE(doc, nullptr);
    struct BarRow {
        const char* scroll;
        const char* item;     // item name prefix
        const char* icon;
        bool tagged;          // the icon's tag is the item number the wish compares
        std::vector<std::string> parts;   // children the scene reaches below the item
    };
    const BarRow bars[] = {
        {"wallpaperScroll", "wallpaperItem", "wallpaper", true, {}},
        {"furScroll", "furItem", "fur", false, {"fur/spot"}},
        {"markScroll", "markItem", "mark", true, {}},
        {"headScroll", "headItem", "hair", false, {"hair/spot"}},
        {"clothScroll", "clothItem", "cloth", true, {"back", "cloth/clothUp", "cloth/clothColor", "cloth/clothColor/colorUp"}},
        {"decoScroll", "decoItem", "deco", true, {}},
    };
    for (const BarRow& bar : bars) {
        SCOPED_TRACE(bar.scroll);
        QXScrollLayer* scroll = doc->getSubScrollLayer(bar.scroll);
        ASSERT_NE(scroll, nullptr);
        ASSERT_EQ(scroll->getItemCount(), 6);
        // Items are named from 1 and indexed from 0, and go down in steps of 145: item 1 at y =
        // 300, item 2 at 155, item 6 at -425. The lower ones lie outside the list until it is
        // scrolled.
        for (int k = 1; k <= 6; ++k) {
            ze::Node* item = scroll->getItems().at(k - 1)->getContentNode();
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getName(), numbered(bar.item, k));
            // The first item's top meets the list's top, so loading shifts nothing.
            EXPECT_FLOAT_EQ(item->getPositionY(), 300.0f - 145.0f * (k - 1));
            auto* icon = dynamic_cast<QXSprite*>(item->getChildByName(bar.icon));
            ASSERT_NE(icon, nullptr) << k;
            // An icon whose tag is not used must keep -1, the value of a node that was given no
            // tag, so that it cannot be taken for an item number.
            EXPECT_EQ(icon->getTag(), bar.tagged ? k : -1) << k;
            // The paths go from the list through the item to the part, for example
            // "clothScroll/clothItem03/cloth/clothColor/colorUp". The lookup also fails when the
            // last node is not a sprite.
            for (const std::string& part : bar.parts)
                EXPECT_NE(find(doc, Lookup::Sprite, std::string(bar.scroll) + "/" + numbered(bar.item, k) + "/" + part),
                          nullptr)
                    << k << " " << part;
        }
        // An item's top is 140 above its position, so the first one at 300 puts the list's height
        // at 440.
        EXPECT_FLOAT_EQ(scroll->getItems().at(0)->getContentNode()->getPositionY() + 140, scroll->getContentSize().height);
    }
}

TEST_F(ResgenGamePlacement, EachColourWheelShowsAColourUnderItsPointerThatTurnsWithIt) {
    QXLayerJson* doc = document("game/json/p002_makeUp.json");
    ASSERT_NE(doc, nullptr);
    for (const char* bar : {"furLayer", "headLayer", "clothLayer"}) {
        SCOPED_TRACE(bar);
        // The plain cast is enough because find has already checked the kind, and a null result
        // stays null for the assertion below.
        auto* wheel = static_cast<QXSprite*>(find(doc, Lookup::Sprite, std::string(bar) + "/colorPan"));
        ze::Node* pointer = find(doc, Lookup::Node, std::string(bar) + "/colorPointer");
        ASSERT_TRUE(wheel && pointer);
        // The sample point: the pointer's world position in the wheel's own space.
        const ze::Vec2 sample = wheel->convertToNodeSpace(pointer->getParent()->convertToWorldSpace(pointer->getPosition()));
        // Inside the wheel's disc at every turn (points off the picture read its edge).
        const ze::Size size = wheel->getContentSize();
        // Turning the wheel about its middle does not change this distance, so one check covers
        // all four rotations. For a wheel 200 wide the point must lie within 90 of the middle,
        // which keeps it off the rim.
        EXPECT_LT(sample.distance(ze::Vec2(size.width / 2, size.height / 2)), 0.9f * size.width / 2);
        std::set<std::tuple<int, int, int>> seen;
        for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
            wheel->setRotation(rotation);
            const ze::Color3B c = YHUtil::getColor3BOfSpriteAtPoint(wheel, sample);
            // The channels are added as ints, so the sum cannot wrap round; zero means pure black,
            // which counts as no colour.
            EXPECT_GT(c.r + c.g + c.b, 0) << "no colour under the pointer at " << rotation;
            seen.insert({c.r, c.g, c.b});
        }
        wheel->setRotation(0);
        // The set keeps each colour once, so four entries mean that the four quarter turns gave
        // four different colours.
        EXPECT_EQ(seen.size(), 4u) << "the colour does not change as the wheel turns";
    }
}

TEST_F(ResgenGamePlacement, CrocodileFoodStonesAndHolesSitOnTeethEnoughForEverySetUpDraw) {
    QXLayerJson* doc = document("game/json/p004_teethClean.json");
    ASSERT_NE(doc, nullptr);
    // Index 0 to 9 is the upper row and 10 to 19 the lower one; the formulas below count in this
    // order.
    std::vector<std::string> teeth;   // the order up_01 .. up_10, down_01 .. down_10
    for (const char* row : {"teeth_up_", "teeth_down_"})
        for (int i = 1; i <= 10; ++i) teeth.push_back(numbered(row, i));
    struct Family {
        const char* prefix;
        int count;
        int (*tooth)(int n);   // index into the order
        size_t distinct;
    };
    // Food n sits on index n - 1, so food 14 is on down_04. Stones wrap after 20: stone 21 shares
    // up_01 with stone 1, and 29 stones cover 20 teeth. Holes start on the lower row: hole 1 gives
    // 10 % 20, down_01, hole 11 gives 20 % 20, up_01, and hole 17 ends on up_07, all on different
    // teeth.
    const Family families[] = {
        {"food_", 14, [](int k) { return k - 1; }, 14},
        {"stone_", 29, [](int n) { return (n - 1) % 20; }, 20},
        {"hole_", 17, [](int n) { return (n + 9) % 20; }, 17},
    };
    for (const Family& f : families) {
        std::set<ze::Node*> parents;
        for (int n = 1; n <= f.count; ++n) {
            const std::string name = numbered(f.prefix, n);
            ze::Node* marker = doc->getSubNode(name);
            ASSERT_NE(marker, nullptr) << name;
            ze::Node* parent = marker->getParent();
            EXPECT_EQ(parent, doc->getSubSprite(teeth[static_cast<size_t>(f.tooth(n))])) << name;
            // Measured in the tooth's own space, so the same numbers hold on every tooth wherever
            // it stands.
            EXPECT_EQ(marker->getPosition(), ze::Vec2(25, 30)) << name;
            parents.insert(parent);
        }
        // The draws repeat until a free tooth comes up: there must always be one.
        EXPECT_EQ(parents.size(), f.distinct) << f.prefix;
    }
}

// Each block builds its own document and can be read alone, but a failed ASSERT leaves the whole
// test, so the games after it go unmeasured in that run. The trace names the game in each failure
// message.
TEST_F(ResgenGamePlacement, PlacesOfTheOtherGames) {
    {
        SCOPED_TRACE("dolphin show: ten seats, balls in the water, props in the pool");
        QXLayerJson* doc = document("game/json/p005_dophinShow.json");
        ASSERT_NE(doc, nullptr);
        ze::Node* seats = doc->getSubLayer("personLayer");
        ASSERT_NE(seats, nullptr);
        EXPECT_GE(seats->getChildrenCount(), 10u);
        for (ze::Node* seat : seats->getChildren()) EXPECT_NE(seat->getChildByName("personSK"), nullptr) << seat->getName();
        // Compared directly with the props' own y below, so the line and the level layouts must
        // share one origin and scale.
        const float water = doc->getSubNode("waterLine")->getPositionY();
        ze::Node* pool = doc->getSubLayer("bgLayer");
        for (int level = 1; level <= 9; ++level) {
            ze::Node* layout = pool->getChildByName(numbered("Lv", level, 3));
            ASSERT_NE(layout, nullptr) << level;
            for (ze::Node* prop : layout->getChildren()) {
                const ze::Vec2 p = prop->getPosition();
                // The limits are strict: a prop exactly on the pool's edge fails.
                EXPECT_TRUE(p.x > 0 && p.x < pool->getContentSize().width && p.y > 0 &&
                            p.y < pool->getContentSize().height)
                    << prop->getName();
                if (prop->getName().rfind("Ball", 0) == 0) {
                    EXPECT_LT(p.y, water) << level << " " << prop->getName();
                }
            }
        }
    }
    {
        SCOPED_TRACE("fish photos: depth layers at least 200 high");
        QXLayerJson* doc = document("game/json/p006_photograph.json");
        ASSERT_NE(doc, nullptr);
        for (int tank = 1; tank <= 3; ++tank)
            for (int depth = 1; depth <= 10; ++depth) {
                // Paths such as "allFishLayer_02/fishLayer_07"; three tanks of ten depths make 30
                // layers.
                ze::Node* layer = find(doc, Lookup::Layer, numbered("allFishLayer_", tank) + "/" + numbered("fishLayer_", depth));
                ASSERT_NE(layer, nullptr) << tank << " " << depth;
                EXPECT_GE(layer->getContentSize().height, 200) << tank << " " << depth;
            }
    }
    {
        SCOPED_TRACE("trampoline: one content height, the sky on top of the land");
        QXLayerJson* doc = document("game/json/p010_jump.json");
        ASSERT_NE(doc, nullptr);
        const float h = doc->getSubLayer("landLayer")->getContentSize().height;
        for (const char* name : {"skyLayer", "subSkyLayer001", "subSkyLayer002"})
            EXPECT_FLOAT_EQ(doc->getSubLayer(name)->getContentSize().height, h) << name;
        // With its origin at the land's full height, the sky begins where the land ends, without
        // gap or overlap.
        EXPECT_FLOAT_EQ(doc->getSubLayer("skyLayer")->getPositionY(), h);
    }
    {
        SCOPED_TRACE("repair: planks at least 80 apart");
        QXLayerJson* doc = document("game/json/p011_repair.json");
        ASSERT_NE(doc, nullptr);
        ze::Node* planks = doc->getSubLayer("borkeFence");
        ASSERT_NE(planks, nullptr);
        EXPECT_GE(planks->getChildrenCount(), 3u);
        const auto& all = planks->getChildren();
        // Every pair is measured once, between the planks' positions and not their edges.
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
                EXPECT_GE(all.at(i)->getPosition().distance(all.at(j)->getPosition()), 80) << i << " " << j;
    }
    {
        SCOPED_TRACE("litter: pieces above the top shelf and clear of the bins");
        QXLayerJson* doc = document("game/json/p012_landClean.json");
        ASSERT_NE(doc, nullptr);
        const float top = doc->getSubNode("Layer03")->getPositionY();
        for (const char* kind : {"kitchen_waste", "recycling", "non_recycling"})
            for (int n = 1; n <= 4; ++n) {
                QXSprite* piece = doc->getSubSprite(numbered(kind, n));
                ASSERT_NE(piece, nullptr) << kind << n;
                // The position is taken as the piece's middle, so half the height below it is the
                // lower edge, and that edge must clear the shelf.
                EXPECT_GT(piece->getPositionY() - piece->getContentSize().height / 2, top) << kind << n;
                // Both boxes are in world coordinates, so pieces and bins may hang under different
                // parents.
                for (const char* bin : {"layer_kitchen_waste", "layer_recycling", "layer_non_recycling"})
                    EXPECT_FALSE(worldBox(piece).intersectsRect(worldBox(doc->getSubLayer(bin)))) << kind << n << " " << bin;
            }
    }
    {
        SCOPED_TRACE("band: tap areas apart, the musician the only child tagged 1");
        QXLayerJson* doc = document("game/json/p047_bandGame.json");
        ASSERT_NE(doc, nullptr);
        std::vector<ze::Rect> areas;
        for (int i = 1; i <= 7; ++i) {
            QXLayer* layer = doc->getSubLayer(numbered("animalsLayer", i));
            ASSERT_NE(layer, nullptr) << i;
            int tagged = 0;
            // The comparison adds 1 for each match. The count must be exactly 1, because a lookup
            // by tag gives a single child and a second one with that tag would make the answer
            // depend on child order.
            for (ze::Node* child : layer->getChildren()) tagged += child->getTag() == 1;
            EXPECT_EQ(tagged, 1) << i;
            EXPECT_EQ(layer->getChildByTag(1), layer->getChildByName(numbered("musician", i))) << i;
            areas.push_back(layer->getBoundingBox());
        }
        // Only neighbours are compared, six pairs for seven areas, which takes the layers to stand
        // in number order. Writing i + 1 < size avoids subtracting from an unsigned size.
        for (size_t i = 0; i + 1 < areas.size(); ++i) EXPECT_FALSE(areas[i].intersectsRect(areas[i + 1])) << i;
    }
    {
        SCOPED_TRACE("bear: exactly four paw zones, left to right");
        QXLayerJson* doc = document("game/json/p008_catchFish.json");
        ASSERT_NE(doc, nullptr);
        ze::Node* zones = doc->getSubLayer("pawTowardLayer");
        ASSERT_NE(zones, nullptr);
        // Fatal, because the loop below indexes exactly four children.
        ASSERT_EQ(zones->getChildrenCount(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            // Child order, name order and place must agree: child 0 is "aniClaw01", and each
            // following one lies strictly further right.
            EXPECT_EQ(zones->getChildren().at(i)->getName(), numbered("aniClaw", static_cast<int>(i) + 1));
            if (i > 0) {
                EXPECT_GT(zones->getChildren().at(i)->getPositionX(), zones->getChildren().at(i - 1)->getPositionX());
            }
        }
    }
    {
        SCOPED_TRACE("giraffe: every slot tag once on each side, sources inside the decoration area");
        QXLayerJson* doc = document("game/json/p007_game.json");
        ASSERT_NE(doc, nullptr);
        // Multisets keep repeated tags, which a set would hide. 44 entries with 44 different
        // values mean that no slot tag repeats, and equality with the sources then gives each slot
        // exactly one decoration.
        std::multiset<int> slots, sources;
        for (const char* kind : {"glassLayer", "hatLayer", "tieLayer", "mouthLayer", "propLayer"}) {
            for (ze::Node* slot : find(doc, Lookup::Layer, std::string("giraffePhoto/") + kind)->getChildren())
                slots.insert(slot->getTag());
            for (ze::Node* source : find(doc, Lookup::Layer, std::string("srcDecoLayer/") + kind)->getChildren()) {
                sources.insert(source->getTag());
                const ze::Vec2 p = source->getPosition();
                EXPECT_TRUE(p.x >= 0 && p.x <= 500 && p.y >= 0 && p.y <= 500) << source->getName();
            }
        }
        EXPECT_EQ(slots.size(), 44u);
        EXPECT_EQ(std::set<int>(slots.begin(), slots.end()).size(), 44u);
        EXPECT_EQ(slots, sources);
    }
}
