#pragma once

// std
#include <ostream>
// Local
#include "platform/rect.h"

namespace platform {

// GoogleTest prints a failed rectangle by its edges instead of its bytes.
inline void PrintTo(const Rect &rect, std::ostream *os)
{
    *os << "Rect(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

} // namespace platform
