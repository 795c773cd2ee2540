#pragma once
// What the director calls to draw a frame when a surface exists.

namespace ze {

class Node;

class RenderHost {
public:
    virtual ~RenderHost() = default;
    // Visits and draws the scene into the screen pass, then presents the frame.
    virtual void renderFrame(Node* scene) = 0;
};

} // namespace ze
