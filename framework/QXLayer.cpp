// QXLayer: clipping, the protected node, content rectangles, texture passing
// and cloning.
#include "framework/QXLayer.h"

#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "framework/QXUtils.h"

namespace {

// Scissor boxes as GL takes them. A box made from a degenerate transform (NaN
// or far beyond any frame) does not convert to an int: NaN gives 0 and other
// values are clamped to a range no frame reaches; sizes are not negative.
constexpr float kScissorLimit = 1.0e9f;

// Both comparisons are false for NaN, so it falls through to v == v, which is false for NaN alone,
// and gives 0. The cast drops the fraction: 12.7 gives 12, while -2e9 is clamped to -1000000000.
GLint scissorInt(float v) {
    return v > -kScissorLimit ? (v < kScissorLimit ? static_cast<GLint>(v) : static_cast<GLint>(kScissorLimit))
                              : (v == v ? -static_cast<GLint>(kScissorLimit) : 0);
}

// NaN fails v > 0 as well, so it gives an empty box like a negative size does.
GLsizei scissorSize(float v) { return v > 0 ? static_cast<GLsizei>(scissorInt(v)) : 0; }

} // namespace

QXLayer::QXLayer() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

QXLayer::~QXLayer() = default;

QXLayer* QXLayer::create() { return ze::createObject<QXLayer>(); }

bool QXLayer::init() { return ze::Layer::init(); }

// --- Lifecycle and drawing --------------------------------------------------------------

void QXLayer::onEnter() {
    // The framework's hook runs ahead of the engine's own handling, both here and in onExit.
    doOnEnter();
    ze::Layer::onEnter();
}

void QXLayer::onExit() {
    doOnExit();
    ze::Layer::onExit();
}

