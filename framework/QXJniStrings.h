#pragma once
// Strings across the platform bridge. The library's texts are UTF-8; Java's
// strings are UTF-16, and the environment's "UTF" functions speak Java's
// modified UTF-8 (NUL as C0 80, a character beyond the basic plane as two
// 3-byte surrogates), which is not UTF-8. So every string crosses as UTF-16:
// NewString and GetStringRegion, converted here.
//
// Malformed input never fails: each maximal ill-formed part of a UTF-8 text
// (a stray continuation byte, a cut-off sequence, an overlong form, an encoded
// surrogate, a value above U+10FFFF) becomes one U+FFFD, and so does an
// unpaired surrogate of a Java string. Well-formed text crosses unchanged both
// ways, NUL characters included.
//
// Used by the bridge's native entries, the JNI platform side and the desktop
// stand-in's strings. Any thread (the environment must be the calling thread's).

#include <string>

#include "framework/QXUtilsJni.h"

class QXJniStrings {
public:
    static std::u16string utf8ToUtf16(const std::string& text);
    static std::string utf16ToUtf8(const char16_t* chars, size_t length);
    static std::string utf16ToUtf8(const std::u16string& text) { return utf16ToUtf8(text.data(), text.size()); }

    // A copy of a Java string as UTF-8; "" for a null string or environment.
    static std::string fromJava(JNIEnv* env, jstring text);
    // A new local reference to a Java string holding the text; null when the
    // environment cannot make one (an exception is then pending) or the text is
    // longer than a Java string can be (logged).
    static jstring toJava(JNIEnv* env, const std::string& text);
};
