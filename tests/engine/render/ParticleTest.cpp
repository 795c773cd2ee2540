// Particle systems from plists: textures from files and embedded data, seeded
// steps, position types, stop / reset / auto-remove, live changes, bad plists.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempDir.h"

using namespace ze;

namespace {

// Builds emitter plists as text, writes them into a temporary folder and checks the particle
// systems that the loader makes from them. The tests start from a working set of plist keys,
// replace or erase single ones, and step the system by hand with update(), so no real time passes
// through them. base64 and gzip pack a PNG into the form used for embedded texture data. The
// fixture points the shared file search path at the folder and seeds the shared random generator
// before a test begins, which is what makes the golden picture repeatable.
std::string base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
    }
    // One byte is left over: its 8 bits fill two characters and two '=' complete the group. The
    // letter a (0x61) gives indexes 24 and 16, hence "YQ==".
    if (i + 1 == in.size()) {
        unsigned v = uint8_t(in[i]) << 16;
        out += {k[v >> 18], k[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        unsigned v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], '='};
    }
    return out;
}

// Packs the whole input with a single deflate call, so the output buffer must be large enough from
// the start; it is cut to the bytes really written afterwards.
std::string gzip(const std::string& in) {
    z_stream zs{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its
    // own.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // compressBound allows for the shorter zlib wrapper, so the extra 32 bytes leave room for the
    // gzip one.
    std::string out(compressBound(in.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A plist held as key and raw XML value, so a test can change a value together with its type tag,
// or erase a key. The defaults load as they stand.
struct Emitter {
    std::map<std::string, std::string> values{
        {"maxParticles", "<integer>40</integer>"}, {"duration", "<real>-1</real>"},
        {"emitterType", "<integer>0</integer>"}, {"angle", "<real>90</real>"}, {"angleVariance", "<real>30</real>"},
        {"speed", "<real>40</real>"}, {"speedVariance", "<real>10</real>"}, {"gravityx", "<real>0</real>"},
        {"gravityy", "<real>-20</real>"}, {"particleLifespan", "<real>1</real>"},
        {"particleLifespanVariance", "<real>0.2</real>"}, {"startParticleSize", "<real>6</real>"},
        {"finishParticleSize", "<real>2</real>"}, {"startColorRed", "<real>1</real>"},
        {"startColorGreen", "<real>0.5</real>"}, {"startColorBlue", "<real>0</real>"},
        {"startColorAlpha", "<real>1</real>"}, {"finishColorRed", "<real>1</real>"},
        {"finishColorGreen", "<real>0</real>"}, {"finishColorBlue", "<real>0</real>"},
        {"finishColorAlpha", "<real>0</real>"}, {"sourcePositionVariancex", "<real>4</real>"},
        {"sourcePositionVariancey", "<real>0</real>"}, {"blendFuncSource", "<integer>770</integer>"},
        {"blendFuncDestination", "<integer>1</integer>"}, {"textureFileName", "<string>dot.png</string>"}};
    // The map is walked in key order, so equal values give identical text, whatever order they
    // were set in.
    std::string text() const {
        std::ostringstream o;
        o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        for (const auto& kv : values) o << "<key>" << kv.first << "</key>" << kv.second;
        o << "</dict></plist>";
        return o.str();
    }
};

class ParticleTest : public zt::RenderFixture {
protected:
    void SetUp() override {
        zt::RenderFixture::SetUp();
        FileUtils::getInstance()->setSearchPaths({dir_.path()});
        dir_.write("particles/readme", "");
        ASSERT_TRUE(zt::solidImage(8, 8, Color4B(255, 255, 255, 255))->saveToFile(dir_.file("particles/dot.png")));
        // Seeded last and again for every test, so the random sequence does not depend on which
        // tests ran before.
        Random::instance().seed(7);
    }
    // The search path belongs to a singleton that outlives the fixture, so it is cleared while
    // dir_ still exists.
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths({});
        zt::RenderFixture::TearDown();
    }
    // Writes the plist, replacing an earlier one of that name, and then loads it. The default
    // texture name is a bare "dot.png" while the image is saved in particles/, so it has to be
    // found beside the plist.
    ParticleSystem* make(const Emitter& e, const std::string& name = "particles/fx.plist") {
        dir_.write(name, e.text());
        return ParticleSystem::create(name);
    }
    zt::TempDir dir_;
};

} // namespace

TEST_F(ParticleTest, ReadsTheEmitterAndDrawsASeededStep) {
    ParticleSystem* ps = make(Emitter());
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getTotalParticles(), 40);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 40.0f);  // maxParticles / particleLifespan
    EXPECT_EQ(ps->getGravity(), Vec2(0, -20));
    // Additive over a premultiplied texture: source 770 becomes 1.
    EXPECT_EQ(ps->getBlendFunc(), (BlendFunc{1, 1}));
    ps->setPosition(32, 16);
    for (int i = 0; i < 30; ++i) ps->update(1.0f / 60);
    // 30 steps of 1/60 make 0.5 s, and 0.5 s at 40 per second is 20. Lifespans run from 0.8 to 1.2
    // s, so none has died yet.
    EXPECT_EQ(ps->getParticleCount(), 20);
    EXPECT_TRUE(zt::matchesGolden(zt::drawNodes({ps}), "particles_step", 3, 8));
}

