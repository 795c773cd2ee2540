#pragma once
// QXLayer: the engine's layer with QXBase mixed in. Adds a rectangular clip
// area drawn with the scissor test, a lazily made protected background node
// (drawn between the layer's own drawing and its children of z >= 0), content
// rectangles for touch and layout, texture load and unload handed down to the
// framework children, and cloning. Colour and opacity cascade to the children.

#include "engine/scene/Scene.h"
#include "framework/QXBase.h"

class QXLayer : public ze::Layer, public QXBase {
public:
    static QXLayer* create();
    bool init() override;

    // Hook for subclasses that cover more than their framework children (the
    // tiled layer widens the edges by its grid). Does nothing here.
    virtual void initContentRectInWorldEdge(float& minX, float& minY, float& maxX, float& maxY);
    // Shows the layer, then loads every framework child.
    void loadSpriteTexture(bool async) override;
    // Hides the layer, then unloads every framework child.
    void unloadSpriteTexture() override;
    // The size of the content rectangle in world space.
    ze::Size getContentScaleSize() override;
    // The box around the framework children's world rectangles (and the edges
    // of initContentRectInWorldEdge); the layer's own rectangle when there are none.
    ze::Rect getContentRectInWorld() override;
    // The content rectangle in the layer's space: its touch area.
    ze::Rect getContentRectInNode() override;
    // (0, 0, content size) in node space, and its world box.
    virtual ze::Rect getSelfRectInWorld();
    virtual ze::Rect getSelfRectInNode();
    // A new layer with the same size, properties, protected node content and children.
    QXBase* clone(bool copyTouch, bool clonePlainChildren) override;
    // Handed to every framework child unchanged.
    void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) override;

    // Clipping: the rectangle is in the layer's space, or in its parent's when
    // inParentSpace. Setting it switches clipping on.
    void setClipArea(const ze::Rect& rect, bool inParentSpace);
    void setClipEnabled(bool enabled) { clipEnabled_ = enabled; }
    bool isClipAreaEnabled() const { return clipEnabled_; }
    const ze::Rect& getClipArea() const { return clipArea_; }
    bool isClipInParentSpace() const { return clipInParentSpace_; }
    // The scissor box (pixels) of the last normal frame.
    const ze::Rect& getScissorRect() const { return scissorRect_; }

    // Made on the first call: a plain node with colour and opacity cascading
    // on; not a child (not found by name or tag, untouched by removing children).
    ze::Node* getProtectedNode();
    bool hasProtectedNode() const { return ze::Node::getProtectedNode() != nullptr; }

    void onEnter() override;
    void onExit() override;
    void visit(ze::Renderer* renderer, const ze::Mat4& parentTransform, uint32_t parentFlags) override;

    QXLayer();
    ~QXLayer() override;

protected:
    int qxInstanceType() const override { return 2; }
    // The scissor steps queued around the layer's drawing while clipping.
    virtual void onBeforeVisitScissor();
    virtual void onAfterVisitScissor();

private:
    bool clipEnabled_ = false;
    ze::Rect clipArea_;
    bool clipInParentSpace_ = false;
    ze::Rect scissorRect_;
};
