// Clock, random numbers, the tap guard and scene switching.
#include "framework/QXUtils.h"

#include <map>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// Key -> time (ms) of the last accepted tap. Never cleared.
std::map<std::string, int64_t>& clickTimes() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static std::map<std::string, int64_t> table;
    return table;
}

// Rounds towards minus infinity where C++ division truncates: -1500 / 1000 gives -1 with a
// remainder, corrected to -2. b must not be zero.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

int64_t QXUtils::millisecond() { return floorDiv(ze::nowMicros(), 1000); }

void QXUtils::randomize() {
    // Seeding twice within the same second restarts the same sequence.
    ze::Random::instance().seed(static_cast<uint32_t>(floorDiv(ze::nowMicros(), 1000000)));
}

int QXUtils::randomInt(int n) {
    // A modulo by zero would be undefined behaviour.
    if (n == 0) return 0;
    // A non-negative 31-bit value, as the C library's generator gives.
    const int value = static_cast<int>(ze::Random::instance().next() >> 1);
    return value % n;
}

bool QXUtils::canClick(const std::string& key, long intervalMs) {
    const int64_t now = millisecond();
    auto& table = clickTimes();
    auto it = table.find(key);
    if (it == table.end()) {
        table.emplace(key, now);
        return true;
    }
    // Strictly greater: with an interval of 500 and a tap accepted at 1000, a tap at 1500 is
    // refused and one at 1501 passes. The interval is not stored, so each call applies its own.
    if (now - it->second > static_cast<int64_t>(intervalMs)) {
        it->second = now;
        return true;
    }
    return false;
}

void QXUtils::resetClickGuards() { clickTimes().clear(); }

void QXUtils::showScene(ze::Scene* scene, float seconds) {
    if (!scene) {
        ze::logWrite(ze::LogLevel::Debug, "QXUtils", "%s: %s", "showScene", "no scene");
        return;
    }
    if (seconds != 0.0f) {
        // If no fade can be created, control falls through and the scene is replaced directly.
        ze::TransitionFade* fade = ze::TransitionFade::create(seconds, scene);
        if (fade) {
            ze::Director::getInstance()->replaceScene(fade);
            return;
        }
    }
    ze::Director::getInstance()->replaceScene(scene);
}

void QXUtils::showScene(ze::TransitionScene* transition) {
    if (!transition) {
        ze::logWrite(ze::LogLevel::Debug, "QXUtils", "%s: %s", "showScene", "no transition scene");
        return;
    }
    ze::Director::getInstance()->replaceScene(transition);
}
