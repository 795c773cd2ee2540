/*
 * Converts text between UTF-8 and UTF-16 and wraps both conversions in the JNI calls that read and
 * make Java strings. fromJava copies the string's units into its own buffer and passes them to
 * utf16ToUtf8; toJava runs utf8ToUtf16 first and checks the length before it asks for a new
 * string. Each converter works out one code point at a time and leaves the encoding of it to an
 * append helper. No state is kept between calls.
 */
#include "framework/QXJniStrings.h"

#include <limits>

#include "engine/base/Log.h"

namespace {

constexpr char16_t kReplacement = 0xfffd;

// Takes a code point up to 0x10FFFF; beyond the basic plane it becomes a surrogate pair. U+1F600
// less 0x10000 is 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give DE00.
void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
}

// The lead byte marks the length and each later byte carries six bits. U+20AC takes the three-byte
// branch: 2 gives E2, 2 gives 82, 0x2C gives AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

} // namespace

std::u16string QXJniStrings::utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // Enough for any input: no byte yields more than one unit, since four bytes make at most a
    // pair.
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The continuation bytes a lead byte takes, and the range its first one
        // must lie in (which rules out overlong forms, surrogates and values
        // above U+10FFFF).
        int extra = 0;
        unsigned char low = 0x80, high = 0xbf;
        char32_t cp = 0;
        if (lead >= 0xc2 && lead <= 0xdf) {
            extra = 1, cp = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            extra = 2, cp = lead & 0x0f;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            extra = 3, cp = lead & 0x07;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool whole = true;
        for (int k = 0; k < extra; ++k, ++j) {
            // The 0 only stands in past the end, so a cut-off sequence never reads beyond the
            // text.
            const unsigned char next = j < n ? static_cast<unsigned char>(text[j]) : 0;
            if (j >= n || next < low || next > high) {
                whole = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3f);
            // Only the first continuation byte has a narrowed range; the later ones take the full
            // 80 to BF.
            low = 0x80, high = 0xbf;
        }
        // A broken sequence is replaced as far as it was well formed; the byte
        // that broke it starts afresh.
        if (whole)
            appendUtf16(out, cp);
        else
            out.push_back(kReplacement);
        // j is at least i + 1, so the loop moves on even after a failure. E2 82 41 gives one
        // U+FFFD, then 41 is read again as "A".
        i = j;
    }
    return out;
}

std::string QXJniStrings::utf16ToUtf8(const char16_t* chars, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = chars[i];
        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < length && chars[i + 1] >= 0xdc00 && chars[i + 1] <= 0xdfff) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xd800) << 10) + (chars[i + 1] - 0xdc00));
            ++i;
        } else if (unit >= 0xd800 && unit <= 0xdfff) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string QXJniStrings::fromJava(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const jsize length = env->GetStringLength(text);
    if (length <= 0) return std::string();
    std::u16string chars(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&chars[0]));
    return utf16ToUtf8(chars);
}

jstring QXJniStrings::toJava(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    const std::u16string chars = utf8ToUtf16(text);
    // jsize is signed, so the size is checked before the cast below could turn it negative.
    if (chars.size() > static_cast<size_t>(std::numeric_limits<jsize>::max())) {
        ze::logWrite(ze::LogLevel::Error, "QXUtils", "a text of %zu bytes is too long for a Java string", text.size());
        return nullptr;
    }
    return env->NewString(reinterpret_cast<const jchar*>(chars.data()), static_cast<jsize>(chars.size()));
}