// Drawing is queued, not done here, so the scissor switches have to be queued as well: one before
// the layer's normal visit and one after it. Calling GL directly at this point would change the
// state before the queued drawing runs.
void QXLayer::visit(ze::Renderer* renderer, const ze::Mat4& parentTransform, uint32_t parentFlags) {
    if (!clipEnabled_ || !renderer || !isVisible()) {
        ze::Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The queued commands run later, so each holds a reference that keeps the layer alive until
    // then.
    ze::RefPtr<QXLayer> self(this);
    // Both scissor commands carry the layer's own global Z order, to bracket what the visit queues
    // at that same order.
    renderer->addCustomCommand(getGlobalZOrder(), [self] { self->onBeforeVisitScissor(); });
    ze::Layer::visit(renderer, parentTransform, parentFlags);
    renderer->addCustomCommand(getGlobalZOrder(), [self] { self->onAfterVisitScissor(); });
}

// Runs when the queue is drawn, so the box follows the transform the node has at that moment.
void QXLayer::onBeforeVisitScissor() {
    glEnable(GL_SCISSOR_TEST);
    ze::Director* director = ze::Director::getInstance();
    const float sx = director->getScaleX(), sy = director->getScaleY();
    if (QXUtils::s_isCaptureScreen) {
        // A capture reuses the box of the last frame drawn on screen; a capture at
        // the design size needs it in design units.
        ze::Rect r = scissorRect_;
        // With sx at 2, a stored x of 200 and width of 400 become 100 and 200.
        if (!QXUtils::s_isCaptureScreenFrameSize) {
            r.origin.x /= sx;
            r.size.width /= sx;
            r.origin.y /= sy;
            r.size.height /= sy;
        }
        glScissor(scissorInt(r.origin.x), scissorInt(r.origin.y), scissorSize(r.size.width),
                  scissorSize(r.size.height));
        return;
    }
    // Without a parent the area is taken in the layer's own space, even when the parent's was
    // asked for.
    ze::Node* space = clipInParentSpace_ && getParent() ? getParent() : static_cast<ze::Node*>(this);
    // The result is an upright rectangle, so a rotated layer is clipped to the box around its
    // area, not to the rotated area itself.
    const ze::Rect box = ze::rectApplyTransform(clipArea_, space->getNodeToWorldTransform());
    const ze::Rect viewport = director->getViewportRect();
    // From world units to pixels: with sx at 2 and a viewport starting at x 10, a box at x 100 of
    // width 50 becomes x 210, width 100. It is kept for captures, which do not compute it anew.
    scissorRect_ = ze::Rect(sx * box.origin.x + viewport.origin.x, sy * box.origin.y + viewport.origin.y,
                            sx * box.size.width, sy * box.size.height);
    glScissor(scissorInt(scissorRect_.origin.x), scissorInt(scissorRect_.origin.y),
              scissorSize(scissorRect_.size.width), scissorSize(scissorRect_.size.height));
}

void QXLayer::onAfterVisitScissor() {
    ze::Renderer::getInstance()->restoreViewport();
    glDisable(GL_SCISSOR_TEST);
}

// Only stores the values; the box is worked out at drawing time. Switching clipping off later
// leaves the area in place, so it can be switched on again without setting it anew.
void QXLayer::setClipArea(const ze::Rect& rect, bool inParentSpace) {
    clipArea_ = rect;
    clipInParentSpace_ = inParentSpace;
    clipEnabled_ = true;
}

ze::Node* QXLayer::getProtectedNode() {
    // The qualified name is needed: an unqualified call would come back to this method and recurse
    // without end.
    if (!ze::Node::getProtectedNode()) {
        ze::Node* node = ze::Node::create();
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
        setProtectedNode(node);
    }
    return ze::Node::getProtectedNode();
}

// --- Rectangles -------------------------------------------------------------------------

void QXLayer::initContentRectInWorldEdge(float&, float&, float&, float&) {}

ze::Rect QXLayer::getSelfRectInNode() {
    return ze::Rect(0, 0, getContentSize().width, getContentSize().height);
}

ze::Rect QXLayer::getSelfRectInWorld() { return ze::rectApplyTransform(getSelfRectInNode(), getNodeToWorldTransform()); }

// Takes the union of the children's boxes, each of which may itself be worked out from its own
// children. Boxes spanning x 10 to 60 and 40 to 120 give x 10 and width 110. Children that are not
// framework nodes do not count.
ze::Rect QXLayer::getContentRectInWorld() {
    if (!getChildren().empty()) {
        float minX = 99999, minY = 99999, maxX = -99999, maxY = -99999;
        initContentRectInWorldEdge(minX, minY, maxX, maxY);
        for (ze::Node* child : getChildren()) {
            QXBase* base = convertToQXBase(child);
            if (!base) continue;
            const ze::Rect r = base->getContentRectInWorld();
            if (r.getMinX() < minX) minX = r.getMinX();
            if (r.getMinY() < minY) minY = r.getMinY();
            if (r.getMaxX() > maxX) maxX = r.getMaxX();
            if (r.getMaxY() > maxY) maxY = r.getMaxY();
        }
        // minX still at its starting value means that neither the hook nor a child supplied an
        // edge, so the layer's own rectangle is used below.
        if (minX != 99999) return ze::Rect(minX, minY, maxX - minX, maxY - minY);
    }
    return getSelfRectInWorld();
}

ze::Rect QXLayer::getContentRectInNode() {
    // The world box is upright, and so is the box made from it here, so under rotation the result
    // can be larger than the content.
    return ze::rectApplyTransform(getContentRectInWorld(), getWorldToNodeTransform());
}

ze::Size QXLayer::getContentScaleSize() { return getContentRectInWorld().size; }

// --- Textures ---------------------------------------------------------------------------

void QXLayer::loadSpriteTexture(bool async) {
    // The layer's visibility changes along with its textures here and in unloadSpriteTexture; the
    // two suffix variants leave it alone.
    setVisible(true);
    for (ze::Node* child : getChildren())
        if (QXBase* base = convertToQXBase(child)) base->loadSpriteTexture(async);
}

void QXLayer::unloadSpriteTexture() {
    setVisible(false);
    for (ze::Node* child : getChildren())
        if (QXBase* base = convertToQXBase(child)) base->unloadSpriteTexture();
}

void QXLayer::loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) {
    for (ze::Node* child : getChildren())
        if (QXBase* base = convertToQXBase(child)) base->loadSpriteTextureAddSuffix(suffix, extra, async);
}

void QXLayer::loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) {
    for (ze::Node* child : getChildren())
        if (QXBase* base = convertToQXBase(child)) base->loadSpriteTextureRemoveSuffix(suffix, async);
}

// --- Cloning ----------------------------------------------------------------------------

QXBase* QXLayer::clone(bool copyTouch, bool clonePlainChildren) {
    // The copy is a plain QXLayer, so a subclass that needs its own type in the copy has to
    // override this.
    QXLayer* copy = QXLayer::create();
    if (!copy) return nullptr;
    copy->setContentSize(getContentSize());
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    QXBase::copyProperties(this, copy, copyTouch);
    // The check keeps the copy from getting an empty protected node, because getProtectedNode on
    // the copy makes one when called.
    if (hasProtectedNode())
        QXBase::cloneSubNodes(ze::Node::getProtectedNode(), copy->getProtectedNode(), copyTouch, clonePlainChildren);
    QXBase::cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
    return copy;
}
