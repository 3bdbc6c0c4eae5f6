#pragma once

#include <cstddef>
#include <span>

namespace vesk {

// The least-squares line y = slope * x + intercept through the pairs whose
// values are both finite numbers, and its r^2 (the squared correlation).
// Fewer than two usable pairs, or x all alike, give valid = false; y all alike
// on a fitted line gives r^2 = 1 when every point lies on it.
struct LineFit {
    bool valid = false;
    std::size_t pairs = 0;
    double slope = 0, intercept = 0, r2 = 0;
};

// Pairs are taken up to the shorter of the two spans.
LineFit fitLine(std::span<const double> x, std::span<const double> y);

} // namespace vesk
