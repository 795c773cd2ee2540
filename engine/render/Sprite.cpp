/*
 * Keeps one quad in step with a texture, a rectangle of it, the flips and the displayed colour,
 * and hands that quad to the renderer in draw. The factories and init methods lead to
 * initWithTexture, and later changes of image pass through setTextureRect, which stores the
 * rectangle and then rebuilds positions and texture coordinates. Colour is worked out apart from
 * these, so whatever changes the texture must also call updateColor, because the premultiplication
 * depends on it. Frames add a trim offset that has to be stored before the rectangle is set.
 */
#include "engine/render/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace ze {

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

Sprite* Sprite::create() { return createObject<Sprite>(); }

Sprite* Sprite::create(const std::string& file, bool premultiply) {
    auto* s = new Sprite();
    if (s->initWithFile(file, premultiply)) {
        s->autorelease();
        return s;
    }
    // A failed init drops the reference that new gave, so the half-built sprite is never handed
    // out; success passes that reference to the autorelease pool instead.
    s->release();
    return nullptr;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect, bool premultiply) {
    auto* s = new Sprite();
    if (s->initWithFile(file, rect, premultiply)) {
        s->autorelease();
        return s;
    }
    s->release();
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    if (s->initWithTexture(texture)) {
        s->autorelease();
        return s;
    }
    s->release();
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* s = new Sprite();
    if (s->initWithTexture(texture, rect, rotated)) {
        s->autorelease();
        return s;
    }
    s->release();
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    if (frame && s->initWithSpriteFrame(frame)) {
        s->autorelease();
        return s;
    }
    s->release();
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        ZE_ERROR("Sprite: no sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

// A null texture is accepted here: the sprite is valid but has a zero rectangle, and draw skips it
// until an image is set.
bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithTexture(Texture2D* texture) {
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Flips and offset are cleared before setTextureRect, which reads them when it builds the
    // quad.
    flippedX_ = flippedY_ = false;
    unflippedOffset_ = Vec2();
    texture_ = texture;
    updateBlendFromTexture();
    setTextureRect(rect, rotated, rect.size);
    updateColor();
    return true;
}

bool Sprite::initWithFile(const std::string& file, bool premultiply) {
    if (file.empty()) {
        ZE_ERROR("Sprite: empty file name");
        return false;
    }
    Texture2D* t = TextureCache::getInstance()->addImage(file, premultiply);
    if (!t) {
        ZE_ERROR("Sprite: cannot load \"%s\"", file.c_str());
        return false;
    }
    return initWithTexture(t);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect, bool premultiply) {
    Texture2D* t = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file, premultiply);
    if (!t) {
        ZE_ERROR("Sprite: cannot load \"%s\"", file.c_str());
        return false;
    }
    return initWithTexture(t, rect, false);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        ZE_ERROR("Sprite: no sprite frame");
        return false;
    }
    // This first pass sets up the node but takes the trimmed rectangle as the content size. The
    // setSpriteFrame call after it brings in the frame's offset and untrimmed size.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        ZE_ERROR("Sprite: no sprite frame \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// Replaces any blend function set by hand, so callers that need their own must set it again after
// a change of texture.
void Sprite::updateBlendFromTexture() {
    blend_ = texture_ ? texture_->getDefaultBlendFunc() : BlendFunc::ALPHA_PREMULTIPLIED;
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    updateBlendFromTexture();
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    // A plain texture is not trimmed, so an offset left by an earlier frame must not shift the
    // quad. The flips are kept, unlike in initWithTexture.
    unflippedOffset_ = Vec2();
    setTextureRect(rect, false, rect.size);
    updateColor();
}

void Sprite::setTexture(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) {
        ZE_ERROR("Sprite: cannot load \"%s\"", file.c_str());
        return;
    }
    setTexture(t);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rectRotated_ = rotated;
    rect_ = rect;
    // The content size comes first because updateQuadPositions centres the quad within it.
    setContentSize(untrimmedSize);
    updateQuadPositions();
    updateTexCoords();
}

