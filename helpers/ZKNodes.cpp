// ZK: poses, parents, the nodes it makes beside a node, one-pass drawing and
// the document lookup.
#include "engine/base/Ref.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSprite.h"
#include "helpers/ZK.h"

namespace {

// Takes the node out of its parent without clean-up (actions and listeners
// kept) and adds it to the new parent; the caller's reference keeps it alive.
void reparent(ze::Node* node, ze::Node* parent, int z) {
    // Leaving the old parent drops that parent's reference, which may be the last one. This one
    // holds the node until addChild has taken its own.
    ze::RefPtr<ze::Node> keep(node);
    if (node->getParent()) node->removeFromParentAndCleanup(false);
    parent->addChild(node, z);
}

// A layer that ignores its anchor for positioning is placed by its lower-left corner, whatever
// anchor it stores. Under the layer rule such a source yields (0, 0), so a target that does honour
// its anchor lands in the same place.
ze::Vec2 anchorOf(ze::Node* source, bool layerRule) {
    return layerRule && source->isIgnoreAnchorPointForPosition() ? ze::Vec2(0, 0) : source->getAnchorPoint();
}

// Copies size and pose but leaves the target's parent alone. The position is copied as a bare
// number pair, so the two nodes coincide only when their parents share one coordinate space.
void propertiesTo(ze::Node* source, ze::Node* target, bool layerRule) {
    if (!source || !target) return;
    target->setContentSize(source->getContentSize());
    target->setScaleX(source->getScaleX());
    target->setScaleY(source->getScaleY());
    target->setRotation(source->getRotation());
    target->setPosition(source->getPosition());
    target->setLocalZOrder(source->getLocalZOrder());
    target->setAnchorPoint(anchorOf(source, layerRule));
}

// Unlike propertiesTo, this keeps the target's own content size and first moves the target under
// the source's parent, so the copied position is read in the same space. If the source has no
// parent, the target stays where it is and only the pose is copied. The source == target check
// avoids taking a node out of its parent and adding it back for nothing.
void cloneTo(ze::Node* source, ze::Node* target, bool layerRule) {
    if (!source || !target || source == target) return;
    if (ze::Node* parent = source->getParent()) reparent(target, parent, source->getLocalZOrder());
    target->setPosition(source->getPosition());
    target->setAnchorPoint(anchorOf(source, layerRule));
    target->setLocalZOrder(source->getLocalZOrder());
    target->setScaleX(source->getScaleX());
    target->setScaleY(source->getScaleY());
    target->setRotation(source->getRotation());
}

// The node gives up its own anchor, rotation, scale and position for those of the parent it
// leaves; only its z order is kept. Without an old parent there is no pose to take over, so it is
// just moved across at its present place.
void intoParentWithParentPose(ze::Node* node, ze::Node* parent, bool layerRule) {
    if (!node || !parent) return;
    ze::Node* old = node->getParent();
    if (!old) {
        ZK::change_parent_without_move(node, parent);
        return;
    }
    // Only the position is converted into the new parent's space. Rotation and scale are taken
    // below as local values.
    const ze::Vec2 at = parent->convertToNodeSpace(ZK::node_world_vec(old));
    reparent(node, parent, node->getLocalZOrder());
    node->setAnchorPoint(anchorOf(old, layerRule));
    node->setRotation(old->getRotation());
    node->setScale(old->getScale());
    node->setPosition(at);
}

// Both failures are logged and give null, so callers must check the result. The system removes
// itself from its parent when it finishes; a caller that keeps the pointer beyond that needs its
// own reference.
ze::ParticleSystem* emitter(const std::string& file, ze::Node* parent, int z, const ze::Vec2& position) {
    if (!parent) {
        qxLog("ZK::create_emmiter", "no parent for " + file);
        return nullptr;
    }
    ze::ParticleSystem* particle = ze::ParticleSystem::create(file);
    if (!particle) {
        qxLog("ZK::create_emmiter", "no particle system from " + file);
        return nullptr;
    }
    particle->setAutoRemoveOnFinish(true);
    particle->setPosition(position);
    parent->addChild(particle, z);
    return particle;
}

ze::LayerColor* coverLayer(ze::Node* node, const ze::Color4B& color, int z, bool layerRule) {
    if (!node) return nullptr;
    ze::LayerColor* layer = ze::LayerColor::create(color);
    if (!layer) return nullptr;
    // A colour layer ignores its anchor by default, and the anchor copied below would then have no
    // effect on where it sits.
    layer->setIgnoreAnchorPointForPosition(false);
    if (ze::Node* parent = node->getParent()) parent->addChild(layer);
    propertiesTo(node, layer, layerRule);
    // Must follow propertiesTo, which has just copied the node's own z order over the layer's.
    layer->setLocalZOrder(z);
    return layer;
}

} // namespace

