// Angles, rectangles, world boxes, scales and rotations of nodes; node search
// and visibility; particle systems placed on nodes.
#include "framework/QXUtils.h"

#include <cmath>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "framework/QXBase.h"
#include "framework/QXLog.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Multiplies the scales from the node up through its parents or owners, each axis on its own: 2
// under a parent of 0.5 gives 1. Rotations on the way do not mix the axes, and a null node gives
// (1, 1).
ze::Vec2 QXUtils::getNodeToWorldScale(const ze::Node* node) {
    ze::Vec2 scale(1.0f, 1.0f);
    for (const ze::Node* n = node; n; n = n->getParentOrOwner()) {
        scale.x *= n->getScaleX();
        scale.y *= n->getScaleY();
    }
    return scale;
}

// Adds up the X skew rotations along the same chain. The sum is not brought back into one turn, so
// 350 under 20 gives 370.
float QXUtils::getNodeToWorldRotation(const ze::Node* node) {
    float rotation = 0.0f;
    for (const ze::Node* n = node; n; n = n->getParentOrOwner()) rotation += n->getRotationSkewX();
    return rotation;
}

// Changes the anchor and shifts the position by the same distance, so an unrotated node stays
// where it is on screen. With a width of 100, a scale of 2 and an anchor going from 0 to 0.5, x
// moves by 100. The old anchor is copied before it is overwritten.
void QXUtils::setNodeAnchorPoint(ze::Node* node, const ze::Vec2& anchor) {
    if (!node) return;
    const ze::Vec2 old = node->getAnchorPoint();
    const ze::Size& size = node->getContentSize();
    ze::Vec2 position = node->getPosition();
    position.x += (anchor.x - old.x) * size.width * node->getScaleX();
    position.y += (anchor.y - old.y) * size.height * node->getScaleY();
    node->setPosition(position);
    node->setAnchorPoint(anchor);
}

// --- Point-pointer arrays --------------------------------------------------------------

std::vector<ze::Vec2*>* QXUtils::cloneCcpArray(const std::vector<ze::Vec2*>& points) {
    // A deep copy: the vector and its points are new and belong to the caller, who frees them with
    // releaseCcpArray. A null entry becomes a default point, so the indices still match.
    auto* copy = new std::vector<ze::Vec2*>();
    copy->reserve(points.size());
    for (const ze::Vec2* p : points) copy->push_back(new ze::Vec2(p ? *p : ze::Vec2()));
    return copy;
}

// Deletes the points but keeps the vector for reuse, so the entries must come from new and belong
// to this array alone. releaseCcpArray also deletes the vector itself.
void QXUtils::clearCcpArray(std::vector<ze::Vec2*>& points) {
    for (ze::Vec2* p : points) delete p;
    points.clear();
}

void QXUtils::releaseCcpArray(std::vector<ze::Vec2*>* points) {
    if (!points) return;
    clearCcpArray(*points);
    delete points;
}

// --- Angles and rectangles ---------------------------------------------------------------

float QXUtils::radianToDegree(float radians) { return radians * 57.29578f; }

float QXUtils::degreeToRadian(float degrees) { return degrees * 0.017453292f; }

// The angle of the line through both points, without its direction: swapping a and b gives the
// same result. Level lines and equal points give 0, and vertical ones are answered before the
// division by dx.
float QXUtils::twoPointRadian(const ze::Vec2& a, const ze::Vec2& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    if (dy == 0.0f) return 0.0f;
    if (dx == 0.0f) return static_cast<float>(kPi / 2);
    return std::atan(dy / dx);
}

// Restores the direction from b to a that atan loses, as an angle from 0 up to a full turn. With b
// at the origin, (1,-1) has the slope angle -45 degrees and becomes 315, while (-1,1) has the same
// slope angle and becomes 135. Equal points give half a turn.
float QXUtils::twoPointRadianNormal(const ze::Vec2& a, const ze::Vec2& b) {
    const float r = twoPointRadian(a, b);
    const float dy = a.y - b.y;
    if (a.x > b.x) return (dy > 0.0f || r >= 0.0f) ? r : r + static_cast<float>(2 * kPi);
    return (a.y > b.y && r >= 0.0f) ? r : r + static_cast<float>(kPi);
}

float QXUtils::twoPointDegreeNormal(const ze::Vec2& a, const ze::Vec2& b) {
    return radianToDegree(twoPointRadianNormal(a, b));
}

// The smaller angle between two directions, without a sign. For inputs within 0 to 360, 10 and 350
// differ by -340, which becomes 20, and so do 350 and 10.
float QXUtils::subDegree(float a, float b) {
    const float d = a - b;
    if (d < -180.0f) return d + 360.0f;
    if (d < 0.0f) return -d;
    if (d > 180.0f) return 360.0f - d;
    return d;
}

