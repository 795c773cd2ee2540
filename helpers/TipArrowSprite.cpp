/*
 * Builds a hidden arrow and plays short hint animations on it. Everything hangs on a saved rest
 * pose: creation and the update methods store it, and each hint first stops what runs and returns
 * to it, because the motions are relative and would otherwise drift. A hint is put together as one
 * cycle, wrapped in an endless repeat if asked for, and then started at once or after a delay.
 */
#include "helpers/TipArrowSprite.h"

#include <cmath>

#include "engine/scene/actions/Actions.h"
#include "framework/QXLog.h"
#include "helpers/DelayedStart.h"

TipArrowSprite* TipArrowSprite::create(const std::string& file, const ze::Vec2& position, float rotation,
                                       float scale) {
    TipArrowSprite* arrow = new TipArrowSprite();
    if (!arrow->initWithFile(file, true)) {
        qxLog("TipArrowSprite::create", "no picture " + file);
        arrow->release();
        return nullptr;
    }
    arrow->autorelease();
    arrow->setVisible(false);
    arrow->setOpacity(0);
    arrow->setPosition(position);
    arrow->setRotation(rotation);
    arrow->setScale(scale);
    // Must follow the setters above, since it records the values the arrow has at this moment.
    arrow->savePose();
    return arrow;
}

TipArrowSprite* TipArrowSprite::create(QXSprite* sprite) {
    if (!sprite) return nullptr;
    TipArrowSprite* arrow = new TipArrowSprite();
    if (!arrow->initWithFile(sprite->getSpriteFileName(), true)) {
        qxLog("TipArrowSprite::create", "no picture " + sprite->getSpriteFileName());
        arrow->release();
        return nullptr;
    }
    arrow->autorelease();
    QXBase::copyProperties(sprite, arrow, false);
    // Hidden after the copy, so whatever visibility or opacity the copy brings along does not
    // last.
    arrow->setVisible(false);
    arrow->setOpacity(0);
    arrow->savePose();
    // Done last, so a picture that fails to load leaves the original sprite in place. Its parent
    // may hold the last reference, so the caller should not use the sprite after this.
    sprite->removeFromParent();
    return arrow;
}

void TipArrowSprite::savePose() {
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
}

void TipArrowSprite::restoreRestPose() {
    restoreSavedScale(0);
    restoreSavedPosition(0);
    restoreSavedRotation(0);
}

void TipArrowSprite::updatePosition(const ze::Vec2& position) {
    setPosition(position);
    saveCurrentPosition();
}

void TipArrowSprite::updateRotation(float degrees) {
    setRotation(degrees);
    saveCurrentRotation();
}

void TipArrowSprite::updateScale(float scale) {
    setScale(scale);
    saveCurrentScale();
}

void TipArrowSprite::playTipAni(KVAniTypeArrow kind, bool repeat, float firstDelay, float gap) {
    // Ends every action on the arrow, not just hints, and may leave it halfway through a motion;
    // hence the rest pose is restored next, before the rotation is read.
    stopAllActions();
    restoreRestPose();
    const float radians = getRotation() * 3.14159265f / 180.0f;
    // A unit vector, so the factors below are distances. At rotation 0 it is (-1, 0), to the left;
    // at 180 it is (1, 0), to the right.
    const ze::Vec2 u(-std::cos(radians), std::sin(radians));
    ze::FiniteTimeAction* cycle = nullptr;
    switch (kind) {
    case ANI_ARROW_NUDGE:
        // One cycle lasts 0.15 + 3 × 0.4 + 0.15 = 1.5 s. The two moves cancel out, so each nudge
        // ends where it began.
        cycle = ze::Sequence::create({ze::Show::create(), ze::FadeIn::create(0.15f),
                                      ze::Repeat::create(ze::Sequence::create(ze::MoveBy::create(0.2f, u * 10.0f),
                                                                              ze::MoveBy::create(0.2f, u * -10.0f)),
                                                         3),
                                      ze::FadeOut::create(0.15f), ze::Hide::create()});
        break;
    case ANI_ARROW_PULSE: {
        // Changes only the current rotation; the saved one is kept and comes back with the next
        // hint or stopTipAni.
        setRotation(0);
        // The peaks are relative to the saved scale, each axis by itself: a saved 0.5 pulses
        // between 0.5 and 0.55.
        const float sx = getSavedScaleX(), sy = getSavedScaleY();
        cycle = ze::Sequence::create({ze::Show::create(), ze::FadeIn::create(0.15f),
                                      ze::Repeat::create(ze::Sequence::create(ze::ScaleTo::create(0.2f, 1.1f * sx, 1.1f * sy),
                                                                              ze::ScaleTo::create(0.2f, sx, sy)),
                                                         3),
                                      ze::FadeOut::create(0.15f), ze::Hide::create()});
        break;
    }
    case ANI_ARROW_SLIDE:
    case ANI_ARROW_SWEEP: {
        // Each pass: shown, the motion together with a fade in, a hold and a fade
        // out, back at once, hidden, a pause.
        ze::FiniteTimeAction* motion = nullptr;
        ze::FiniteTimeAction* back = nullptr;
        if (kind == ANI_ARROW_SLIDE) {
            motion = ze::MoveBy::create(1.0f, u * 50.0f);
            back = ze::MoveBy::create(0, u * -50.0f);
        } else {
            // A mirrored arrow turns the other way, so the sweep is mirrored too.
            const float angle = isFlippedX() ? -45.0f : 45.0f;
            motion = ze::RotateBy::create(1.0f, angle);
            back = ze::RotateBy::create(0, -angle);
        }
        // The fade takes 0.15 + 0.7 + 0.15 = 1 s, exactly as long as the motion. The arrow is
        // therefore fully transparent when it jumps back; change both times together or the jump
        // shows.
        ze::Sequence* fade = ze::Sequence::create(ze::FadeIn::create(0.15f), ze::DelayTime::create(0.7f),
                                                  ze::FadeOut::create(0.15f));
        cycle = ze::Repeat::create(ze::Sequence::create({ze::Show::create(), ze::Spawn::create(motion, fade), back,
                                                         ze::Hide::create(), ze::DelayTime::create(0.5f)}),
                                   3);
        break;
    }
    default:
        // An unknown kind plays nothing, but the previous hint has already been ended.
        return;
    }
    ze::Action* action = cycle;
    // The gap comes on top of the cycle's own time: a slide of three 1.5 s passes with a gap of 3
    // starts anew every 7.5 s.
    if (repeat) action = ze::RepeatForever::create(ze::Sequence::create(cycle, ze::DelayTime::create(gap)));
    // The flag is not cleared here, so it skips the first delay of every hint until it is switched
    // off.
    if (firstDelay != 0 && !firstTimeNotWait_)
        zh::runAfterDelay(this, action, firstDelay, ze::Action::kInvalidTag);
    else
        runAction(action);
}

void TipArrowSprite::playTipAniRapeat(KVAniTypeArrow kind, float firstDelay) { playTipAni(kind, true, firstDelay, 3); }

void TipArrowSprite::playTipAniRapeatNotDelay(KVAniTypeArrow kind, float firstDelay) {
    playTipAni(kind, true, firstDelay, 0);
}

void TipArrowSprite::stopTipAni() {
    stopAllActions();
    restoreRestPose();
    setVisible(false);
    setOpacity(0);
}

void TipArrowSprite::onEnter() {
    QXSprite::onEnter();
    // Saved again on entering, so a pose set with the plain setters between create and adding the
    // arrow also counts as its rest pose.
    saveCurrentProperties();
}
