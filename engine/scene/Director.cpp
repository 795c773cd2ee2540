#include "engine/scene/Director.h"


#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <cstdlib>
#include <string>
#include <typeinfo>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/base/Activity.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/RenderHost.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace ze {
namespace {

std::string className(const Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && readable) ? readable : mangled;
    std::free(readable);
    return name;
}

// "scene" activity: the scene's class, or for a plain scene the class of its
// first child (the layer that makes the scene what it is).
void reportSceneChange(const Scene* scene) {
    if (!hasActivitySink() || !scene) return;
    const Node* shown = scene;
    if (typeid(*scene) == typeid(Scene) && scene->getChildrenCount() > 0) shown = scene->getChildren()[0];
    reportActivity("scene", className(shown));
}

} // namespace

Director* Director::getInstance() {
    static Director* instance = new Director;
    return instance;
}

Director::Director() {
#if defined(__GLIBC__)
    // Large blocks (pictures, render targets, pixel read-backs) are mapped on
    // their own, so that each returns to the system when it is freed. Left to
    // itself the C library raises this threshold after the first such block
    // is freed and serves the later ones from the heap, where a game's
    // render targets of one play stay resident through the next.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Fixing that threshold also fixes the one above which the heap's free
    // top goes back to the system (128 KiB). The GL driver takes megabytes in
    // small blocks for every frame and frees them at its end: returned and
    // faulted in again each frame, they cost a 300-sprite frame 3 ms. The
    // heap's free pages go back at scene changes instead (purgeCachedData).
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
    Scheduler::getInstance()->setActionPass([](float dt) { ActionManager::getInstance()->update(dt); });
    recomputeScale();
}

// --- View ----------------------------------------------------------------------

void Director::setFrameSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        ZE_LOG("Director::setFrameSize: invalid size %gx%g", static_cast<double>(width), static_cast<double>(height));
        return;
    }
    frameSize_ = Size(width, height);
    recomputeScale();
}

void Director::setDesignResolutionSize(float width, float height) {
    if (width <= 0 || height <= 0) return;
    designSize_ = Size(width, height);
    recomputeScale();
}

void Director::recomputeScale() {
    scale_ = std::max(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
}

Size Director::getVisibleSize() const { return Size(frameSize_.width / scale_, frameSize_.height / scale_); }

Vec2 Director::getVisibleOrigin() const {
    Size v = getVisibleSize();
    return Vec2((designSize_.width - v.width) / 2, (designSize_.height - v.height) / 2);
}

Rect Director::getViewportRect() const {
    float w = designSize_.width * scale_, h = designSize_.height * scale_;
    return Rect((frameSize_.width - w) / 2, (frameSize_.height - h) / 2, w, h);
}

Vec2 Director::convertToGL(const Vec2& view) const {
    Rect vp = getViewportRect();
    return Vec2((view.x - vp.origin.x) / scale_, (frameSize_.height - view.y - vp.origin.y) / scale_);
}

Vec2 Director::convertToUI(const Vec2& world) const {
    Rect vp = getViewportRect();
    return Vec2(world.x * scale_ + vp.origin.x, frameSize_.height - (world.y * scale_ + vp.origin.y));
}

// --- Frames --------------------------------------------------------------------

void Director::mainLoop() {
    if (!animating_ || ended_) return;

    // (1) Time.
    int64_t now = nowMicros();
    if (resetDelta_ || now < lastMicros_) deltaTime_ = 0;
    else deltaTime_ = static_cast<float>((now - lastMicros_) / 1e6);
    lastMicros_ = now;
    resetDelta_ = false;

    // (2) Work handed over from other threads.
    drainRenderThreadTasks();

    // (3) Input; nothing new reaches listeners while a transition runs.
    EventDispatcher::getInstance()->dispatchQueuedInput(isInTransition());

    // (4) Actions, updates, timers.
    if (!paused_) Scheduler::getInstance()->update(deltaTime_);

    // (5) Sounds.
    if (audioStep_) audioStep_();

    // (6) Scene change.
    applySceneChange();

    // (7) Drawing.
    if (running_) {
        if (renderHost_) renderHost_->renderFrame(running_.get());
        else running_->visit(nullptr, Mat4(), 0);
    }

    // (8) Deferred releases.
    AutoreleasePool::framePool().clear();
    EventDispatcher::getInstance()->releaseEndedTouches(totalFrames_);
    ++totalFrames_;
}

void Director::stepFrame() {
    if (ManualClock* manual = manualClock())
        manual->advanceMicros(static_cast<int64_t>(std::llround(interval_ * 1e6)));
    mainLoop();
}

void Director::stepFrames(int count) {
    for (int i = 0; i < count && !ended_; ++i) stepFrame();
}

void Director::runFor(double seconds) {
    int frames = static_cast<int>(std::ceil(seconds / interval_ - 1e-9));
    stepFrames(frames);
}

// --- Scenes --------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (running_) {
        ZE_LOG("Director::runWithScene: a scene is running already; replacing it");
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ZE_LOG("Director::replaceScene: null scene");
        return;
    }
    pending_ = scene;
}