TEST_F(ParticleTest, EmbeddedTextureDataAndBadPlists) {
    Emitter e;
    // With the file name gone, the embedded data is the only source of a texture.
    e.values.erase("textureFileName");
    std::vector<uint8_t> png = zt::solidImage(4, 4, Color4B(0, 255, 0, 255))->encodePNG();
    e.values["textureImageData"] = "<string>" + base64(gzip(std::string(png.begin(), png.end()))) + "</string>";
    ParticleSystem* ps = make(e, "particles/embedded.plist");
    ASSERT_NE(ps, nullptr);
    // Cached under the plist's path.
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(dir_.file("particles/embedded.plist")), ps->getTexture());

    Emitter noTexture;
    noTexture.values["textureFileName"] = "<string>gone.png</string>";
    // Copied from the embedded emitter, so there is no file name to fall back on once the data
    // fails to decode.
    Emitter badData = e;
    badData.values["textureImageData"] = "<string>!!!not base64!!!</string>";
    Emitter noMax;
    noMax.values.erase("maxParticles");
    // Each text must yield no system and at least one log line. Cutting at 200 characters ends the
    // truncated one inside the blendFuncSource key, with the dict still open.
    struct Case {
        const char* label;
        std::string text;
    } cases[] = {{"no texture", noTexture.text()},
                 {"bad image data", badData.text()},
                 {"no maxParticles", noMax.text()},
                 {"truncated", e.text().substr(0, 200)},
                 {"an array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dir_.write("particles/bad.plist", c.text);
        // A new capture for each case, so a message from the one before cannot satisfy the check.
        LogCapture log;
        EXPECT_EQ(ParticleSystem::create("particles/bad.plist"), nullptr);
        EXPECT_FALSE(log.lines().empty());
    }
    LogCapture log;
    EXPECT_EQ(ParticleSystem::create("particles/none.plist"), nullptr);
    EXPECT_TRUE(log.contains("not found"));
}

