/*
 * Turns base64 text into bytes in one pass: each digit shifts six bits into an accumulator, a
 * fourth digit flushes three bytes, and a last group of two or three digits yields one or two
 * more.
 */
#include "engine/data/Base64.h"

namespace ze {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int base64Digit(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

bool decodeBase64(const char* text, std::string& out) {
    out.clear();
    // A null text counts as empty input and succeeds.
    if (!text) return true;
    unsigned bits = 0;
    int count = 0;
    int padding = 0;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (isBlank(static_cast<char>(c))) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int d = base64Digit(c);
        if (d < 0 || padding > 0) return false;   // no digits after the padding
        bits = (bits << 6) | static_cast<unsigned>(d);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    if (count == 1 || padding > 2) return false;
    // Two digits carry 12 bits, of which the low 4 are dropped: "QQ" is 16 and 16, so bits is 1040
    // and 1040 >> 4 is 65, 'A'.
    if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return true;
}

} // namespace ze
