#pragma once
// A render texture: a node holding an RGBA8 texture of w x h pixels that can be
// drawn into. Passes between begin() and end() collect what visits queue and
// execute at end(), so a read-back right after sees them; passes nest.
//
// Orientation: pass y = 0 is frame-buffer row 0, which is texture row 0. A
// texture from a file shows its top row first, so a plain sprite made from this
// texture shows the content upside down; the render texture's own sprite is
// flipped and shows it upright. Drawing a node into the texture is its visit
// with an identity parent transform (visitInto), so its own position, scale,
// rotation and anchor map into texture pixels.

#include <string>

#include "engine/render/RenderTarget.h"
#include "engine/scene/Node.h"

namespace ze {

class Image;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    // Whole sizes > 0; optionally with a depth 24 / stencil 8 buffer.
    static RenderTexture* create(int width, int height, bool depthStencil = false);
    virtual bool initWithWidthAndHeight(int width, int height, bool depthStencil);

    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depth);
    virtual void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    virtual void end();
    // Clears the colour at once (outside begin / end).
    virtual void clear(float r, float g, float b, float a);
    virtual void clearDepth(float depth);
    virtual void clearStencil(int stencil);

    // Visits a node into the texture with an identity parent transform; inside
    // begin / end, or as a pass of its own when called outside.
    void visitInto(Node* node);

    Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite);
    Texture2D* getTexture() const;
    RenderTarget* getRenderTarget() const { return target_.get(); }
    int getPixelsWide() const { return target_ ? target_->getWidth() : 0; }
    int getPixelsHigh() const { return target_ ? target_->getHeight() : 0; }

    // A new image of the content, flagged premultiplied: top row first when
    // flipped upright, else in render-texture order (row 0 first). Autoreleased.
    Image* newImage(bool flipImage = true);
    // The same into an existing image of the same size; false on a mismatch.
    bool readImage(Image* image, bool flipImage = true);
    // Writes the content top row first: ".png" (RGBA, or RGB when toRGB) or
    // ".jpg"; a relative path goes under the writable folder. Answers success.
    bool saveToFile(const std::string& path, bool toRGB = false);

    // After the texture's pixels were replaced: builds the frame buffer again
    // around the texture, so later passes draw onto the restored pixels.
    bool rebuildFramebuffer();
    void markChanged() { rebuildFramebuffer(); }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    RenderTexture();
    ~RenderTexture() override;

protected:
    // The render texture's displayed opacity and colour reach its sprite.
    void updateColor() override;

private:
    RefPtr<RenderTarget> target_;
    RefPtr<Sprite> sprite_;
};

} // namespace ze
