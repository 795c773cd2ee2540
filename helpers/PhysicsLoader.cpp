/*
 * Turns shape plists into lists of Box2D fixture definitions kept by body name, and later stamps
 * those lists onto live bodies. Reading goes from the file to its bodies, from each body to its
 * fixtures, and from each fixture to one definition per polygon or circle. Numbers and geometry
 * are checked before a shape is built, because Box2D asserts on bad input. The stored definitions
 * are templates: one list can serve many bodies. Load a file before asking for its shapes or
 * anchor points, since an unknown name only logs.
 */
#include "helpers/PhysicsLoader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/data/FileUtils.h"
#include "engine/data/Plist.h"
#include "engine/data/Value.h"
#include "framework/QXLog.h"

namespace {

const char* const kWhere = "PhysicsLoader::addShapesWithFile";

// Limits that keep every shape within what Box2D computes safely in single
// precision: coordinates and radii in physics units, the fixture's numbers.
constexpr double kMaxExtent = 1e4;
constexpr double kMaxNumber = 1e6;
// Vertices closer than this are one vertex (Box2D's own welding distance is half of it).
constexpr double kWeldDistance = b2_linearSlop;
// Smallest area, and smallest area against the squared distance of the shape's
// farthest point from the body origin: a tiny shape far from the origin loses
// its rotational inertia to rounding, which Box2D refuses.
constexpr double kMinArea = 100.0 * b2_linearSlop * b2_linearSlop;
// With Box2D's usual slop of 0.005, kMinArea is 0.0025 and this relative limit takes over beyond a
// reach of 5; at a reach of 10 the area must be at least 0.01.
constexpr double kMinAreaPerSquaredReach = 1e-4;

struct Point {
    double x, y;
};

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a, 0 when all three are in line. For (0,0), (1,0), (0,1) it is 1.
double cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Twice the area of the convex hull of the points (0 when they have none).
double hullArea2(std::vector<Point> points) {
    // The two passes below rely on this order, by x and then by y: the first builds the lower
    // chain from left to right, the second the upper chain back.
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // The first pass pushes at most n points and the second at most n - 1, so twice the count is
    // enough. k is the number of entries in use; popping only lowers it.
    std::vector<Point> hull(points.size() * 2);
    size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The last point already ends the lower chain, so this pass starts one before it, and the
    // bound keeps it from popping that chain. It needs at least one point; polygonFault passes
    // three or more. For (0,0), (1,0), (2,0) the middle point is popped in both passes, k ends at
    // 3 and the area is 0.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    if (k < 4) return 0;  // the first point closes the hull: fewer than three corners
    double area2 = 0;
    // The shoelace sum over the closed hull, positive because the hull runs counter-clockwise. The
    // triangle (0,0), (1,0), (0,1) gives 1, so callers halve it.
    for (size_t i = 0; i + 1 < k; ++i) area2 += hull[i].x * hull[i + 1].y - hull[i + 1].x * hull[i].y;
    return area2;
}

bool within(double v, double limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

bool nonNegativeNumber(double v) { return std::isfinite(v) && v >= 0 && v <= kMaxNumber; }

// Why Box2D would refuse the polygon, or empty when it takes it.
std::string polygonFault(const std::vector<b2Vec2>& vertices) {
    // The reach is taken over all vertices, including those dropped below as near duplicates.
    double reach2 = 0;
    std::vector<Point> kept;
    for (const b2Vec2& v : vertices) {
        if (!within(v.x, kMaxExtent) || !within(v.y, kMaxExtent)) return "a vertex out of range";
        const Point p{v.x, v.y};
        reach2 = std::max(reach2, p.x * p.x + p.y * p.y);
        // Each vertex is compared with the ones already kept, so of a close group the first stands
        // for the rest. Three corners must remain, however many vertices the file lists.
        const bool apart = std::all_of(kept.begin(), kept.end(), [&](const Point& q) {
            return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) > kWeldDistance * kWeldDistance;
        });
        if (apart) kept.push_back(p);
    }
    if (kept.size() < 3) return "vertices that nearly coincide";
    // The hull is measured, not the outline as written, because Box2D's Set also builds a convex
    // hull from the points. The order of vertices in the file therefore does not matter, and a
    // concave outline is filled out to its hull.
    const double area = hullArea2(kept) / 2;
    if (area < kMinArea || area < kMinAreaPerSquaredReach * reach2) return "no usable area";
    return std::string();
}

std::string circleFault(double radius, const b2Vec2& centre) {
    if (!within(radius, kMaxExtent) || radius <= 0) return "a radius that is not positive or out of range";
    if (!within(centre.x, kMaxExtent) || !within(centre.y, kMaxExtent)) return "a centre out of range";
    // The farthest point of the circle from the body origin. A radius of 0.1 has an area of about
    // 0.031; centred 20 units away it would need about 0.040 and is refused, while at the origin
    // it passes.
    const double reach = std::hypot(centre.x, centre.y) + radius;
    if (3.14159265358979 * radius * radius < std::max(kMinArea, kMinAreaPerSquaredReach * reach * reach)) return "no usable area";
    return std::string();
}

// Converts pixels to physics units: "{64,32}" at a ratio of 32 becomes (2, 1). The result is not
// checked here; polygonFault and circleFault test its range.
b2Vec2 pointOf(const ze::Value& text, float ratio) {
    const ze::Vec2 p = ze::pointFromString(text.asString());
    return b2Vec2(p.x / ratio, p.y / ratio);
}

// The properties shared by every definition one fixture entry gives.
struct FixtureProperties {
    // Its shape pointer stays unset here; makeDefinition sets it in each copy.
    b2FixtureDef def;
    int callbackData = 0;
};

// Takes ownership of the shape. The Box2D definition holds a plain pointer to that same shape, so
// the two must live and die together in one FixtureDef.
std::unique_ptr<FixtureDef> makeDefinition(const FixtureProperties& properties, b2Shape* shape) {
    auto definition = std::make_unique<FixtureDef>();
    definition->shape.reset(shape);
    definition->fixture = properties.def;
    definition->fixture.shape = shape;
    definition->callbackData = properties.callbackData;
    return definition;
}

// Appends the definitions of one fixture entry at *tail; answers the new tail.
std::unique_ptr<FixtureDef>* readFixture(const ze::Value& entry, const std::string& body, float ratio,
                                         std::unique_ptr<FixtureDef>* tail) {
    const std::string where = "body \"" + body + "\": ";
    if (entry.getType() != ze::Value::Type::Map) {
        qxLog(kWhere, where + "a fixture that is not a dictionary, skipped");
        return tail;
    }
    const ze::ValueMap& map = entry.asValueMap();
    FixtureProperties p;
    // The mask keeps the low 16 bits, so -1 in the file becomes 65535, all categories. For the
    // group index the signed cast turns 65535 back into -1.
    p.def.filter.categoryBits = static_cast<uint16_t>(ze::valueForKey(map, "filter_categoryBits").asInt() & 0xFFFF);
    p.def.filter.maskBits = static_cast<uint16_t>(ze::valueForKey(map, "filter_maskBits").asInt() & 0xFFFF);
    p.def.filter.groupIndex = static_cast<int16_t>(ze::valueForKey(map, "filter_groupIndex").asInt() & 0xFFFF);
    const double friction = ze::valueForKey(map, "friction").asDouble();
    const double density = ze::valueForKey(map, "density").asDouble();
    const double restitution = ze::valueForKey(map, "restitution").asDouble();
    // These numbers are shared by all shapes of the entry, so one bad value drops the whole
    // fixture. NaN fails the test as well.
    if (!nonNegativeNumber(friction) || !nonNegativeNumber(density) || !nonNegativeNumber(restitution)) {
        qxLog(kWhere, where + "a fixture with a friction, density or restitution out of range, skipped");
        return tail;
    }
    p.def.friction = static_cast<float>(friction);
    p.def.density = static_cast<float>(density);
    p.def.restitution = static_cast<float>(restitution);
    p.def.isSensor = ze::valueForKey(map, "isSensor").asBool();
    p.callbackData = ze::valueForKey(map, "userdataCbValue").asInt();
    const std::string type = ze::valueForKey(map, "fixture_type").asString();

    if (type == "POLYGON") {
        const ze::Value& polygons = ze::valueForKey(map, "polygons");
        if (polygons.getType() != ze::Value::Type::Vector) {
            qxLog(kWhere, where + "a polygon fixture without \"polygons\", skipped");
            return tail;
        }
        for (const ze::Value& polygon : polygons.asValueVector()) {
            const ze::ValueVector& points = polygon.asValueVector();
            const int count = static_cast<int>(points.size());
            // Tested before anything is built, since Set must not be given a count outside this
            // range. A bad polygon is passed over by itself; the others of the same fixture still
            // load.
            if (count < 3 || count > b2_maxPolygonVertices) {
                qxLog(kWhere, where + "a polygon needs 3 to 8 vertices, skipped one of", count);
                continue;
            }
            std::vector<b2Vec2> vertices;
            for (const ze::Value& point : points) vertices.push_back(pointOf(point, ratio));
            const std::string fault = polygonFault(vertices);
            if (!fault.empty()) {
                qxLog(kWhere, where + "a polygon with " + fault + ", skipped");
                continue;
            }
            auto* shape = new b2PolygonShape();
            shape->Set(vertices.data(), count);
            *tail = makeDefinition(p, shape);
            // tail points at the empty slot where the next definition goes. Moving it to the new
            // node's next keeps file order without walking the list, and the slot stays valid
            // because nodes are heap objects that do not move.
            tail = &(*tail)->next;
        }
    } else if (type == "CIRCLE") {
        const ze::Value& circle = ze::valueForKey(map, "circle");
        if (circle.getType() != ze::Value::Type::Map) {
            qxLog(kWhere, where + "a circle fixture without \"circle\", skipped");
            return tail;
        }
        const double radius = ze::valueForKey(circle.asValueMap(), "radius").asDouble() / ratio;
        const b2Vec2 centre = pointOf(ze::valueForKey(circle.asValueMap(), "position"), ratio);
        const std::string fault = circleFault(radius, centre);
        if (!fault.empty()) {
            qxLog(kWhere, where + "a circle with " + fault + ", skipped");
            return tail;
        }
        // Built only after the checks, so a refused circle allocates nothing. A radius of 16
        // pixels at a ratio of 32 arrives here as 0.5.
        auto* shape = new b2CircleShape();
        shape->m_radius = static_cast<float>(radius);
        shape->m_p = centre;
        *tail = makeDefinition(p, shape);
        tail = &(*tail)->next;
    } else {
        qxLog(kWhere, where + "a fixture of the unknown type \"" + type + "\", skipped");
    }
    return tail;
}

} // namespace