bool Director::isInTransition() const { return dynamic_cast<TransitionScene*>(running_.get()) != nullptr; }

void Director::finishTransition(TransitionScene* transition, Scene* in) {
    if (running_.get() != transition) return;
    pendingDirect_ = in;
}

void Director::applySceneChange() {
    if (pendingDirect_ && !pending_) {
        // A transition ended: its incoming scene runs on, already entered.
        RefPtr<Scene> old = running_;
        running_ = pendingDirect_;
        pendingDirect_ = nullptr;
        reportSceneChange(running_.get());
        if (old) {
            if (old->isRunning()) old->onExit();
            old->cleanup();
        }
        EventDispatcher::getInstance()->markSceneGraphDirty();
        return;
    }
    pendingDirect_ = nullptr;
    if (!pending_) return;
    RefPtr<Scene> next = pending_;
    pending_ = nullptr;
    RefPtr<Scene> old = running_;
    auto* transition = dynamic_cast<TransitionScene*>(next.get());
    if (transition) {
        transition->setOutScene(old.get());
        running_ = next;
        transition->onEnter();
        transition->onEnterTransitionDidFinish();
    } else {
        if (old) {
            old->onExitTransitionDidStart();
            old->onExit();
            old->cleanup();
        }
        running_ = next;
        next->onEnter();
        next->onEnterTransitionDidFinish();
        reportSceneChange(next.get());
    }
    EventDispatcher::getInstance()->markSceneGraphDirty();
}

// --- Control -------------------------------------------------------------------

void Director::pause() { paused_ = true; }

void Director::resume() {
    if (!paused_) return;
    paused_ = false;
    resetDelta_ = true;
}

void Director::startAnimation() {
    animating_ = true;
    resetDelta_ = true;
}

void Director::purgeCachedData() {
    for (auto& handler : purgeHandlers_) handler();
    // The caches have just let go of pictures and documents. Hand the freed
    // pages back to the system: otherwise the heap keeps them, fragmented, and
    // the resident set creeps up scene change after scene change.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void Director::addPurgeCachedDataHandler(std::function<void()> handler) {
    if (handler) purgeHandlers_.push_back(std::move(handler));
}

void Director::reset() {
    if (running_) {
        RefPtr<Scene> old = running_;
        running_ = nullptr;
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
    }
    pending_ = nullptr;
    pendingDirect_ = nullptr;
    paused_ = false;
    animating_ = true;
    ended_ = false;
    resetDelta_ = true;
    deltaTime_ = 0;
    totalFrames_ = 0;
    interval_ = 1.0 / 60.0;
    frameSize_ = Size(kDesignWidth, kDesignHeight);
    designSize_ = Size(kDesignWidth, kDesignHeight);
    recomputeScale();
    renderHost_ = nullptr;
    audioStep_ = nullptr;
}

} // namespace ze