// Uses one motionless, long-lived particle, so that where it is drawn depends only on the position
// type and the two moves. No update runs between the moves, so the difference must show in drawing
// alone.
TEST_F(ParticleTest, PositionTypesWhenTheEmitterAndItsParentMove) {
    Emitter e;
    e.values["maxParticles"] = "<integer>1</integer>";
    e.values["particleLifespan"] = "<real>100</real>";
    e.values["particleLifespanVariance"] = "<real>0</real>";
    e.values["speed"] = "<real>0</real>";
    e.values["speedVariance"] = "<real>0</real>";
    e.values["gravityy"] = "<real>0</real>";
    e.values["sourcePositionVariancex"] = "<real>0</real>";
    e.values["finishParticleSize"] = "<real>-1</real>";
    e.values["finishColorAlpha"] = "<real>1</real>";
    struct Case {
        ParticleSystem::PositionType type;
        // where the particle is drawn after the emitter moves by +20 in x, and
        // after the parent then moves by +20 in y (world coordinates)
        Vec2 afterEmitterMove, afterParentMove;
    } cases[] = {
        {ParticleSystem::PositionType::FREE, Vec2(10, 10), Vec2(10, 10)},
        {ParticleSystem::PositionType::RELATIVE, Vec2(10, 10), Vec2(10, 30)},
        {ParticleSystem::PositionType::GROUPED, Vec2(30, 10), Vec2(30, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Node* parent = Node::create();
        ParticleSystem* ps = make(e);
        ASSERT_NE(ps, nullptr);
        ps->setPositionType(c.type);
        // One particle over 100 s would give a rate of 0.01 per second. At 100 per second the 0.02
        // s step below is enough to emit, and maxParticles holds the count at 1.
        ps->setEmissionRate(100);
        ps->setPosition(10, 10);
        parent->addChild(ps);
        ps->update(0.02f);
        ASSERT_EQ(ps->getParticleCount(), 1);
        ps->setPosition(30, 10);
        // Pixel rows count from the top while y counts up, hence 63 - y: y = 10 reads row 53.
        // Green starts at 0.5, about 127 of 255, and hardly fades in 0.02 s of a 100 s life, so 60
        // is a clear threshold. The expected spots lie 20 apart, well beyond a particle of size 6.
        auto brightAt = [&](const Vec2& p) {
            Image* img = zt::drawNodes({parent});
            return zt::pixelAt(img, static_cast<int>(p.x), 63 - static_cast<int>(p.y)).g > 60;
        };
        EXPECT_TRUE(brightAt(c.afterEmitterMove));
        parent->setPosition(0, 20);
        EXPECT_TRUE(brightAt(c.afterParentMove));
    }
}

TEST_F(ParticleTest, StopResetAutoRemoveAndLiveChanges) {
    Emitter e;
    e.values["duration"] = "<real>0.5</real>";
    Node* parent = Node::create();
    ParticleSystem* ps = make(e);
    ASSERT_NE(ps, nullptr);
    parent->addChild(ps);
    ps->setAutoRemoveOnFinish(true);
    // 20 steps are about 0.33 s, inside the 0.5 s duration; the next 20 bring the total to about
    // 0.67 s, past it.
    for (int i = 0; i < 20; ++i) ps->update(1.0f / 60);
    EXPECT_TRUE(ps->isActive());
    int live = ps->getParticleCount();
    EXPECT_GT(live, 0);
    ps->setTotalParticles(5);  // takes effect at once
    EXPECT_EQ(ps->getParticleCount(), 5);
    ps->setTotalParticles(40);
    for (int i = 0; i < 20; ++i) ps->update(1.0f / 60);
    EXPECT_FALSE(ps->isActive());  // the duration is over: no new particles
    int before = ps->getParticleCount();
    ps->update(1.0f / 60);
    EXPECT_LE(ps->getParticleCount(), before);
    // The 120 steps are 2 s, longer than the longest lifespan of 1.2 s, so the last particle dies
    // within them. The parent check ends the loop as soon as the system has been removed.
    for (int i = 0; i < 120 && ps->getParent(); ++i) ps->update(1.0f / 60);
    EXPECT_EQ(ps->getParent(), nullptr);  // removed when finished

    ParticleSystem* endless = make(Emitter());
    for (int i = 0; i < 10; ++i) endless->update(1.0f / 60);
    // Stopping ends emission but does not clear the living particles, so the count may only stay
    // or fall. Resetting clears them and starts emission again.
    endless->stopSystem();
    EXPECT_FALSE(endless->isActive());
    int n = endless->getParticleCount();
    endless->update(1.0f / 60);
    EXPECT_LE(endless->getParticleCount(), n);
    endless->resetSystem();
    EXPECT_TRUE(endless->isActive());
    EXPECT_EQ(endless->getParticleCount(), 0);
    // 600 per second makes 10 due in 1/60 s, well under the limit of 40, so the rate and not the
    // limit decides the count. The reset just before means that no older particles are included.
    endless->setEmissionRate(600);
    endless->update(1.0f / 60);
    EXPECT_EQ(endless->getParticleCount(), 9);  // 10 per frame, the counter starts at 0
}
