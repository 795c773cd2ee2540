#pragma once
// Interval actions on scale, rotation, opacity, colour, visibility and progress,
// and the plain delay. Every "to" kind ends exactly on its target value.

#include <cstdint>

#include "engine/base/Math.h"
#include "engine/scene/Action.h"

namespace ze {

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float endX_ = 1, endY_ = 1;
    float startX_ = 1, startY_ = 1;
};

// Multiplies the start scale by the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool initWithDuration(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

protected:
    float factorX_ = 1, factorY_ = 1;
};

// Turns by the difference to the target angle normalised into (-180, 180], so
// the shorter way round, and ends exactly on the target angle. One angle turns
// both rotation skews to it; two angles turn the x and y skews separately.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    static RotateTo* create(float duration, float angleX, float angleY);
    bool initWithDuration(float duration, float angleX, float angleY);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

protected:
    float dstX_ = 0, dstY_ = 0;
    float startX_ = 0, startY_ = 0;
    float diffX_ = 0, diffY_ = 0;
};

// Turns by the angles (degrees, clockwise); a duration of 0 turns at once.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float angle);
    static RotateBy* create(float duration, float angleX, float angleY);
    bool initWithDuration(float duration, float angleX, float angleY);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    float deltaX_ = 0, deltaY_ = 0;
    float startX_ = 0, startY_ = 0;
};

// From the target's opacity at the start to the given one (rounded per step).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t to_ = 255;
    uint8_t from_ = 255;
};

// To 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

// To 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
    bool initWithDuration(float duration, const Color3B& color);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

protected:
    Color3B to_;
    Color3B from_;
};

// Adds the deltas to each channel (the result is kept within 0-255).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB);
    bool initWithDuration(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

protected:
    int16_t deltaR_ = 0, deltaG_ = 0, deltaB_ = 0;
    Color3B from_;
};

// Hides and shows the target `blinks` times (each blink: hidden for the first
// half of its slice, shown for the second); the visibility it had at the start
// is restored at the end and when the action is stopped.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    bool initWithDuration(float duration, int blinks);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;

protected:
    int blinks_ = 1;
    bool originalVisible_ = true;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    using ActionInterval::initWithDuration;
    void update(float t) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// From the target's percentage at the start to the given one, on a
// ProgressTarget (ActionTargets.h).
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percentage);
    bool initWithDuration(float duration, float percentage);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override;

protected:
    float to_ = 100;
    float from_ = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);
    using ActionInterval::initWithDuration;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

protected:
    float from_ = 0;
    float to_ = 100;
};

} // namespace ze
