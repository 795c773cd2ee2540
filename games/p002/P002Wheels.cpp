// P002: the colour wheels of the feather, crest and cloth bars. The child
// turns the wheel with a finger; while it turns, the colour under the fixed
// pointer is read from the wheel's picture every frame and given to the
// colourable part of every item of the bar. A flick lets the wheel coast, and
// a tick sounds about every 4 degrees of turning.
#include <cmath>
#include <cstdlib>

#include "engine/scene/actions/Actions.h"
#include "framework/QXLog.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSprite.h"
#include "games/p002/P002.h"
#include "helpers/YHUtil.h"
#include "shell/core/Common.h"

namespace {

// Ties a wheel to the bar whose items it colours and to the key of its own update, so each
// follower can be stopped without touching the others.
struct WheelRow {
    P002::Bar bar;
    const char* follower;  // the key of its per-frame update
};

// Indexed directly by Wheel, so the rows must stand in the order of that enum.
const WheelRow kWheels[P002::WHEEL_COUNT] = {
    {P002::BAR_FUR, "updateFurColor"},
    {P002::BAR_HEAD, "updateHairColor"},
    {P002::BAR_CLOTH, "updateClothColor"},
};

} // namespace

// Brings any angle difference to the shortest turn: 350 becomes -10, -190 becomes 170, and -180
// becomes 180. A value that is not finite counts as no turn, which keeps it out of the wheel's
// rotation.
float P002::normalizeStep(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    float d = std::fmod(degrees, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// The last step before release stands for the speed of the flick. Exactly 4 degrees is still too
// slow. The feather wheel also refuses 20 or more, so a step of 25 stops it at once but lets the
// other two coast.
bool P002::wheelCoasts(Wheel wheel, float step) {
    if (wheel == WHEEL_FUR) return (step > 4 && step < 20) || (step < -4 && step > -20);
    return step > 4 || step < -4;
}

void P002::wireWheel(Wheel wheel) {
    QXLayer* bar = bars[kWheels[wheel].bar];
    if (!bar) return;
    auto* pan = bar->getChildByName<QXSprite>("colorPan");
    ze::Node* pointer = bar->getChildByName("colorPointer");
    if (!pan || !pointer) {
        qxLog("P002::wireWheel", std::string(pan ? "no \"colorPointer\"" : "no \"colorPan\"") +
                                     ": the bar goes on without its colour wheel");
        return;
    }
    wheels[wheel] = pan;
    pointers[wheel] = pointer;
    pan->setEnabled(true, true);
    pan->noClickMoveEffect();
    pan->setOnTouchAble([this, wheel](ze::Node*, QXTouchEvent* event) { return onWheelTouchAble(wheel, event); });
    pan->setOnWillMoveTo([this, wheel](ze::Node*, QXTouchEvent* event) { return onWheelWillMoveTo(wheel, event); });
    pan->setOnTouchEnded([this, wheel](ze::Node*, QXTouchEvent* event) { onWheelTouchEnded(wheel, event); });
    // The rotation state is not kept per wheel but shared by all three, so wiring a bar's wheel
    // starts it afresh.
    wheelBaseRotation = 0;
    wheelStartAngle = 0;
    ze::Node* parent = pointer->getParent();
    // The pointer's place is turned into the wheel's own space once, before the spin below begins,
    // because that space turns with the wheel.
    wheelSamplePoint = pan->convertToNodeSpace(parent ? parent->convertToWorldSpace(pointer->getPosition())
                                                      : pointer->getPosition());
    // Two full turns, so the wheel ends at the angle it started from.
    if (wheel != WHEEL_FUR) pan->runAction(ze::RotateBy::create(1.5f, 720));
}

void P002::spinWheel(Wheel wheel) {
    QXSprite* pan = wheels[wheel];
    if (!pan) return;
    // The turning flag is up for the length of the spin, which lets updateWheelColor sound its
    // ticks if the follower is running. The single full turn ends at the starting angle.
    pan->runAction(ze::Sequence::create(ze::DelayTime::create(1.1f), ze::CallFunc::create([this] { wheelTurning = true; }),
                                        ze::RotateBy::create(1.0f, 360),
                                        ze::CallFunc::create([this] { wheelTurning = false; })));
}

void P002::startFollower(Wheel wheel) {
    // The flag keeps the update from being scheduled twice under one key.
    if (followerOn[wheel]) return;
    followerOn[wheel] = true;
    schedule([this, wheel](float) { updateWheelColor(wheel); }, kWheels[wheel].follower);
}

void P002::stopFollower(Wheel wheel) {
    if (!followerOn[wheel]) return;
    followerOn[wheel] = false;
    unschedule(kWheels[wheel].follower);
}

ze::Color3B P002::sampleWheel(Wheel wheel) {
    QXSprite* pan = wheels[wheel];
    if (!pan) return ze::Color3B(0, 0, 0);
    return YHUtil::getColor3BOfSpriteAtPoint(pan, wheelSamplePoint);
}

void P002::updateWheelColor(Wheel wheel) {
    QXSprite* pan = wheels[wheel];
    QXScrollLayer* scroll = scrolls[kWheels[wheel].bar];
    if (!pan) return;
    const ze::Color3B c = sampleWheel(wheel);
    if (scroll) {
        for (QXScrollItem* item : scroll->getItems()) {
            QXSprite* icon = iconOf(kWheels[wheel].bar, item ? item->getContentNode() : nullptr);
            if (!icon) continue;
            if (wheel == WHEEL_CLOTH) {
                if (ze::Node* part = icon->getChildByName("clothColor")) {
                    // Without this the tint would pass down to the child "colorUp", which
                    // applyCloth puts on the peacock as a picture of its own.
                    part->setCascadeColorEnabled(false);
                    part->setColor(c);
                }
            } else if (ze::Node* spot = icon->getChildByName("spot")) {
                spot->setColor(c);
            }
        }
    }
    // Turning either way adds to the sum, as the absolute change since the last frame is taken.
    wheelTickAccumulator += std::fabs(pan->getRotation() - wheelLastSampledRotation);
    wheelLastSampledRotation = pan->getRotation();
    // A tick sounds when the whole part of the sum is a multiple of 5, zero included. The sum then
    // restarts at 1, so going from 1 to 5 takes 4 more degrees.
    if (wheelTurning && static_cast<long long>(wheelTickAccumulator) % 5 == 0) {
        Common::sound.play("P002:sfx_07");
        wheelTickAccumulator = 1;
    }
}

bool P002::onWheelTouchAble(Wheel wheel, QXTouchEvent* event) {
    QXSprite* pan = wheels[wheel];
    if (!pan || !pan->isEnabled()) return false;
    pan->stopAllActions();
    // Cleared so that a touch without any move has no step left over from an earlier flick and
    // does not coast.
    wheelLastStep = 0;
    wheelStartAngle = YHUtil::getDegreesOfTwoPoint(pan->getPosition(), event->position);
    wheelTickAccumulator = 0;
    wheelLastSampledRotation = pan->getRotation();
    return true;
}

// The finger's angle jumps by 360 where it crosses the wrap of the angle; each
// step is taken into (-180, 180], so the wheel turns on smoothly there and a
// release does not coast for half a minute.
bool P002::onWheelWillMoveTo(Wheel wheel, QXTouchEvent* event) {
    QXSprite* pan = wheels[wheel];
    if (!pan || !pan->isEnabled()) return false;
    // The follower starts with the first move and not with the touch, so merely resting a finger
    // on the wheel recolours nothing.
    if (!wheelTurning) {
        wheelTurning = true;
        startFollower(wheel);
    }
    wheelPreviousRotation = pan->getRotation();
    // The wheel keeps its offset to the finger. With a base rotation of 30, a start angle of 100
    // and the finger now at 120, the wanted rotation is 50, a step of 20 from 30.
    const float wanted =
        YHUtil::getDegreesOfTwoPoint(pan->getPosition(), event->position) + wheelBaseRotation - wheelStartAngle;
    const float step = normalizeStep(wanted - wheelPreviousRotation);
    pan->setRotation(wheelPreviousRotation + step);
    wheelLastStep = step;
    return false;
}

void P002::onWheelTouchEnded(Wheel wheel, QXTouchEvent*) {
    QXSprite* pan = wheels[wheel];
    if (!pan || !pan->isEnabled()) return;
    pan->stopAllActions();
    const float s = wheelLastStep;
    // Runs either at once or when the coasting ends. It stores the reached rotation as the base
    // for the next drag; until then the follower stays on, so the items keep changing colour while
    // the wheel coasts.
    auto settle = [this, wheel] {
        if (QXSprite* turned = wheels[wheel]) wheelBaseRotation = turned->getRotation();
        stopFollower(wheel);
        wheelTurning = false;
    };
    if (!wheelCoasts(wheel, s)) {
        settle();
        return;
    }
    // The coast covers 50 times the last step, at half a second per full turn: a step of 10 gives
    // 500 degrees in about 0.69 seconds, slowing towards the end.
    pan->runAction(ze::Sequence::create(
        ze::EaseOut::create(ze::RotateBy::create(std::fabs(s) * 50 / 360 * 0.5f, s * 50), 2),
        ze::CallFunc::create(settle)));
}
