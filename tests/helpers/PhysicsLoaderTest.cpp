// The physics shape loader in a real Box2D world: the generated shape files
// become fixtures with the caller's filter (polygons, circles, sensors,
// materials, anchors); the ratio divides every coordinate; bad polygons,
// circles, fixtures, bodies and files are left out with a log line; a later
// file replaces a body of the same name; nothing reaches a locked world.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/Log.h"
#include "engine/data/Plist.h"
#include "engine/data/Value.h"
#include "helpers/PhysicsLoader.h"
#include "tests/helpers/HelpersFixture.h"

namespace {

using ze::Value;
using ze::ValueMap;
using ze::ValueVector;

// Makes the part common to all fixture entries, without any shape data; the builders below add
// that, and the bad-shape test uses the bare result as a broken entry. The filter values 1, 65535
// and 0 differ from those the first test passes, so a loader taking them from the file would be
// noticed.
ValueMap fixture(const std::string& type) {
    ValueMap m;
    m["filter_categoryBits"] = Value(1);
    m["filter_maskBits"] = Value(65535);
    m["filter_groupIndex"] = Value(0);
    m["friction"] = Value(0.5);
    m["density"] = Value(1.0);
    m["restitution"] = Value(0.1);
    m["isSensor"] = Value(false);
    m["fixture_type"] = Value(type);
    return m;
}

// One entry can hold several polygons, and each good one becomes a Box2D fixture of its own.
// Points are strings such as "{16,-16}", in pixels.
Value polygons(const std::vector<std::vector<std::string>>& list) {
    ValueMap m = fixture("POLYGON");
    ValueVector all;
    for (const auto& polygon : list) {
        ValueVector points;
        for (const std::string& p : polygon) points.push_back(Value(p));
        all.push_back(Value(points));
    }
    m["polygons"] = Value(all);
    return Value(m);
}

// Radius and centre are in pixels. The radius goes in unchecked, so that 0 and negative values can
// be written for the bad-shape test.
Value circle(double radius, const std::string& position) {
    ValueMap m = fixture("CIRCLE");
    ValueMap c;
    c["radius"] = Value(radius);
    c["position"] = Value(position);
    m["circle"] = Value(c);
    return Value(m);
}

// The anchor is a fraction and not a length, so the loader hands it back without dividing by the
// ratio.
Value body(const ValueVector& fixtures, const std::string& anchor = "{0.5,0.5}") {
    ValueMap m;
    m["anchorpoint"] = Value(anchor);
    m["fixtures"] = Value(fixtures);
    return Value(m);
}

// Returns the whole file as plist text, so the tests go through the real parser. The ratio is
// written as given, which lets a test produce files with 0, -32 or 1e300.
std::string shapeFile(double ratio, const ValueMap& bodies) {
    ValueMap metadata;
    metadata["format"] = Value(1);
    metadata["ptm_ratio"] = Value(ratio);
    ValueMap root;
    root["metadata"] = Value(metadata);
    root["bodies"] = Value(bodies);
    return ze::writePlistText(Value(root));
}

// 32 pixels on a side around the origin; at a ratio of 32 it spans -0.5 to 0.5 in world units.
const std::vector<std::string> kSquare{"{-16,-16}", "{16,-16}", "{16,16}", "{-16,16}"};

class PhysicsLoaderTest : public zt::HelpersTest {
protected:
    void SetUp() override {
        HelpersTest::SetUp();
        // The loader is a singleton and would still hold the bodies of an earlier test. The reset
        // leaves the ratio alone, so a test that reads it must load a file first.
        loader_->reset();
        world_ = std::make_unique<b2World>(b2Vec2(0, -10));
    }

    // The world owns the returned body, so the pointer is good only while world_ lives and must
    // not be deleted.
    b2Body* newBody(b2BodyType type = b2_dynamicBody, b2Vec2 at = b2Vec2(0, 0)) {
        b2BodyDef def;
        def.type = type;
        def.position = at;
        return world_->CreateBody(&def);
    }

    // The body's fixtures in the order they were made (Box2D lists the newest first).
    static std::vector<b2Fixture*> fixturesOf(b2Body* b) {
        std::vector<b2Fixture*> out;
        // Inserting at the front turns Box2D's newest-first list round, so index 0 is the first
        // entry of the file.
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) out.insert(out.begin(), f);
        return out;
    }

    // Returns the path of the written file, ready to be passed to addShapesWithFile.
    std::string write(const std::string& name, const std::string& text) { return data_.write(name, text); }

