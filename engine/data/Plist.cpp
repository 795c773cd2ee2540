/*
 * Turns XML property lists into Value trees and Value trees back into XML text. Reading goes from
 * file bytes through the checks in readPlistData to tinyxml2, then Reader walks the elements
 * recursively and builds the tree from the leaves up. A failure at any depth is logged where it is
 * found and passed up as false, so the caller gets a none value and not part of a tree. Writing
 * appends to one growing string, and each string is tested first to choose between escaped text
 * and base64. The functions share no mutable state; the tables are constants.
 */
#include "engine/data/Plist.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <system_error>

#include <tinyxml2.h>

#include "engine/base/Log.h"
#include "engine/data/Base64.h"
#include "engine/data/FileUtils.h"

namespace ze {
namespace {

using tinyxml2::XMLElement;

// The four characters XML counts as white space. Number parsing trims them, and appendEscaped uses
// the same set to spot text the XML reader would drop.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Null text, which an empty element gives, becomes an empty string; both number parsers refuse
// that.
std::string trimmed(const char* text) {
    if (!text) return {};
    const char* b = text;
    const char* e = text + std::strlen(text);
    while (b < e && isBlank(*b)) ++b;
    while (e > b && isBlank(e[-1])) --e;
    return std::string(b, e);
}

// Accepts one optional sign, then decimal digits or 0x and hex digits, and nothing after them:
// "-0x10" gives -16, "12a" is refused. `out` is set only on success.
bool parseInteger(const std::string& s, Value& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    bool negative = false;
    // The sign is taken here because from_chars accepts no plus, and no minus for an unsigned
    // type. A second sign therefore fails.
    if (b < e && (*b == '+' || *b == '-')) negative = *b++ == '-';
    int base = 10;
    // At least one character must follow the prefix; a bare "0x" stays decimal, stops at the x and
    // is refused.
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
        base = 16;
        b += 2;
    }
    unsigned long long magnitude = 0;
    auto r = std::from_chars(b, e, magnitude, base);
    if (b == e || r.ptr != e) return false;
    // Past 64 bits from_chars still consumes all the digits but leaves magnitude unchanged, so the
    // value becomes 2^64 as a double, with the sign.
    if (r.ec == std::errc::result_out_of_range) {
        out = Value(negative ? -1.8446744073709552e19 : 1.8446744073709552e19);
        return true;
    }
    if (r.ec != std::errc()) return false;
    if (!negative && magnitude <= static_cast<unsigned long long>(INT_MAX)) {
        out = Value(static_cast<int>(magnitude));
    } else if (negative && magnitude <= static_cast<unsigned long long>(INT_MAX) + 1ull) {
        // INT_MIN has a magnitude one above INT_MAX (2147483648), which int cannot hold, so the
        // negation is done in long long.
        out = Value(static_cast<int>(-static_cast<long long>(magnitude)));
    } else {
        // Outside the int range, 3000000000 for example, the number becomes a double; magnitudes
        // above 2^53 may be rounded.
        double d = static_cast<double>(magnitude);
        out = Value(negative ? -d : d);
    }
    return true;
}

// from_chars ignores the locale, so the decimal separator is a point everywhere. Unlike an
// integer, a real beyond the range of double is refused.
bool parseReal(const std::string& s, Value& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b < e && *b == '+') ++b;
    double d = 0.0;
    auto r = std::from_chars(b, e, d);
    if (b == e || r.ptr != e || r.ec != std::errc()) return false;
    out = Value(d);
    return true;
}

class Reader {
public:
    explicit Reader(const char* source) : source_(source ? source : "data") {}

    // Returns false in every case, so that a caller can log and give up in one statement. Callers
    // further up pass the false on without logging again, which keeps it to one line per document.
    bool fail(const char* what, const XMLElement* at) {
        ZE_LOG("readPlist: %s: %s (line %d)", source_, what, at ? at->GetLineNum() : 0);
        return false;
    }

