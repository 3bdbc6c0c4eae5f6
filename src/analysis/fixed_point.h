#pragma once

#include <cmath>
#include <cstdint>

namespace vesk {

__extension__ typedef unsigned __int128 FixedPoint; // 64 whole bits, 64 fractional bits

inline constexpr double FixedPointOne = 18446744073709551616.0; // 2^64

// A number of at least 0 and below 2^64 as a fixed point, its fraction truncated:
// built from its whole and fractional parts (both exact), since a double's
// conversion to 128 bits is a slow library call. Sums of fixed points do not
// depend on the order in which they are added.
inline FixedPoint toFixedPoint(double value)
{
    const double whole = std::trunc(value);
    const auto high = static_cast<std::uint64_t>(whole);
    const auto low = static_cast<std::uint64_t>((value - whole) * FixedPointOne);
    return (static_cast<FixedPoint>(high) << 64) | low;
}

} // namespace vesk
