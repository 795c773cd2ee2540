#pragma once
// TipArrowSprite: the hint arrow of the mini-games ("game/common/arrow.png"),
// placed where the child should touch or drag. It stays invisible until a hint
// plays, then shows one of four short hint animations from its saved pose,
// optionally repeating with a gap after a first delay, and disappears again.
//
// The arrow points where the left edge of its picture points after its
// rotation: with rotation r degrees (clockwise), the direction (-cos r, sin r);
// r = 90 points up. Hints run untagged; a new hint or stopTipAni ends the one
// running. Render thread only.

#include <string>

#include "framework/QXSprite.h"

enum KVAniTypeArrow {
    ANI_ARROW_NUDGE = 0,  // nudges along its direction three times
    ANI_ARROW_PULSE = 1,  // upright, pulses in scale three times
    ANI_ARROW_SLIDE = 2,  // slides along its direction with a fade, three times
    ANI_ARROW_SWEEP = 3,  // turns by 45 degrees with a fade, three times
};

class TipArrowSprite : public QXSprite {
public:
    // An invisible arrow (opacity 0) from the picture with this saved position,
    // rotation and scale; null when the picture does not load.
    static TipArrowSprite* create(const std::string& file, const ze::Vec2& position, float rotation, float scale);
    // An arrow in place of an existing sprite: its picture and framework
    // properties, its pose saved; the sprite leaves its parent. The arrow is not
    // added anywhere. Null for a null sprite or a picture that does not load.
    static TipArrowSprite* create(QXSprite* sprite);

    // Set the property and save it as the rest pose of later hints.
    void updatePosition(const ze::Vec2& position);
    void updateRotation(float degrees);
    void updateScale(float scale);

    // Ends what runs, puts the rest pose back and plays one cycle of the hint
    // (forever, each followed by a wait of gap, when repeat is set), after the
    // first delay unless that is 0 or first-time-not-wait is set.
    void playTipAni(KVAniTypeArrow kind, bool repeat, float firstDelay, float gap);
    // Repeating with a gap of 3 s.
    void playTipAniRapeat(KVAniTypeArrow kind, float firstDelay);
    // Repeating without a gap.
    void playTipAniRapeatNotDelay(KVAniTypeArrow kind, float firstDelay);
    // Ends any hint: the rest pose back, invisible, opacity 0.
    void stopTipAni();

    virtual bool getFirstTimeNotWait() const { return firstTimeNotWait_; }
    virtual void setFirstTimeNotWait(bool on) { firstTimeNotWait_ = on; }

    // Saves every current property once the arrow is in the running scene.
    void onEnter() override;

    TipArrowSprite() = default;
    ~TipArrowSprite() override = default;

private:
    void restoreRestPose();
    void savePose();

    bool firstTimeNotWait_ = false;
};
