#include "engine/data/Json.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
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

struct JsonLookup {
    using Key = JsonValue::Key;
    static uint64_t foldedPrefix(const char* name, size_t length) { return JsonValue::foldedPrefix(name, length); }
};

namespace {

const Node* nodeOf(const JsonValue& v) { return JsonAccess::node(v); }

// ASCII case-insensitive equality of two bytes.
inline bool equalIgnoringCase(char a, char b) {
    const unsigned x = static_cast<unsigned char>(a);
    const unsigned y = static_cast<unsigned char>(b);
    // Different bytes are equal only as the two cases of one letter.
    return x == y || ((x ^ y) == 0x20u && (x | 0x20u) - 'a' < 26u);
}

// ASCII case-insensitive equality of two byte ranges of the same length.
inline bool equalsIgnoringCase(const char* a, const char* b, size_t n) {
    if (n == 0) return true;
    // Names that share a beginning mostly differ at the end ("ScaleX", "ScaleY").
    if (!equalIgnoringCase(a[n - 1], b[n - 1])) return false;
    size_t i = 0;
    // Names mostly come in the key's own case: eight bytes at a time while equal.
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
    }
    for (; i + 1 < n; ++i)
        if (!equalIgnoringCase(a[i], b[i])) return false;
    return true;
}

// --- Member lookup -----------------------------------------------------------------
//
// The first member whose name equals the key without regard to case answers.
// Small objects are searched from the start. Larger ones (the nodes of scene
// documents: a dozen members or more, each asked for a few dozen keys, many of
// them absent) get an index on their first lookup that chains their members by
// the length of their names, in document order, so that a lookup compares only
// the names as long as the key, first match first. Each thread keeps the
// indexes of the last objects it searched; every document's destruction makes
// them all stale, since a later document may take the freed memory and its
// objects the same addresses. Objects too large for an index are searched.

constexpr rapidjson::SizeType kIndexedMembers = 8;
constexpr rapidjson::SizeType kMaxIndexedMembers = 64;
constexpr int kIndexesPerThread = 4;
// Names this long or longer share the last chain.
constexpr size_t kLengthChains = 32;
constexpr uint8_t kEndOfChain = 0xff;

std::atomic<uint64_t> g_documentsDestroyed{0};

using Key = JsonLookup::Key;

// Plain data, so that a thread reaches its indexes without a guard.
struct MemberIndex {
    struct Entry {
        uint64_t prefix;   // foldedPrefix of the name
        uint32_t length;
        uint8_t next;   // the next member whose name is in the same chain
    };
    const Node* object;
    uint64_t generation;
    uint8_t heads[kLengthChains];
    Entry entries[kMaxIndexedMembers];

    static size_t chainOf(size_t length) { return length < kLengthChains ? length : kLengthChains - 1; }

    // Out of line: once per object, and the lookups stay small.
    __attribute__((noinline)) void build(const Node* n, uint64_t currentGeneration) {
        std::memset(heads, kEndOfChain, sizeof heads);
        const auto first = n->MemberBegin();
        // From the last member back, so that each chain runs in document order.
        for (rapidjson::SizeType i = n->MemberCount(); i-- > 0;) {
            const Node& name = first[i].name;
            const uint32_t length = name.GetStringLength();
            uint8_t& head = heads[chainOf(length)];
            entries[i] = Entry{JsonLookup::foldedPrefix(name.GetString(), length), length, head};
            head = static_cast<uint8_t>(i);
        }
        object = n;
        generation = currentGeneration;
    }

    // Only the names whose length and folded prefix match the key's are read.
    const Node* find(const Key& key) const {
        const size_t length = key.length;
        for (uint8_t k = heads[chainOf(length)]; k != kEndOfChain;) {
            const Entry& e = entries[k];
            if (e.prefix == key.prefix && e.length == length) {
                const auto& member = object->MemberBegin()[k];
                if (length <= 8 || equalsIgnoringCase(member.name.GetString() + 8, key.name + 8, length - 8))
                    return &member.value;
            }
            k = e.next;
        }
        return nullptr;
    }
};

struct MemberIndexes {
    MemberIndex slots[kIndexesPerThread];
    int last;   // the slot that answered last
    int next;   // the slot the next index takes
};

thread_local MemberIndexes t_memberIndexes;

