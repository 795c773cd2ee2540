#pragma once
// Scenes, layers and transition scenes.

#include <functional>

#include "engine/scene/Event.h"
#include "engine/scene/Node.h"

namespace ze {

class EventListenerKeyboard;

// The root of a running tree: content size = the window (design) size, anchor
// (0.5, 0.5), anchor ignored for position.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    Scene();
};

// A layer covers the design size by default, anchored at its centre with the
// anchor ignored for position. On request it listens to the keyboard.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyboardListener_ != nullptr; }
    virtual void onKeyPressed(KeyCode key, Event* event) {}
    virtual void onKeyReleased(KeyCode key, Event* event) {}

    Layer();
    ~Layer() override;

protected:
    EventListenerKeyboard* keyboardListener_ = nullptr;
};

// A scene that hands over from the running scene to an incoming one over a
// duration. At its start the outgoing scene gets exit-transition-starting and
// the incoming one enter; at its end the outgoing one gets exit and clean-up and
// the incoming one entrance-finished and becomes the running scene. A zero
// duration ends in the frame after the start.
class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }
    // 0 at the start, 1 at the end.
    float getProgress() const;
    bool isFinished() const { return finished_; }

    // Director use: the scene it replaces.
    void setOutScene(Scene* out);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    TransitionScene() = default;

protected:
    bool initWithDuration(float seconds, Scene* in);
    // Called with the progress after each step.
    virtual void onProgress(float progress) {}
    // Whether the outgoing scene is drawn at this progress (else the incoming one).
    virtual bool drawsOutScene(float progress) const { return progress < 0.5f; }
    virtual void drawOverlay(Renderer* renderer, float progress) {}

private:
    void step(float dt);
    void finish();

    RefPtr<Scene> inScene_, outScene_;
    float duration_ = 0;
    double elapsed_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

// Fades the outgoing scene out to a colour in the first half and the incoming
// one in from it in the second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float seconds, Scene* in, const Color3B& color = Color3B::BLACK);
    bool init(float seconds, Scene* in, const Color3B& color);
    const Color3B& getColor() const { return color_; }
    // Opacity of the colour over the scene at a progress: 0 -> 255 -> 0.
    static uint8_t overlayOpacity(float progress);

    // Drawing of the colour overlay, installed by the rendering module.
    using OverlayDrawer = std::function<void(Renderer*, const Color3B&, uint8_t opacity)>;
    static void setOverlayDrawer(OverlayDrawer drawer);

protected:
    void drawOverlay(Renderer* renderer, float progress) override;

private:
    Color3B color_;
};

// The outgoing scene shrinks to nothing in the first half, the incoming one
// grows from nothing in the second half.
class TransitionShrinkGrow : public TransitionScene {
public:
    static TransitionShrinkGrow* create(float seconds, Scene* in);
    bool init(float seconds, Scene* in) { return initWithDuration(seconds, in); }

protected:
    void onProgress(float progress) override;
};

} // namespace ze
