// The Java test's host: the natives of the test class "qx/zoo/test/TestHost",
// in a library of their own (libzoo_testhost.so) over the game's shared
// library. It plays the part of the engine's phone glue for the test: starts
// the engine headless on a manual clock and launches the application object
// that the library's start entry made, steps frames, and calls the library's
// wrappers and bridge with texts given as UTF-8 bytes, so that both directions
// of the string conversion are checked against Java's own encoder. Everything
// runs on the Java thread that launched, the render thread, except
// callFromNativeThread.
#include <jni.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/data/Value.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "framework/QXJniStrings.h"
#include "framework/QXUtils.h"
#include "platform/JniPlatform.h"

namespace {

struct Answer {
    int result;
    std::string data;
};

struct Host {
    ze::ManualClock clock;
    std::unique_ptr<ze::LogCapture> log;
    std::vector<Answer> answers;
    std::vector<std::string> events;
};

Host& host() {
    static Host* h = new Host();
    return *h;
}

std::string bytesOf(JNIEnv* env, jbyteArray bytes) {
    if (!bytes) return std::string();
    const jsize length = env->GetArrayLength(bytes);
    std::string text(static_cast<size_t>(length), '\0');
    if (length > 0) env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(&text[0]));
    return text;
}

jbyteArray arrayOf(JNIEnv* env, const std::string& text) {
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(text.size()));
    if (bytes && !text.empty())
        env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()), reinterpret_cast<const jbyte*>(text.data()));
    return bytes;
}

QXUtils::ActionCallback recorder() {
    return [](int result, const std::string& data) { host().answers.push_back({result, data}); };
}

} // namespace

extern "C" {

// Its own, so that the VM does not find the game library's through this one's
// dependencies and run that a second time. The log is captured from here on,
// the start entry's line included.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    host().log = std::make_unique<ze::LogCapture>();
    return JNI_VERSION_1_6;
}

