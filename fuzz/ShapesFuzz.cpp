// Physics shape plists: the file read into body definitions, then the fixtures
// of every body it names made on Box2D bodies (two dynamic ones overlapping and
// a static one) in a world stepped a few times, so whatever the loader passes
// on is also put through Box2D's own checks.
#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/Plist.h"
#include "engine/data/Value.h"
#include "fuzz/FuzzSupport.h"
#include "helpers/PhysicsLoader.h"

namespace {

// Enough bodies and fixtures to meet in contacts, few enough to stay quick.
constexpr size_t kMaxNames = 8;
constexpr int kMaxSteppedFixtures = 96;

int fixtureCount(b2Body* body) {
    int n = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::startEngine();
    const std::string path = zf::writeScratch("fuzz-shapes.plist", data, size);
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->reset();
    loader->addShapesWithFile(path);

    // The body names the file gives, plus one it does not.
    std::vector<std::string> names{"no such body"};
    const ze::Value root = ze::readPlistData(reinterpret_cast<const char*>(data), size, "fuzz");
    for (const auto& entry : ze::valueForKey(root.asValueMap(), "bodies").asValueMap()) {
        if (names.size() > kMaxNames) break;
        names.push_back(entry.first);
    }

    b2World world(b2Vec2(0, -10));
    int fixtures = 0;
    for (const std::string& name : names) {
        (void)loader->getAnchorPointForShape(name);
        const b2BodyType types[] = {b2_dynamicBody, b2_dynamicBody, b2_staticBody};
        const b2Vec2 places[] = {b2Vec2(0, 0), b2Vec2(0.25f, 0.5f), b2Vec2(0, -1)};
        for (int i = 0; i < 3; ++i) {
            b2BodyDef def;
            def.type = types[i];
            def.position = places[i];
            b2Body* body = world.CreateBody(&def);
            loader->addFixturesToBody(body, name, static_cast<uint16_t>(1 << i), 0xFFFF, 0);
            fixtures += fixtureCount(body);
        }
    }
    if (fixtures <= kMaxSteppedFixtures)
        for (int k = 0; k < 10; ++k) world.Step(1.0f / 60, 8, 1);
    loader->reset();
    zf::endFrame();
    return 0;
}