    bool read(const XMLElement* e, Value& out, int depth) {
        // The XML parser already bounds the depth; this keeps the recursion bounded too.
        if (depth > 256) return fail("nested too deeply", e);
        const char* name = e->Name();
        if (std::strcmp(name, "dict") == 0) {
            ValueMap map;
            // Each pass consumes a key and the element after it; `k = v` at the end lets the
            // loop's own step move on to the next key.
            for (const XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
                if (std::strcmp(k->Name(), "key") != 0) return fail("a dict entry without a key", k);
                const XMLElement* v = k->NextSiblingElement();
                if (!v) return fail("a key without a value", k);
                if (std::strcmp(v->Name(), "key") == 0) return fail("a key without a value", k);
                Value item;
                if (!read(v, item, depth + 1)) return false;
                const char* keyText = k->GetText();
                // A repeated key overwrites the earlier value, so the last one wins. An empty
                // <key/> has null text and is stored under "".
                map[keyText ? keyText : ""] = std::move(item);
                k = v;
            }
            out = Value(std::move(map));
        } else if (std::strcmp(name, "array") == 0) {
            ValueVector vec;
            for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                // The child is read straight into its slot. Nested arrays fill vectors of their
                // own, so the reference to back() stays good during the call.
                vec.emplace_back();
                if (!read(c, vec.back(), depth + 1)) return false;
            }
            out = Value(std::move(vec));
        } else if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            // Dates and decoded data become ordinary strings, so the element type is not
            // remembered: a date is written back as <string>.
            const char* t = e->GetText();
            out = Value(t ? t : "");
        } else if (std::strcmp(name, "integer") == 0) {
            if (!parseInteger(trimmed(e->GetText()), out)) return fail("a bad integer", e);
        } else if (std::strcmp(name, "real") == 0) {
            if (!parseReal(trimmed(e->GetText()), out)) return fail("a bad real", e);
        } else if (std::strcmp(name, "true") == 0) {
            out = Value(true);
        } else if (std::strcmp(name, "false") == 0) {
            out = Value(false);
        } else if (std::strcmp(name, "data") == 0) {
            std::string bytes;
            if (!decodeBase64(e->GetText(), bytes)) return fail("bad base64 data", e);
            out = Value(std::move(bytes));
        } else {
            ZE_LOG("readPlist: %s: unknown element <%s> (line %d)", source_, name, e->GetLineNum());
            return false;
        }
        return true;
    }

private:
    const char* source_;
};

// ---- writing ----

void appendEscaped(std::string& out, const std::string& s) {
    // The XML reader drops text made of blanks only; a character reference for the
    // first blank keeps it.
    size_t start = 0;
    // Starts false for an empty string, so s[0] is read only when there is one. Two spaces come
    // out as "&#32; ".
    bool blanksOnly = !s.empty();
    for (char c : s) blanksOnly = blanksOnly && isBlank(c);
    if (blanksOnly) {
        out += "&#" + std::to_string(static_cast<int>(s[0])) + ";";
        start = 1;
    }
    for (char c : s.substr(start)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;   // a raw CR would read back as a line feed
        default: out += c; break;
        }
    }
}

// True when the text is valid UTF-8 without control characters other than tab,
// line feed and carriage return, i.e. when XML text can carry it.
bool fitsXmlText(const std::string& s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* e = p + s.size();
    while (p < e) {
        unsigned c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++p;
            continue;
        }
        int extra;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // The lead byte and all its continuation bytes must lie inside the string; this keeps the
        // loop below from reading past the end.
        if (e - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The smallest code point that needs each length, indexed by the number of continuation
        // bytes. It refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates, U+FFFE and
        // U+FFFF are refused because XML does not allow them.
        static const unsigned minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE ||
            cp == 0xFFFF)
            return false;
        p += extra + 1;
    }
    return true;
}

void appendBase64(std::string& out, const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // Three bytes make 24 bits, written as four 6-bit digits from the top: "abc" is 0x616263,
    // giving 24, 22, 9, 35, or "YWJj".
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    // One byte left over fills two digits and takes two pads ("a" gives "YQ=="); two bytes fill
    // three digits and take one pad.
    if (i + 1 == bytes.size()) {
        unsigned v = b[i] << 16;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        unsigned v = (b[i] << 16) | (b[i + 1] << 8);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += '=';
    }
}

