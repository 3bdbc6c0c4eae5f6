#pragma once

#include "windows/main_layout.h"

#include <ostream>

namespace vesk {

// Readable failure messages for the layout values.
inline void PrintTo(const TwipsRect &r, std::ostream *os)
{
    *os << "{left " << r.left << ", top " << r.top << ", " << r.width << " x " << r.height << "}";
}

inline void PrintTo(const PixelRect &r, std::ostream *os)
{
    *os << "{x " << r.x << ", y " << r.y << ", " << r.width << " x " << r.height << " px}";
}

} // namespace vesk
