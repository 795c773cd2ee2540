/*
 * Builds particle emitters from plists, dictionaries or a bare count, then simulates and draws
 * them as textured quads. The file and dictionary routes end in initWithDictionary(), which calls
 * initWithTotalParticles() before it reads the settings and finds a texture. After that update()
 * emits through addParticle() and initParticle(), ages and moves the live particles and drops the
 * dead ones, and draw() turns whatever is left into quads. Both work on particles_, whose order is
 * not stable because removal moves the last entry into the gap.
 */
#include "engine/render/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/Base64.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Plist.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace ze {

// Success means the stream's end was reached. On false, out may still hold the part that was
// unpacked, so callers must not use it; initWithDictionary() overwrites it with the packed bytes.
bool inflateData(const std::string& in, std::string& out) {
    out.clear();
    if (in.empty()) return false;
    z_stream zs{};
    // 15 + 32: a zlib or a gzip header, detected.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    // zlib declares its input pointer non-const by default but only reads through it, hence the
    // const_cast.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    char buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // avail_out is what inflate left unused, so the difference is the bytes produced in this
        // round: with 384 left of 16384, 16000 are appended.
        out.append(buf, sizeof buf - zs.avail_out);
        // Used-up input with a completely filled buffer is not yet a failure, since zlib may hold
        // more output; only spare room in the buffer shows that the data ran out early.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;  // truncated input
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

namespace {

// Multiplied by a variance and added to a base value wherever a particle property is randomised.
float rnd() { return static_cast<float>(Random::instance().uniformSigned()); }

// The fallback applies only to a null value; an entry that is present is converted by asFloat()
// whatever its type.
float num(const ValueMap& d, const char* key, float fallback = 0) {
    const Value& v = valueForKey(d, key);
    return v.isNull() ? fallback : v.asFloat();
}

// Each component left out of the plist becomes 0, alpha included, so a start or finish colour
// without an Alpha entry is fully transparent.
Color4F colour(const ValueMap& d, const std::string& prefix) {
    return Color4F(num(d, (prefix + "Red").c_str()), num(d, (prefix + "Green").c_str()),
                   num(d, (prefix + "Blue").c_str()), num(d, (prefix + "Alpha").c_str()));
}

float clamp01(float v) { return clampf(v, 0, 1); }

// A number of the plist as an int: the fallback for NaN or a value outside the
// int range (which does not convert).
int intOf(float v, int fallback) { return v > -2147483648.0f && v < 2147483648.0f ? static_cast<int>(v) : fallback; }

// The most particles a plist may ask for: its buffer is reserved up front.
constexpr int kMaxPlistParticles = 100000;

} // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

// The new object starts with one reference. Success hands that reference to the autorelease pool,
// so a caller that wants to keep the system must retain it or add it to a parent; failure releases
// it at once.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new ParticleSystem();
    if (p->initWithFile(plistFile)) {
        p->autorelease();
        return p;
    }
    p->release();
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dict, const std::string& folder) {
    auto* p = new ParticleSystem();
    // The empty key means there is no file to name an embedded texture after, so its cache key is
    // built from textureFileName instead.
    if (p->initWithDictionary(dict, folder, std::string())) {
        p->autorelease();
        return p;
    }
    p->release();
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* p = new ParticleSystem();
    if (p->initWithTotalParticles(count)) {
        p->autorelease();
        return p;
    }
    p->release();
    return nullptr;
}

// A negative count becomes 0, which makes the system permanently full until setTotalParticles()
// raises it. Reserving here lets emission grow particles_ up to the count without reallocating.
// The plist limit is not applied on this path.
bool ParticleSystem::initWithTotalParticles(int count) {
    if (!Node::init()) return false;
    totalParticles_ = std::max(0, count);
    particles_.reserve(static_cast<size_t>(totalParticles_));
    active_ = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    scheduleUpdate();
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (full.empty()) {
        ZE_ERROR("ParticleSystem: \"%s\" not found", plistFile.c_str());
        return false;
    }
    Value root = readPlistFile(full);
    if (root.getType() != Value::Type::Map) {
        ZE_ERROR("ParticleSystem: \"%s\" does not read as a dictionary", plistFile.c_str());
        return false;
    }
    // The resolved path serves twice: its directory is the first place to look for the texture,
    // and the full path is the cache key, so a second system from the same plist reuses the
    // decoded embedded image.
    return initWithDictionary(root.asValueMap(), FileUtils::directoryOf(full), full);
}

