/*
 * Wraps the engine's headless surface so that its swaps report drawn frames; a null surface passes
 * through as null.
 */
#include "app/host/HostSurface.h"

namespace zoo::host {

std::unique_ptr<OffscreenSurface> OffscreenSurface::create(int width, int height) {
    std::unique_ptr<ze::HeadlessSurface> s = ze::HeadlessSurface::create(width, height);
    if (!s) return nullptr;
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<OffscreenSurface>(new OffscreenSurface(std::move(s)));
}

} // namespace zoo::host
