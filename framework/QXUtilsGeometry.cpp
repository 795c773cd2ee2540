// Angles, rectangles, world boxes, scales and rotations of nodes.
#include "framework/QXUtils.h"

#include "engine/scene/Node.h"

ze::Vec2 QXUtils::getNodeToWorldScale(const ze::Node* node) {
    ze::Vec2 scale(1.0f, 1.0f);
    for (const ze::Node* n = node; n; n = n->getParent()) {
        scale.x *= n->getScaleX();
        scale.y *= n->getScaleY();
    }
    return scale;
}

float QXUtils::getNodeToWorldRotation(const ze::Node* node) {
    float rotation = 0.0f;
    for (const ze::Node* n = node; n; n = n->getParent()) rotation += n->getRotationSkewX();
    return rotation;
}