    // The shared instance, the same one that the contact listener below reaches through
    // getInstance.
    PhysicsLoader* loader_ = PhysicsLoader::getInstance();
    std::unique_ptr<b2World> world_;
};

TEST_F(PhysicsLoaderTest, GeneratedShapesBecomeFixturesWithTheCallersFilter) {
    loader_->addShapesWithFile("fixtures/shapes/shapes.plist");
    EXPECT_EQ(loader_->getPtmRatio(), 32);
    struct Row {
        const char* name;
        // One entry per expected fixture, in file order; sensors runs parallel to it, so both
        // lists need the same length.
        std::vector<b2Shape::Type> types;
        std::vector<bool> sensors;
        float friction, density, restitution;
        ze::Vec2 anchor;
    } rows[] = {
        {"box", {b2Shape::e_polygon}, {false}, 0.5f, 1, 0.1f, {0.5f, 0.5f}},
        {"ball", {b2Shape::e_circle}, {false}, 0.5f, 1, 0.1f, {0.5f, 0.5f}},
        {"tri", {b2Shape::e_polygon}, {false}, 0.2f, 2, 0.5f, {0.5f, 0.5f}},
        {"double", {b2Shape::e_polygon, b2Shape::e_polygon, b2Shape::e_circle}, {false, false, true}, 0.5f, 1, 0.1f,
         {0.5f, 0.5f}},
        {"offset", {b2Shape::e_polygon}, {false}, 0.5f, 1, 0.1f, {0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        b2Body* b = newBody();
        // The group index is a signed 16-bit number in Box2D, so 0xFFFD arrives as 65533 - 65536 =
        // -3.
        loader_->addFixturesToBody(b, r.name, 0x0004, 0x00F0, 0xFFFD);
        const std::vector<b2Fixture*> made = fixturesOf(b);
        // Fatal on a mismatch, because the loop below indexes types and sensors by the number of
        // fixtures made.
        ASSERT_EQ(made.size(), r.types.size());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i]->GetType(), r.types[i]);
            EXPECT_EQ(made[i]->IsSensor(), r.sensors[i]);
            EXPECT_EQ(made[i]->GetFilterData().categoryBits, 0x0004);
            EXPECT_EQ(made[i]->GetFilterData().maskBits, 0x00F0);
            EXPECT_EQ(made[i]->GetFilterData().groupIndex, -3) << "the file's filter is never used";
            EXPECT_FLOAT_EQ(made[i]->GetFriction(), r.friction);
            EXPECT_FLOAT_EQ(made[i]->GetDensity(), r.density);
            EXPECT_FLOAT_EQ(made[i]->GetRestitution(), r.restitution);
        }
        EXPECT_EQ(loader_->getAnchorPointForShape(r.name), r.anchor);
    }
    // 70 x 70 pixels at 32 per unit; the ball's radius 40 px.
    b2Body* box = newBody();
    loader_->addFixturesToBody(box, "box", 1, 0xFFFF, 0);
    // The box is 70 / 32 = 2.1875 units wide, and Box2D adds its polygon skin on both sides of the
    // bounds.
    b2AABB bounds = box->GetFixtureList()->GetAABB(0);
    EXPECT_NEAR(bounds.upperBound.x - bounds.lowerBound.x, 70.0 / 32 + 2 * b2_polygonRadius, 1e-4);
    b2Body* ball = newBody();
    loader_->addFixturesToBody(ball, "ball", 1, 0xFFFF, 0);
    // 40 / 32 = 1.25; a circle gets no skin, so the radius compares directly.
    EXPECT_FLOAT_EQ(ball->GetFixtureList()->GetShape()->m_radius, 40.0f / 32);

    // The world steps with them: the dynamic bodies fall.
    for (int i = 0; i < 30; ++i) world_->Step(1.0f / 60, 8, 1);
    // Thirty steps of 1/60 s are half a second, about 1.25 units of free fall. Box and ball start
    // on the same spot and push each other, so only a small part of that is asked for.
    EXPECT_LT(box->GetPosition().y, -0.1f);

    // The games' own files load completely.
    loader_->reset();
    // The three files are loaded one after another without a reset, so the names checked below
    // also show that a later file keeps the bodies of the earlier ones.
    loader_->addShapesWithFile("game/p012_landClean/p012_box2d.plist");
    loader_->addShapesWithFile("game/p012_landClean/p012_box2d_1.plist");
    loader_->addShapesWithFile("game/p005_dolphinShow/dolphinShow.plist");
    for (const char* name : {"kitchen_waste01", "recycling04", "non_recycling02", "dolphinLeft", "pointHRing", "net"}) {
        b2Body* b = newBody();
        loader_->addFixturesToBody(b, name, 1, 0xFFFF, 0);
        EXPECT_NE(b->GetFixtureList(), nullptr) << name;
    }
}