// Settings are written straight into the members as they are read, so a false return, for example
// for want of a texture, leaves the object partly configured and it should be discarded, as the
// create functions do.
bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& folder, const std::string& key) {
    const Value& maxParticles = valueForKey(d, "maxParticles");
    // A string is accepted as well as a number, because plist values may be stored as text; any
    // other type, or a missing entry, is refused.
    if (!maxParticles.isNumber() && maxParticles.getType() != Value::Type::String) {
        ZE_ERROR("ParticleSystem: %s has no maxParticles", key.empty() ? "a dictionary" : key.c_str());
        return false;
    }
    // This has to come before initWithTotalParticles(), which reserves memory for the whole count.
    if (maxParticles.asInt() > kMaxPlistParticles) {
        ZE_ERROR("ParticleSystem: %s asks for %d particles (at most %d)", key.empty() ? "a dictionary" : key.c_str(),
                 maxParticles.asInt(), kMaxPlistParticles);
        return false;
    }
    if (!initWithTotalParticles(maxParticles.asInt())) return false;
    duration_ = num(d, "duration", kDurationInfinity);
    // Only exactly 1 selects radius mode; a missing or different value falls back to gravity.
    mode_ = num(d, "emitterType") == 1 ? Mode::RADIUS : Mode::GRAVITY;
    angle_ = num(d, "angle");
    angleVar_ = num(d, "angleVariance");
    life_ = num(d, "particleLifespan");
    lifeVar_ = num(d, "particleLifespanVariance");
    startSize_ = num(d, "startParticleSize");
    startSizeVar_ = num(d, "startParticleSizeVariance");
    endSize_ = num(d, "finishParticleSize");
    endSizeVar_ = num(d, "finishParticleSizeVariance");
    startSpin_ = num(d, "rotationStart");
    startSpinVar_ = num(d, "rotationStartVariance");
    endSpin_ = num(d, "rotationEnd");
    endSpinVar_ = num(d, "rotationEndVariance");
    startColor_ = colour(d, "startColor");
    startColorVar_ = colour(d, "startColorVariance");
    endColor_ = colour(d, "finishColor");
    endColorVar_ = colour(d, "finishColorVariance");
    sourcePosition_ = Vec2(num(d, "sourcePositionx"), num(d, "sourcePositiony"));
    posVar_ = Vec2(num(d, "sourcePositionVariancex"), num(d, "sourcePositionVariancey"));
    speed_ = num(d, "speed");
    speedVar_ = num(d, "speedVariance");
    gravity_ = Vec2(num(d, "gravityx"), num(d, "gravityy"));
    radialAccel_ = num(d, "radialAcceleration");
    radialAccelVar_ = num(d, "radialAccelVariance");
    tangentialAccel_ = num(d, "tangentialAcceleration");
    tangentialAccelVar_ = num(d, "tangentialAccelVariance");
    // The plist's maximum radius is the start and its minimum the end, so particles normally
    // spiral inwards.
    startRadius_ = num(d, "maxRadius");
    startRadiusVar_ = num(d, "maxRadiusVariance");
    endRadius_ = num(d, "minRadius");
    endRadiusVar_ = num(d, "minRadiusVariance");
    rotatePerSecond_ = num(d, "rotatePerSecond");
    rotatePerSecondVar_ = num(d, "rotatePerSecondVariance");
    int type = intOf(num(d, "positionType", 0), 0);
    positionType_ = type == 1 ? PositionType::RELATIVE : type == 2 ? PositionType::GROUPED : PositionType::FREE;
    // This rate keeps the system about full: 100 particles living 2 seconds give 50 per second.
    // Without a positive lifespan the division is avoided and the rate is 60 times the count. It
    // is computed once, so later setLife() or setTotalParticles() calls do not change it.
    emissionRate_ = life_ > 0 ? static_cast<float>(totalParticles_) / life_ : static_cast<float>(totalParticles_) * 60;

    // The texture: a file next to the plist, then through the search paths, then
    // the embedded image data.
    Texture2D* texture = nullptr;
    std::string file = valueForKey(d, "textureFileName").asString();
    if (!file.empty()) {
        FileUtils* fu = FileUtils::getInstance();
        // An absolute file name is not joined to the folder; it goes directly to the second
        // lookup.
        std::string beside = folder.empty() || FileUtils::isAbsolutePath(file) ? std::string() : folder + "/" + file;
        if (!beside.empty() && fu->isFileExist(beside))
            texture = TextureCache::getInstance()->addImage(beside);
        else if (fu->isFileExist(file))
            texture = TextureCache::getInstance()->addImage(file);
    }
    if (!texture) {
        std::string data = valueForKey(d, "textureImageData").asString();
        if (!data.empty()) {
            std::string cacheKey = key.empty() ? "particle:" + file : key;
            // A hit in the cache saves decoding and inflating the image data again.
            texture = TextureCache::getInstance()->getTextureForKey(cacheKey);
            if (!texture) {
                std::string packed, bytes;
                if (!decodeBase64(data, packed)) {
                    ZE_ERROR("ParticleSystem: %s: textureImageData is not base64", key.c_str());
                } else {
                    if (!inflateData(packed, bytes)) bytes = packed;  // maybe stored uncompressed
                    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
                    if (image->initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                        texture = TextureCache::getInstance()->addImage(image.get(), cacheKey);
                    else
                        ZE_ERROR("ParticleSystem: %s: textureImageData does not decode", key.c_str());
                }
            }
        }
    }
    if (!texture) {
        ZE_ERROR("ParticleSystem: %s: no texture can be made (\"%s\")", key.empty() ? "dictionary" : key.c_str(),
                 file.c_str());
        return false;
    }
    texture_ = texture;
    BlendFunc blend{static_cast<uint32_t>(intOf(num(d, "blendFuncSource", 770), 770)),
                    static_cast<uint32_t>(intOf(num(d, "blendFuncDestination", 771), 771))};
    // draw() multiplies the vertex colour by alpha for such textures, so the source factor 770 is
    // replaced by 1 to match. Any other source factor is kept as given. setTexture() does not
    // repeat this step, so a texture swapped in later may need its own setBlendFunc() call.
    if (texture->hasPremultipliedAlpha() && blend.src == 770) blend.src = 1;
    blend_ = blend;
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) { texture_ = texture; }

// Lowering the count removes the particles at the end of the vector immediately instead of letting
// them finish. Raising it only lifts the limit.
void ParticleSystem::setTotalParticles(int count) {
    totalParticles_ = std::max(0, count);
    if (static_cast<int>(particles_.size()) > totalParticles_) particles_.resize(static_cast<size_t>(totalParticles_));
}

// Setting elapsed_ to the full duration marks the run as over, and clearing the counter discards
// time saved up towards the next particle. update() goes on moving the live ones.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

bool ParticleSystem::addParticle() {
    if (isFull()) return false;
    particles_.emplace_back();
    initParticle(particles_.back());
    return true;
}

// Fixes everything random about a particle at birth: start values plus per-second changes that
// carry it to its end values over its own lifetime. update() then needs no further random numbers,
// and later changes to the emitter's start and end settings affect new particles only.
void ParticleSystem::initParticle(Particle& p) {
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * rnd());
    p.pos = Vec2(sourcePosition_.x + posVar_.x * rnd(), sourcePosition_.y + posVar_.y * rnd());
    // Both colours are clamped before the difference is taken, so the blend runs between two valid
    // colours.
    Color4F start(clamp01(startColor_.r + startColorVar_.r * rnd()), clamp01(startColor_.g + startColorVar_.g * rnd()),
                  clamp01(startColor_.b + startColorVar_.b * rnd()), clamp01(startColor_.a + startColorVar_.a * rnd()));
    Color4F end(clamp01(endColor_.r + endColorVar_.r * rnd()), clamp01(endColor_.g + endColorVar_.g * rnd()),
                clamp01(endColor_.b + endColorVar_.b * rnd()), clamp01(endColor_.a + endColorVar_.a * rnd()));
    p.color = start;
    // Stands in for a zero lifetime so that the divisions below stay finite. With a lifetime of 2
    // seconds, red going from 1 to 0 gives a change of -0.5 per second.
    float ttl = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    p.deltaColor = Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                           (end.a - start.a) / ttl);
    float startSize = std::max(0.0f, startSize_ + startSizeVar_ * rnd());
    p.size = startSize;
    // The marker value -1 means the size stays constant, including the random part already added
    // to the start size.
    if (endSize_ == kStartSizeEqualToEndSize) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, endSize_ + endSizeVar_ * rnd());
        p.deltaSize = (endSize - startSize) / ttl;
    }
    float startSpin = startSpin_ + startSpinVar_ * rnd();
    float endSpin = endSpin_ + endSpinVar_ * rnd();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / ttl;
    // Records where the emitter stood at birth, in world or parent space; draw() maps it back.
    // Grouped particles need no origin and leave it at zero.
    if (positionType_ == PositionType::FREE)
        p.origin = getNodeToWorldTransform().transformPoint(Vec2());
    else if (positionType_ == PositionType::RELATIVE)
        p.origin = getNodeToParentTransform().transformPoint(Vec2());
    float a = degToRad(angle_ + angleVar_ * rnd());
    if (mode_ == Mode::GRAVITY) {
        float s = speed_ + speedVar_ * rnd();
        p.dir = Vec2(std::cos(a), std::sin(a)) * s;
        p.radialAccel = radialAccel_ + radialAccelVar_ * rnd();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * rnd();
    } else {
        float startRadius = startRadius_ + startRadiusVar_ * rnd();
        float endRadius = endRadius_ + endRadiusVar_ * rnd();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / ttl;
        p.angle = a;
        // Despite its name the field holds radians per second, which is what update() adds to the
        // angle.
        p.degreesPerSecond = degToRad(rotatePerSecond_ + rotatePerSecondVar_ * rnd());
    }
}

