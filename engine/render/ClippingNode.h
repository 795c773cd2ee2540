#pragma once
// A clipping node: its children (negative z included) are drawn only inside
// its stencil node, or only outside it when inverted. The stencil is any node,
// drawn in the clipping node's space into the stencil buffer only; it enters
// and leaves with the clipping node, so actions on it run. With an alpha
// threshold below 1, stencil fragments whose texture alpha is <= the threshold
// write nothing; 1 takes the whole geometry. Clipping nodes nest up to 8 levels
// (deeper ones draw unclipped with a log line). Works on screen and in render
// textures that have a stencil buffer.

#include "engine/scene/Node.h"

namespace ze {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    virtual bool init(Node* stencil);

    Node* getStencil() const { return stencil_.get(); }
    virtual void setStencil(Node* stencil);
    float getAlphaThreshold() const { return alphaThreshold_; }
    virtual void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    bool isInverted() const { return inverted_; }
    virtual void setInverted(bool inverted) { inverted_ = inverted; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    ClippingNode();
    ~ClippingNode() override;

private:
    void beforeStencil(Renderer* renderer);
    void afterStencil(Renderer* renderer);
    void afterContent(Renderer* renderer);

    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
    // Render-time state of the current draw.
    bool active_ = false;
    int layer_ = 0;
};

} // namespace ze