TEST_F(PhysicsLoaderTest, TheRatioDividesCoordinatesButNotTheAnchor) {
    ValueMap bodies;
    // At a ratio of 32 the circle's radius 16 becomes 0.5 and its centre (32, 64) becomes (1, 2),
    // while the anchor (0.25, 0.75) must come back unchanged.
    bodies["thing"] = body({polygons({{"{0,0}", "{64,-32}", "{64,32}"}}), circle(16, "{32,64}")}, "{0.25,0.75}");
    loader_->addShapesWithFile(write("ratio.plist", shapeFile(32, bodies)));
    b2Body* b = newBody();
    loader_->addFixturesToBody(b, "thing", 1, 0xFFFF, 0);
    const std::vector<b2Fixture*> made = fixturesOf(b);
    ASSERT_EQ(made.size(), 2u);
    // The casts rely on file order, with the polygon first and the circle second.
    const auto* polygon = static_cast<const b2PolygonShape*>(made[0]->GetShape());
    bool found = false;
    // Searches all vertices because Box2D may reorder them when it builds the hull, so the corner
    // has no fixed index.
    for (int i = 0; i < polygon->m_count; ++i)
        if (b2Distance(polygon->m_vertices[i], b2Vec2(2, -1)) < 1e-5f) found = true;
    EXPECT_TRUE(found) << "{64,-32} becomes (2, -1)";
    const auto* round = static_cast<const b2CircleShape*>(made[1]->GetShape());
    EXPECT_FLOAT_EQ(round->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(round->m_p.x, 1);
    EXPECT_FLOAT_EQ(round->m_p.y, 2);
    EXPECT_EQ(loader_->getAnchorPointForShape("thing"), ze::Vec2(0.25f, 0.75f));
}

TEST_F(PhysicsLoaderTest, BadShapesAreLeftOutWithALogLine) {
    // An empty dictionary: an entry that does not even name its type.
    ValueMap untyped;
    ValueMap noPolygons = fixture("POLYGON");
    ValueMap noCircle = fixture("CIRCLE");
    // The polygon itself is good here; the negative density alone must cause the entry to be left
    // out.
    ValueMap wildNumbers = polygons({kSquare}).asValueMap();
    wildNumbers["density"] = Value(-1.0);
    ValueMap bodies;
    // Good and bad entries share one body, to show that a bad one costs only itself. Some need a
    // closer look: 1e39 is beyond the float range and becomes infinite, and the last polygon entry
    // holds two squares around a bad polygon, so the loader must drop single polygons and not the
    // whole entry.
    bodies["mixed"] = body({
        polygons({{"{0,0}", "{10,0}"}}),                                             // 2 vertices
        polygons({{"{0,0}", "{10,0}", "{20,5}", "{25,15}", "{20,25}", "{10,30}", "{0,30}", "{-5,20}", "{-5,10}"}}),
        polygons({{"{0,0}", "{10,10}", "{20,20}"}}),                                 // on one line
        polygons({{"{5,5}", "{5,5}", "{5,5}", "{5,5}"}}),                            // one point
        polygons({{"{0,0}", "{1e39,0}", "{0,10}"}}),                                 // not finite
        polygons({{"{0,0}", "{nonsense}", "{0,10}"}}),                               // a vertex that reads as (0, 0)
        polygons({{"{100000,0}", "{100001,0}", "{100000,1}"}}),                      // tiny, far from the origin
        circle(0, "{0,0}"),
        circle(-8, "{0,0}"),
        Value(untyped),
        Value(noPolygons),
        Value(noCircle),
        Value(wildNumbers),
        Value(fixture("CHAIN")),
        Value(42),                                                                   // not a dictionary
        polygons({kSquare, {"{0,0}", "{1,1}"}, kSquare}),                            // the two good ones stay
        circle(8, "{0,0}"),
    });
    // Has a fixture entry, though a useless one, and so is kept as a body; "empty" has no entries
    // at all and is not.
    bodies["onlyBad"] = body({polygons({{"{0,0}", "{0,0}", "{0,0}"}})});
    bodies["empty"] = body({});
    bodies["notABody"] = Value(42);
    // Has to exist before the load, so that it catches the lines written while the file is read.
    ze::LogCapture log;
    loader_->addShapesWithFile(write("bad.plist", shapeFile(32, bodies)));
    // "mixed" alone has 16 bad shapes: 15 bad entries and the one polygon between the two squares.
    EXPECT_GE(log.lines().size(), 16u);
    EXPECT_TRUE(log.contains("a polygon needs 3 to 8 vertices, skipped one of 2"));
    EXPECT_TRUE(log.contains("a polygon needs 3 to 8 vertices, skipped one of 9"));
    EXPECT_TRUE(log.contains("unknown type \"CHAIN\""));

    b2Body* b = newBody();
    loader_->addFixturesToBody(b, "mixed", 1, 0xFFFF, 0);
    const std::vector<b2Fixture*> made = fixturesOf(b);
    // What remains is the two squares from the shared entry and the final circle.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2]->GetType(), b2Shape::e_circle);
    b2Body* onlyBad = newBody();
    loader_->addFixturesToBody(onlyBad, "onlyBad", 1, 0xFFFF, 0);
    EXPECT_EQ(onlyBad->GetFixtureList(), nullptr) << "kept without fixtures";

    // Bodies without fixture entries, or that are no body, are not kept.
    log.clear();
    loader_->addFixturesToBody(newBody(), "empty", 1, 0xFFFF, 0);
    loader_->addFixturesToBody(newBody(), "notABody", 1, 0xFFFF, 0);
    loader_->addFixturesToBody(nullptr, "mixed", 1, 0xFFFF, 0);
    EXPECT_EQ(log.lines().size(), 3u);
    // An unknown name gives (0, 0), although the file did write (0.5, 0.5) for this body.
    EXPECT_EQ(loader_->getAnchorPointForShape("empty"), ze::Vec2());

    // The world steps with what was kept.
    for (int i = 0; i < 30; ++i) world_->Step(1.0f / 60, 8, 1);
    // A non-finite vertex or mass that had slipped through would spread into the position during
    // the steps and make it invalid.
    EXPECT_TRUE(b->GetPosition().IsValid());
}

TEST_F(PhysicsLoaderTest, BadFilesReadNothingAndKeepTheRatio) {
    ValueMap bodies;
    bodies["square"] = body({polygons({kSquare})});
    // Sets a ratio of 16, which none of the files below uses, so a change by any of them would
    // show.
    loader_->addShapesWithFile(write("good.plist", shapeFile(16, bodies)));
    ASSERT_EQ(loader_->getPtmRatio(), 16);
    ValueMap other;
    other["late"] = body({polygons({kSquare})});
    ValueMap metadataOnly;
    // A usable ratio of 8 but no bodies: the ratio may be taken over only from a file that is
    // accepted as a whole.
    metadataOnly["metadata"] = Value(ValueMap{{"ptm_ratio", Value(8.0)}});
    const std::string files[] = {
        write("zero.plist", shapeFile(0, other)),
        write("negative.plist", shapeFile(-32, other)),
        write("huge.plist", shapeFile(1e300, other)),
        write("nobodies.plist", ze::writePlistText(Value(metadataOnly))),
        write("notaplist.plist", "<plist><dict><key>bodies</key>"),
        write("array.plist", ze::writePlistText(Value(ValueVector{Value(1)}))),
        "game/none-such.plist",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // A new capture for every file, so each one must report its own failure.
        ze::LogCapture log;
        loader_->addShapesWithFile(file);
        EXPECT_FALSE(log.lines().empty());
        EXPECT_EQ(loader_->getPtmRatio(), 16);
    }
    b2Body* b = newBody();
    // The files with a bad ratio carried a well-formed "late"; it must not have been registered.
    // The same body then takes "square", which shows that the earlier good file survived.
    loader_->addFixturesToBody(b, "late", 1, 0xFFFF, 0);
    EXPECT_EQ(b->GetFixtureList(), nullptr);
    loader_->addFixturesToBody(b, "square", 1, 0xFFFF, 0);
    EXPECT_NE(b->GetFixtureList(), nullptr);
}

TEST_F(PhysicsLoaderTest, ALaterFileReplacesABodyAndResetForgetsAll) {
    ValueMap first, second;
    first["shape"] = body({polygons({kSquare})});
    first["keep"] = body({circle(8, "{0,0}")});
    // Differs from the first "shape" in type, number of fixtures and anchor, so a merge would show
    // up as three fixtures and not two.
    second["shape"] = body({circle(8, "{0,0}"), circle(4, "{8,8}")}, "{0,1}");
    loader_->addShapesWithFile(write("first.plist", shapeFile(32, first)));
    loader_->addShapesWithFile(write("second.plist", shapeFile(64, second)));
    // The getter answers the ratio of the last file loaded, although bodies from both files are
    // held.
    EXPECT_EQ(loader_->getPtmRatio(), 64);
    b2Body* b = newBody();
    loader_->addFixturesToBody(b, "shape", 1, 0xFFFF, 0);
    const std::vector<b2Fixture*> made = fixturesOf(b);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->GetType(), b2Shape::e_circle);
    // 8 pixels at the second file's ratio give 0.125.
    EXPECT_FLOAT_EQ(made[0]->GetShape()->m_radius, 8.0f / 64);
    EXPECT_EQ(loader_->getAnchorPointForShape("shape"), ze::Vec2(0, 1));
    b2Body* k = newBody();
    loader_->addFixturesToBody(k, "keep", 1, 0xFFFF, 0);
    // 8 / 32 = 0.25. Dividing by the current ratio of 64 would give 0.125, so later loads must not
    // rescale the bodies already held.
    EXPECT_FLOAT_EQ(k->GetFixtureList()->GetShape()->m_radius, 8.0f / 32) << "built with its own file's ratio";

    // The definitions serve many bodies.
    for (int i = 0; i < 3; ++i) loader_->addFixturesToBody(newBody(), "shape", 2, 2, 0);
    loader_->reset();
    // The reset forgets the bodies but leaves the last ratio in place.
    EXPECT_EQ(loader_->getPtmRatio(), 64);
    b2Body* after = newBody();
    loader_->addFixturesToBody(after, "shape", 1, 0xFFFF, 0);
    EXPECT_EQ(after->GetFixtureList(), nullptr);
}

