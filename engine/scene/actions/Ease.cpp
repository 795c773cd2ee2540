/*
 * Each curve is a closed formula of t alone, so calls share no state and may come in any order.
 * The curves hand t back unchanged at 0 and 1, where the formulas themselves can miss by rounding
 * or by more. In-out curves squeeze an in curve into the first half and its mirror into the
 * second. A table at the end turns a timeline number into one of these functions.
 */
#include "engine/scene/actions/Ease.h"

#include <cmath>

#include "engine/base/Math.h"

namespace ze {
namespace ease {

namespace {

inline bool atEnd(float t) { return t == 0.0f || t == 1.0f; }

// The two halves of an in-out curve built from an in curve and its mirror.
template <class In, class Out>
inline float halves(float t, In in, Out out) {
    if (atEnd(t)) return t;
    // Each half runs its curve over a full 0 to 1: t = 0.25 gives in(0.5) / 2, and t = 0.75 gives
    // out(0.5) / 2 + 0.5. At 0.5 the second branch takes out(0) = 0, so the halves join at exactly
    // 0.5.
    if (t < 0.5f) return 0.5f * in(2.0f * t);
    return 0.5f * out(2.0f * t - 1.0f) + 0.5f;
}

inline float powIn(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}

inline float powOut(float t, int n) { return 1.0f - powIn(1.0f - t, n); }

inline float powInOut(float t, int n) {
    if (atEnd(t)) return t;
    if (t < 0.5f) return 0.5f * powIn(2.0f * t, n);
    return 1.0f - 0.5f * powIn(2.0f - 2.0f * t, n);
}

constexpr float kBackOvershoot = 1.70158f;

inline float backInWith(float t, float s) {
    if (atEnd(t)) return t;
    // Negative while t is below s / (s + 1): with s = 1.70158, t = 0.5 gives about -0.088, a pull
    // back before the move.
    return t * t * ((s + 1.0f) * t - s);
}

inline float backOutWith(float t, float s) {
    if (atEnd(t)) return t;
    float u = t - 1.0f;
    return 1.0f + u * u * ((s + 1.0f) * u + s);
}

} // namespace

float linear(float t) { return t; }

float rateIn(float t, float rate) {
    // Pinning also covers rates of zero or less, for which pow(0, rate) is not 0.
    if (atEnd(t)) return t;
    return std::pow(t, rate);
}

float rateOut(float t, float rate) {
    if (atEnd(t)) return t;
    return std::pow(t, 1.0f / rate);
}

float rateInOut(float t, float rate) {
    if (atEnd(t)) return t;
    if (t < 0.5f) return 0.5f * std::pow(2.0f * t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - 2.0f * t, rate);
}

float sineIn(float t) {
    if (atEnd(t)) return t;
    return 1.0f - std::cos(t * kPi * 0.5f);
}

float sineOut(float t) {
    if (atEnd(t)) return t;
    return std::sin(t * kPi * 0.5f);
}

float sineInOut(float t) {
    if (atEnd(t)) return t;
    // The rounded cosine of pi / 2 need not be exactly 0, so the midpoint is pinned too.
    if (t == 0.5f) return 0.5f;
    return 0.5f * (1.0f - std::cos(kPi * t));
}

float quadIn(float t) { return atEnd(t) ? t : powIn(t, 2); }
float quadOut(float t) { return atEnd(t) ? t : powOut(t, 2); }
float quadInOut(float t) { return powInOut(t, 2); }

float cubicIn(float t) { return atEnd(t) ? t : powIn(t, 3); }
float cubicOut(float t) { return atEnd(t) ? t : powOut(t, 3); }
float cubicInOut(float t) { return powInOut(t, 3); }

float quartIn(float t) { return atEnd(t) ? t : powIn(t, 4); }
float quartOut(float t) { return atEnd(t) ? t : powOut(t, 4); }
float quartInOut(float t) { return powInOut(t, 4); }

float quintIn(float t) { return atEnd(t) ? t : powIn(t, 5); }
float quintOut(float t) { return atEnd(t) ? t : powOut(t, 5); }
float quintInOut(float t) { return powInOut(t, 5); }

float expoIn(float t) {
    // The formula gives 2^-10, about 0.001, at t = 0, so without this check the curve would not
    // start at 0.
    if (atEnd(t)) return t;
    return std::exp2(10.0f * (t - 1.0f));
}

float expoOut(float t) {
    if (atEnd(t)) return t;
    return 1.0f - std::exp2(-10.0f * t);
}

float expoInOut(float t) { return halves(t, expoIn, expoOut); }

float circleIn(float t) {
    if (atEnd(t)) return t;
    // fmax keeps a t beyond 1 from putting a negative number under the root, which would give NaN.
    return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
}

float circleOut(float t) {
    if (atEnd(t)) return t;
    float u = t - 1.0f;
    return std::sqrt(std::fmax(0.0f, 1.0f - u * u));
}

float circleInOut(float t) { return halves(t, circleIn, circleOut); }

float elasticIn(float t, float period) {
    if (atEnd(t)) return t;
    // A zero period would divide by zero below; negative ones get the default as well.
    if (period <= 0) period = kDefaultElasticPeriod;
    // A quarter period of shift puts the sine at -1 when u = 0, so the swing arrives at 1.
    float s = period / 4.0f;
    float u = t - 1.0f;
    return -std::exp2(10.0f * u) * std::sin((u - s) * 2.0f * kPi / period);
}

float elasticOut(float t, float period) {
    if (atEnd(t)) return t;
    if (period <= 0) period = kDefaultElasticPeriod;
    float s = period / 4.0f;
    return std::exp2(-10.0f * t) * std::sin((t - s) * 2.0f * kPi / period) + 1.0f;
}

float elasticInOut(float t, float period) {
    return halves(t, [period](float x) { return elasticIn(x, period); },
                  [period](float x) { return elasticOut(x, period); });
}

float elasticIn(float t) { return elasticIn(t, kDefaultElasticPeriod); }
float elasticOut(float t) { return elasticOut(t, kDefaultElasticPeriod); }
float elasticInOut(float t) { return elasticInOut(t, kDefaultElasticPeriod); }

float backIn(float t) { return backInWith(t, kBackOvershoot); }
float backOut(float t) { return backOutWith(t, kBackOvershoot); }

float backInOut(float t) {
    const float s = kBackOvershoot * 1.525f;
    return halves(t, [s](float x) { return backInWith(x, s); }, [s](float x) { return backOutWith(x, s); });
}

float bounceOut(float t) {
    if (atEnd(t)) return t;
    // Four arcs of one parabola, 7.5625 being 2.75 squared. Each later arc is centred and lifted
    // so that it meets its neighbour at 1: the first ends at 7.5625 / 2.75^2 = 1, the second dips
    // to 0.75.
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float bounceIn(float t) {
    if (atEnd(t)) return t;
    return 1.0f - bounceOut(1.0f - t);
}

float bounceInOut(float t) { return halves(t, bounceIn, bounceOut); }

Function forTimelineType(int type) {
    // The order must match the timeline numbers: after linear come groups of three, so 23 is the
    // second of the eighth group, elasticOut. The casts pick the one-argument elastic overloads.
    static const Function table[] = {
        linear,
        sineIn,    sineOut,    sineInOut,
        quadIn,    quadOut,    quadInOut,
        cubicIn,   cubicOut,   cubicInOut,
        quartIn,   quartOut,   quartInOut,
        quintIn,   quintOut,   quintInOut,
        expoIn,    expoOut,    expoInOut,
        circleIn,  circleOut,  circleInOut,
        static_cast<Function>(elasticIn), static_cast<Function>(elasticOut), static_cast<Function>(elasticInOut),
        backIn,    backOut,    backInOut,
        bounceIn,  bounceOut,  bounceInOut,
    };
    constexpr int count = static_cast<int>(sizeof(table) / sizeof(table[0]));
    return (type >= 0 && type < count) ? table[type] : linear;
}

float byTimelineType(int type, float t) { return forTimelineType(type)(t); }

} // namespace ease
} // namespace ze