JNIEXPORT jboolean JNICALL Java_qx_zoo_test_TestHost_launch(JNIEnv* env, jclass, jstring resources, jstring data) {
    ze::Application* app = ze::Application::getInstance();
    if (!app) return JNI_FALSE;
    ze::EngineConfig config;
    config.clock = &host().clock;
    config.searchPaths = {QXJniStrings::fromJava(env, resources) + "/"};
    config.writablePath = QXJniStrings::fromJava(env, data);
    if (!ze::Engine::start(config)) return JNI_FALSE;
    app->initGLContextAttrs();
    return app->applicationDidFinishLaunching() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_qx_zoo_test_TestHost_shutdown(JNIEnv*, jclass) {
    ze::Engine::shutdown();
    host().log.reset();
}

JNIEXPORT void JNICALL Java_qx_zoo_test_TestHost_step(JNIEnv*, jclass, jint frames) {
    ze::Director::getInstance()->stepFrames(frames);
}

JNIEXPORT jlong JNICALL Java_qx_zoo_test_TestHost_frames(JNIEnv*, jclass) {
    return static_cast<jlong>(ze::Director::getInstance()->getTotalFrames());
}

JNIEXPORT jboolean JNICALL Java_qx_zoo_test_TestHost_logged(JNIEnv* env, jclass, jstring fragment) {
    return host().log && host().log->contains(QXJniStrings::fromJava(env, fragment)) ? JNI_TRUE : JNI_FALSE;
}

// One wrapper of the table, with the text in one of its fields.
JNIEXPORT void JNICALL Java_qx_zoo_test_TestHost_callWrapper(JNIEnv* env, jclass, jint which, jbyteArray bytes) {
    const std::string text = bytesOf(env, bytes);
    switch (which) {
    case 0: QXUtils::openURL(text); break;
    case 1: QXUtils::sendEMail("zoo@example.org", text.c_str(), "body", nullptr); break;
    case 2: QXUtils::umengEvent("visit", text.c_str(), "map"); break;
    case 3: QXUtils::showMessageYesNo("Zoo", text, 7, recorder()); break;
    case 4: QXUtils::showForParentDialog(text, "second"); break;
    case 5: QXUtils::callaction_retstr(QXUtils::ACTION_GET_FOLDER_FILES, text); break;
    default: break;
    }
}

// A string call; the answer as UTF-8 bytes.
JNIEXPORT jbyteArray JNICALL Java_qx_zoo_test_TestHost_query(JNIEnv* env, jclass, jint action, jbyteArray argument) {
    return arrayOf(env, QXUtils::callaction_retstr(action, bytesOf(env, argument)));
}

// Makes the recording callback the pending one (a yes/no box).
JNIEXPORT void JNICALL Java_qx_zoo_test_TestHost_requestAnswer(JNIEnv*, jclass, jint tag) {
    QXUtils::showMessageYesNo("Zoo", "Sure?", tag, recorder());
}

JNIEXPORT jint JNICALL Java_qx_zoo_test_TestHost_answerCount(JNIEnv*, jclass) {
    return static_cast<jint>(host().answers.size());
}

JNIEXPORT jint JNICALL Java_qx_zoo_test_TestHost_answerResult(JNIEnv*, jclass, jint index) {
    return index >= 0 && static_cast<size_t>(index) < host().answers.size() ? host().answers[index].result : -1;
}

JNIEXPORT jbyteArray JNICALL Java_qx_zoo_test_TestHost_answerData(JNIEnv* env, jclass, jint index) {
    const bool known = index >= 0 && static_cast<size_t>(index) < host().answers.size();
    return arrayOf(env, known ? host().answers[index].data : std::string());
}

// Records the values of the custom event `name`.
JNIEXPORT void JNICALL Java_qx_zoo_test_TestHost_listen(JNIEnv* env, jclass, jstring name) {
    const std::string event = QXJniStrings::fromJava(env, name);
    ze::EventDispatcher::getInstance()->addCustomEventListener(event, [](ze::EventCustom* e) {
        const auto* value = static_cast<const ze::Value*>(e->getUserData());
        host().events.push_back(value ? value->asString() : std::string("(none)"));
    });
}

JNIEXPORT jint JNICALL Java_qx_zoo_test_TestHost_eventCount(JNIEnv*, jclass) {
    return static_cast<jint>(host().events.size());
}

JNIEXPORT jbyteArray JNICALL Java_qx_zoo_test_TestHost_eventValue(JNIEnv* env, jclass, jint index) {
    const bool known = index >= 0 && static_cast<size_t>(index) < host().events.size();
    return arrayOf(env, known ? host().events[index] : std::string());
}

// A 4 x 4 texture in the cache that no node uses.
JNIEXPORT jboolean JNICALL Java_qx_zoo_test_TestHost_addUnusedTexture(JNIEnv* env, jclass, jstring key) {
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    if (!image->initWithSize(4, 4, false)) return JNI_FALSE;
    return ze::TextureCache::getInstance()->addImage(image.get(), QXJniStrings::fromJava(env, key)) ? JNI_TRUE
                                                                                                     : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_qx_zoo_test_TestHost_hasTexture(JNIEnv* env, jclass, jstring key) {
    return ze::TextureCache::getInstance()->getTextureForKey(QXJniStrings::fromJava(env, key)) ? JNI_TRUE : JNI_FALSE;
}

// What the platform side does while it holds the audio: every sound but the
// music at a fifth.
JNIEXPORT void JNICALL Java_qx_zoo_test_TestHost_duck(JNIEnv*, jclass) {
    ze::AudioEngine::getInstance()->setVolumeFactorExcept(0.2f, QXUtils::getBackgroundMusicId());
}

JNIEXPORT jfloat JNICALL Java_qx_zoo_test_TestHost_volumeFactor(JNIEnv*, jclass) {
    return ze::AudioEngine::getInstance()->volumeFactor();
}

// The installed platform side's void call from a thread the VM does not know.
JNIEXPORT void JNICALL Java_qx_zoo_test_TestHost_callFromNativeThread(JNIEnv* env, jclass, jint action,
                                                                      jbyteArray argument) {
    QXUtils::PlatformSide* side = QXUtils::getPlatformSide();
    if (!side) return;
    std::thread caller([side, action, text = bytesOf(env, argument)] { side->actionVoid(action, text); });
    caller.join();
}

// A platform side over another class, which may be missing or lack the
// methods: each kind of call once; the string call's answer as UTF-8 bytes.
JNIEXPORT jbyteArray JNICALL Java_qx_zoo_test_TestHost_callOtherClass(JNIEnv* env, jclass, jstring className) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK) return nullptr;
    zoo::platform::JniPlatform side(vm, QXJniStrings::fromJava(env, className));
    side.actionVoid(QXUtils::ACTION_OPEN_URL, "x");
    side.actionVoidCallback(QXUtils::ACTION_SHOW_MESSAGE_YES_NO, 1, "x");
    std::string answer = "unchanged";
    side.actionRetString(QXUtils::ACTION_GET_DEVICE_TYPE, "x", answer);
    return arrayOf(env, answer);
}

// Many calls of each kind within one native call, as frames in a loop make
// them: with -Xcheck:jni the VM warns when local references pile up.
JNIEXPORT void JNICALL Java_qx_zoo_test_TestHost_callMany(JNIEnv*, jclass, jint times) {
    for (jint i = 0; i < times; ++i) {
        QXUtils::callaction_retstr(QXUtils::ACTION_GET_DEVICE_TYPE, "many");
        QXUtils::callaction_void(QXUtils::ACTION_HIDE_ADS, "many");
        QXUtils::callaction_void_callback(QXUtils::ACTION_SHOW_MESSAGE_YES_NO, i, "many", recorder());
    }
}

} // extern "C"
