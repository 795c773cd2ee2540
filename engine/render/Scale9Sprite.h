#pragma once
// A nine-slice sprite: the image (a file, a rectangle of it, or a frame) cut by
// its cap insets into corners, edges and a centre. With nine-slice on, the
// corners keep their size and the edges and centre stretch over the content
// size; with it off the whole image stretches. Cap insets are in points of the
// image (origin at its top-left); the zero rectangle means the middle third
// each way. The grey state draws with the grey program.

#include <string>
#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace ze {

class SpriteFrame;
class Texture2D;

class Scale9Sprite : public Node {
public:
    enum class State { NORMAL, GRAY };

    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect = Rect(), const Rect& capInsets = Rect(),
                                bool premultiply = true);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());

    bool init() override;
    // A zero rect takes the whole file. False with a log line when it cannot load.
    virtual bool initWithFile(const std::string& file, const Rect& rect = Rect(), const Rect& capInsets = Rect(),
                              bool premultiply = true);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Size& originalSize,
                                 const Rect& capInsets);

    // Shows another image; the content size becomes its size. Insets, nine-slice
    // switch, state and blend stay.
    virtual bool setTexture(const std::string& file, bool premultiply = true);
    virtual void setSpriteFrame(SpriteFrame* frame);
    Texture2D* getTexture() const { return texture_.get(); }

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    virtual void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    // The image's natural (untrimmed) size.
    const Size& getOriginalSize() const { return originalSize_; }

    virtual void setState(State state) { state_ = state; }
    State getState() const { return state_; }
    virtual void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Scale9Sprite();
    ~Scale9Sprite() override;

protected:
    void updateColor() override;

private:
    void rebuild();
    Tex2F texCoordAt(float px, float py) const;

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Size originalSize_;
    Rect capInsets_;
    bool scale9_ = true;
    State state_ = State::NORMAL;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<V3F_C4B_T2F_Quad> quads_;
};

} // namespace ze
