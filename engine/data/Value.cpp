/*
 * Holds and converts the variant: type_ says which union member is live, and strings, vectors and
 * maps sit behind an owned heap pointer. Construction and copying allocate a private deep copy,
 * moves hand the pointer over and leave the source as none, and clear() frees what is held.
 * Conversions switch on type_; text goes through the parse helpers, which first find where a
 * number starts and then clamp what does not fit.
 */
#include "engine/data/Value.h"

#include <charconv>
#include <cmath>
#include <climits>
#include <system_error>

namespace ze {
namespace {

const ValueVector& emptyVector() {
    static const ValueVector empty;
    return empty;
}

const ValueMap& emptyMap() {
    static const ValueMap empty;
    return empty;
}

int truncateToInt(double d) {
    if (std::isnan(d)) return 0;
    // The limits are tested before the cast because casting a double outside the int range is
    // undefined: 3e9 gives INT_MAX, while -2.9 gives -2.
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);   // conversion truncates toward zero
}

// Where the number of a text starts: after blanks and a '+' sign; null when no
// digit (or '.' and a digit) follows, so "inf", "nan" and words are not numbers.
const char* numberStart(const std::string& text, const char** end) {
    const char* p = text.c_str();
    *end = p + text.size();
    while (p < *end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    const char* q = p;
    if (q < *end && (*q == '+' || *q == '-')) ++q;
    // Looks past one sign and one point just to check for a digit: "-.5" passes, "+-5" and "." do
    // not.
    if (q < *end && *q == '.') ++q;
    if (q >= *end || *q < '0' || *q > '9') return nullptr;
    // from_chars accepts a leading '-' but not a '+', so "+5" starts at the 5 while "-5" keeps its
    // sign.
    return (*p == '+') ? p + 1 : p;
}

// The number at the start of the text; 0 when there is none. Independent of the
// C locale (a decimal point, never a comma).
double parseNumber(const std::string& text) {
    const char* end;
    const char* p = numberStart(text, &end);
    if (!p) return 0.0;
    double d = 0.0;
    auto r = std::from_chars(p, end, d);
    // from_chars leaves d untouched here, so the result is built by hand: "1e400" gives HUGE_VAL,
    // "-1e400" its negative and "1e-400" gives 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small in magnitude: keep the sign and the scale.
        const char* e = p;
        while (e < end && *e != 'e' && *e != 'E') ++e;
        bool negative = *p == '-';
        bool tiny = e < end && e + 1 < end && e[1] == '-';
        return tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    return r.ec == std::errc() ? d : 0.0;
}

// Integral text parses exactly; anything else goes through the real parse and is
// truncated toward zero.
int parseInt(const std::string& text) {
    const char* end;
    const char* p = numberStart(text, &end);
    if (!p) return 0;
    long long n = 0;
    auto r = std::from_chars(p, end, n);
    // The integer parse stands only if it did not stop at a point or an exponent. "12px" gives 12
    // here, but "1e3" stops after the 1 and goes on to the real parse, which gives 1000. Digits
    // too many for a long long also fall through and end up clamped to the int range.
    if (r.ec == std::errc() && (r.ptr == end || (*r.ptr != '.' && *r.ptr != 'e' && *r.ptr != 'E'))) {
        if (n > INT_MAX) return INT_MAX;
        if (n < INT_MIN) return INT_MIN;
        return static_cast<int>(n);
    }
    return truncateToInt(parseNumber(text));
}

// The shortest text that reads back (as a double, then narrowed to T) to the
// same value; 17 significant digits in the rare case where it does not.
template <class T>
std::string shortestText(T value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    double back = 0.0;
    std::from_chars(buf, r.ptr, back);
    // A float's digits are read as a double and then narrowed, which rounds twice and can miss the
    // value, hence the check. NaN never equals itself, so isfinite keeps it out.
    if (std::isfinite(value) && static_cast<T>(back) != value)
        r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::general, 17);
    return std::string(buf, r.ptr);
}

} // namespace

const Value Value::Null;

Value::Value(const char* v) : type_(Type::String) { u_.s = new std::string(v ? v : ""); }
Value::Value(const std::string& v) : type_(Type::String) { u_.s = new std::string(v); }
Value::Value(std::string&& v) : type_(Type::String) { u_.s = new std::string(std::move(v)); }
Value::Value(const ValueVector& v) : type_(Type::Vector) { u_.v = new ValueVector(v); }
Value::Value(ValueVector&& v) : type_(Type::Vector) { u_.v = new ValueVector(std::move(v)); }
Value::Value(const ValueMap& v) : type_(Type::Map) { u_.m = new ValueMap(v); }
Value::Value(ValueMap&& v) : type_(Type::Map) { u_.m = new ValueMap(std::move(v)); }