// Another object than the one asked last: its index among the thread's, or
// a new one. Out of line, so that the common case stays small.
__attribute__((noinline)) const Node* indexedMemberElsewhere(const Node* n, const Key& key, uint64_t generation) {
    MemberIndexes& indexes = t_memberIndexes;
    for (int slot = 0; slot < kIndexesPerThread; ++slot) {
        const MemberIndex& index = indexes.slots[slot];
        if (index.object == n && index.generation == generation) {
            indexes.last = slot;
            return index.find(key);
        }
    }
    // Slots are taken in turn.
    MemberIndex& index = indexes.slots[indexes.next];
    indexes.last = indexes.next;
    indexes.next = (indexes.next + 1) % kIndexesPerThread;
    index.build(n, generation);
    return index.find(key);
}

inline const Node* indexedMember(const Node* n, const Key& key) {
    const uint64_t generation = g_documentsDestroyed.load(std::memory_order_acquire);
    const MemberIndexes& indexes = t_memberIndexes;
    const MemberIndex& recent = indexes.slots[indexes.last];
    if (recent.object == n && recent.generation == generation) return recent.find(key);
    return indexedMemberElsewhere(n, key, generation);
}

const Node* scannedMember(const Node* n, const Key& key) {
    for (auto it = n->MemberBegin(), end = n->MemberEnd(); it != end; ++it)
        if (it->name.GetStringLength() == key.length && equalsIgnoringCase(it->name.GetString(), key.name, key.length))
            return &it->value;
    return nullptr;
}

// The member that answers `key`, or null; every named getter is one call of it.
inline const Node* findMember(const Node* n, const Key& key) {
    if (!n || !n->IsObject()) return nullptr;
    const rapidjson::SizeType count = n->MemberCount();
    return count >= kIndexedMembers && count <= kMaxIndexedMembers ? indexedMember(n, key) : scannedMember(n, key);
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
    // Before the tree's memory is freed: no thread may then find an index of
    // this document's objects for an object of a later one.
    ~RapidDocument() override { g_documentsDestroyed.fetch_add(1, std::memory_order_release); }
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

void JsonValue::prefetch() const {
    const Node* n = nodeOf(*this);
    if (!n) return;
    uintptr_t first;
    size_t bytes;
    if (n->IsObject() && n->MemberCount() > 0) {
        first = reinterpret_cast<uintptr_t>(&*n->MemberBegin());
        bytes = n->MemberCount() * sizeof(*n->MemberBegin());
    } else if (n->IsArray() && n->Size() > 0) {
        first = reinterpret_cast<uintptr_t>(n->Begin());
        bytes = n->Size() * sizeof(Node);
    } else {
        return;
    }
    // The parse stores a container's members when it closes, after those of
    // the containers nested in it and after its long strings: the values of a
    // scene document's node lie in the kilobyte before its members. A prefetch
    // never faults, so addresses outside the document are harmless.
    constexpr uintptr_t kLine = 64, kBefore = 1024, kMost = 2048;
    const uintptr_t from = (first - std::min<uintptr_t>(first, kBefore)) & ~(kLine - 1);
    const uintptr_t to = first + std::min<size_t>(bytes, kMost);
    for (uintptr_t p = from; p < to; p += kLine) __builtin_prefetch(reinterpret_cast<const void*>(p));
}

JsonValue JsonValue::memberNamed(const Key& key) const {
    const Node* found = findMember(nodeOf(*this), key);
    return found ? JsonAccess::handle(found) : JsonValue();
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

const char* JsonValue::stringNamed(const Key& key, const char* defaultValue) const {
    const Node* m = findMember(nodeOf(*this), key);
    return m && m->IsString() ? m->GetString() : defaultValue;
}

int JsonValue::intNamed(const Key& key, int defaultValue) const {
    const Node* m = findMember(nodeOf(*this), key);
    return m && m->IsNumber() ? clampToInt(*m) : defaultValue;
}

float JsonValue::floatNamed(const Key& key, float defaultValue) const {
    const Node* m = findMember(nodeOf(*this), key);
    return m && m->IsNumber() ? static_cast<float>(m->GetDouble()) : defaultValue;
}

bool JsonValue::boolNamed(const Key& key, bool defaultValue) const {
    const Node* m = findMember(nodeOf(*this), key);
    return m ? m->IsTrue() : defaultValue;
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
