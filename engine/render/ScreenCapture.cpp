/*
 * Captures a node by moving it for one draw so that the wanted area's corner falls on the
 * texture's origin, then visiting it between the begin and end of a render texture. captureNode
 * builds on captureNodeToRenderTexture and reads the result back as an image. The node is changed
 * only once the texture exists, so the early returns have nothing to restore.
 */
#include "engine/render/ScreenCapture.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace ze {

RenderTexture* captureNodeToRenderTexture(Node* node, const Rect& area, bool frameSize) {
    if (!node) {
        ZE_ERROR("captureNode: no node");
        return nullptr;
    }
    Director* d = Director::getInstance();
    Rect rect = area;
    if (rect.size.width == 0) rect = Rect(d->getVisibleOrigin(), d->getVisibleSize());
    const float sx = frameSize ? d->getScaleX() : 1.0f, sy = frameSize ? d->getScaleY() : 1.0f;
    const float keepScaleX = node->getScaleX(), keepScaleY = node->getScaleY();
    const Vec2 keepPosition = node->getPosition(), keepAnchor = node->getAnchorPoint();
    int w = static_cast<int>(std::lround(rect.size.width * sx));
    int h = static_cast<int>(std::lround(rect.size.height * sy));
    RenderTexture* rt = RenderTexture::create(w, h, true);
    if (!rt) {
        ZE_ERROR("captureNode: no %d x %d render texture", w, h);
        return nullptr;
    }
    node->setScale(keepScaleX * sx, keepScaleY * sy);
    node->setAnchorPoint(Vec2(0, 0));
    // With an area origin of (100, 50) and a view scale of 2, the node goes to (-200, -100).
    node->setPosition(-rect.origin.x * sx, -rect.origin.y * sy);
    rt->beginWithClear(0, 0, 0, 0, 1.0f, 0);
    node->visit(Renderer::getInstance(), Mat4(), kFlagTransformDirty);
    rt->end();
    // Flushed so that the draws queued by the visit are carried out before the caller gets the
    // texture.
    Renderer::getInstance()->flush();
    node->setAnchorPoint(keepAnchor);
    node->setPosition(keepPosition);
    node->setScale(keepScaleX, keepScaleY);
    return rt;
}

Image* captureNode(Node* node, const Rect& area, bool frameSize) {
    RenderTexture* rt = captureNodeToRenderTexture(node, area, frameSize);
    return rt ? rt->newImage(true) : nullptr;
}

} // namespace ze
