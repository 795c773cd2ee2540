/*
 * Describes a picture within a texture: the rectangle, whether it is stored rotated, and the trim
 * offset and original size. The file factories take the texture from the cache, and all factories
 * end in the full createWithTexture.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace ze {

SpriteFrame::SpriteFrame() = default;
SpriteFrame::~SpriteFrame() = default;

SpriteFrame* SpriteFrame::create(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    // No frame is made without a texture, so callers must be ready for null.
    if (!t) return nullptr;
    return createWithTexture(t, Rect(Vec2(), t->getContentSize()));
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return nullptr;
    return createWithTexture(t, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    // Untrimmed and upright: a zero offset, and the rectangle's own size as the original size.
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    return createObject<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    if (!texture) {
        ZE_ERROR("SpriteFrame: no texture");
        return false;
    }
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

// Changes the texture alone; the rectangle stays and must fit the new one.
void SpriteFrame::setTexture(Texture2D* texture) { texture_ = texture; }

SpriteFrame* SpriteFrame::clone() const {
    // The copy is a separate frame that refers to the same texture, so no pixels are duplicated.
    return createWithTexture(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

} // namespace ze
