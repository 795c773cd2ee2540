// P003Steps003: the drier blows the water drops off the lion's mane and dries
// the highlights.
#include "games/p003/P003Steps003.h"

#include <algorithm>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonBounds.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "games/p003/P003.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/ParticleEffectEx.h"
#include "shell/core/Common.h"

namespace {

constexpr const char* kDetectionKey = "P003Steps003::updateDetection";

} // namespace

// Only the layer itself is required. The two lists belong to the game and are reached by pointer,
// so what the drier erases is gone for the game too. updateDetection() uses both without a null
// test and relies on this method having run.
bool P003Steps003::loadSceneResource() {
    drierLayer = game->findSceneLayer("drierLayer");
    if (!drierLayer) return false;
    drier = drierLayer->getChildByName<QXSprite>("drier");
    windArea = drierLayer->getChildByName<QXLayer>("collisionLayer");
    toolOffsetNode = drierLayer->getChildByName("offset_pos");
    if (!drier) qxLog("P003Steps003", "the drier layer goes on without its sprite drier");
    if (!windArea) qxLog("P003Steps003", "the drier layer goes on without its wind area collisionLayer");
    if (!toolOffsetNode) qxLog("P003Steps003", "the drier layer goes on without its grip offset_pos");
    waterDrops = &game->getWaterVector();
    highlights = &game->getHighLightVector();
    return true;
}

void P003Steps003::stepsIn() {
    stepsBase::stepsIn();
    drierLayer->setVisible(true);
    playToolTimeline("toolIn", drierLayer, [this] {
        // An existing wind effect means that the drier is already set up.
        if (!drierLayer || windEffect) return;
        drierLayer->noClickMoveEffect();
        drierLayer->setRelativeMove(true);
        drierLayer->setOnTouchAble(
            [this](ze::Node* node, QXTouchEvent* event) { return toolSpriteTouchAble(node, event); });
        drierLayer->setOnWillMoveTo([this](ze::Node* node, QXTouchEvent* event) { return toolSpriteMove(node, event); });
        drierLayer->setOnTouchEnded([this](ze::Node* node, QXTouchEvent* event) { toolSpriteTouchEnd(node, event); });
        drierLayer->setMoveAble(true);
        drierLayer->saveCurrentProperties();
        // The layer and the sprite in it are saved apart: dragging moves the layer, while the tip
        // swings just the sprite.
        if (drier) drier->saveCurrentProperties();
        windEffect = ParticleEffectEx::create("particles/dryer.plist");
        if (windEffect) {
            drierLayer->addChild(windEffect);
            windEffect->setPositionType(ze::ParticleSystem::PositionType::FREE);
            windEffect->stopSystem();
            if (ze::Node* mouth = drierLayer->getChildByName("wind_pos")) windEffect->setPosition(mouth->getPosition());
        }
        toolLayerTip();
    });
}

void P003Steps003::toolLayerTip() {
    if (!drier) return;
    drier->stopAllActions();
    drier->restoreSavedPosition();
    drier->restoreSavedRotation();
    InteractiveAnimation::tip(drier, ANI_TIP_SWING, 0, 0, true, 0, 1);
}

bool P003Steps003::toolSpriteTouchAble(ze::Node* layer, QXTouchEvent* event) {
    layer->stopAllActions();
    toolLayerMoveToFinger(layer, event);
    // Off before on, so a second touch cannot leave two detections running. Detection starts with
    // the touch and not with a move, so a finger held still also dries.
    scheduleDetection(false);
    scheduleDetection(true);
    return true;
}

void P003Steps003::scheduleDetection(bool on) {
    if (on)
        schedule([this](float dt) { updateDetection(dt); }, kDetectionKey);
    else
        unschedule(kDetectionKey);
}

// The layer is placed so that its grip, not its own position, meets the finger: with the layer at
// (400, 300), the grip at (450, 260) and the finger at (600, 500), the layer goes to (550, 540).
// The rotation is restored first, because a tilted layer would put the grip elsewhere. Without a
// grip node the layer's own position goes to the finger.
void P003Steps003::toolLayerMoveToFinger(ze::Node* layer, QXTouchEvent* event) {
    drierLayer->stopAllActions();
    drierLayer->restoreSavedRotation();
    if (drier) {
        drier->stopAllActions();
        drier->restoreSavedPosition();
        drier->restoreSavedRotation();
    }
    ze::Node* parent = layer->getParent();
    if (!parent) return;
    const ze::Vec2 finger = parent->convertToNodeSpace(touchWorld(event));
    ze::Vec2 grip = layer->getPosition();
    if (toolOffsetNode && toolOffsetNode->getParent())
        grip = parent->convertToNodeSpace(toolOffsetNode->getParent()->convertToWorldSpace(toolOffsetNode->getPosition()));
    const ze::Vec2 target = layer->getPosition() + (finger - grip);
    ze::CallFunc* start = ze::CallFunc::create([this] {
        if (windEffect) windEffect->resetSystem();
    });
    InteractiveAnimation::move(layer, ANI_MOVE_LINEAR_SOUND, target, 0, 0.1f, ze::Vec2(), 1, start);
}

