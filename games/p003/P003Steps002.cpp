// P003Steps002: the shower rinses the foam off the lion's mane.
#include "games/p003/P003Steps002.h"

#include <algorithm>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "games/p003/P003.h"
#include "helpers/InteractiveAnimation.h"
#include "shell/core/Common.h"

namespace {

constexpr const char* kWaterSound = "P003:sfx_03";

// The touch point in the node's parent's space.
ze::Vec2 touchInParent(ze::Node* node, QXTouchEvent* event) {
    const ze::Vec2 world = event && event->touch ? event->touch->getLocation() : ze::Vec2();
    return node->getParent() ? node->getParent()->convertToNodeSpace(world) : world;
}

} // namespace

// Besides the shower itself only the rinsing area is required: without it no bubble could be
// rinsed, and with foam on the mane the step would never end. Missing water costs just the spray.
bool P003Steps002::loadSceneResource() {
    showerLayer = game->findSceneLayer("showerLayer");
    if (!showerLayer) return false;
    collisionLayer = showerLayer->getChildByName<QXLayer>("collisionLayer");
    toolOffsetNode = showerLayer->getChildByName("offset_pos");
    water = sceneJson->getSubParticle("water");
    if (!collisionLayer) qxLog("P003Steps002", "the shower has no rinsing area collisionLayer");
    if (!water) qxLog("P003Steps002", "the shower goes on without its water");
    if (water) water->stopSystem();
    return collisionLayer != nullptr;
}

void P003Steps002::stepsIn() {
    stepsBase::stepsIn();
    // This points at the list the game hands out, not at a copy, so a rinsed bubble is erased from
    // that list itself.
    bubbles = &game->getSteps1BubblesVector();
    showerLayer->setVisible(true);
    startY = showerLayer->getPositionY();
    playToolTimeline("showerIn", showerLayer, [this] {
        if (!showerLayer || finishing_) return;
        showerLayer->noClickMoveEffect();
        showerLayer->setRelativeMove(true);
        showerLayer->setOnTouchAble(
            [this](ze::Node* node, QXTouchEvent* event) { return toolSpriteTouchAble(node, event); });
        showerLayer->setOnWillMoveTo([this](ze::Node* node, QXTouchEvent* event) { return toolSpriteMove(node, event); });
        showerLayer->setOnTouchEnded([this](ze::Node* node, QXTouchEvent* event) { toolSpriteTouchEnd(node, event); });
        showerLayer->setMoveAble(true);
        showerLayer->saveCurrentProperties();
        if (water) water->resetSystem();
    });
    Common::sound.play("P003:sfx_02");
}

// A particle lives one second either way, so gravity alone carries it about 100 units down when on
// (half of 200) and about 25 when off (half of 50). The sideways gravity stays as it was.
void P003Steps002::setWater(bool on) {
    if (!water) return;
    water->setSpeed(on ? 80.0f : 20.0f);
    water->setGravity(ze::Vec2(water->getGravity().x, on ? -200.0f : -50.0f));
    water->setLife(1);
    water->setTotalParticles(on ? 30 : 12);
}

bool P003Steps002::toolSpriteTouchAble(ze::Node* shower, QXTouchEvent* event) {
    // The offset keeps the shower from jumping to the finger: a finger at (300, 500) on a shower
    // at (250, 620) gives (50, -120), and when the finger moves to (320, 480), toolSpriteMove()
    // puts the shower at (270, 600).
    touchOffset = touchInParent(shower, event) - shower->getPosition();
    mainModePlayAnimation("aniClose1", false, false, 0);
    setWater(true);
    if (!Common::sound.isPlaying(kWaterSound)) Common::sound.play(kWaterSound);
    Common::sound.play("Common:sfx_02");
    return true;
}

