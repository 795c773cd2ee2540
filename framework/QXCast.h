#pragma once
// qxCast: dynamic_cast for the casts that reading scene documents and walking
// node trees make for every node (an engine node to its framework mix-in and
// back, a node to a document layer). QXBase's conversions and the document
// timeline's tree walk use it.
//
// A cast across the two bases of a framework node searches the object's whole
// class hierarchy, several hundred instructions for the classes here, and a
// large document makes a few per node. Its answer depends only on the
// object's dynamic class, so each thread remembers it for the classes it met
// last: the distance from the source subobject to the target one, or that the
// class does not convert. The answer is the one dynamic_cast gives, also
// during construction and destruction (the dynamic class is then the one
// being built or torn down). It relies on what holds for the node classes:
// no virtual bases, and one subobject of the source type in every object.

#include <cstddef>
#include <type_traits>
#include <typeinfo>

template <class To, class From>
To* qxCast(From* from) {
    static_assert(std::is_polymorphic<From>::value, "qxCast needs a polymorphic source type");
    if (!from) return nullptr;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool converts = false;
    };
    constexpr int kEntries = 16;
    thread_local Entry entries[kEntries];
    thread_local int next = 0;
    using Byte = typename std::conditional<std::is_const<From>::value, const char, char>::type;
    const std::type_info* type = &typeid(*from);
    for (const Entry& e : entries) {
        if (!e.type) break;
        if (e.type == type)
            return e.converts ? reinterpret_cast<To*>(reinterpret_cast<Byte*>(from) + e.offset) : nullptr;
    }
    To* to = dynamic_cast<To*>(from);
    Entry& e = entries[next];
    next = (next + 1) % kEntries;
    e.type = type;
    e.converts = to != nullptr;
    e.offset = to ? reinterpret_cast<Byte*>(to) - reinterpret_cast<Byte*>(from) : 0;
    return to;
}
