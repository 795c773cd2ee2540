#pragma once
// The JSON reader: a parsed tree (JsonDocument) and cheap handles into it
// (JsonValue). Safe on any thread: every document is independent, so each thread
// parses and reads its own trees.
//
//   auto doc = ze::JsonDocument::parseFile("game/json/p041_main.json");
//   if (!doc) return false;                        // already logged
//   ze::JsonValue tree = doc->root().member("nodeTree");
//   for (int i = 0; i < tree.size(); ++i) { tree.nameAt(i); tree.at(i); }
//   float x = tree.member("position").getFloat("x", 0.0f);
//
// Member lookup compares keys without regard to ASCII case and answers the first
// match in document order; duplicate members are kept, in order. A handle that
// refers to nothing (a missing member, an index past the end) answers false,
// zero sizes and the defaults, so lookups chain without checks.
// Handles and the strings they answer live as long as their document.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace ze {

enum class JsonType { Null, False, True, Number, String, Array, Object };

class JsonValue {
public:
    JsonValue() = default;

    // True when the handle refers to a value (a JSON null included).
    bool valid() const { return node_ != nullptr; }
    explicit operator bool() const { return node_ != nullptr; }

    // The value's type; Null for a handle that refers to nothing.
    JsonType type() const;
    bool isNull() const { return type() == JsonType::Null; }
    bool isTrue() const { return type() == JsonType::True; }
    bool isFalse() const { return type() == JsonType::False; }
    bool isNumber() const { return type() == JsonType::Number; }
    bool isString() const { return type() == JsonType::String; }
    bool isArray() const { return type() == JsonType::Array; }
    bool isObject() const { return type() == JsonType::Object; }

    // Children of an array or an object, in document order; 0 for other types.
    int size() const;
    // The index-th element of an array or member value of an object; refers to
    // nothing when the index is negative or past the end.
    JsonValue at(int index) const;
    // The name of an object's index-th member; nullptr for arrays, other types
    // and indices out of range.
    const char* nameAt(int index) const;

    // Asks the processor for the memory of an object's or array's members
    // (and of what the parse laid out just before them: its nested values and
    // long strings) ahead of reading them; nothing for other types. Readers of
    // large documents call it for the next sibling before they read the current
    // one, so that it is on hand when they reach it.
    void prefetch() const;

    // The first member whose name equals `name` ignoring ASCII case.
    JsonValue member(const char* name) const { return name ? memberNamed(Key(name)) : JsonValue(); }
    JsonValue member(const std::string& name) const { return member(name.c_str()); }
    bool hasMember(const char* name) const { return member(name).valid(); }

    // This value as a string (string values only), an int (numbers; reals
    // truncated toward zero, clamped to the int range), a float or a double
    // (numbers); any other type answers the default.
    const char* asString(const char* defaultValue = nullptr) const;
    int asInt(int defaultValue = 0) const;
    float asFloat(float defaultValue = 0.0f) const;
    double asDouble(double defaultValue = 0.0) const;

    // The same getters on the member found by member(key).
    const char* getString(const char* key, const char* defaultValue = nullptr) const {
        return key ? stringNamed(Key(key), defaultValue) : defaultValue;
    }
    int getInt(const char* key, int defaultValue = 0) const {
        return key ? intNamed(Key(key), defaultValue) : defaultValue;
    }
    float getFloat(const char* key, float defaultValue = 0.0f) const {
        return key ? floatNamed(Key(key), defaultValue) : defaultValue;
    }
    double getDouble(const char* key, double defaultValue = 0.0) const {
        return member(key).asDouble(defaultValue);
    }
    // True when the member is the literal true.
    bool isTrue(const char* key) const { return member(key).isTrue(); }
    // The default when the member is absent; else whether it is the literal true.
    bool getBool(const char* key, bool defaultValue) const {
        return key ? boolNamed(Key(key), defaultValue) : defaultValue;
    }

    // Both handles refer to the same value of the same document.
    bool operator==(const JsonValue& other) const { return node_ == other.node_; }
    bool operator!=(const JsonValue& other) const { return node_ != other.node_; }

private:
    friend class JsonDocument;
    friend struct JsonAccess;
    explicit JsonValue(const void* node) : node_(node) {}

    // A key as the lookup compares it: its bytes, its length and its first
    // eight bytes (zeros past its end) with A-Z lowered. Made inline where the
    // key is written, so that a literal key's length and folded prefix are
    // constants there.
    struct Key {
        explicit Key(const char* key) : name(key), length(std::strlen(key)), prefix(foldedPrefix(key, length)) {}
        const char* name;
        size_t length;
        uint64_t prefix;
    };
    // Two names of one length whose folded prefixes differ are different names
    // without regard to case; for names of eight bytes or less, equal folded
    // prefixes mean equal names. Byte order within the word is the machine's,
    // the same for every name.
    static uint64_t foldedPrefix(const char* name, size_t length) {
        // In fixed-size pieces: no call at run time, and a constant for a
        // literal key.
        unsigned char bytes[8] = {};
        if (length >= 8) {
            std::memcpy(bytes, name, 8);
        } else {
            size_t at = 0;
            if (length & 4) {
                std::memcpy(bytes, name, 4);
                at = 4;
            }
            if (length & 2) {
                std::memcpy(bytes + at, name + at, 2);
                at += 2;
            }
            if (length & 1) bytes[at] = static_cast<unsigned char>(name[at]);
        }
        uint64_t word;
        std::memcpy(&word, bytes, 8);
        // Per byte: 0x80 where the byte is an upper-case letter (no carry
        // crosses bytes: a byte's low seven bits plus at most 0x3f stay below
        // 0x100), moved to the case bit.
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        const uint64_t low = word & (kOnes * 0x7f);
        const uint64_t aboveA = low + kOnes * (0x80 - 'A');
        const uint64_t aboveZ = low + kOnes * (0x80 - 'Z' - 1);
        const uint64_t upper = aboveA & ~aboveZ & ~word & (kOnes * 0x80);
        return word | (upper >> 2);
    }
    friend struct JsonLookup;
    JsonValue memberNamed(const Key& key) const;
    // The getters on memberNamed, each one call.
    const char* stringNamed(const Key& key, const char* defaultValue) const;
    int intNamed(const Key& key, int defaultValue) const;
    float floatNamed(const Key& key, float defaultValue) const;
    bool boolNamed(const Key& key, bool defaultValue) const;
    const void* node_ = nullptr;
};

// Where and why a parse failed. The offset counts bytes of the text as given
// (a skipped byte-order mark included).
struct JsonError {
    size_t offset = 0;
    std::string message;
};

// A parsed tree; deleting it frees every value. Parsing is iterative, so deeply
// nested input cannot exhaust the stack.
class JsonDocument {
public:
    // Parses UTF-8 text; a leading byte-order mark is skipped. On failure answers
    // null and writes one log line with the offset and the message (also into
    // *error when given). `source` names the text in the log line.
    static std::unique_ptr<JsonDocument> parse(const std::string& text, JsonError* error = nullptr,
                                               const char* source = nullptr);
    static std::unique_ptr<JsonDocument> parse(const char* data, size_t size, JsonError* error = nullptr,
                                               const char* source = nullptr);
    // Reads the file through FileUtils (search paths apply), then parses it.
    static std::unique_ptr<JsonDocument> parseFile(const std::string& filename, JsonError* error = nullptr);

    virtual ~JsonDocument();
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    JsonValue root() const { return root_; }

protected:
    JsonDocument() = default;
    JsonValue root_;
};

} // namespace ze
