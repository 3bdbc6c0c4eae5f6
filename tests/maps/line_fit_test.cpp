/*
 * Runs fitLine over a table of paired x and y columns and compares the validity flag, then slope,
 * intercept and r2, with known results.
 */
#include "maps/line_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vesk {
namespace {

// Marks a missing value: the pair (NaN, 100) drops out and leaves y = 2x + 1.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(LineFitTest, Cases)
{
    const struct {
        const char *name;
        std::vector<double> x, y;
        bool valid;
        double slope, intercept, r2;
    } cases[] = {
        {"points on a line", {1, 2, 3, 4}, {3, 5, 7, 9}, true, 2, 1, 1},
        {"falling line", {0, 1, 2}, {4, 2, 0}, true, -2, 4, 1},
        // Mean (2, 2); sxx 2, syy 2, sxy 1: slope 0.5, r^2 0.25.
        {"scattered", {1, 2, 3}, {1, 3, 2}, true, 0.5, 1, 0.25},
        {"pairs with a missing value left out", {1, 2, NaN, 3, 4}, {3, 5, 100, 7, 9}, true, 2, 1, 1},
        {"y all alike on the fitted line", {1, 2, 3}, {5, 5, 5}, true, 0, 5, 1},
        {"x all alike", {2, 2, 2}, {1, 2, 3}, false, 0, 0, 0},
        {"one pair", {1}, {1}, false, 0, 0, 0},
        {"large values keep their precision", {1e9 + 1, 1e9 + 2, 1e9 + 3}, {1, 3, 2}, true, 0.5, 1 - 0.5e9, 0.25},
    };
    for (const auto &c : cases) {
        const LineFit fit = fitLine(c.x, c.y);
        EXPECT_EQ(fit.valid, c.valid) << c.name;
        // The zeros in the invalid rows are fillers, not expected results.
        if (!c.valid)
            continue;
        EXPECT_NEAR(fit.slope, c.slope, 1e-9) << c.name;
        // Looser than the slope: the large row gives 2 - 0.5 * (1e9 + 2), about -5e8, where
        // neighbouring doubles lie some 6e-8 apart.
        EXPECT_NEAR(fit.intercept, c.intercept, 1e-6) << c.name;
        EXPECT_NEAR(fit.r2, c.r2, 1e-12) << c.name;
    }
}

} // namespace
} // namespace vesk
