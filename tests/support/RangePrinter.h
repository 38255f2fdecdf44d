#pragma once

// A text range in test failure messages as {location, length}. GoogleTest finds the printer
// by argument-dependent lookup, so it lives in the range's namespace.

#include "platform/core/Range.h"

#include <ostream>

namespace platform {
inline void PrintTo(const Range& range, std::ostream* out)
{
    *out << "{" << range.location << ", " << range.length << "}";
}
} // namespace platform