// Emission comes first, so particles born in this call are also aged and moved by the full dt
// below.
void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        float rate = 1.0f / emissionRate_;
        // Time spent while full is not saved up, which prevents a burst as soon as places become
        // free.
        if (!isFull()) emitCounter_ += dt;
        // Leftover time carries over to the next frame. At 50 particles per second the interval is
        // 0.02, so a dt of 0.05 from an empty counter emits two and leaves 0.01.
        while (!isFull() && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Removal in constant time: the last particle takes the dead one's place. The index
            // must not advance, or the moved particle would miss this frame's step. The reference
            // p may be dangling after pop_back(), so nothing may use it before continue.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::GRAVITY) {
            // A particle exactly at the origin has no outward direction, so it gets no radial or
            // tangential pull instead of a division by zero.
            Vec2 radial = p.pos.lengthSquared() > 0 ? p.pos.normalized() : Vec2();
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
            // Velocity changes before position, so the new acceleration already counts in this
            // step.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is rebuilt from angle and radius each step, so the source position set
            // at birth has no lasting effect in this mode. The minus signs put angle 0 at
            // (-radius, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Needs emission to have stopped and the last particle to be gone. A system of infinite
    // duration gets here only after an explicit stopSystem().
    if (!active_ && particles_.empty() && autoRemoveOnFinish_) {
        unscheduleUpdate();
        if (getParent()) {
            // Kept alive to the end of the frame: the removal may drop the last reference.
            retain();
            autorelease();
            removeFromParentAndCleanup(true);
        }
    }
}

