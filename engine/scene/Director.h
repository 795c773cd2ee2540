#pragma once
// The director: design resolution, the frame loop and the running scene.
//
// One frame: (1) read the clock; (2) run the render-thread tasks; (3) dispatch
// the queued input (while a transition runs, listeners get none of it but the
// touches down are still followed); (4) unless paused, the scheduler tick
// (actions, updates, timers); (5) the audio step; (6) apply a pending scene
// change; (7) visit and draw the running scene; (8) drain the autorelease pool
// and release the touches that ended in the previous frame.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace ze {

class RenderHost;
class Scene;
class TransitionScene;

class Director {
public:
    static Director* getInstance();

    // --- View and design resolution (no-border policy) ----------------------------
    static constexpr float kDesignWidth = 1363.0f;
    static constexpr float kDesignHeight = 768.0f;
    void setFrameSize(float width, float height);
    void setDesignResolutionSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }
    // The window (design) size.
    Size getWinSize() const { return designSize_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scale_; }
    float getScaleY() const { return scale_; }
    // In pixels; its origin is <= 0 when the design overflows the frame.
    Rect getViewportRect() const;
    // View pixels (y down) to world points (y up), and back.
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& worldPoint) const;

    // --- Frames ---------------------------------------------------------------------
    void setAnimationInterval(double seconds) { interval_ = seconds > 0 ? seconds : 1.0 / 60.0; }
    double getAnimationInterval() const { return interval_; }
    // Runs one frame.
    void mainLoop();
    // Test driving: advances the manual clock (when installed) by the frame interval
    // rounded to whole microseconds, then runs a frame.
    void stepFrame();
    void stepFrames(int count);
    void runFor(double seconds);
    float getDeltaTime() const { return deltaTime_; }
    // Frames run so far; during a frame, that frame's index.
    uint64_t getTotalFrames() const { return totalFrames_; }

    // --- Scenes ---------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Takes effect at the scene-change step of the frame; a second request before
    // then replaces the first.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_.get(); }
    bool isInTransition() const;
    // Transition use: makes the incoming scene the running one at the next
    // scene-change step, without lifecycle calls.
    void finishTransition(TransitionScene* transition, Scene* in);

    // --- Control --------------------------------------------------------------------
    // The scheduler stops; input, drawing, audio and render-thread tasks go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // No frames at all while stopped.
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // The loop stops after the current frame.
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }
    void purgeCachedData();
    void addPurgeCachedDataHandler(std::function<void()> handler);

    // --- Hooks ----------------------------------------------------------------------
    void setRenderHost(RenderHost* host) { renderHost_ = host; }
    RenderHost* getRenderHost() const { return renderHost_; }
    void setAudioStep(std::function<void()> step) { audioStep_ = std::move(step); }

    // Back to the start state: no scenes, design size 1363 x 768 over the given
    // frame, fresh timing (engine restart).
    void reset();

private:
    Director();
    void recomputeScale();
    void applySceneChange();

    Size frameSize_{kDesignWidth, kDesignHeight};
    Size designSize_{kDesignWidth, kDesignHeight};
    float scale_ = 1.0f;

    double interval_ = 1.0 / 60.0;
    float deltaTime_ = 0;
    int64_t lastMicros_ = 0;
    bool resetDelta_ = true;
    uint64_t totalFrames_ = 0;

    RefPtr<Scene> running_;
    RefPtr<Scene> pending_;
    RefPtr<Scene> pendingDirect_;
    bool paused_ = false;
    bool animating_ = true;
    bool ended_ = false;

    RenderHost* renderHost_ = nullptr;
    std::function<void()> audioStep_;
    std::vector<std::function<void()>> purgeHandlers_;
};

} // namespace ze