// --- Poses and parents ---------------------------------------------------------------------

void ZK::node_property_to_node(ze::Node* source, ze::Node* target) { propertiesTo(source, target, false); }

void ZK::layer_property_to_node(QXLayer* source, ze::Node* target) { propertiesTo(source, target, true); }

void ZK::clone_properties(ze::Node* source, ze::Node* target) { cloneTo(source, target, false); }

void ZK::clone_properties_by_layer(QXLayer* source, ze::Node* target) { cloneTo(source, target, true); }

// The three pose parts take the duration; the z order has none.
void ZK::restore_save_all_status(QXBase* base, float duration) {
    if (!base) return;
    base->restoreSavedPosition(duration);
    base->restoreSavedRotation(duration);
    base->restoreSavedScale(duration);
    base->restoreSavedZOrder();
}

// Position, anchor and z order are left as they are. The node must not be null.
void ZK::set_to_original_status(ze::Node* node) {
    node->setScale(1, 1);
    node->setRotation(0);
}

// The world point has to be read while the node still hangs under its old parent. Local rotation
// and scale are not converted, so the node keeps its look only if both parents are turned and
// scaled alike.
void ZK::change_parent_without_move(ze::Node* node, ze::Node* parent) {
    if (!node || !parent) return;
    const ze::Vec2 at = parent->convertToNodeSpace(node_world_vec(node));
    reparent(node, parent, node->getLocalZOrder());
    node->setPosition(at);
}

void ZK::change_parent_with_parent_properties(ze::Node* node, ze::Node* parent) {
    intoParentWithParentPose(node, parent, false);
}

void ZK::change_parent_with_parent_Layer_properties(ze::Node* node, ze::Node* parent) {
    intoParentWithParentPose(node, parent, true);
}

// --- Creating nodes ---------------------------------------------------------------------------

ze::ParticleSystem* ZK::create_emmiter_at_node(ze::Node* node, const std::string& file) {
    if (!node) return nullptr;
    // The new system becomes a sibling of the node, so the node's position fits without
    // conversion, and z + 1 draws it above. A node without a parent ends in emitter's log line and
    // null.
    return emitter(file, node->getParent(), node->getLocalZOrder() + 1, node->getPosition());
}

ze::ParticleSystem* ZK::create_emmiter_at_world_vec(const ze::Vec2& world, ze::Node* parent, int z,
                                                    const std::string& file) {
    // The null test only guards the conversion; emitter itself then reports the missing parent and
    // returns null.
    return emitter(file, parent, z, parent ? parent->convertToNodeSpace(world) : world);
}

ze::RenderTexture* ZK::create_render_by_node(ze::Node* node, bool centred) {
    if (!node) return nullptr;
    // The cast drops fractions: a width of 100.7 gives 100, while 0.5 gives 0 and is refused
    // below.
    const int w = static_cast<int>(node->getContentSize().width);
    const int h = static_cast<int>(node->getContentSize().height);
    if (w <= 0 || h <= 0) {
        qxLog("ZK::create_render_by_node", "no render texture of an empty size");
        return nullptr;
    }
    ze::RenderTexture* render = ze::RenderTexture::create(w, h);
    if (!render) return nullptr;
    // Placed by its centre, so it covers a node whose anchor is its middle.
    render->setIgnoreAnchorPointForPosition(false);
    // The centred place depends on the size alone: 300 x 200 gives (150, 100), wherever the node
    // is. Dividing by 2.0f keeps the half of an odd size, so 101 gives 50.5.
    render->setPosition(centred ? ze::Vec2(w / 2.0f, h / 2.0f) : node->getPosition());
    if (ze::Node* parent = node->getParent()) parent->addChild(render, node->getLocalZOrder());
    return render;
}