// Adds a fixture from inside a contact callback, while the world is locked.
class AddOnContact : public b2ContactListener {
public:
    // Keeps the pointer without owning it; the body must exist as long as the listener is attached
    // to the world.
    explicit AddOnContact(b2Body* body) : body_(body) {}
    // Box2D calls this from within Step, when the world is locked and a body must not be given
    // fixtures. The loader has to notice that by itself, since the call below is made like any
    // other.
    void BeginContact(b2Contact*) override {
        ++contacts;
        PhysicsLoader::getInstance()->addFixturesToBody(body_, "square", 1, 0xFFFF, 0);
    }
    // Lets the test prove that the callback ran; without a contact the fixture count would be
    // right for no reason.
    int contacts = 0;

private:
    b2Body* body_;
};

TEST_F(PhysicsLoaderTest, NoFixtureIsMadeWhileTheWorldSteps) {
    ValueMap bodies;
    bodies["square"] = body({polygons({kSquare})});
    loader_->addShapesWithFile(write("square.plist", shapeFile(32, bodies)));
    b2Body* ground = newBody(b2_staticBody, b2Vec2(0, 0));
    // Both squares are one unit wide, so a centre at 0.5 makes the box cover 0 to 1 while the
    // ground covers -0.5 to 0.5. They overlap from the start, and the contact begins without
    // waiting for a fall.
    b2Body* box = newBody(b2_dynamicBody, b2Vec2(0, 0.5f));
    loader_->addFixturesToBody(ground, "square", 1, 0xFFFF, 0);
    loader_->addFixturesToBody(box, "square", 1, 0xFFFF, 0);
    AddOnContact listener(box);
    world_->SetContactListener(&listener);
    // Starts after the two regular calls, so the line looked for below can come only from the call
    // made during a step.
    ze::LogCapture log;
    for (int i = 0; i < 5; ++i) world_->Step(1.0f / 60, 8, 1);
    // The listener is a local, while the world lives on in the test class, so it is detached
    // before it goes out of scope.
    world_->SetContactListener(nullptr);
    EXPECT_GE(listener.contacts, 1);
    EXPECT_TRUE(log.contains("the world is stepping"));
    // The one fixture is the square added before the steps; the attempts from the callback added
    // none.
    EXPECT_EQ(fixturesOf(box).size(), 1u);
}

} // namespace
