#pragma once
// A variant value: none, bool, int, float, double, string, vector or map.
//
// Property lists read into it, the key-value store keeps its entries in it and a
// pointer to one can travel as the user data of a custom event. Conversions never
// fail: none, containers and unreadable text answer 0, false or "".
//   - numbers convert to each other; reals become ints by truncation toward zero
//     (clamped to the int range; NaN gives 0);
//   - numeric text parses ("12", "-3.7", "1e3"; leading blanks allowed, trailing
//     text ignored); text that is not a number gives 0;
//   - a bool from text is true for "true" or for a non-zero number;
//   - asString writes numbers in the shortest form that reads back to the same
//     value, bools as "true" / "false".

#include <map>
#include <string>
#include <vector>

namespace ze {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;   // keys ordered

class Value {
public:
    enum class Type { None, Bool, Int, Float, Double, String, Vector, Map };

    // A none value shared by lookups that find nothing.
    static const Value Null;

    Value() noexcept {}
    Value(bool v) noexcept : type_(Type::Bool) { u_.b = v; }
    Value(int v) noexcept : type_(Type::Int) { u_.i = v; }
    Value(float v) noexcept : type_(Type::Float) { u_.f = v; }
    Value(double v) noexcept : type_(Type::Double) { u_.d = v; }
    Value(const char* v);                 // nullptr gives an empty string
    Value(const std::string& v);
    Value(std::string&& v);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() { clear(); }

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::None; }
    bool isNumber() const { return type_ == Type::Int || type_ == Type::Float || type_ == Type::Double; }

    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The elements of a vector value; an empty vector for any other type. On a
    // temporary the container is moved out, so
    // `const ValueMap& m = Plist::readFile(name).asValueMap();` is safe.
    const ValueVector& asValueVector() const&;
    ValueVector asValueVector() &&;
    const ValueMap& asValueMap() const&;
    ValueMap asValueMap() &&;

    // Back to none.
    void clear() noexcept;

    // Same type and same contents (containers compared element by element).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    void copyFrom(const Value& other);
    void moveFrom(Value& other) noexcept;

    Type type_ = Type::None;
    union {
        bool b;
        int i;
        float f;
        double d;
        std::string* s;
        ValueVector* v;
        ValueMap* m;
    } u_{};
};

// The key's value in a map, or Value::Null when the key is absent.
const Value& valueForKey(const ValueMap& map, const std::string& key);

} // namespace ze
