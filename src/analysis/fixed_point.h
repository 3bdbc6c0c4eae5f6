#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vesk {

__extension__ typedef unsigned __int128 FixedPoint; // 64 whole bits, 64 fractional bits

inline constexpr double FixedPointOne = 18446744073709551616.0; // 2^64

// A number of at least 0 and below 2^64 as a fixed point, its fraction truncated:
// its significand shifted by its exponent, from the bits of the double, since a
// double's conversion to 128 bits is a slow library call and its conversions to 64
// bits branch on the size of the number. Sums of fixed points do not depend on the
// order in which they are added.
inline FixedPoint toFixedPoint(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto exponent = static_cast<int>(bits >> 52); // the sign is 0
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // value = significand * 2^(exponent - 1075), subnormals at the least exponent.
    const std::uint64_t significand = exponent != 0 ? fraction | (std::uint64_t{1} << 52) : fraction;
    const int shift = std::max(exponent, 1) - 1075 + 64;
    const auto up = static_cast<FixedPoint>(significand) << std::clamp(shift, 0, 127);
    // Shifted down 53 places or more, nothing of the 53-bit significand is left.
    const FixedPoint down = significand >> std::clamp(-shift, 0, 63);
    return shift >= 0 ? up : down;
}

} // namespace vesk
