/*
 * Sets up scenes and layers and runs the timed hand-over between two scenes. A transition is
 * itself a scene that holds references to both: its onEnter schedules a per-frame step, which adds
 * up time, reports progress to the subclass and at the end calls finish. Drawing reads the same
 * progress to pick which of the two scenes to visit. The outgoing scene has to be set before
 * onEnter, which notifies it. The finished flag decides who still owes the incoming scene its exit
 * and clean-up.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"

namespace ze {

// --- Scene ---------------------------------------------------------------------

Scene::Scene() = default;

Scene* Scene::create() { return createObject<Scene>(); }

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    return true;
}

// --- Layer ---------------------------------------------------------------------

Layer::Layer() = default;

Layer::~Layer() {
    // Both callbacks capture this, so the listener has to leave the dispatcher before the layer is
    // gone.
    if (keyboardListener_) {
        EventDispatcher::getInstance()->removeEventListener(keyboardListener_);
        keyboardListener_->release();
    }
}

Layer* Layer::create() { return createObject<Layer>(); }

bool Layer::init() {
    setContentSize(Size(Director::kDesignWidth, Director::kDesignHeight));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    return true;
}

void Layer::setKeyboardEnabled(bool enabled) {
    // Asking for the current state does nothing, so enabling twice can't overwrite the retained
    // pointer and lose a listener.
    if (enabled == (keyboardListener_ != nullptr)) return;
    auto* dispatcher = EventDispatcher::getInstance();
    if (!enabled) {
        dispatcher->removeEventListener(keyboardListener_);
        keyboardListener_->release();
        keyboardListener_ = nullptr;
        return;
    }
    keyboardListener_ = EventListenerKeyboard::create();
    keyboardListener_->retain();
    keyboardListener_->onKeyPressed = [this](KeyCode key, Event* event) { onKeyPressed(key, event); };
    keyboardListener_->onKeyReleased = [this](KeyCode key, Event* event) { onKeyReleased(key, event); };
    dispatcher->addEventListenerWithSceneGraphPriority(keyboardListener_, this);
}

// --- Transitions ---------------------------------------------------------------

bool TransitionScene::initWithDuration(float seconds, Scene* in) {
    // Refused here because onEnter, finish and visit use the incoming scene without a null check.
    if (!in) {
        ZE_LOG("TransitionScene: null incoming scene");
        return false;
    }
    if (!Scene::init()) return false;
    inScene_ = in;
    duration_ = std::max(0.0f, seconds);
    return true;
}

void TransitionScene::setOutScene(Scene* out) { outScene_ = out; }

float TransitionScene::getProgress() const {
    if (finished_) return 1.0f;
    // Avoids dividing by zero: with no duration, progress jumps from 0 to 1 at the first step.
    if (duration_ <= 0) return started_ ? 1.0f : 0.0f;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (outScene_) outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    elapsed_ = 0;
    started_ = false;
    schedule([this](float dt) { step(dt); }, "TransitionScene.step");
}

void TransitionScene::step(float dt) {
    if (finished_) return;
    // The first step after the start counts no time, as actions do.
    if (started_) elapsed_ += dt;
    // With a duration of 0.5 and steps of 0.25, elapsed reads 0, 0.25, 0.5, so the third step
    // finishes.
    started_ = true;
    float p = getProgress();
    onProgress(p);
    // The epsilon lets a sum that rounding left just short of the duration count as complete.
    if (duration_ <= 0 || elapsed_ + kTimeEpsilon >= duration_) finish();
}

void TransitionScene::finish() {
    // Set first, so that a later onExit or cleanup of this transition leaves the incoming scene
    // running.
    finished_ = true;
    unschedule("TransitionScene.step");
    // The last step may have reported slightly less than 1; this gives subclasses the exact end
    // value.
    onProgress(1.0f);
    if (outScene_) {
        RefPtr<Scene> out = outScene_;
        if (out->isRunning()) out->onExit();
        out->cleanup();
        outScene_ = nullptr;
    }
    inScene_->onEnterTransitionDidFinish();
    Director::getInstance()->finishTransition(this, inScene_.get());
}

void TransitionScene::onExit() {
    Scene::onExit();
    // The outgoing scene already had its exit-transition start in onEnter, so it gets just onExit;
    // the incoming one gets both. The isRunning checks prevent a second exit.
    if (!finished_) {
        // Replaced while running: both scenes leave with it.
        if (outScene_ && outScene_->isRunning()) outScene_->onExit();
        if (inScene_ && inScene_->isRunning()) {
            inScene_->onExitTransitionDidStart();
            inScene_->onExit();
        }
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (!finished_) {
        if (outScene_) outScene_->cleanup();
        if (inScene_) inScene_->cleanup();
    }
}

void TransitionScene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (finished_) {
        inScene_->visit(renderer, parentTransform, parentFlags);
        return;
    }
    float p = getProgress();
    // Without an outgoing scene, the incoming one is drawn in the first half too.
    Scene* shown = (drawsOutScene(p) && outScene_) ? outScene_.get() : inScene_.get();
    shown->visit(renderer, parentTransform, parentFlags);
    drawOverlay(renderer, p);
}

namespace {
TransitionFade::OverlayDrawer& overlayDrawer() {
    static TransitionFade::OverlayDrawer drawer;
    return drawer;
}
} // namespace

TransitionFade* TransitionFade::create(float seconds, Scene* in, const Color3B& color) {
    return createObject<TransitionFade>(seconds, in, color);
}

bool TransitionFade::init(float seconds, Scene* in, const Color3B& color) {
    color_ = color;
    return initWithDuration(seconds, in);
}

// Progress 0.25 and 0.75 both give half opacity; 0.5 gives full, covering the moment visit
// switches scenes.
uint8_t TransitionFade::overlayOpacity(float progress) {
    float p = clampf(progress, 0, 1);
    float a = p < 0.5f ? p * 2.0f : (1.0f - p) * 2.0f;
    return floatToByte(a);
}

void TransitionFade::setOverlayDrawer(OverlayDrawer drawer) { overlayDrawer() = std::move(drawer); }

void TransitionFade::drawOverlay(Renderer* renderer, float progress) {
    if (renderer && overlayDrawer()) overlayDrawer()(renderer, color_, overlayOpacity(progress));
}

TransitionShrinkGrow* TransitionShrinkGrow::create(float seconds, Scene* in) {
    return createObject<TransitionShrinkGrow>(seconds, in);
}

// At 0.25 the outgoing scene has scale 0.5 and the incoming 0; at 0.75 they have 0 and 0.5.
void TransitionShrinkGrow::onProgress(float p) {
    if (Scene* out = getOutScene()) out->setScale(p < 0.5f ? 1.0f - p * 2.0f : 0.0f);
    getInScene()->setScale(p < 0.5f ? 0.0f : (p - 0.5f) * 2.0f);
}

} // namespace ze
