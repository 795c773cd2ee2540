/*
 * Reads one pixel out of a decoded image and compares two colours channel by channel; a failed
 * comparison prints both colours and the tolerance.
 */
#include "tests/support/ImageCheck.h"

#include <cstdlib>

#include "engine/render/Image.h"

namespace zt {

// Rows are packed without padding, four bytes a pixel: in an image 10 wide, (3, 2) starts at byte
// (2 * 10 + 3) * 4 = 92.
ze::Color4B pixelAt(const ze::Image* image, int x, int y) {
    const uint8_t* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return ze::Color4B(p[0], p[1], p[2], p[3]);
}

::testing::AssertionResult colorNear(const ze::Color4B& a, const ze::Color4B& e, int tol) {
    if (std::abs(a.r - e.r) <= tol && std::abs(a.g - e.g) <= tol && std::abs(a.b - e.b) <= tol &&
        std::abs(a.a - e.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << int(a.r) << ", " << int(a.g) << ", " << int(a.b) << ", "
                                         << int(a.a) << ") is not within " << tol << " of (" << int(e.r) << ", "
                                         << int(e.g) << ", " << int(e.b) << ", " << int(e.a) << ")";
}

} // namespace zt
