// The platform bridge: the three outgoing calls, the single pending answer
// callback, the native answer entry and its delivery one scheduler tick later.
// An answer that the platform side sends from a thread other than the render
// thread is copied there and handed to the render thread's task queue, so it is
// taken in at the start of the next frame and delivered in that frame's tick.
#include "framework/QXUtils.h"

#include <string>
#include <utility>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/data/Value.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scheduler.h"
#include "framework/QXJniStrings.h"
#include "framework/QXUtilsJni.h"

namespace {

constexpr const char* kPlatformClass = "qx/utils/QXUtils";
constexpr const char* kDeliveryKey = "QXUtilsTimer::onTimer";
constexpr const char* kExecuteKeyPrefix = "_utilsTimer";

struct BridgeState {
    QXUtils::PlatformSide* side = nullptr;
    QXUtils::ActionCallback callback;
    const void* callbackOwner = nullptr;
    int storedResult = 0;
    int storedAction = 0;
    std::string storedData;  // the newest undelivered answer's copy
    int timerKeyCounter = 0;
};

BridgeState& bridge() {
    static BridgeState s;
    return s;
}

void dropStoredData() {
    bridge().storedData.clear();
}

// What the platform side's method lookup would report when nothing answers.
void logMissing(const char* method, const char* signature, int action) {
    ze::logWrite(ze::LogLevel::Debug, "QXUtils", "%s.%s %s not found, action %d not sent", kPlatformClass, method,
                 signature, action);
}

// Action 56: "name,value" fires the custom event "name" with the value as a
// ze::Value string, provided the comma follows at least one character.
void dispatchPlatformEvent(const std::string& data) {
    const size_t comma = data.find(',');
    if (comma == std::string::npos || comma == 0) return;
    ze::Value value(data.substr(comma + 1));
    ze::EventDispatcher::getInstance()->dispatchCustomEvent(data.substr(0, comma), &value);
}

// The answer entry's work, on the render thread.
void takeAnswer(int result, const std::string& data, int action) {
    if (result == QXUtils::RESULT_MEMORY_WARNING) {
        ze::TextureCache::getInstance()->removeUnusedTextures();
        return;
    }
    if (action == QXUtils::ACTION_DISPATCH_EVENT) {
        dispatchPlatformEvent(data);
        return;
    }
    BridgeState& b = bridge();
    b.storedResult = result;
    b.storedAction = action;
    b.storedData = data;
    if (QXUtils::handleActionCallback()) {
        dropStoredData();
        return;
    }
    if (!b.callback) {
        dropStoredData();
        return;
    }
    QXUtilsTimer::getInstance()->start();
}

} // namespace

// --- The platform side ---------------------------------------------------------------------

void QXUtils::setPlatformSide(PlatformSide* side) { bridge().side = side; }

QXUtils::PlatformSide* QXUtils::getPlatformSide() { return bridge().side; }

// --- Outgoing calls ---------------------------------------------------------------------------

void QXUtils::callaction_void(int action, const std::string& argument) {
    PlatformSide* side = bridge().side;
    if (!side) {
        logMissing("cpp_actionvoid", "(ILjava/lang/String;)V", action);
        return;
    }
    side->actionVoid(action, argument);
}

void QXUtils::callaction_void_callback(int action, int tag, const std::string& argument,
                                       const ActionCallback& callback, const void* owner) {
    BridgeState& b = bridge();
    // The previous callback may be the one running right now (a callback that
    // asks again); the delivery holds its own copy, so replacing it here is safe.
    b.callback = callback;
    b.callbackOwner = callback ? owner : nullptr;
    if (!b.side) {
        logMissing("cpp_actionvoid_callback", "(IILjava/lang/String;)V", action);
        return;
    }
    b.side->actionVoidCallback(action, tag, argument);
}

std::string QXUtils::callaction_retstr(int action, const char* argument) {
    return callaction_retstr(action, std::string(argument ? argument : ""));
}

