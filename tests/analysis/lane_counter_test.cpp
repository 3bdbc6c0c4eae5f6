#include "analysis/lane_counter.h"

#include <gtest/gtest.h>

#include <random>

namespace vesk {
namespace {

// Word counts around the adder tree's chunk of sixteen, and one large enough to
// carry into high counter slices; sparse, dense and all-ones words.
TEST(LaneCounter, CountsEveryLaneLikeOneBitAtATime)
{
    std::mt19937_64 rng(5u);
    const std::size_t counts[] = {0, 1, 15, 16, 17, 33, 70000};
    for (const int density : {0, 1, 2}) {
        for (const std::size_t count : counts) {
            LaneCounter counter;
            std::array<std::int64_t, 64> expected{}, totals{};
            for (std::size_t w = 0; w < count; ++w) {
                std::uint64_t word = rng();
                if (density == 0)
                    word &= rng() & rng(); // about one bit in four
                else if (density == 2)
                    word = ~std::uint64_t{0};
                counter.add(word);
                for (unsigned b = 0; b < 64; ++b)
                    expected[b] += 3 * static_cast<std::int64_t>((word >> b) & 1);
            }
            counter.drainInto(totals, 3);
            EXPECT_EQ(totals, expected) << count << " words, density " << density;
            // Drained: the next depth counts from zero.
            counter.add(1);
            std::array<std::int64_t, 64> again{};
            counter.drainInto(again, 5);
            EXPECT_EQ(again[0], 5);
        }
    }
}

} // namespace
} // namespace vesk
