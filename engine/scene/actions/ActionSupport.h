#pragma once
// Internal helpers of the action kinds.

#include <new>
#include <utility>

#include "engine/base/Ref.h"

namespace ze {
namespace detail {

// Builds T, runs initWithDuration(args...), autoreleases it; null (object
// deleted) when the set-up fails.
template <class T, class... Args>
T* createInterval(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->initWithDuration(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace detail
} // namespace ze
