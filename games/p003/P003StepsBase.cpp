// P003StepsBase: what every step of the hair salon shares, and the pieces of
// the tool steps' pattern.
#include "games/p003/P003StepsBase.h"

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonBounds.h"
#include "engine/anim/Timeline.h"
#include "engine/scene/Touch.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXUtils.h"
#include "games/p003/P003.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/ParticleEffectEx.h"
#include "shell/core/Common.h"

// Borrows what the steps use from the game: scenes, lion, scale layer and visible area. It returns
// false when one of the nodes is missing, so a step that was set up can use lion and scaleLayer
// unchecked. The visible area is copied once and does not follow later changes in the game.
bool P003StepsBase::initWithGame(P003* owner) {
    if (!stepsBase::init() || !owner) return false;
    game = owner;
    sceneJson = owner->sceneJson;
    if (!sceneJson) return false;
    commonJson = owner->commonJson;
    lion = sceneJson->getSubSkeleton("lionSk");
    scaleLayer = sceneJson->getSubLayer("scaleLayer");
    if (!commonJson || !lion || !scaleLayer) return false;
    visibleOrigin = owner->visibleOrigin;
    visibleSize = owner->visibleSize;
    return true;
}

// The default for steps that do not react to a finished animation; P003Steps007 calls it but makes
// its own decision.
bool P003StepsBase::mainModelComplete(const std::string&, QXSkeletonAnimation*, int, int, int) { return true; }

// False means the step did not handle the closing; a step with something to restore overrides it.
bool P003StepsBase::onSnapshotClosed(int) { return false; }

bool P003StepsBase::isNextButtonShow() {
    QXButton* next = getNextButton();
    return next && next->isVisible();
}

void P003StepsBase::showNextButton(bool visible) {
    if (QXButton* next = getNextButton()) next->setVisible(visible);
}

void P003StepsBase::enableNextButton(bool enabled) {
    // Enabling is separate from showing: a visible Next can be disabled, so a step that wants it
    // used has to do both.
    if (QXButton* next = getNextButton()) next->setEnabled(enabled, true);
}

void P003StepsBase::addNextButton() {
    if (game) game->addNext();
}

// The first gate for Next: a call meant for another step is refused. Overrides ask this before
// changing anything.
bool P003StepsBase::nextCallBack(int currentStep) { return currentStep == stepNumber; }

void P003StepsBase::tipNextButton() {
    if (QXButton* next = getNextButton()) InteractiveAnimation::tip(next, ANI_TIP_PULSE, 0, 0, false, 5, 1);
}

QXButton* P003StepsBase::getBackButton() { return game ? game->backButton : nullptr; }

QXButton* P003StepsBase::getNextButton() { return game ? game->nextButton : nullptr; }

void P003StepsBase::disableBack() {
    if (game) game->disableBack();
}

// Returns false without a game, otherwise the game's own answer.
bool P003StepsBase::mainModePlayAnimation(const std::string& name, bool filter, bool loop, int track) {
    return game && game->mainModePlayAnimation(name, filter, loop, track);
}

float P003StepsBase::getScaleLayerScaleX() { return scaleLayer ? scaleLayer->getScaleX() : 0; }

float P003StepsBase::getScaleLayerScaleY() { return scaleLayer ? scaleLayer->getScaleY() : 0; }

// Hands out the game's own vector, not a copy, so changes are seen by the other steps. The game
// must be set.
std::vector<P003HairTexture>& P003StepsBase::getHairTextureVector() { return game->hairTextures; }

std::vector<P003HairTexture>& P003StepsBase::getHairCurTextureVector() { return game->curHairTextures; }

void P003StepsBase::showSnapshot(const char* name) {
    QXButton* next = getNextButton();
    QXButton* back = getBackButton();
    // The visibility is noted before hiding, so a button that was already hidden does not appear
    // after the snapshot.
    const bool nextShown = next && next->isVisible();
    const bool backShown = back && back->isVisible();
    if (next) next->setVisible(false);
    if (back) back->setVisible(false);
    if (game) game->showSnapshot(name);
    if (next) next->setVisible(nextShown);
    if (back) back->setVisible(backShown);
}

