#pragma once
// A sprite: one textured quad at its global z. Empty sprites draw nothing.
//
// The texture rectangle is in texture pixels, y down from the texture's first
// row; a frame from a sheet may be stored rotated by 90 degrees and trimmed
// (offset and untrimmed size). The content size is the untrimmed size. The quad
// colour is the displayed colour and opacity, premultiplied by the opacity for
// textures that hold premultiplied alpha.

#include <string>

#include "engine/render/ProgramState.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionTargets.h"

namespace ze {

class GLProgram;
class SpriteFrame;
class Texture2D;

class Sprite : public Node, public Flippable, public AnimationTarget {
public:
    static Sprite* create();
    // From a file; premultiply false keeps straight alpha. Null when the file
    // cannot be loaded.
    static Sprite* create(const std::string& file, bool premultiply = true);
    static Sprite* create(const std::string& file, const Rect& rect, bool premultiply = true);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    virtual bool initWithFile(const std::string& file, bool premultiply = true);
    virtual bool initWithFile(const std::string& file, const Rect& rect, bool premultiply = true);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // The rectangle becomes the whole texture and the content size its size.
    virtual void setTexture(Texture2D* texture);
    // Loads the file through the texture cache (nothing changes when it fails).
    virtual void setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_.get(); }

    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Where the quad lies inside the content rectangle (trimmed frames).
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual void setSpriteFrame(const std::string& name);
    // A new frame describing what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped) override;
    void setFlippedY(bool flipped) override;
    bool isFlippedX() const override { return flippedX_; }
    bool isFlippedY() const override { return flippedY_; }

    // Frame animations show sprite frames; other frame types are ignored.
    Ref* getAnimationFrame() const override;
    void setAnimationFrame(Ref* frame) override;

    virtual void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // The program drawn with: a program state (program plus uniform values), or
    // a bare program. Null restores the standard sprite program.
    virtual void setProgramState(ProgramState* state);
    ProgramState* getProgramState() const { return programState_.get(); }
    virtual void setProgram(GLProgram* program);
    GLProgram* getProgram() const;

    // The quad in the node's own space.
    const V3F_C4B_T2F_Quad& getQuad() const { return quad_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Sprite();
    ~Sprite() override;

protected:
    void updateColor() override;
    void updateQuadPositions();
    void updateTexCoords();
    void updateBlendFromTexture();

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 offsetPosition_;
    Vec2 unflippedOffset_;
    bool flippedX_ = false, flippedY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<ProgramState> programState_;
    RefPtr<GLProgram> program_;
    V3F_C4B_T2F_Quad quad_;
};

} // namespace ze