bool P003Steps003::touchInSkeletonAllBox(ze::Node*, QXTouchEvent* event) {
    return touchInLionBoxes(event, ze::Vec2(-80, 20));
}

// aniEnjoy3 does not count as enjoying, so wind that returns during it starts aniEnjoy1 anew, and
// a release during it does not play it again.
bool P003Steps003::lionEnjoying() const {
    if (!lion) return false;
    const std::string playing = lion->getPlayingAnimationName(0);
    return playing == "aniEnjoy1" || playing == "aniEnjoy2";
}

bool P003Steps003::toolSpriteMove(ze::Node* layer, QXTouchEvent* event) {
    // The gate covers the lion's reaction alone, so inWind can keep its last value over several
    // moves. The ending below is tested at each move.
    if (QXUtils::canClick("003_Steps3_model_and_wind_crash", 500)) {
        if (touchInSkeletonAllBox(layer, event)) {
            inWind = true;
            if (!lionEnjoying()) mainModePlayAnimation("aniEnjoy1", true, false, 0);
        } else {
            inWind = false;
        }
    }
    // updateDetection() raises the flag, but the ending waits for a move, because the touch to
    // cancel comes with the event. If the finger lifts first, the flag stays up for the next drag.
    if (allBlown) {
        allBlown = false;
        if (event && event->touch) drierLayer->cancelThisTouch(event->touch);
        drierLayer->setEnabled(false, true);
        inWind = false;
        Common::sound.stop(kWindSound);
        drierLayer->stopAllActions();
        clearHighLight();
    }
    return true;
}

void P003Steps003::updateDetection(float dt) {
    if (!Common::sound.isPlaying(kWindSound)) Common::sound.play(kWindSound);
    const ze::Rect wind = windArea ? windArea->getContentRectInWorld() : ze::Rect();
    for (P003WaterOrHighLight& drop : *waterDrops) {
        if (!windArea) break;
        QXSprite* node = drop.node.get();
        if (drop.removed || !node || !node->getContentRectInWorld().intersectsRect(wind)) continue;
        // The time adds up over separate passes, as leaving the wind does not reset it.
        drop.seconds += dt;
        // A hair below 0.2: twelve frames of 1/60 s add up to 0.2 in floats.
        if (drop.seconds < kBlowSeconds - 1e-4f) continue;
        // The record is only marked here, since erasing it would upset the running loop; the erase
        // follows after the loop. The sprite is taken off its bone so that it can fly on its own,
        // and its last action removes it from the scene.
        drop.removed = true;
        if (lion) lion->removeBindNode(node);
        node->stopAllActions();
        ze::Node* parent = node->getParent();
        // The target is worked out in the parent's space, one sprite width beyond the left edge:
        // with the edge at 0 and a width of 30, the drop flies to x -30.
        const float left = parent ? parent->convertToNodeSpace(visibleOrigin).x : visibleOrigin.x;
        node->runAction(ze::Sequence::create(
            ze::RotateTo::create(0.1f, 90),
            ze::MoveTo::create(0.5f, ze::Vec2(left - node->getContentSize().width, node->getPositionY())),
            ze::RemoveSelf::create()));
    }
    waterDrops->erase(std::remove_if(waterDrops->begin(), waterDrops->end(),
                                     [](const P003WaterOrHighLight& d) { return d.removed; }),
                      waterDrops->end());
    for (P003WaterOrHighLight& light : *highlights) {
        if (!windArea) break;
        QXSprite* node = light.node.get();
        if (light.removed || !node || !node->getContentRectInWorld().intersectsRect(wind)) continue;
        const int opacity = node->getOpacity();
        // Each call takes 3 off, whatever dt is, and a light goes once it is at 100 or less: from
        // 255, the 52nd call in the wind reaches 99. The test for 2 keeps a very faint light from
        // wrapping round to a high opacity.
        node->setOpacity(static_cast<uint8_t>(opacity <= 2 ? 0 : opacity - 3));
        if (node->getOpacity() > 100) continue;
        if (lion) lion->removeBindNode(node);
        light.removed = true;
        node->removeFromParentAndCleanup(true);
    }
    highlights->erase(std::remove_if(highlights->begin(), highlights->end(),
                                     [](const P003WaterOrHighLight& h) { return h.removed; }),
                      highlights->end());
    // The drops alone decide the end; highlights still left are faded out by clearHighLight().
    if (waterDrops->empty()) {
        allBlown = true;
        scheduleDetection(false);
    }
}