// Each move assignment empties the node's next before that node is deleted, so the nested
// destructor finds nothing left to follow.
FixtureDef::~FixtureDef() {
    // The rest of the list goes one by one, so a long list never recurses deeply.
    std::unique_ptr<FixtureDef> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}

// Made on the first call and never deleted, so its bodies last until reset or the end of the
// program.
PhysicsLoader* PhysicsLoader::getInstance() {
    static PhysicsLoader* instance = new PhysicsLoader();
    return instance;
}

void PhysicsLoader::addShapesWithFile(const std::string& path) {
    const std::string full = ze::FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        qxLog(kWhere, "no shape file " + path);
        return;
    }
    const ze::Value root = ze::readPlistFile(full);
    const ze::Value& metadata = ze::valueForKey(root.asValueMap(), "metadata");
    const ze::Value& bodies = ze::valueForKey(root.asValueMap(), "bodies");
    if (metadata.getType() != ze::Value::Type::Map || bodies.getType() != ze::Value::Type::Map) {
        qxLog(kWhere, "no \"metadata\" or \"bodies\" dictionary in " + path);
        return;
    }
    (void)ze::valueForKey(metadata.asValueMap(), "format").asInt();
    const double ratio = ze::valueForKey(metadata.asValueMap(), "ptm_ratio").asDouble();
    // The ratio is tested again as a float because that is the form that divides the coordinates:
    // 1e-50 is positive as a double but 0 as a float.
    if (!std::isfinite(ratio) || ratio <= 0 || !std::isfinite(static_cast<float>(ratio)) ||
        static_cast<float>(ratio) <= 0) {
        qxLog(kWhere, "a \"ptm_ratio\" that is not a positive number in " + path);
        return;
    }
    // Set only after the file has passed the checks above, so a refused file leaves both the old
    // ratio and the old bodies in place.
    ptmRatio_ = static_cast<float>(ratio);

    for (const auto& entry : bodies.asValueMap()) {
        const std::string& name = entry.first;
        const ze::Value& fixtures = ze::valueForKey(entry.second.asValueMap(), "fixtures");
        if (entry.second.getType() != ze::Value::Type::Map || fixtures.getType() != ze::Value::Type::Vector) {
            qxLog(kWhere, "body \"" + name + "\" without a \"fixtures\" array, skipped");
            continue;
        }
        // A body without fixture entries is not kept.
        if (fixtures.asValueVector().empty()) continue;
        auto body = std::make_unique<BodyDef>();
        body->anchorPoint = ze::pointFromString(ze::valueForKey(entry.second.asValueMap(), "anchorpoint").asString());
        if (!std::isfinite(body->anchorPoint.x) || !std::isfinite(body->anchorPoint.y)) {
            qxLog(kWhere, "body \"" + name + "\": an anchor point that is not finite, (0, 0) taken");
            body->anchorPoint = ze::Vec2();
        }
        // Starts at the body's own slot, so the first accepted fixture becomes the head. If every
        // fixture is refused, the body is still stored with an empty list; addFixturesToBody then
        // finds the name and creates nothing, without a log line.
        std::unique_ptr<FixtureDef>* tail = &body->fixtures;
        for (const ze::Value& fixture : fixtures.asValueVector()) tail = readFixture(fixture, name, ptmRatio_, tail);
        // Stored once, whole; an earlier body of this name goes.
        bodies_[name] = std::move(body);
    }
}

