/*
 * Holds one process-wide sink in a function-local static, created on first use, and forwards
 * reports to it when set.
 */
#include "engine/base/Activity.h"

namespace ze {
namespace {
ActivitySink& sink() {
    static ActivitySink s;
    return s;
}
} // namespace

void reportActivity(const std::string& kind, const std::string& text) {
    if (sink()) sink()(kind, text);
}

void setActivitySink(ActivitySink s) { sink() = std::move(s); }

bool hasActivitySink() { return static_cast<bool>(sink()); }

} // namespace ze