void ParticleSystem::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !texture_ || particles_.empty()) return;
    // Takes a stored origin to the node's present space. If the emitter moves 10 to the right
    // after a free particle is born, the origin maps 10 to the left and the particle stays where
    // it was on screen. The particle's own offset is added without this mapping.
    Mat4 back;
    if (positionType_ == PositionType::FREE)
        back = getWorldToNodeTransform();
    else if (positionType_ == PositionType::RELATIVE)
        back = getParentToNodeTransform();
    const bool premultiplied = texture_->hasPremultipliedAlpha();
    const Color3B& tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.0f;
    quads_.resize(particles_.size());
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        Vec2 c = p.pos;
        if (positionType_ != PositionType::GROUPED) c += back.transformPoint(p.origin);
        float a = clamp01(p.color.a) * opacity;
        float r = clamp01(p.color.r) * tint.r / 255.0f, g = clamp01(p.color.g) * tint.g / 255.0f,
              b = clamp01(p.color.b) * tint.b / 255.0f;
        // Follows tint and opacity so that colour is scaled by the final alpha.
        if (premultiplied) r *= a, g *= a, b *= a;
        Color4B col(floatToByte(r), floatToByte(g), floatToByte(b), floatToByte(a));
        float h = p.size / 2;
        V3F_C4B_T2F_Quad& q = quads_[i];
        if (p.rotation != 0) {
            // The sign is flipped so that positive rotation turns clockwise with y pointing up.
            // Unrotated particles skip the trigonometry.
            float rad = -degToRad(p.rotation);
            float cr = std::cos(rad), sr = std::sin(rad);
            auto corner = [&](float x, float y) { return Vec3(c.x + x * cr - y * sr, c.y + x * sr + y * cr, 0); };
            q.bl.vertices = corner(-h, -h);
            q.br.vertices = corner(h, -h);
            q.tl.vertices = corner(-h, h);
            q.tr.vertices = corner(h, h);
        } else {
            q.bl.vertices = Vec3(c.x - h, c.y - h, 0);
            q.br.vertices = Vec3(c.x + h, c.y - h, 0);
            q.tl.vertices = Vec3(c.x - h, c.y + h, 0);
            q.tr.vertices = Vec3(c.x + h, c.y + h, 0);
        }
        // Texture t runs downwards from the image's top row, so the bottom corners take t = 1.
        q.bl.texCoords = Tex2F(0, 1);
        q.br.texCoords = Tex2F(1, 1);
        q.tl.texCoords = Tex2F(0, 0);
        q.tr.texCoords = Tex2F(1, 0);
        q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = col;
    }
    renderer->addQuads(getGlobalZOrder(), texture_.get(), ProgramCache::getInstance()->getProgram(programs::kSprite),
                       nullptr, blend_, quads_.data(), quads_.size(), &transform);
}

} // namespace ze