bool P003Steps002::cleanBubbleSprite() {
    if (!bubbles) return true;
    if (collisionLayer) {
        const ze::Rect area = collisionLayer->getContentRectInWorld();
        // The test also starts the shrinking; remove_if calls it once for each bubble, so no
        // bubble gets the action twice. A rinsed bubble leaves the list at once but stays on
        // screen for 0.3 seconds more, so an empty list means that all are going, not that all are
        // gone.
        auto rinsed = [&area](QXSprite* bubble) {
            ze::Node* parent = bubble->getParent();
            const ze::Vec2 world = parent ? parent->convertToWorldSpace(bubble->getPosition()) : bubble->getPosition();
            if (!area.containsPoint(world)) return false;
            bubble->runAction(ze::Sequence::create(
                ze::Spawn::create(ze::ScaleTo::create(0.3f, 0), ze::FadeOut::create(0.3f)), ze::RemoveSelf::create()));
            return true;
        };
        bubbles->erase(std::remove_if(bubbles->begin(), bubbles->end(), rinsed), bubbles->end());
    }
    return bubbles->empty();
}

bool P003Steps002::toolSpriteMove(ze::Node* shower, QXTouchEvent* event) {
    if (finishing_) return false;
    // Rinsing comes before the new place is set, so the area is tested where the shower stands
    // now. The flag then lets the ending start only once.
    if (cleanBubbleSprite()) {
        finishing_ = true;
        shower->stopAllActions();
        if (event && event->touch) showerLayer->cancelThisTouch(event->touch);
        showerLayer->setEnabled(false, true);
        Common::sound.stop(kWaterSound);
        toolLayerMoveOutAndHide();
    }
    ze::Vec2 place = touchInParent(shower, event) - touchOffset;
    // The shower may sink at most 400 below its saved place: with that place at y 700, a drag
    // asking for 250 gets 300.
    place.y = std::max(place.y, showerLayer->getSavedPosition().y - 400);
    shower->setPosition(place);
    return false;
}

void P003Steps002::toolSpriteTouchEnd(ze::Node* shower, QXTouchEvent*) {
    shower->stopAllActions();
    mainModePlayAnimation("aniClose3", false, false, 0);
    toolLayerBackToSavePostion();
    Common::sound.stop(kWaterSound);
}

void P003Steps002::toolLayerBackToSavePostion() {
    ze::CallFunc* start = ze::CallFunc::create([this] { setWater(false); });
    ze::CallFunc* end = ze::CallFunc::create([this] {
        showerLayer->restoreSavedRotation();
        showerLayer->restoreSavedPosition();
    });
    InteractiveAnimation::move(showerLayer, ANI_MOVE_EASE, showerLayer->getSavedPosition(), 0, 0.2f, ze::Vec2(), 1,
                               start, end);
}

void P003Steps002::toolLayerMoveOutAndHide() {
    showerLayer->stopAllActions();
    ze::CallFunc* start = ze::CallFunc::create([this] {
        if (!water) return;
        water->stopSystem();
        water->removeFromParentAndCleanup(true);
        // With the field null, a later setWater() does nothing.
        water = nullptr;
    });
    ze::CallFunc* end = ze::CallFunc::create([this] {
        playNoseEffect("particles/correct01.plist");
        mainModePlayAnimation("aniFinish", true, false, 0);
        Common::sound.play("Lion:tone");
        showerLayer->stopAllActions();
        // stepsOut() runs while the layer still exists, and the layer's own sequence removes it
        // next. Removing it inside stepsOut() would take it away under the running sequence.
        showerLayer->runAction(
            ze::Sequence::create(ze::CallFunc::create([this] { stepsOut(); }), ze::RemoveSelf::create()));
    });
    InteractiveAnimation::move(showerLayer, ANI_MOVE_LINEAR_SOUND, showerLayer->getSavedPosition(), 0, 0.2f,
                               ze::Vec2(), 1, start, end);
}

void P003Steps002::stepsOut() {
    // The layer removes itself right after; the fields forget it now.
    showerLayer = nullptr;
    collisionLayer = nullptr;
    game->removeBubblesBatchNode();
    stepsBase::stepsOut();
}

bool P003Steps002::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    // Completions reported for another step are left alone, so they cannot start shower
    // animations. The chain below keeps the eyes shut while the shower is held: aniClose1 leads to
    // aniClose2, which is started again each time it ends, until toolSpriteTouchEnd() plays
    // aniClose3.
    if (currentStep != stepNumber) return false;
    if (name == "aniClose1" || name == "aniClose2") return mainModePlayAnimation("aniClose2", false, false, 0);
    if (name == "aniClose3") return mainModePlayAnimation("aniIdle", false, false, 0);
    return false;
}
