#pragma once
// The phone's platform side: the library's platform actions sent to the static
// methods of the Java class "qx/utils/QXUtils" through JNI.
//
// Made once, when the Java virtual machine loads the shared library
// (JNI_OnLoad keeps the VM here and installs this object as the bridge's
// platform side). Every call looks the class and its method up by name and
// signature again, on the calling thread's environment: a thread the VM does
// not know yet is attached to it (as a daemon thread named "zoo-native") and
// detached when it ends. Texts cross as UTF-16 (framework/QXJniStrings.h),
// every local reference a call makes is released before it returns, and a
// missing class or method, or a Java exception thrown by the method, is logged
// and cleared: nothing is sent, or a string call answers "".
//
// Any thread; the bridge calls it on the render thread. Declared only when the
// build has a JDK's jni.h (ZOO_HAVE_JNI), as it needs the whole of JNI.

#include <string>

#include "framework/QXUtils.h"
#include "framework/QXUtilsJni.h"

#if defined(ZOO_HAVE_JNI) && ZOO_HAVE_JNI

namespace zoo::platform {

class JniPlatform : public QXUtils::PlatformSide {
public:
    static constexpr const char* kClass = "qx/utils/QXUtils";

    // className: the platform class's path (another one only in tests).
    explicit JniPlatform(JavaVM* vm, std::string className = kClass);
    ~JniPlatform() override;
    JniPlatform(const JniPlatform&) = delete;
    JniPlatform& operator=(const JniPlatform&) = delete;

    // Becomes the bridge's platform side; the destructor uninstalls it.
    void install();
    void uninstall();

    JavaVM* vm() const { return vm_; }
    // The calling thread's environment, attaching the thread when needed; null
    // (logged) when the VM refuses.
    JNIEnv* environment() const;

    // QXUtils::PlatformSide.
    void actionVoid(int action, const std::string& argument) override;
    void actionVoidCallback(int action, int tag, const std::string& argument) override;
    bool actionRetString(int action, const std::string& argument, std::string& answer) override;

private:
    JavaVM* vm_;
    std::string className_;
    bool installed_ = false;
};

} // namespace zoo::platform

#endif