// Scales about the centre. The origin has to move first, while the size is still the old one: x =
// 10 and a width of 100 with a factor of 1.2 give x = 0 and a width of 120.
void QXUtils::zoomRect(ze::Rect& rect, float factor) {
    rect.origin.x -= rect.size.width * (factor - 1.0f) / 2.0f;
    rect.origin.y -= rect.size.height * (factor - 1.0f) / 2.0f;
    rect.size.width *= factor;
    rect.size.height *= factor;
}

// --- World boxes ---------------------------------------------------------------------------

ze::Rect QXUtils::calculateAABBInWorld(const ze::Node* node) {
    if (!node) return ze::Rect::ZERO;
    // The bounding box is already in the space of the parent, so the parent's transform is
    // applied. The node's own would count its position and scale twice.
    const ze::Rect box = node->getBoundingBox();
    const ze::Node* parent = node->getParentOrOwner();
    return parent ? ze::rectApplyTransform(box, parent->getNodeToWorldTransform()) : box;
}

ze::Rect QXUtils::combineAABBInWorld(const ze::Rect& rect, const ze::Node* node) {
    if (!node) return rect;
    return rect.unionWithRect(calculateAABBInWorld(node));
}

// The list ends at count or at the first null, whichever comes first. The union starts from the
// first node's box, because starting from an empty rectangle at the origin could stretch it to
// there.
ze::Rect QXUtils::combineAABBInWorldOf(const ze::Node* const* nodes, size_t count) {
    if (count == 0 || !nodes[0]) return ze::Rect::ZERO;
    ze::Rect box = calculateAABBInWorld(nodes[0]);
    for (size_t i = 1; i < count && nodes[i]; ++i) box = combineAABBInWorld(box, nodes[i]);
    return box;
}

// --- Node search and visibility ----------------------------------------------------------

bool QXUtils::isVisibleInParent(const ze::Node* node) {
    // One hidden ancestor is enough for false. A null node has nothing hidden and gives true.
    for (const ze::Node* n = node; n; n = n->getParentOrOwner())
        if (!n->isVisible()) return false;
    return true;
}

// At each level the direct children are asked first, then each child's subtree in order. The node
// itself is not compared, and the first match wins when a tag occurs more than once.
ze::Node* QXUtils::findChildByTag(const ze::Node* node, int tag) {
    if (!node) return nullptr;
    if (ze::Node* direct = node->getChildByTag(tag)) return direct;
    for (ze::Node* child : node->getChildren())
        if (ze::Node* found = findChildByTag(child, tag)) return found;
    return nullptr;
}

ze::Node* QXUtils::findChildByNameStartWith(const ze::Node* node, const std::string& prefix) {
    if (!node) return nullptr;
    // Two passes, so a direct child that matches wins over a deeper match below an earlier
    // sibling.
    for (ze::Node* child : node->getChildren())
        if (startWith(child->getName(), prefix)) return child;
    for (ze::Node* child : node->getChildren())
        if (ze::Node* found = findChildByNameStartWith(child, prefix)) return found;
    return nullptr;
}

// --- Particles -----------------------------------------------------------------------------

ze::ParticleSystem* QXUtils::playParticle(const std::string& plist, ze::Node* parent, int z, bool autoRemove,
                                          bool centred, const ze::Vec2& position, float scale, float rotation) {
    // Tested before the system is created, so a call without a parent loads nothing.
    if (!parent) {
        qxLog("playParticle", "no parent for " + plist);
        return nullptr;
    }
    ze::ParticleSystem* particle = ze::ParticleSystem::create(plist);
    if (!particle) {
        qxLog("playParticle", "no particle system from " + plist);
        return nullptr;
    }
    particle->setAutoRemoveOnFinish(autoRemove);
    // The given position counts only when centred is false. Otherwise the particle goes to the
    // middle of the parent's content.
    if (!centred) {
        particle->setPosition(position);
    } else if (QXBase* base = QXBase::convertToQXBase(parent)) {
        // The midpoint is used instead of half the size because this rectangle has an origin of
        // its own.
        const ze::Rect rect = base->getContentRectInNode();
        particle->setPosition(rect.getMidX(), rect.getMidY());
    } else {
        const ze::Size& size = parent->getContentSize();
        particle->setPosition(size.width / 2, size.height / 2);
    }
    particle->setScale(scale);
    particle->setRotation(rotation);
    parent->addChild(particle, z, plist);
    return particle;
}
