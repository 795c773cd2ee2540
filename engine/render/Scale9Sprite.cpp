/*
 * Draws a picture over the node's content size, either as one stretched quad or as up to nine
 * slices whose caps keep their size while the middle stretches. The creators and setters store the
 * texture, region, insets and size, then call rebuild(). That turns them into cached quads in node
 * space, taking picture ranges from sliceRange() and texture coordinates from texCoordAt(), and
 * ends with updateColor() to tint the corners. draw() only queues the cached quads, so a change to
 * anything they depend on has to go through rebuild() first.
 */
#include "engine/render/Scale9Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace ze {
namespace {

// The picture range of slice k of three along one axis, between edges[k] and
// edges[k + 1] (either way round): half a texel inside each end where the slice
// meets another one, so that linear filtering of a stretched slice never reads
// its neighbour's texels. A slice under a texel wide shows its middle.
void sliceRange(const float edges[4], int k, float& from, float& to) {
    from = edges[k];
    to = edges[k + 1];
    float inward = to >= from ? 1.0f : -1.0f;
    // A slice from 10 to 20 with neighbours on both sides becomes 10.5 to 19.5. One only 0.6 wide
    // moves each such end by 0.3, so the ends meet but never cross.
    float inset = std::min(0.5f, std::fabs(to - from) / 2);
    // A neighbour of zero width does not count: with no left cap the edges start 0, 0 and the
    // middle slice keeps its start at exactly 0, the picture's border.
    if (k > 0 && edges[k - 1] != edges[k]) from += inward * inset;
    if (k < 2 && edges[k + 1] != edges[k + 2]) to -= inward * inset;
}

} // namespace

Scale9Sprite::Scale9Sprite() = default;
Scale9Sprite::~Scale9Sprite() = default;

Scale9Sprite* Scale9Sprite::create() { return createObject<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets,
                                   bool premultiply) {
    // On success the reference from new goes to the autorelease pool, so a caller that keeps the
    // sprite must retain it. On failure it is dropped here.
    auto* s = new Scale9Sprite();
    if (s->initWithFile(file, rect, capInsets, premultiply)) {
        s->autorelease();
        return s;
    }
    s->release();
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    if (s->initWithSpriteFrame(frame, capInsets)) {
        s->autorelease();
        return s;
    }
    s->release();
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        ZE_ERROR("Scale9Sprite: no sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets, bool premultiply) {
    Texture2D* t = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file, premultiply);
    if (!t) {
        ZE_ERROR("Scale9Sprite: cannot load \"%s\"", file.c_str());
        return false;
    }
    // A region without positive width and height stands for the whole texture.
    Rect r = rect.size.width > 0 && rect.size.height > 0 ? rect : Rect(Vec2(), t->getContentSize());
    return initWithTexture(t, r, false, r.size, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) {
        ZE_ERROR("Scale9Sprite: no sprite frame");
        return false;
    }
    return initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOriginalSize(),
                           capInsets);
}

// A null texture is accepted: the call still succeeds and rebuild() leaves no quads, so nothing is
// drawn until a picture is set.
bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Size& originalSize,
                                   const Rect& capInsets) {
    if (!init()) return false;
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    originalSize_ = originalSize;
    capInsets_ = capInsets;
    blend_ = texture ? texture->getDefaultBlendFunc() : BlendFunc::ALPHA_PREMULTIPLIED;
    // The base version is called on purpose: this class's own setContentSize() returns early for
    // an equal size and otherwise rebuilds by itself, while here exactly one rebuild is needed in
    // either case.
    Node::setContentSize(rect.size);
    rebuild();
    return true;
}

// A failed load returns before any member changes, so the old picture stays. Success resets the
// content size to the new picture's, so a stretched size must be set again afterwards; the cap
// insets are kept.
bool Scale9Sprite::setTexture(const std::string& file, bool premultiply) {
    Texture2D* t = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file, premultiply);
    if (!t) {
        ZE_ERROR("Scale9Sprite: cannot load \"%s\"", file.c_str());
        return false;
    }
    texture_ = t;
    rect_ = Rect(Vec2(), t->getContentSize());
    rotated_ = false;
    originalSize_ = rect_.size;
    Node::setContentSize(rect_.size);
    rebuild();
    return true;
}

// Null is ignored. As in setTexture(), the content size falls back to the region's size.
void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    texture_ = frame->getTexture();
    rect_ = frame->getRect();
    rotated_ = frame->isRotated();
    originalSize_ = frame->getOriginalSize();
    Node::setContentSize(rect_.size);
    rebuild();
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (scale9_ == enabled) return;
    scale9_ = enabled;
    rebuild();
}

// The quads depend only on the picture, its region, the insets, the size and
// the nine-slice switch, and every change of those rebuilds them: setting a
// value again leaves them as they are.
void Scale9Sprite::setCapInsets(const Rect& insets) {
    if (capInsets_ == insets) return;
    capInsets_ = insets;
    rebuild();
}

void Scale9Sprite::setContentSize(const Size& size) {
    if (getContentSize() == size) return;
    Node::setContentSize(size);
    rebuild();
}

