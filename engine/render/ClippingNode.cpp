/*
 * Clips a subtree with one stencil buffer bit per nesting level. visit() only queues work: a
 * command that prepares the bit, the stencil's drawing, a command that turns on the test, the
 * content, and a command that restores the parent's state. Those three commands run later, at
 * render time, and share active_, layer_ and the stack of saved states, so they must run in that
 * order and in pairs across nested nodes.
 */
#include "engine/render/ClippingNode.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"

namespace ze {
namespace {
constexpr int kMaxStencilLayers = 8;

// Parent stencil states of the clipping nodes drawing now (render time).
std::vector<Renderer::StencilState>& savedStates() {
    static std::vector<Renderer::StencilState> stack;
    return stack;
}
} // namespace

ClippingNode::ClippingNode() = default;
ClippingNode::~ClippingNode() = default;

ClippingNode* ClippingNode::create() { return createObject<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = new ClippingNode();
    if (c->init(stencil)) {
        c->autorelease();
        return c;
    }
    c->release();
    return nullptr;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil_.get() == stencil) return;
    // The stencil is not a child, so a swap on a running node has to send the leave and enter
    // calls itself.
    if (stencil_ && isRunning()) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

// Leaving runs in the reverse order of entering: the stencil goes first, then the node.
void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    // Without a stencil this is a plain node. Without a renderer nothing is queued, but the
    // stencil is still visited along with the children.
    if (!renderer || !stencil_) {
        Node::visit(renderer, parentTransform, parentFlags);
        if (stencil_ && !renderer) stencil_->visit(nullptr, getModelViewTransform(), parentFlags);
        return;
    }
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const Mat4& mv = getModelViewTransform();
    const float z = getGlobalZOrder();
    renderer->pushGroup(z);
    // The commands hold raw pointers, so the node and the renderer must still exist when they run.
    // Threshold and inversion are read then too, not at the visit.
    renderer->addCustomCommand(z, [this, renderer] { beforeStencil(renderer); });
    renderer->pushGroup(z);
    // The dirty flag is forced, so the stencil is told to update its transform on every visit,
    // whatever the parent's flags say.
    stencil_->visit(renderer, mv, flags | kFlagTransformDirty);
    renderer->popGroup();
    renderer->addCustomCommand(z, [this, renderer] { afterStencil(renderer); });
    renderer->pushGroup(z);
    // Sorting comes first because the loops below rely on it: children with negative z are drawn
    // before this node's own content, the others after it. The camera mask decides only about the
    // node's own draw.
    sortAllChildren();
    const auto& children = getChildren();
    size_t i = 0, n = children.size();
    for (; i < n && children.at(i)->getLocalZOrder() < 0; ++i) children.at(i)->visit(renderer, mv, flags);
    if ((getCameraMask() & visitingCameraFlag()) != 0) draw(renderer, mv, flags);
    if (Node* p = getProtectedNode()) p->visit(renderer, mv, flags);
    for (; i < n; ++i) children.at(i)->visit(renderer, mv, flags);
    renderer->popGroup();
    renderer->addCustomCommand(z, [this, renderer] { afterContent(renderer); });
    renderer->popGroup();
}

void ClippingNode::beforeStencil(Renderer* renderer) {
    Renderer::StencilState s = renderer->getStencilState();
    // Pushed before the early returns, because afterContent() pops in every case; a skipped push
    // would give the enclosing node the wrong state.
    savedStates().push_back(s);
    int bits = std::min(kMaxStencilLayers, renderer->getCurrentTarget().stencilBits);
    active_ = false;
    if (bits <= 0) {
        ZE_ERROR("ClippingNode: the target has no stencil buffer; drawn unclipped");
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);  // the stencil itself stays invisible
        return;
    }
    if (s.depth >= bits) {
        ZE_ERROR("ClippingNode: more than %d nested clipping levels; drawn unclipped", bits);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        return;
    }
    active_ = true;
    layer_ = s.depth;
    const GLuint bit = 1u << layer_;
    glEnable(GL_STENCIL_TEST);
    // Clear this layer's bit, then set it where the stencil draws.
    glStencilMask(bit);
    // glClear obeys the stencil mask, so only this layer's bit is cleared and the bits of
    // enclosing nodes survive.
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // Every fragment fails the test, and the fail action writes the bit. The shape so reaches the
    // stencil buffer without touching colour or depth.
    glStencilFunc(GL_NEVER, bit, bit);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if (alphaThreshold_ < 1.0f) renderer->setAlphaTestOverride(true, alphaThreshold_);
}

void ClippingNode::afterStencil(Renderer* renderer) {
    // Done before the active_ check, since the unclipped paths switched colour writes off as well.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    renderer->setAlphaTestOverride(false, 1.0f);
    if (!active_) return;
    const GLuint bit = 1u << layer_;
    Renderer::StencilState s = renderer->getStencilState();
    s.depth = layer_ + 1;
    // The mask gathers the bits of all levels, the reference those that must be set. At layer 1
    // inside a normal layer 0, both become 3; if this node is inverted, the reference stays 1, so
    // content passes only where bit 1 is clear.
    s.mask |= bit;
    if (!inverted_) s.ref |= bit;
    // Content must not change the bits it is tested against.
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, s.ref, s.mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    renderer->setStencilState(s);
}

void ClippingNode::afterContent(Renderer* renderer) {
    Renderer::StencilState parent;
    if (!savedStates().empty()) {
        parent = savedStates().back();
        savedStates().pop_back();
    }
    renderer->setStencilState(parent);
    if (!active_) return;
    // All bits become writable again for the outermost case, as later stencil clears obey this
    // mask; inside another clipping node it is set back to 0 below.
    glStencilMask(0xff);
    if (parent.depth == 0) {
        glDisable(GL_STENCIL_TEST);
    } else {
        glStencilFunc(GL_EQUAL, parent.ref, parent.mask);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilMask(0);
    }
}

} // namespace ze
