/*
 * Draws from one shared generator, joining two 32-bit outputs into each double and scaling that
 * double to get bounded integers.
 */
#include "engine/base/Random.h"

namespace ze {

Random& Random::instance() {
    static Random r;
    return r;
}

double Random::uniform01() {
    // 53 random bits into [0, 1).
    uint64_t a = engine_() >> 5, b = engine_() >> 6;
    // a supplies the upper 27 bits and b the lower 26, so the sum stays below 2^53.
    return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) * (1.0 / 9007199254740992.0);
}

int Random::nextInt(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(uniform01() * n);
}

} // namespace ze