// Needs a texture; rebuild() checks for one before calling.
Tex2F Scale9Sprite::texCoordAt(float px, float py) const {
    // (px, py): a point of the picture in pixels, origin at its top-left.
    float w = static_cast<float>(texture_->getPixelsWide()), h = static_cast<float>(texture_->getPixelsHigh());
    if (rotated_) {
        // Stored turned by 90 degrees: the picture's bottom-left is the region's top-left.
        return Tex2F((rect_.origin.x + (rect_.size.height - py)) / w, (rect_.origin.y + px) / h);
    }
    return Tex2F((rect_.origin.x + px) / w, (rect_.origin.y + py) / h);
}

void Scale9Sprite::rebuild() {
    // Clearing before the checks makes an unusable picture leave no stale quads behind.
    quads_.clear();
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    quads_.reserve(scale9_ ? 9 : 1);
    const Size& S = rect_.size;
    const Size& C = getContentSize();
    if (!scale9_) {
        V3F_C4B_T2F_Quad q;
        // Node y runs upwards and picture rows downwards, so the bottom corners take row S.height
        // and the top ones row 0.
        q.bl = {Vec3(0, 0, 0), Color4B(), texCoordAt(0, S.height)};
        q.br = {Vec3(C.width, 0, 0), Color4B(), texCoordAt(S.width, S.height)};
        q.tl = {Vec3(0, C.height, 0), Color4B(), texCoordAt(0, 0)};
        q.tr = {Vec3(C.width, C.height, 0), Color4B(), texCoordAt(S.width, 0)};
        quads_.push_back(q);
        updateColor();
        return;
    }
    Rect insets = capInsets_;
    // All-zero insets mean equal thirds. Only the local copy changes, so the thirds are worked out
    // afresh for a picture of another size.
    if (insets.size.width <= 0 && insets.size.height <= 0 && insets.origin.x == 0 && insets.origin.y == 0)
        insets = Rect(S.width / 3, S.height / 3, S.width / 3, S.height / 3);
    // The insets give the stretchable middle, the caps are what remains: width 30 with insets from
    // 10, 8 wide, gives left 10 and right 12. Clamping right to what left leaves over keeps the
    // edges in order.
    float left = clampf(insets.origin.x, 0, S.width);
    float top = clampf(insets.origin.y, 0, S.height);
    float right = clampf(S.width - insets.getMaxX(), 0, S.width - left);
    float bottom = clampf(S.height - insets.getMaxY(), 0, S.height - top);
    // Caps wider than the content shrink in proportion.
    float sx = left + right > C.width && left + right > 0 ? C.width / (left + right) : 1.0f;
    // Caps of 20 and 20 in a height of 30 give 0.75, so each is drawn 15 high and the middle
    // vanishes. Only the node positions shrink; the caps still show their whole picture rows.
    float sy = top + bottom > C.height && top + bottom > 0 ? C.height / (top + bottom) : 1.0f;
    const float xs[4] = {0, left * sx, C.width - right * sx, C.width};
    const float ys[4] = {0, bottom * sy, C.height - top * sy, C.height};   // node space, upwards
    const float us[4] = {0, left, S.width - right, S.width};               // picture space
    // Falls as ys rises, so index 0 is the bottom edge in both; sliceRange() copes with the
    // falling order.
    const float vs[4] = {S.height, S.height - bottom, top, 0};             // picture rows, downwards
    for (int row = 0; row < 3; ++row) {
        float v0, v1;
        sliceRange(vs, row, v0, v1);
        for (int col = 0; col < 3; ++col) {
            // Skips slices without area on the node, such as absent caps or a middle squeezed out.
            if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
            float u0, u1;
            sliceRange(us, col, u0, u1);
            V3F_C4B_T2F_Quad q;
            q.bl = {Vec3(xs[col], ys[row], 0), Color4B(), texCoordAt(u0, v0)};
            q.br = {Vec3(xs[col + 1], ys[row], 0), Color4B(), texCoordAt(u1, v0)};
            q.tl = {Vec3(xs[col], ys[row + 1], 0), Color4B(), texCoordAt(u0, v1)};
            q.tr = {Vec3(xs[col + 1], ys[row + 1], 0), Color4B(), texCoordAt(u1, v1)};
            quads_.push_back(q);
        }
    }
    updateColor();
}

// Touches colours only, so a new tint needs no new geometry. The vertex colour must be in the same
// form as the texels: white at opacity 128 is 255, 255, 255, 128 for straight alpha, but about 128
// in all four channels when premultiplied.
void Scale9Sprite::updateColor() {
    bool premultiplied = !texture_ || texture_->hasPremultipliedAlpha();
    Color4B c = premultiplied ? premultipliedColor(getDisplayedColor(), getDisplayedOpacity())
                              : Color4B(getDisplayedColor(), getDisplayedOpacity());
    for (auto& q : quads_) q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = c;
}

// The program is chosen at each draw, so switching to or from grey needs no rebuild. The renderer
// copies the vertices through the transform when queueing, so quads_ may change right afterwards.
void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !texture_ || quads_.empty()) return;
    GLProgram* program =
        ProgramCache::getInstance()->getProgram(state_ == State::GRAY ? programs::kGrey : programs::kSprite);
    renderer->addQuads(getGlobalZOrder(), texture_.get(), program, nullptr, blend_, quads_.data(), quads_.size(),
                       &transform);
}

} // namespace ze