ze::LayerColor* ZK::create_corver_layer_color(ze::Node* node, const ze::Color4B& color, int z) {
    return coverLayer(node, color, z, false);
}

ze::LayerColor* ZK::create_corver_layer_color_by_layer(QXLayer* layer, const ze::Color4B& color, int z) {
    return coverLayer(layer, color, z, true);
}

// The pose comes wholly from the arguments. With a null parent the layer is returned unattached,
// and the caller has to add or retain it.
ze::LayerColor* ZK::create_layer_color(ze::Node* parent, const ze::Vec2& position, const ze::Vec2& anchor, int z,
                                       float w, float h, const ze::Color4B& color) {
    ze::LayerColor* layer = ze::LayerColor::create(color, w, h);
    if (!layer) return nullptr;
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(anchor);
    layer->setPosition(position);
    if (parent) parent->addChild(layer, z);
    return layer;
}

// Makes an unseen sprite with the node's size and pose, added beside it at the same z order, to
// take touches there and keep them from listeners of lower priority.
QXSprite* ZK::create_corver_sprite(ze::Node* node, int touchPriority, bool invisibleTouch) {
    if (!node) return nullptr;
    QXSprite* blocker = QXSprite::create();
    if (!blocker) return nullptr;
    // Set up before it joins the scene, so its listener is made with these settings.
    node_property_to_node(node, blocker);
    blocker->setClickAble(true);
    blocker->setMoveAble(true);
    blocker->setHorizontalMove(false);
    blocker->setVerticalMove(false);
    blocker->setTouchPriority(touchPriority);
    blocker->setTouchSwallowsTouches(true);
    blocker->noClickMoveEffect();
    blocker->setInvisibleTouchAble(invisibleTouch);
    // The blocker is never drawn; invisibleTouch is the setting for whether it takes touches while
    // hidden.
    blocker->setVisible(false);
    if (ze::Node* parent = node->getParent()) parent->addChild(blocker, node->getLocalZOrder());
    return blocker;
}

// Draws the node once, outside the regular scene pass, with a temporary place and visibility. Both
// are saved first and put back after the visit, so the scene is left as it was. The offset is
// added after the corner move, so the two can be combined.
void ZK::visit_node(ze::Node* node, bool toCorner, bool useOffset, const ze::Vec2& offset) {
    if (!node) return;
    const bool visible = node->isVisible();
    const ze::Vec2 position = node->getPosition();
    if (toCorner) node->setPosition(in_parent_side(node, _nodeSizeVec::LEFT_BOTTOM, true));
    if (useOffset) node->setPosition(node->getPosition() + offset);
    node->setVisible(true);
    // The identity matrix replaces the parent's transform, so the node is drawn as if its parent
    // sat at the origin. The dirty flag makes it work out its transform anew from the position
    // just set.
    node->visit(ze::Renderer::getInstance(), ze::Mat4(), ze::kFlagTransformDirty);
    node->setVisible(visible);
    node->setPosition(position);
}

// --- Documents ---------------------------------------------------------------------------------

ze::Node* ZK::getSubNodeByJsonName(ze::Node* node, const std::string& name, QXLayerJson* document) {
    // Looks at direct children only and returns the first match in child order.
    if (!node || !document) return nullptr;
    for (ze::Node* child : node->getChildren()) {
        // A child may have no key; comparing a string with a null pointer is undefined, hence the
        // test before the comparison.
        const char* key = document->getSubKeyByNode(child);
        if (key && name == key) return child;
    }
    return nullptr;
}
