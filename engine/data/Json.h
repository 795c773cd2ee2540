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

    // The first member whose name equals `name` ignoring ASCII case.
    JsonValue member(const char* name) const { return name ? memberNamed(name, std::strlen(name)) : JsonValue(); }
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
        return key ? stringNamed(key, std::strlen(key), defaultValue) : defaultValue;
    }
    int getInt(const char* key, int defaultValue = 0) const {
        return key ? intNamed(key, std::strlen(key), defaultValue) : defaultValue;
    }
    float getFloat(const char* key, float defaultValue = 0.0f) const {
        return key ? floatNamed(key, std::strlen(key), defaultValue) : defaultValue;
    }
    double getDouble(const char* key, double defaultValue = 0.0) const {
        return member(key).asDouble(defaultValue);
    }
    // True when the member is the literal true.
    bool isTrue(const char* key) const { return member(key).isTrue(); }
    // The default when the member is absent; else whether it is the literal true.
    bool getBool(const char* key, bool defaultValue) const {
        return key ? boolNamed(key, std::strlen(key), defaultValue) : defaultValue;
    }

    // Both handles refer to the same value of the same document.
    bool operator==(const JsonValue& other) const { return node_ == other.node_; }
    bool operator!=(const JsonValue& other) const { return node_ != other.node_; }

private:
    friend class JsonDocument;
    friend struct JsonAccess;
    explicit JsonValue(const void* node) : node_(node) {}
    // member() for a name of `length` bytes (inline, so that the length of a
    // literal key is known where it is written).
    JsonValue memberNamed(const char* name, size_t length) const;
    // The getters on memberNamed, each one call.
    const char* stringNamed(const char* name, size_t length, const char* defaultValue) const;
    int intNamed(const char* name, size_t length, int defaultValue) const;
    float floatNamed(const char* name, size_t length, float defaultValue) const;
    bool boolNamed(const char* name, size_t length, bool defaultValue) const;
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
