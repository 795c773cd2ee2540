/*
 * Routes time reads through one atomic pointer, which starts at the system clock and is never set
 * to null. The release store in installClock() pairs with the acquire loads, so readers see a
 * fully constructed clock.
 */
#include "engine/base/Clock.h"

#include <sys/time.h>

namespace ze {
namespace {

SystemClock g_systemClock;
std::atomic<const Clock*> g_clock{&g_systemClock};

} // namespace

int64_t SystemClock::nowMicros() const {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000000LL + tv.tv_usec;
}

const Clock& clock() { return *g_clock.load(std::memory_order_acquire); }

int64_t nowMicros() { return clock().nowMicros(); }

void installClock(const Clock* c) { g_clock.store(c ? c : &g_systemClock, std::memory_order_release); }

ManualClock* manualClock() {
    return const_cast<ManualClock*>(dynamic_cast<const ManualClock*>(g_clock.load(std::memory_order_acquire)));
}

} // namespace ze
