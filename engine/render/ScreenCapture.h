#pragma once
// Screen captures: a node (often the running scene) drawn once into a render
// texture with depth and stencil, and read back top row first.
//
// The area is a rectangle of design space (the visible area when its width is
// 0). At design size the texture has the rectangle's size in points; at frame
// size it is scaled by the view's scale, and so is the node while it draws. The
// node's scale, position and anchor are restored afterwards.

#include "engine/base/Math.h"

namespace ze {

class Image;
class Node;
class RenderTexture;

// The render texture the node was drawn into (autoreleased), or null.
RenderTexture* captureNodeToRenderTexture(Node* node, const Rect& area = Rect(), bool frameSize = false);
// The pixels of such a capture, flagged premultiplied (autoreleased), or null.
Image* captureNode(Node* node, const Rect& area = Rect(), bool frameSize = false);

} // namespace ze
