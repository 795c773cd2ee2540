/*
 * Wraps a RenderTarget in a scene node, so that a texture can be drawn into and also shown. Pass
 * control, clears and read-backs go straight to target_, and most of them do nothing or report
 * failure when there is none. Showing is the job of sprite_, which samples the target's texture;
 * it is not added as a child, so draw visits it and updateColor hands it colour and opacity.
 * visitInto connects the two sides by sending another node's drawing into the target.
 */
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace ze {

RenderTexture::RenderTexture() = default;
RenderTexture::~RenderTexture() = default;

RenderTexture* RenderTexture::create(int width, int height, bool depthStencil) {
    auto* rt = new RenderTexture();
    if (rt->initWithWidthAndHeight(width, height, depthStencil)) {
        rt->autorelease();
        return rt;
    }
    rt->release();
    return nullptr;
}

// Order matters: the sprite needs the target's texture, and updateColor needs sprite_. A failure
// part way leaves what was made to the RefPtr members, and create then releases the node.
bool RenderTexture::initWithWidthAndHeight(int width, int height, bool depthStencil) {
    if (!Node::init()) return false;
    target_ = RenderTarget::create(width, height, depthStencil);
    if (!target_) {
        ZE_ERROR("RenderTexture: cannot make a %d x %d target", width, height);
        return false;
    }
    Sprite* sprite = Sprite::createWithTexture(target_->getTexture());
    if (!sprite) return false;
    // Row 0 of the texture is the bottom of what was drawn, so the sprite has to turn it over to
    // show it upright.
    sprite->setFlippedY(true);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    sprite_ = sprite;
    updateColor();
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    return true;
}

// The new sprite receives only this node's displayed opacity and colour; flip, anchor and blend
// function stay as the caller set them. With null, draw shows nothing.
void RenderTexture::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    updateColor();
}

void RenderTexture::updateColor() {
    if (!sprite_) return;
    sprite_->updateDisplayedOpacity(getDisplayedOpacity());
    sprite_->updateDisplayedColor(getDisplayedColor());
}

Texture2D* RenderTexture::getTexture() const { return target_ ? target_->getTexture() : nullptr; }

void RenderTexture::begin() {
    if (target_) target_->begin();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    if (target_) target_->beginWithClear(Color4F(r, g, b, a), 1.0f, 0, GL_COLOR_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth) {
    if (target_) target_->beginWithClear(Color4F(r, g, b, a), depth, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    if (target_)
        target_->beginWithClear(Color4F(r, g, b, a), depth, stencil,
                                GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTexture::end() {
    if (target_) target_->end();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (target_) target_->clear(Color4F(r, g, b, a));
}

void RenderTexture::clearDepth(float depth) {
    if (target_) target_->clearDepth(depth);
}

void RenderTexture::clearStencil(int stencil) {
    if (target_) target_->clearStencil(stencil);
}

// Inside begin / end the node's drawing is only queued and appears in the texture at end().
// Outside, a pass is opened and closed around the visit, so the pixels are there on return.
void RenderTexture::visitInto(Node* node) {
    if (!node || !target_) return;
    bool ownPass = !target_->isBegun();
    if (ownPass) target_->begin();
    node->visit(Renderer::getInstance(), Mat4(), kFlagTransformDirty);
    if (ownPass) target_->end();
}

Image* RenderTexture::newImage(bool flipImage) { return target_ ? target_->newImage(flipImage) : nullptr; }

bool RenderTexture::readImage(Image* image, bool flipImage) {
    return target_ && target_->readInto(image, flipImage);
}

bool RenderTexture::saveToFile(const std::string& path, bool toRGB) {
    // The image is autoreleased, so neither exit has to release it.
    Image* image = newImage(true);
    if (!image) return false;
    std::string full = FileUtils::isAbsolutePath(path) ? path : FileUtils::getInstance()->getWritablePath() + path;
    return image->saveToFile(full, toRGB);
}

bool RenderTexture::rebuildFramebuffer() { return target_ && target_->rebuildFramebuffer(); }

// The sprite takes over this node's global z order so that its drawing sorts where the node's
// would. The incoming flags are not passed on: the sprite is visited as dirty each time, with this
// node's transform as its parent.
void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !sprite_) return;
    sprite_->setGlobalZOrder(getGlobalZOrder());
    sprite_->visit(renderer, transform, kFlagTransformDirty);
}

} // namespace ze