std::string QXUtils::callaction_retstr(int action, const std::string& argument) {
    PlatformSide* side = bridge().side;
    if (!side) {
        logMissing("cpp_action_retstring", "(ILjava/lang/String;)Ljava/lang/String;", action);
        return std::string();
    }
    std::string answer;
    if (!side->actionRetString(action, argument, answer)) return std::string();
    return answer;
}

// --- The pending callback ---------------------------------------------------------------------

void QXUtils::clearActionCallback() {
    bridge().callback = nullptr;
    bridge().callbackOwner = nullptr;
}

bool QXUtils::clearActionCallback(const void* owner) {
    BridgeState& b = bridge();
    if (!owner || !b.callback || b.callbackOwner != owner) return false;
    clearActionCallback();
    return true;
}

bool QXUtils::hasActionCallback() { return static_cast<bool>(bridge().callback); }

bool QXUtils::handleActionCallback() {
    if (bridge().storedAction != ACTION_RESTORE_VOLUME) return false;
    if (!getIsBGMusicMute()) setBackgroundMusicVolume(getBackgroundMusicVolume());
    if (!getIsEffectMute()) ze::AudioEngine::getInstance()->setVolumeFactorExcept(1.0f, getBackgroundMusicId());
    return true;
}

void QXUtils::delayExecute(float delay, const std::function<void(float)>& fn) {
    QXUtilsTimer::delayExecute(delay, fn);
}

// --- The timer ----------------------------------------------------------------------------------

QXUtilsTimer* QXUtilsTimer::getInstance() {
    // Made on first need and kept for the whole run (its first reference is never
    // given back).
    static QXUtilsTimer* instance = new QXUtilsTimer();
    return instance;
}

void QXUtilsTimer::start() {
    // Scheduling the key again while a delivery is pending keeps that one entry.
    ze::Scheduler::getInstance()->schedule([this](float dt) { onTimer(dt); }, this, 0.0f, 0, 0.0f, false,
                                           kDeliveryKey);
}

void QXUtilsTimer::onTimer(float) {
    BridgeState& b = bridge();
    // Copies: the callback may ask again (replacing the pending callback) and new
    // answers may arrive while it runs.
    const QXUtils::ActionCallback callback = b.callback;
    const int result = b.storedResult;
    const std::string data = b.storedData;
    dropStoredData();
    if (callback) callback(result, data);
}

void QXUtilsTimer::execute(float delay, const std::function<void(float)>& fn) {
    const std::string key = kExecuteKeyPrefix + std::to_string(++bridge().timerKeyCounter);
    ze::Scheduler::getInstance()->schedule(fn, this, 0.0f, 0, delay, false, key);
}

void QXUtilsTimer::delayExecute(float delay, const std::function<void(float)>& fn) {
    getInstance()->execute(delay, fn);
}

// --- Native entries -----------------------------------------------------------------------------

extern "C" JNIEXPORT void JNICALL Java_qx_utils_QXUtils_cppcallback(JNIEnv* env, jclass, jint result, jstring data,
                                                                    jint action) {
    // The data is copied on the calling thread, whose environment it belongs to;
    // a memory warning does not read it.
    std::string text = result == QXUtils::RESULT_MEMORY_WARNING ? std::string() : QXJniStrings::fromJava(env, data);
    if (ze::isRenderThread()) {
        takeAnswer(result, text, action);
        return;
    }
    ze::runOnRenderThread([result, text = std::move(text), action] { takeAnswer(result, text, action); });
}

extern "C" JNIEXPORT jstring JNICALL Java_qx_utils_QXUtils_javaActionRetString(JNIEnv* env, jclass, jint) {
    return env ? env->NewStringUTF("") : nullptr;
}

// --- Restart ----------------------------------------------------------------------------------------

void QXUtils::resetPlatformState() {
    BridgeState& b = bridge();
    PlatformSide* side = b.side;
    b = BridgeState();
    b.side = side;
    ze::Scheduler::getInstance()->unscheduleAllForTarget(QXUtilsTimer::getInstance());
    resetServiceState();
    resetClickGuards();
}
