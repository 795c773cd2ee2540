/*
 * Sends the library's three kinds of action call to static Java methods through JNI. Each send
 * takes the same path: get the calling thread's environment, look up the class and method, build
 * the argument string, make the call, then clear what Java threw. A failure at one step ends the
 * send there, and scoped wrappers release the references already made. No Java reference is kept
 * between calls, so the object's state is just the VM pointer, the class name and the installed
 * flag.
 */
#include "platform/JniPlatform.h"

#include <pthread.h>

#include <utility>

#include "engine/base/Log.h"
#include "framework/QXJniStrings.h"

namespace zoo::platform {
namespace {

constexpr const char* kTag = "QXUtils";
constexpr jint kJniVersion = JNI_VERSION_1_6;

// A local reference, deleted when it goes out of scope.
template <class T>
class Local {
public:
    Local(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~Local() {
        // DeleteLocalRef is one of the JNI calls allowed while an exception is pending, so an
        // early return may unwind through here.
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    // A copy would delete the same reference a second time.
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;
    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    JNIEnv* env_;
    T ref_;
};

// The JDK's jni.h takes the environment's address as void**, the phone's as
// JNIEnv**; this converts to either.
struct EnvAddress {
    JNIEnv** env;
    operator void**() const { return reinterpret_cast<void**>(env); }
    operator JNIEnv**() const { return env; }
};

// Threads attached here are detached when they end: the key's value is the VM.
pthread_key_t detachKey() {
    // The static is initialised once even when threads race, so they share one key. A key's
    // destructor runs at thread end for non-null values alone, so threads that the VM knew
    // beforehand are not detached by it.
    static const pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, [](void* vm) { static_cast<JavaVM*>(vm)->DetachCurrentThread(); });
        return k;
    }();
    return key;
}

// The pending exception's description ("java.lang.IllegalStateException: no"),
// the exception cleared. Its own toString() may throw: that is cleared too.
std::string takeException(JNIEnv* env) {
    // The reference must be taken before the clear, and the clear must come before GetObjectClass:
    // most JNI calls are not allowed while an exception is pending.
    Local<jthrowable> thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    if (!thrown) return "an exception";
    Local<jclass> type(env, env->GetObjectClass(thrown.get()));
    jmethodID toString = type ? env->GetMethodID(type.get(), "toString", "()Ljava/lang/String;") : nullptr;
    if (!toString) {
        // A failed GetMethodID leaves its own exception pending, which would spoil the caller's
        // next JNI call.
        env->ExceptionClear();
        return "an exception";
    }
    Local<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(thrown.get(), toString)));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return "an exception";
    }
    return QXJniStrings::fromJava(env, text.get());
}

// Logs and clears an exception the method threw; true when there was one.
bool clearThrown(JNIEnv* env, const std::string& className, const char* method, int action) {
    if (!env->ExceptionCheck()) return false;
    const std::string what = takeException(env);
    ze::logWrite(ze::LogLevel::Error, kTag, "%s.%s threw %s at action %d; cleared", className.c_str(), method,
                 what.c_str(), action);
    return true;
}

// The platform class and one of its static methods, looked up anew; the class
// reference is null (and the lookup's exception logged and cleared) when either
// is missing.
struct StaticMethod {
    StaticMethod(JNIEnv* env, const std::string& className, const char* name, const char* signature, int action)
        : type(env, env->FindClass(className.c_str())) {
        // Skipped without a class, as FindClass has then left an exception pending. id stays null
        // in both failures, so testing id alone covers the class too.
        if (type) id = env->GetStaticMethodID(type.get(), name, signature);
        if (id) return;
        const std::string what = env->ExceptionCheck() ? takeException(env) : std::string("nothing");
        ze::logWrite(ze::LogLevel::Error, kTag, "%s.%s %s not found (%s), action %d not sent", className.c_str(),
                     name, signature, what.c_str(), action);
    }
    explicit operator bool() const { return id != nullptr; }

    Local<jclass> type;
    jmethodID id = nullptr;
};