void P003Steps003::toolSpriteTouchEnd(ze::Node* layer, QXTouchEvent*) {
    if (lionEnjoying()) mainModePlayAnimation("aniEnjoy3", false, false, 0);
    inWind = false;
    scheduleDetection(false);
    layer->stopAllActions();
    toolLayerBackToSavePostion();
}

void P003Steps003::toolLayerBackToSavePostion() {
    ze::CallFunc* start = ze::CallFunc::create([this] {
        if (windEffect) windEffect->stopSystem();
    });
    ze::CallFunc* end = ze::CallFunc::create([this] {
        drierLayer->restoreSavedRotation();
        drierLayer->restoreSavedPosition();
        toolLayerTip();
    });
    InteractiveAnimation::move(drierLayer, ANI_MOVE_EASE, drierLayer->getSavedPosition(), 0, 0.2f, ze::Vec2(), 1,
                               start, end);
}

// Fades the highlights the wind left, then hides the drier. With none left there is no fade to
// carry the callback, and size() - 1 would wrap round, so that case goes straight on. Only the
// fade of the last one calls toolLayerHide(), so the drier is not hidden once per highlight.
void P003Steps003::clearHighLight() {
    if (highlights->empty()) {
        toolLayerHide();
        return;
    }
    const size_t last = highlights->size() - 1;
    for (size_t i = 0; i < highlights->size(); ++i) {
        QXSprite* node = (*highlights)[i].node.get();
        if (!node) continue;
        if (lion) lion->removeBindNode(node);
        if (i == last)
            node->runAction(ze::Sequence::create(ze::FadeOut::create(0.5f), ze::CallFunc::create([this] { toolLayerHide(); }),
                                                 ze::RemoveSelf::create()));
        else
            node->runAction(ze::Sequence::create(ze::FadeOut::create(0.5f), ze::RemoveSelf::create()));
    }
    highlights->clear();
}

void P003Steps003::toolLayerHide() {
    if (!drierLayer) return;
    playNoseEffect("particles/blink.plist");
    drierLayer->stopAllActions();
    ze::CallFunc* end = ze::CallFunc::create([this] {
        if (windEffect) windEffect->stopSystem();
        inWind = false;
        mainModePlayAnimation("aniFinish", true, false, 0);
        Common::sound.play("Lion:tone");
        // This comes last because it takes away the layer and the wind effect.
        stepsOut();
    });
    InteractiveAnimation::hide(drierLayer, ANI_HIDE_FADE, 0, 1, ze::Vec2(-9999, -9999), false, nullptr, end);
}

void P003Steps003::stepsOut() {
    scheduleDetection(false);
    // The wind effect is the drier layer's child: it goes first, once, and the
    // layer after it (removing it after the layer would touch a freed node).
    if (windEffect) {
        windEffect->removeFromParentAndCleanup(true);
        windEffect = nullptr;
    }
    if (drierLayer) {
        drierLayer->removeFromParentAndCleanup(true);
        drierLayer = nullptr;
        // These nodes were found under the layer and go with it, so their pointers are cleared
        // together with its own.
        drier = nullptr;
        windArea = nullptr;
        toolOffsetNode = nullptr;
    }
    game->removeWaterBatchNode();
    stepsBase::stepsOut();
}

bool P003Steps003::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    if (currentStep != stepNumber || !lion) return false;
    // The lion's own track is asked, not the reported name. aniEnjoy1 goes on to aniEnjoy2 only in
    // the wind; aniEnjoy2 is played again while the wind is on the lion and otherwise gives way to
    // aniEnjoy3. The answer is true just when a follow-up was chosen here.
    const std::string last = lion->getAnimationName(0);
    if (last == "aniEnjoy1" && inWind) {
        mainModePlayAnimation("aniEnjoy2", true, false, 0);
        Common::sound.play("Lion:enjoy");
        return true;
    }
    if (last == "aniEnjoy2") {
        mainModePlayAnimation(inWind ? "aniEnjoy2" : "aniEnjoy3", true, false, 0);
        return true;
    }
    return false;
}
