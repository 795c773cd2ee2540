#pragma once
// PhysicsLoader: reads physics shape plists (exported by a shape editor) into
// named body definitions, and puts the fixtures of a named body onto a Box2D
// body with a collision filter of the caller's choice, which replaces the one
// written in the file. The dolphin show and the litter game empty it, read
// their own shape files and ask for the shapes they need by name.
//
// A shape file: "metadata" {"format", "ptm_ratio"} and "bodies" {name ->
// {"anchorpoint": "{x,y}", "fixtures": [fixture, ...]}}; a fixture carries its
// filter bits, "friction", "density", "restitution", "isSensor", the optional
// "userdataCbValue" and "fixture_type": "POLYGON" with "polygons" (lists of
// "{x,y}" vertices) or "CIRCLE" with "circle" {"radius", "position"}. Shape
// coordinates are pixels relative to the anchor point, divided by the ratio.
//
// Box2D's checks abort the program, so nothing it would refuse reaches it: a
// file without its required parts, or with a ratio that is not a positive
// finite number, is not read; a fixture whose numbers are out of range, a
// polygon with fewer than 3 or more than 8 vertices or one that is degenerate
// (no area, vertices that nearly coincide), and a circle without a positive
// radius are left out. Each refusal writes a log line. A singleton for the run;
// render thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <box2d/box2d.h>

#include "engine/base/Math.h"

// One fixture definition of a body, in a list in file order. It owns its shape
// and the rest of the list.
struct FixtureDef {
    FixtureDef() = default;
    ~FixtureDef();
    FixtureDef(const FixtureDef&) = delete;
    FixtureDef& operator=(const FixtureDef&) = delete;

    std::unique_ptr<FixtureDef> next;
    b2FixtureDef fixture;                  // its shape is `shape`
    std::unique_ptr<b2Shape> shape;
    int callbackData = 0;                  // "userdataCbValue"; not handed to Box2D
};

// A body of a shape file: its fixture definitions and its anchor point (as
// written, not divided by the ratio).
struct BodyDef {
    std::unique_ptr<FixtureDef> fixtures;
    ze::Vec2 anchorPoint;
};

class PhysicsLoader {
public:
    static PhysicsLoader* getInstance();

    // Reads one shape file; a body of a name read before replaces that entry.
    // The file's ratio replaces the loader's before its shapes are built.
    void addShapesWithFile(const std::string& path);
    // Creates a fixture on the body from each definition of the named body, in
    // order, with this filter in place of the file's. A null body or an unknown
    // name does nothing but log.
    void addFixturesToBody(b2Body* body, const std::string& name, uint16_t categoryBits, uint16_t maskBits,
                           uint16_t groupIndex);
    // The named body's anchor point; (0, 0) with a log line for an unknown name.
    ze::Vec2 getAnchorPointForShape(const std::string& name) const;
    // The ratio of the last file read (32 before any).
    float getPtmRatio() const { return ptmRatio_; }
    // Forgets every body; the ratio stays.
    void reset();

private:
    PhysicsLoader() = default;

    std::map<std::string, std::unique_ptr<BodyDef>> bodies_;
    float ptmRatio_ = 32.0f;
};