// --- The tool-step pattern ------------------------------------------------------------------

ze::Vec2 P003StepsBase::toolTimelineShift() const {
    return ze::Vec2(visibleOrigin.x + visibleSize.width - 1363, visibleOrigin.y + visibleSize.height - 768);
}

// Returns null when the timeline is missing, and then onAniend is not called. A caller that waits
// for the end has to check the result and go on by itself.
QXActionTimeline* P003StepsBase::playToolTimeline(const std::string& name, ze::Node* target,
                                                  const std::function<void()>& onAniend) {
    if (!sceneJson) return nullptr;
    if (sceneJson->getAnimationDuration(name) <= 0) {
        qxLog("P003StepsBase", "the step goes on without its timeline " + name);
        return nullptr;
    }
    const ze::Vec2 shift = toolTimelineShift();
    QXActionTimeline* timeline =
        sceneJson->playAnimationOnly(name, true, false, target, [shift, onAniend](QXActionTimeline* clone) {
            clone->setPositionFrameOffset(shift);
            clone->setFrameEventCallback([onAniend](ze::EventFrame* frame) {
                if (!frame) return;
                const std::string& event = frame->getEvent();
                // Just this one sound is played here; other events with a sound name are passed
                // over.
                if (event == "Common:sfx_05") {
                    Common::sound.play(event);
                } else if (event == "Aniend" && onAniend) {
                    onAniend();
                }
            });
        });
    if (!timeline) qxLog("P003StepsBase", "the step goes on without its timeline " + name);
    return timeline;
}

// Places a particle effect on the lion's nose bone. It is added to the lion's parent, so the
// bone's world position is converted to that space, and it removes itself when finished.
void P003StepsBase::playNoseEffect(const std::string& file) {
    if (!lion || !lion->getParent()) return;
    ParticleEffectEx* effect = ParticleEffectEx::create(file);
    if (!effect) return;
    effect->setAutoRemoveOnFinish(true);
    ze::Node* parent = lion->getParent();
    effect->setPosition(parent->convertToNodeSpace(lion->getBoneWorldPosition("nose")));
    parent->addChild(effect, lion->getLocalZOrder() + 10);
}

void P003StepsBase::logSetUpFailed(const char* className) {
    qxLog("P003", std::string("the salon goes on without its step ") + className + ": its set-up failed");
}

// Without an event or touch the result is the point (0, 0), which a caller cannot tell from a real
// touch there.
ze::Vec2 P003StepsBase::touchWorld(const QXTouchEvent* event) {
    return event && event->touch ? event->touch->getLocation() : ze::Vec2();
}

// A node's position is given in its parent's space, so the parent does the conversion; a node
// without a parent is taken to be in world space already.
ze::Vec2 P003StepsBase::worldOf(const ze::Node* node) {
    if (!node) return ze::Vec2();
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// Pads the number to two digits: "deco" and 3 give "deco03".
std::string P003StepsBase::twoDigits(const char* prefix, int n) { return QXUtils::stringAddInt(prefix, n, 2); }

bool P003StepsBase::touchInLionBoxes(const QXTouchEvent* event, ze::Vec2 shift) const {
    if (!lion || !lion->getSkeleton()) return false;
    // The shift is added after the conversion, so it is measured in the lion's own space and not
    // in screen units.
    const ze::Vec2 point = lion->convertToNodeSpace(touchWorld(event)) + shift;
    // The bounds are computed from the bones, so their transforms are brought up to date first;
    // the boxes then match the current pose.
    lion->getSkeleton()->updateWorldTransform();
    ze::SkeletonBounds bounds;
    bounds.update(*lion->getSkeleton());
    // A box without a polygon is skipped, and one hit in either box is enough.
    for (const char* slot : {"box", "box1"}) {
        const std::vector<float>* polygon = bounds.getPolygonOfSlot(slot);
        if (polygon && ze::SkeletonBounds::polygonContainsPoint(*polygon, point.x, point.y)) return true;
    }
    return false;
}