// Expects `out` to be at the start of a line and leaves it there after the closing newline.
// Children go one tab deeper than their container.
void writeValue(std::string& out, const Value& v, int depth) {
    std::string indent(static_cast<size_t>(depth), '\t');
    out += indent;
    switch (v.getType()) {
    case Value::Type::None: out += "<string></string>\n"; break;
    case Value::Type::Bool: out += v.asBool() ? "<true/>\n" : "<false/>\n"; break;
    case Value::Type::Int: out += "<integer>" + v.asString() + "</integer>\n"; break;
    case Value::Type::Float:
    case Value::Type::Double: out += "<real>" + v.asString() + "</real>\n"; break;
    case Value::Type::String: {
        const std::string s = v.asString();
        // The choice rests on the bytes alone, so data that was read in and happens to be valid
        // text goes out as <string>.
        if (fitsXmlText(s)) {
            out += "<string>";
            appendEscaped(out, s);
            out += "</string>\n";
        } else {
            out += "<data>";
            appendBase64(out, s);
            out += "</data>\n";
        }
        break;
    }
    case Value::Type::Vector:
        if (v.asValueVector().empty()) {
            out += "<array/>\n";
            break;
        }
        out += "<array>\n";
        for (const Value& item : v.asValueVector()) writeValue(out, item, depth + 1);
        out += indent + "</array>\n";
        break;
    case Value::Type::Map:
        if (v.asValueMap().empty()) {
            out += "<dict/>\n";
            break;
        }
        out += "<dict>\n";
        for (const auto& entry : v.asValueMap()) {
            // The value is skipped together with its key, since Reader::read rejects a dict whose
            // keys and values do not alternate.
            if (!fitsXmlText(entry.first)) {
                ZE_LOG("writePlistText: a key that XML cannot hold is left out (%zu bytes)", entry.first.size());
                continue;
            }
            out += indent + "\t<key>";
            appendEscaped(out, entry.first);
            out += "</key>\n";
            writeValue(out, entry.second, depth + 1);
        }
        out += indent + "</dict>\n";
        break;
    }
}

} // namespace

Value readPlistData(const char* data, size_t size, const char* source) {
    const char* name = source ? source : "data";
    if (!data || size == 0) {
        ZE_LOG("readPlist: %s: empty document", name);
        return {};
    }
    // Tested before the XML parse so that the log names the real cause and not malformed XML.
    if (size >= 6 && std::memcmp(data, "bplist", 6) == 0) {
        ZE_LOG("readPlist: %s: binary property lists are not supported", name);
        return {};
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS) {
        ZE_LOG("readPlist: %s: malformed XML: %s", name, doc.ErrorStr());
        return {};
    }
    const XMLElement* plist = doc.RootElement();
    if (!plist || std::strcmp(plist->Name(), "plist") != 0) {
        ZE_LOG("readPlist: %s: the root element is not <plist>", name);
        return {};
    }
    const XMLElement* top = plist->FirstChildElement();
    // Exactly one element may stand inside <plist>; a second one beside it is refused, not
    // ignored.
    if (!top || (std::strcmp(top->Name(), "dict") != 0 && std::strcmp(top->Name(), "array") != 0) ||
        top->NextSiblingElement()) {
        ZE_LOG("readPlist: %s: the plist does not hold one dict or array", name);
        return {};
    }
    Reader reader(name);
    Value root;
    if (!reader.read(top, root, 0)) return {};
    return root;
}

Value readPlistFile(const std::string& filename) {
    std::string bytes;
    if (!FileUtils::getInstance()->readFile(filename, bytes)) return {};   // logged there
    return readPlistData(bytes.data(), bytes.size(), filename.c_str());
}

// Any value can be written, but readPlistData takes back only a map or a vector as the root.
std::string writePlistText(const Value& root) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

} // namespace ze
