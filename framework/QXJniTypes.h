#pragma once
// The few JNI declarations that the bridge's native entries and the desktop
// platform side use, for builds without a JDK. Only what those two need is
// declared: the handle types and the string functions of the environment (the
// UTF-16 ones the bridge converts through, the modified UTF-8 ones for "").

typedef int jint;
typedef jint jsize;
typedef unsigned char jboolean;
typedef unsigned short jchar;

class _jobject {};
class _jclass : public _jobject {};
class _jstring : public _jobject {};
typedef _jobject* jobject;
typedef _jclass* jclass;
typedef _jstring* jstring;

struct JNIEnv_;
typedef JNIEnv_ JNIEnv;

struct JNINativeInterface_ {
    jstring (*NewString)(JNIEnv* env, const jchar* chars, jsize length);
    jsize (*GetStringLength)(JNIEnv* env, jstring text);
    void (*GetStringRegion)(JNIEnv* env, jstring text, jsize start, jsize length, jchar* into);
    jstring (*NewStringUTF)(JNIEnv* env, const char* utf);
    const char* (*GetStringUTFChars)(JNIEnv* env, jstring text, jboolean* isCopy);
    void (*ReleaseStringUTFChars)(JNIEnv* env, jstring text, const char* utf);
    void (*DeleteLocalRef)(JNIEnv* env, jobject object);
};

struct JNIEnv_ {
    const JNINativeInterface_* functions;

    jstring NewString(const jchar* chars, jsize length) { return functions->NewString(this, chars, length); }
    jsize GetStringLength(jstring text) { return functions->GetStringLength(this, text); }
    void GetStringRegion(jstring text, jsize start, jsize length, jchar* into) {
        functions->GetStringRegion(this, text, start, length, into);
    }
    jstring NewStringUTF(const char* utf) { return functions->NewStringUTF(this, utf); }
    const char* GetStringUTFChars(jstring text, jboolean* isCopy) {
        return functions->GetStringUTFChars(this, text, isCopy);
    }
    void ReleaseStringUTFChars(jstring text, const char* utf) { functions->ReleaseStringUTFChars(this, text, utf); }
    void DeleteLocalRef(jobject object) { functions->DeleteLocalRef(this, object); }
};

#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL
