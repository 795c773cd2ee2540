#include "engine/data/Json.h"

#include <climits>
#include <cmath>
#include <cstring>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace ze {

using Node = rapidjson::Value;

struct JsonAccess {
    static JsonValue handle(const Node* node) { return JsonValue(node); }
    static const Node* node(const JsonValue& v) { return static_cast<const Node*>(v.node_); }
};

namespace {

const Node* nodeOf(const JsonValue& v) { return JsonAccess::node(v); }

// ASCII case-insensitive equality of two byte ranges of the same length.
bool equalsIgnoringCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + ('a' - 'A'));
        if (x != y) return false;
    }
    return true;
}

int clampToInt(const Node& n) {
    if (n.IsInt()) return n.GetInt();
    if (n.IsInt64()) return n.GetInt64() < 0 ? INT_MIN : INT_MAX;
    if (n.IsUint64()) return INT_MAX;
    double d = n.GetDouble();
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);   // truncation toward zero
}

// The document type; its base class keeps only the root handle.
class RapidDocument final : public JsonDocument {
public:
    rapidjson::Document dom;
    void bindRoot() { root_ = JsonAccess::handle(&dom); }
};

constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

} // namespace

JsonType JsonValue::type() const {
    const Node* n = nodeOf(*this);
    if (!n) return JsonType::Null;
    switch (n->GetType()) {
    case rapidjson::kNullType: return JsonType::Null;
    case rapidjson::kFalseType: return JsonType::False;
    case rapidjson::kTrueType: return JsonType::True;
    case rapidjson::kNumberType: return JsonType::Number;
    case rapidjson::kStringType: return JsonType::String;
    case rapidjson::kArrayType: return JsonType::Array;
    case rapidjson::kObjectType: return JsonType::Object;
    }
    return JsonType::Null;
}

int JsonValue::size() const {
    const Node* n = nodeOf(*this);
    if (!n) return 0;
    if (n->IsArray()) return static_cast<int>(n->Size());
    if (n->IsObject()) return static_cast<int>(n->MemberCount());
    return 0;
}

JsonValue JsonValue::at(int index) const {
    const Node* n = nodeOf(*this);
    if (!n || index < 0) return {};
    auto i = static_cast<rapidjson::SizeType>(index);
    if (n->IsArray()) return i < n->Size() ? JsonAccess::handle(&(*n)[i]) : JsonValue();
    if (n->IsObject())
        return i < n->MemberCount() ? JsonAccess::handle(&(n->MemberBegin() + i)->value) : JsonValue();
    return {};
}

const char* JsonValue::nameAt(int index) const {
    const Node* n = nodeOf(*this);
    if (!n || index < 0 || !n->IsObject()) return nullptr;
    auto i = static_cast<rapidjson::SizeType>(index);
    return i < n->MemberCount() ? (n->MemberBegin() + i)->name.GetString() : nullptr;
}

JsonValue JsonValue::member(const char* name) const {
    const Node* n = nodeOf(*this);
    if (!n || !name || !n->IsObject()) return {};
    size_t length = std::strlen(name);
    for (auto it = n->MemberBegin(), end = n->MemberEnd(); it != end; ++it) {
        if (it->name.GetStringLength() == length && equalsIgnoringCase(it->name.GetString(), name, length))
            return JsonAccess::handle(&it->value);
    }
    return {};
}

const char* JsonValue::asString(const char* defaultValue) const {
    const Node* n = nodeOf(*this);
    return n && n->IsString() ? n->GetString() : defaultValue;
}

int JsonValue::asInt(int defaultValue) const {
    const Node* n = nodeOf(*this);
    return n && n->IsNumber() ? clampToInt(*n) : defaultValue;
}

float JsonValue::asFloat(float defaultValue) const {
    const Node* n = nodeOf(*this);
    return n && n->IsNumber() ? static_cast<float>(n->GetDouble()) : defaultValue;
}

double JsonValue::asDouble(double defaultValue) const {
    const Node* n = nodeOf(*this);
    return n && n->IsNumber() ? n->GetDouble() : defaultValue;
}

bool JsonValue::getBool(const char* key, bool defaultValue) const {
    JsonValue m = member(key);
    return m.valid() ? m.isTrue() : defaultValue;
}

JsonDocument::~JsonDocument() = default;

std::unique_ptr<JsonDocument> JsonDocument::parse(const std::string& text, JsonError* error, const char* source) {
    const char* data = text.c_str();
    size_t size = text.size();
    size_t skipped = 0;
    if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
        static_cast<unsigned char>(data[2]) == 0xBF)
        skipped = 3;

    auto fail = [&](size_t offset, const char* message) -> std::unique_ptr<JsonDocument> {
        ZE_LOG("JsonDocument::parse: %s: error at offset %zu: %s", source ? source : "text", offset, message);
        if (error) {
            error->offset = offset;
            error->message = message;
        }
        return nullptr;
    };

    auto doc = std::make_unique<RapidDocument>();
    rapidjson::StringStream stream(data + skipped);
    doc->dom.ParseStream<kParseFlags>(stream);
    if (doc->dom.HasParseError())
        return fail(doc->dom.GetErrorOffset() + skipped, rapidjson::GetParseError_En(doc->dom.GetParseError()));
    // The parser stops at the first NUL byte; one inside the text would hide
    // whatever follows it.
    size_t consumed = skipped + stream.Tell();
    if (consumed != size) return fail(consumed, "NUL byte in the text.");
    doc->bindRoot();
    return doc;
}

std::unique_ptr<JsonDocument> JsonDocument::parse(const char* data, size_t size, JsonError* error,
                                                  const char* source) {
    return parse(std::string(data ? data : "", data ? size : 0), error, source);
}

std::unique_ptr<JsonDocument> JsonDocument::parseFile(const std::string& filename, JsonError* error) {
    std::string text;
    if (!FileUtils::getInstance()->readFile(filename, text)) {   // logged there
        if (error) {
            error->offset = 0;
            error->message = "cannot read the file";
        }
        return nullptr;
    }
    return parse(text, error, filename.c_str());
}

} // namespace ze
