#pragma once
// Easing curves as plain functions of the progress t in [0, 1]. Every curve
// answers exactly 0 at t = 0 and exactly 1 at t = 1; the in-out curves are
// symmetric about (0.5, 0.5). The ease actions (EaseActions.h) and the keyframe
// timeline use these same functions.

namespace ze {
namespace ease {

using Function = float (*)(float);

float linear(float t);

// t^rate, t^(1/rate), and the two halves 0.5 (2t)^rate / 1 - 0.5 (2 - 2t)^rate.
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);

float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);

float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);

float quartIn(float t);
float quartOut(float t);
float quartInOut(float t);

float quintIn(float t);
float quintOut(float t);
float quintInOut(float t);

float expoIn(float t);
float expoOut(float t);
float expoInOut(float t);

float circleIn(float t);
float circleOut(float t);
float circleInOut(float t);

constexpr float kDefaultElasticPeriod = 0.3f;
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
// With the default period 0.3.
float elasticIn(float t);
float elasticOut(float t);
float elasticInOut(float t);

// Overshoot s = 1.70158 (in-out: s x 1.525).
float backIn(float t);
float backOut(float t);
float backInOut(float t);

float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);

// Keyframe timeline easing numbers: 0 linear; 1-3 sine in / out / in-out, then
// quad 4-6, cubic 7-9, quart 10-12, quint 13-15, expo 16-18, circle 19-21,
// elastic 22-24 (period 0.3), back 25-27, bounce 28-30. Any other number
// (the timeline's own custom curve included) answers linear.
Function forTimelineType(int type);
float byTimelineType(int type, float t);

} // namespace ease
} // namespace ze