// The argument as a Java string; null (logged, cleared) when none can be made.
jstring argumentOf(JNIEnv* env, const std::string& argument, const std::string& className, const char* method,
                   int action) {
    jstring text = QXJniStrings::toJava(env, argument);
    // A null with no exception pending is returned unlogged; the callers stop on null in both
    // cases.
    if (!text && env->ExceptionCheck()) {
        const std::string what = takeException(env);
        ze::logWrite(ze::LogLevel::Error, kTag, "%s.%s: no argument string (%s), action %d not sent",
                     className.c_str(), method, what.c_str(), action);
    }
    return text;
}

} // namespace

JniPlatform::JniPlatform(JavaVM* vm, std::string className) : vm_(vm), className_(std::move(className)) {}

JniPlatform::~JniPlatform() { uninstall(); }

void JniPlatform::install() {
    QXUtils::setPlatformSide(this);
    installed_ = true;
}

void JniPlatform::uninstall() {
    // If another platform side has been installed since, it stays in place.
    if (installed_ && QXUtils::getPlatformSide() == this) QXUtils::setPlatformSide(nullptr);
    installed_ = false;
}

JNIEnv* JniPlatform::environment() const {
    if (!vm_) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = vm_->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (got == JNI_OK) return env;
    if (got == JNI_EDETACHED) {
        JavaVMAttachArgs args{kJniVersion, const_cast<char*>("zoo-native"), nullptr};
        if (vm_->AttachCurrentThreadAsDaemon(EnvAddress{&env}, &args) == JNI_OK && env) {
            // Reached just by threads attached here. The non-null value is what makes the key's
            // destructor detach them at thread end.
            pthread_setspecific(detachKey(), vm_);
            return env;
        }
    }
    ze::logWrite(ze::LogLevel::Error, kTag, "no JNI environment for this thread (%d); the call is not sent",
                 static_cast<int>(got));
    return nullptr;
}

void JniPlatform::actionVoid(int action, const std::string& argument) {
    constexpr const char* kMethod = "cpp_actionvoid";
    JNIEnv* env = environment();
    if (!env) return;
    StaticMethod method(env, className_, kMethod, "(ILjava/lang/String;)V", action);
    if (!method) return;
    // Declared after the method lookup, so it is released before the class reference.
    Local<jstring> text(env, argumentOf(env, argument, className_, kMethod, action));
    if (!text) return;
    // The call is variadic, so the compiler checks nothing: the arguments must match the
    // signature's order and types, hence the jint cast.
    env->CallStaticVoidMethod(method.type.get(), method.id, static_cast<jint>(action), text.get());
    clearThrown(env, className_, kMethod, action);
}

void JniPlatform::actionVoidCallback(int action, int tag, const std::string& argument) {
    constexpr const char* kMethod = "cpp_actionvoid_callback";
    JNIEnv* env = environment();
    if (!env) return;
    StaticMethod method(env, className_, kMethod, "(IILjava/lang/String;)V", action);
    if (!method) return;
    Local<jstring> text(env, argumentOf(env, argument, className_, kMethod, action));
    if (!text) return;
    env->CallStaticVoidMethod(method.type.get(), method.id, static_cast<jint>(action), static_cast<jint>(tag),
                              text.get());
    clearThrown(env, className_, kMethod, action);
}

bool JniPlatform::actionRetString(int action, const std::string& argument, std::string& answer) {
    constexpr const char* kMethod = "cpp_action_retstring";
    // Emptied first, so each false return below leaves an empty answer rather than the caller's
    // old text.
    answer.clear();
    JNIEnv* env = environment();
    if (!env) return false;
    StaticMethod method(env, className_, kMethod, "(ILjava/lang/String;)Ljava/lang/String;", action);
    if (!method) return false;
    Local<jstring> text(env, argumentOf(env, argument, className_, kMethod, action));
    if (!text) return false;
    Local<jstring> result(env, static_cast<jstring>(env->CallStaticObjectMethod(
                                   method.type.get(), method.id, static_cast<jint>(action), text.get())));
    // The exception test comes first, so it is cleared even when the result is null. A Java null
    // gives false, whereas an empty Java string gives true with an empty answer.
    if (clearThrown(env, className_, kMethod, action) || !result) return false;
    answer = QXJniStrings::fromJava(env, result.get());
    return true;
}

} // namespace zoo::platform