// Places the trimmed rectangle inside the untrimmed content: centred, then moved by the offset,
// which a flip mirrors. With content 100 wide, a rectangle 60 wide and offset 5, the quad starts
// at 5 + 20 = 25 and leaves 15 on the right; flipped in x it starts at -5 + 20 = 15 and leaves 25.
void Sprite::updateQuadPositions() {
    Vec2 offset = unflippedOffset_;
    if (flippedX_) offset.x = -offset.x;
    if (flippedY_) offset.y = -offset.y;
    const Size& content = getContentSize();
    offsetPosition_ = Vec2(offset.x + (content.width - rect_.size.width) / 2,
                           offset.y + (content.height - rect_.size.height) / 2);
    float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    quad_.bl.vertices = Vec3(x1, y1, 0);
    quad_.br.vertices = Vec3(x2, y1, 0);
    quad_.tl.vertices = Vec3(x1, y2, 0);
    quad_.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::updateTexCoords() {
    // Without a texture there is nothing to divide by, so the old coordinates stay; draw does not
    // use them in that state.
    if (!texture_) return;
    float w = static_cast<float>(texture_->getPixelsWide());
    float h = static_cast<float>(texture_->getPixelsHigh());
    if (w <= 0 || h <= 0) return;
    const Rect& r = rect_;
    // The rectangle's size is the upright one, so a rotated frame covers height by width in the
    // texture. For origin (10, 20) and size 30 x 40 in a 100 x 100 texture, u runs from 0.1 to 0.5
    // and v from 0.2 to 0.5. The sprite's x axis then follows v and its y axis follows u, which is
    // why a horizontal flip swaps top and bottom here.
    if (rectRotated_) {
        float left = r.origin.x / w, right = (r.origin.x + r.size.height) / w;
        float top = r.origin.y / h, bottom = (r.origin.y + r.size.width) / h;
        if (flippedX_) std::swap(top, bottom);
        if (flippedY_) std::swap(left, right);
        quad_.bl.texCoords = Tex2F(left, top);
        quad_.br.texCoords = Tex2F(left, bottom);
        quad_.tl.texCoords = Tex2F(right, top);
        quad_.tr.texCoords = Tex2F(right, bottom);
    } else {
        float left = r.origin.x / w, right = (r.origin.x + r.size.width) / w;
        float top = r.origin.y / h, bottom = (r.origin.y + r.size.height) / h;
        if (flippedX_) std::swap(left, right);
        if (flippedY_) std::swap(top, bottom);
        // The node's y points up while v grows downwards, so the lower corners take the bottom
        // coordinate.
        quad_.bl.texCoords = Tex2F(left, bottom);
        quad_.br.texCoords = Tex2F(right, bottom);
        quad_.tl.texCoords = Tex2F(left, top);
        quad_.tr.texCoords = Tex2F(right, top);
    }
}

void Sprite::updateColor() {
    Color4B c;
    // A sprite with no texture counts as premultiplied, matching the blend function it gets in
    // updateBlendFromTexture.
    bool premultiplied = !texture_ || texture_->hasPremultipliedAlpha();
    if (premultiplied)
        c = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    else
        c = Color4B(getDisplayedColor(), getDisplayedOpacity());
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = c;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Frames of the same texture leave the blend function alone, so one set by hand survives an
    // animation within a single sheet.
    if (frame->getTexture() != texture_.get()) {
        texture_ = frame->getTexture();
        updateBlendFromTexture();
    }
    // Stored before setTextureRect, which positions the quad from it.
    unflippedOffset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    updateColor();
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        ZE_ERROR("Sprite: no sprite frame \"%s\"", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (!texture_) return nullptr;
    // The content size stands in for the frame's original size, since setTextureRect made them
    // equal; a later setContentSize would show up in the new frame.
    return SpriteFrame::createWithTexture(texture_.get(), rect_, rectRotated_, unflippedOffset_, getContentSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Offset and original size are not compared, so frames that differ only in their trimming
    // count as the same.
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_;
}

void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ == flipped) return;
    flippedX_ = flipped;
    updateQuadPositions();
    updateTexCoords();
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ == flipped) return;
    flippedY_ = flipped;
    updateQuadPositions();
    updateTexCoords();
}

void Sprite::setProgramState(ProgramState* state) {
    programState_ = state;
    if (state) program_ = nullptr;
}

void Sprite::setProgram(GLProgram* program) {
    program_ = program;
    // Cleared because getProgram and draw prefer a program state, which would hide the bare
    // program.
    programState_ = nullptr;
}

GLProgram* Sprite::getProgram() const {
    if (programState_) return programState_->getProgram();
    if (program_) return program_.get();
    return ProgramCache::getInstance()->getProgram(programs::kSprite);
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    // With a program state set, the bare program is passed as null, so the renderer gets one or
    // the other.
    GLProgram* program = programState_ ? nullptr : getProgram();
    renderer->addQuads(getGlobalZOrder(), texture_.get(), program, programState_.get(), blend_, &quad_, 1, &transform);
}

Ref* Sprite::getAnimationFrame() const { return getSpriteFrame(); }

void Sprite::setAnimationFrame(Ref* frame) {
    // The cast also yields null for a null frame, which then leaves the picture as it is.
    if (auto* spriteFrame = dynamic_cast<SpriteFrame*>(frame)) setSpriteFrame(spriteFrame);
}

} // namespace ze
