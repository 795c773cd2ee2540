#pragma once
// The few JNI declarations that the bridge's native entries and the desktop
// platform side use, for builds without a JDK. Only what those two need is
// declared: the handle types and the four string functions of the environment.

typedef int jint;
typedef unsigned char jboolean;

class _jobject {};
class _jclass : public _jobject {};
class _jstring : public _jobject {};
typedef _jobject* jobject;
typedef _jclass* jclass;
typedef _jstring* jstring;

struct JNIEnv_;
typedef JNIEnv_ JNIEnv;

struct JNINativeInterface_ {
    jstring (*NewStringUTF)(JNIEnv* env, const char* utf);
    const char* (*GetStringUTFChars)(JNIEnv* env, jstring text, jboolean* isCopy);
    void (*ReleaseStringUTFChars)(JNIEnv* env, jstring text, const char* utf);
    void (*DeleteLocalRef)(JNIEnv* env, jobject object);
};

struct JNIEnv_ {
    const JNINativeInterface_* functions;

    jstring NewStringUTF(const char* utf) { return functions->NewStringUTF(this, utf); }
    const char* GetStringUTFChars(jstring text, jboolean* isCopy) {
        return functions->GetStringUTFChars(this, text, isCopy);
    }
    void ReleaseStringUTFChars(jstring text, const char* utf) { functions->ReleaseStringUTFChars(this, text, utf); }
    void DeleteLocalRef(jobject object) { functions->DeleteLocalRef(this, object); }
};

#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL
