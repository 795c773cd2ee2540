#pragma once
// Lets test failures show values as property-list text.

#include <ostream>

#include "engine/data/Plist.h"
#include "engine/data/Value.h"

namespace ze {
inline void PrintTo(const Value& value, std::ostream* os) { *os << "\n" << writePlistText(value); }
} // namespace ze
