#include "analysis/fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vesk {
namespace {

FixedPoint fixed(std::uint64_t high, std::uint64_t low)
{
    return (static_cast<FixedPoint>(high) << 64) | low;
}

// A fixed point is the number times 2^64, rounded down, whatever its size.
TEST(FixedPoint, IsTheNumberTimesTwoToTheSixtyFourRoundedDown)
{
    struct Case {
        double value;
        FixedPoint expected;
    };
    const Case cases[] = {
        {0.0, 0},
        {5e-324, 0}, // the least subnormal
        {std::ldexp(1.0, -65), 0},
        {std::ldexp(1.0, -64), 1},
        {std::ldexp(3.0, -64), 3},
        {0.5, fixed(0, std::uint64_t{1} << 63)},
        {0.75, fixed(0, std::uint64_t{3} << 62)},
        {1.0 / 3.0, fixed(0, 0x5555555555555400u)},
        {1.0, fixed(1, 0)},
        {3.75, fixed(3, std::uint64_t{3} << 62)},
        {1e9 + 0.25, fixed(1000000000, std::uint64_t{1} << 62)},
        {std::ldexp(1.0, 63), fixed(std::uint64_t{1} << 63, 0)},
        {std::ldexp(1.0, 64) - std::ldexp(1.0, 11), fixed(~std::uint64_t{0} << 11, 0)},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(toFixedPoint(c.value) == c.expected) << c.value;
}

// The same as from the number's whole and fractional parts, on numbers of every size
// that shares and weighted routes take.
TEST(FixedPoint, EqualsItsWholeAndFractionalParts)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 100000; ++i) {
        const double value = std::ldexp(unit(random), static_cast<int>(random() % 129) - 64);
        const double whole = std::trunc(value);
        const FixedPoint parts =
            fixed(static_cast<std::uint64_t>(whole), static_cast<std::uint64_t>((value - whole) * FixedPointOne));
        ASSERT_TRUE(toFixedPoint(value) == parts) << value;
    }
}

} // namespace
} // namespace vesk