Value::Value(const Value& other) { copyFrom(other); }
Value::Value(Value&& other) noexcept { moveFrom(other); }

// The copy is made before clear(), so this value is unchanged if an allocation throws.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);   // other may live inside this value
        clear();
        moveFrom(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        Value taken(std::move(other));   // other may live inside this value
        clear();
        moveFrom(taken);
    }
    return *this;
}

// Expects this value to own nothing, since an old pointer would be overwritten and leak.
// Containers copy their elements through Value's own copy constructor, so nested ones are
// duplicated too.
void Value::copyFrom(const Value& other) {
    type_ = other.type_;
    switch (type_) {
    case Type::String: u_.s = new std::string(*other.u_.s); break;
    case Type::Vector: u_.v = new ValueVector(*other.u_.v); break;
    case Type::Map: u_.m = new ValueMap(*other.u_.m); break;
    default: u_ = other.u_; break;
    }
}

// Also expects a target that owns nothing. Setting the source to none keeps two destructors from
// deleting the same pointer.
void Value::moveFrom(Value& other) noexcept {
    type_ = other.type_;
    u_ = other.u_;
    other.type_ = Type::None;
    other.u_.d = 0;
}

// Deleting a container destroys its elements, which clear themselves in turn. Going back to none
// lets the destructor call this again without a second delete.
void Value::clear() noexcept {
    switch (type_) {
    case Type::String: delete u_.s; break;
    case Type::Vector: delete u_.v; break;
    case Type::Map: delete u_.m; break;
    default: break;
    }
    type_ = Type::None;
    u_.d = 0;
}

int Value::asInt() const {
    switch (type_) {
    case Type::Bool: return u_.b ? 1 : 0;
    case Type::Int: return u_.i;
    case Type::Float: return truncateToInt(u_.f);
    case Type::Double: return truncateToInt(u_.d);
    case Type::String: return parseInt(*u_.s);
    default: return 0;
    }
}

double Value::asDouble() const {
    switch (type_) {
    case Type::Bool: return u_.b ? 1.0 : 0.0;
    case Type::Int: return u_.i;
    case Type::Float: return u_.f;
    case Type::Double: return u_.d;
    case Type::String: return parseNumber(*u_.s);
    default: return 0.0;
    }
}

float Value::asFloat() const {
    return type_ == Type::Float ? u_.f : static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (type_) {
    case Type::Bool: return u_.b;
    case Type::Int: return u_.i != 0;
    case Type::Float: return u_.f != 0.0f;
    case Type::Double: return u_.d != 0.0;
    // The word is case-sensitive: "True" and "yes" hold no number and give false, while "0.5"
    // gives true.
    case Type::String: return *u_.s == "true" || parseNumber(*u_.s) != 0.0;
    default: return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
    case Type::Bool: return u_.b ? "true" : "false";
    case Type::Int: return std::to_string(u_.i);
    case Type::Float: return shortestText(u_.f);
    case Type::Double: return shortestText(u_.d);
    case Type::String: return *u_.s;
    default: return {};
    }
}

const ValueVector& Value::asValueVector() const& {
    return type_ == Type::Vector ? *u_.v : emptyVector();
}

ValueVector Value::asValueVector() && {
    return type_ == Type::Vector ? std::move(*u_.v) : ValueVector();
}

const ValueMap& Value::asValueMap() const& {
    return type_ == Type::Map ? *u_.m : emptyMap();
}

ValueMap Value::asValueMap() && {
    return type_ == Type::Map ? std::move(*u_.m) : ValueMap();
}

// Types are compared first, so int 1 and double 1.0 differ, and a NaN is not equal even to itself.
bool Value::operator==(const Value& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
    case Type::None: return true;
    case Type::Bool: return u_.b == other.u_.b;
    case Type::Int: return u_.i == other.u_.i;
    case Type::Float: return u_.f == other.u_.f;
    case Type::Double: return u_.d == other.u_.d;
    case Type::String: return *u_.s == *other.u_.s;
    case Type::Vector: return *u_.v == *other.u_.v;
    case Type::Map: return *u_.m == *other.u_.m;
    }
    return false;
}

// Returns a reference to the map's own entry, so it must not be used after that entry is erased. A
// missing key is not inserted.
const Value& valueForKey(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

} // namespace ze
