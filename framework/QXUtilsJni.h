#pragma once
// The native entries that the platform side calls, exported under the names its
// class "qx/utils/QXUtils" declares as native. The platform side calls them on
// the render thread; an answer sent from any other thread is copied and handed
// to the render thread, where it is taken in at the start of the next frame.
//
// With a JDK the standard jni.h is used; without one, a private declaration of
// the few types involved (the build defines ZOO_HAVE_JNI when a JDK was found).

#if defined(ZOO_HAVE_JNI) && ZOO_HAVE_JNI
#include <jni.h>
#else
#include "framework/QXJniTypes.h"
#endif

extern "C" {

// An answer: result code 15 purges the textures no node uses; action 56 fires the
// custom event named by the data before its first comma, with the rest as a
// ze::Value string; action 76 restores the music volume and the effect volume
// factor (each unless muted); anything else reaches the pending answer callback
// one scheduler tick later, the newest answer replacing an undelivered one.
// Strings cross as UTF-16 (framework/QXJniStrings.h).
JNIEXPORT void JNICALL Java_qx_utils_QXUtils_cppcallback(JNIEnv* env, jclass cls, jint result, jstring data,
                                                         jint action);

// The platform side's string query: a new string, "" for every action.
JNIEXPORT jstring JNICALL Java_qx_utils_QXUtils_javaActionRetString(JNIEnv* env, jclass cls, jint action);

}
