// The shared library's entries for the Java side. When the VM loads the
// library (System.loadLibrary("zoo")), JNI_OnLoad keeps the VM in the JNI
// platform side and installs that as the bridge's platform side, so the
// library's platform actions reach the static methods of "qx/utils/QXUtils".
// The library's start entry is the static native method startLibrary() of the
// Java class "qx/zoo/ZooLibrary": it makes the application object once; the
// engine's phone glue (the view, the frame loop, input and the moves to and
// from the background; not part of this project) then starts the engine and
// launches it. The bridge's own native entries are exported by the framework.
#include <jni.h>

#include "engine/base/Log.h"
#include "platform/JniPlatform.h"
#include "shell/GameApp.h"

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // Kept for the whole process, as the VM is.
    static zoo::platform::JniPlatform* side = new zoo::platform::JniPlatform(vm);
    side->install();
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_qx_zoo_ZooLibrary_startLibrary(JNIEnv*, jclass) {
    // The application object lives until the process ends.
    static GameApp* app = nullptr;
    if (app) {
        ze::logWrite(ze::LogLevel::Debug, "main", "the native library has started already");
        return;
    }
    app = startLibrary().release();
}

} // extern "C"
