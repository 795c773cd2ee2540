// YHUtil: the pixel helpers (synchronous render-texture passes read back at
// once) and the particle bursts.
#include <algorithm>
#include <cmath>

#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLog.h"
#include "helpers/YHUtil.h"

namespace {

// A pixel index along one side of n pixels: truncated, then kept inside.
int clampIndex(double v, int n) {
    // NaN would pass through the clamp, and converting it to int is undefined; it and the
    // infinities become index 0.
    if (!std::isfinite(v)) v = 0;
    // The clamp works on doubles before the cast because a value beyond the int range cannot be
    // converted. n must be at least 1. For n = 100, 99.6 and 250 both give 99, and -3 gives 0.
    v = std::clamp(std::trunc(v), 0.0, static_cast<double>(n - 1));
    return static_cast<int>(v);
}

// Draws the node once into the texture, cleared to transparent black, with its
// position moved for the pass; the position is put back.
void drawInto(ze::RenderTexture* texture, ze::Node* node, const ze::Vec2& at) {
    // Held as a copy, since the position is overwritten for the pass and needed again afterwards.
    const ze::Vec2 position = node->getPosition();
    texture->beginWithClear(0, 0, 0, 0);
    node->setPosition(at);
    // The identity matrix stands in for the parent's transform, so the node's parents do not
    // affect the picture. The dirty flag makes the node work out its transform anew from the
    // temporary position.
    node->visit(ze::Renderer::getInstance(), ze::Mat4(), ze::kFlagTransformDirty);
    texture->end();
    node->setPosition(position);
}

} // namespace

bool YHUtil::judgeImageClear(ze::RenderTexture* texture, float threshold) {
    if (!texture) return false;
    ze::Image* image = texture->newImage(true);
    if (!image) return false;
    const long total = static_cast<long>(image->getWidth()) * image->getHeight();
    // The loop reads four bytes per pixel, so a shorter buffer is refused before any access. The
    // test on total also keeps the division below from dividing by 0.
    if (total <= 0 || image->getDataLen() < static_cast<size_t>(total) * 4) return false;
    const uint8_t* px = image->getData();
    long cleared = 0;
    for (long i = 0; i < total; ++i, px += 4) {
        if (px[0] != 0 || px[1] != 0 || px[2] != 0) continue;
        ++cleared;
        // The count only grows, so stopping early gives the same answer as a full scan. For 200 x
        // 100 pixels and a threshold of 0.75, the 15000th black pixel ends it. The test follows a
        // hit, so a picture without black pixels gives false even at threshold 0.
        if (static_cast<double>(cleared) / static_cast<double>(total) >= threshold) return true;
    }
    return false;
}

const ze::Color3B& YHUtil::getColor3BOfSpriteAtPoint(ze::Sprite* sprite, const ze::Vec2& point) {
    static ze::Color3B colour;
    // Reset first, so each early return below answers black rather than the colour of the previous
    // call. A caller that needs the value past the next call must copy it.
    colour = ze::Color3B(0, 0, 0);
    if (!sprite) return colour;
    // The fraction is cut off, so a side below one unit becomes 0 and takes the logged exit below.
    const int w = static_cast<int>(sprite->getContentSize().width);
    const int h = static_cast<int>(sprite->getContentSize().height);
    if (w <= 0 || h <= 0) {
        qxLog("YHUtil::getColor3BOfSpriteAtPoint", "a sprite without content size reads black");
        return colour;
    }
    // This reference keeps the texture alive through its short stay under the parent and the
    // read-back.
    ze::RefPtr<ze::RenderTexture> texture(ze::RenderTexture::create(w, h));
    if (!texture) return colour;
    texture->setIgnoreAnchorPointForPosition(true);
    texture->setPosition(sprite->getPosition());
    ze::Node* parent = sprite->getParent();
    if (parent) parent->addChild(texture.get());
    drawInto(texture.get(), sprite, ze::Vec2(w / 2.0f, h / 2.0f));
    // Image rows run top-down; points off the picture read its nearest edge.
    const int column = clampIndex(point.x, w);
    // Flips y from bottom-up to top-down. With height 50, y = 10 reads row 40, while y = 0 gives
    // 50 and is clamped to the last row, 49.
    const int row = clampIndex(static_cast<double>(sprite->getContentSize().height) - point.y, h);
    if (ze::Image* image = texture->newImage(true)) {
        // The offset below assumes exactly w x h pixels of four bytes. An image of another size is
        // not read, and the colour stays black.
        if (image->getWidth() == w && image->getHeight() == h && image->getDataLen() >= static_cast<size_t>(w) * h * 4) {
            const uint8_t* px = image->getData() + (static_cast<size_t>(row) * w + column) * 4;
            colour = ze::Color3B(px[0], px[1], px[2]);
        }
    }
    // Takes the helper texture out of the scene again, so the parent's children are as they were
    // before the call.
    if (parent) texture->removeFromParentAndCleanup(true);
    return colour;
}

ze::RenderTexture* YHUtil::addRenderToNode(ze::Node* node) {
    if (!node) return nullptr;
    const int w = static_cast<int>(node->getContentSize().width);
    const int h = static_cast<int>(node->getContentSize().height);
    if (w <= 0 || h <= 0) {
        qxLog("YHUtil::addRenderToNode", "no render texture of an empty size");
        return nullptr;
    }
    ze::RenderTexture* texture = ze::RenderTexture::create(w, h);
    if (!texture) return nullptr;
    // Drawn before the texture joins the node, so it never draws into itself.
    drawInto(texture, node, node->getAnchorPointInPoints());
    // Placed by its centre over the middle of the node's content.
    texture->setIgnoreAnchorPointForPosition(false);
    // Given in the node's own space, because the texture becomes its child on the next line.
    texture->setPosition(node->getContentSize().width / 2, node->getContentSize().height / 2);
    node->addChild(texture, 1);
    // Comes after the drawing pass; made transparent earlier, the node would leave nothing visible
    // in the texture.
    node->setOpacity(0);
    return texture;
}

void YHUtil::playTinyFinishParticle(ze::Node* parent, const std::string& file, const ze::Vec2& position) {
    if (!parent) return;
    ze::ParticleSystem* particle = ze::ParticleSystem::create(file);
    if (!particle) {
        qxLog("YHUtil::playTinyFinishParticle", "no particle system from " + file);
        return;
    }
    parent->addChild(particle, 1000);
    particle->setPosition(position);
    particle->resetSystem();
    // The removal is timed by this action and not by the particle file, so a system that would run
    // longer than a second is cut off.
    particle->runAction(ze::Sequence::create(ze::DelayTime::create(1.0f), ze::RemoveSelf::create(true)));
}

void YHUtil::playGameFinishParticle(ze::Node* parent, const std::string& file) {
    if (!parent) return;
    ze::ParticleSystem* particle = ze::ParticleSystem::create(file);
    if (!particle) {
        qxLog("YHUtil::playGameFinishParticle", "no particle system from " + file);
        return;
    }
    // The position counts in the parent's space, so the burst starts at the middle of the window's
    // lower edge when the parent's origin is the window's lower left corner.
    particle->setPosition(ze::Director::getInstance()->getWinSize().width / 2, 0);
    // Here the system decides its own end, unlike the fixed second of playTinyFinishParticle.
    particle->setAutoRemoveOnFinish(true);
    parent->addChild(particle, 1000);
}