void PhysicsLoader::addFixturesToBody(b2Body* body, const std::string& name, uint16_t categoryBits,
                                      uint16_t maskBits, uint16_t groupIndex) {
    const char* where = "PhysicsLoader::addFixturesToBody";
    if (!body) {
        qxLog(where, "no body for the shape " + name);
        return;
    }
    auto it = bodies_.find(name);
    if (it == bodies_.end()) {
        qxLog(where, "no shape named " + name);
        return;
    }
    // Box2D does not allow fixtures to be created during a step, for example from a contact
    // callback. Callers there have to put the call off until the step is over.
    if (body->GetWorld()->IsLocked()) {
        qxLog(where, "the world is stepping; no fixtures made for " + name);
        return;
    }
    // The filter is written into the stored definitions and stays there, which does no harm
    // because each call sets it again before use. CreateFixture clones the shape, so the same
    // definition can be used for the next body.
    for (FixtureDef* def = it->second->fixtures.get(); def; def = def->next.get()) {
        def->fixture.filter.categoryBits = categoryBits;
        def->fixture.filter.maskBits = maskBits;
        // The unsigned argument carries negative groups: 65535 becomes -1. In Box2D, fixtures
        // sharing a negative group never collide and those sharing a positive one always do,
        // whatever their category and mask bits say.
        def->fixture.filter.groupIndex = static_cast<int16_t>(groupIndex);
        body->CreateFixture(&def->fixture);
    }
}

ze::Vec2 PhysicsLoader::getAnchorPointForShape(const std::string& name) const {
    auto it = bodies_.find(name);
    if (it == bodies_.end()) {
        qxLog("PhysicsLoader::getAnchorPointForShape", "no shape named " + name);
        return ze::Vec2();
    }
    return it->second->anchorPoint;
}

// Fixtures already made on Box2D bodies are unaffected, since they hold their own clones of the
// shapes.
void PhysicsLoader::reset() { bodies_.clear(); }
