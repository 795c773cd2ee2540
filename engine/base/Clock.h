#pragma once
// One injectable clock for all engine and framework time: microseconds since the
// Unix epoch. Production reads the time of day; tests install a manual clock that
// the frame step advances.

#include <atomic>
#include <cstdint>
#include <memory>

namespace ze {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMicros() const = 0;
};

class SystemClock final : public Clock {
public:
    int64_t nowMicros() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startMicros = 1'700'000'000'000'000LL) : now_(startMicros) {}
    int64_t nowMicros() const override { return now_.load(std::memory_order_relaxed); }
    void advanceMicros(int64_t us) { now_.fetch_add(us, std::memory_order_relaxed); }
    void advanceSeconds(double s) { advanceMicros(static_cast<int64_t>(s * 1e6 + (s >= 0 ? 0.5 : -0.5))); }
    void setMicros(int64_t us) { now_.store(us, std::memory_order_relaxed); }

private:
    std::atomic<int64_t> now_;
};

// The installed clock (a system clock until one is installed). Any thread.
const Clock& clock();
int64_t nowMicros();
// Installs a clock; nullptr restores the system clock. The caller keeps ownership
// and keeps the clock alive while installed.
void installClock(const Clock* c);
// The installed clock when it is a manual clock, else null.
ManualClock* manualClock();

} // namespace ze
