/*
 * Fits a straight line to paired samples by least squares, leaving early with valid still false
 * when no line is defined.
 */
#include "maps/line_fit.h"

#include <algorithm>
#include <cmath>

namespace vesk {

LineFit fitLine(std::span<const double> x, std::span<const double> y)
{
    LineFit fit;
    const std::size_t n = std::min(x.size(), y.size());
    // Two passes: the means first, then sums of products about them, which
    // keeps large values from cancelling.
    double sumX = 0, sumY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(x[i]) && std::isfinite(y[i])) {
            sumX += x[i];
            sumY += y[i];
            ++fit.pairs;
        }
    }
    if (fit.pairs < 2)
        return fit;
    const double meanX = sumX / static_cast<double>(fit.pairs);
    const double meanY = sumY / static_cast<double>(fit.pairs);
    double sxx = 0, syy = 0, sxy = 0;
    // The filter must match the first pass, or the means would belong to other pairs than the
    // sums.
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(x[i]) && std::isfinite(y[i])) {
            const double dx = x[i] - meanX;
            const double dy = y[i] - meanY;
            sxx += dx * dx;
            syy += dy * dy;
            sxy += dx * dy;
        }
    }
    // With x all alike the slope would divide by zero; the negated test also stops a NaN.
    if (!(sxx > 0))
        return fit;
    fit.valid = true;
    // For (0,1), (1,3), (2,5) the means are 1 and 3, sxx 2, sxy 4 and syy 8: slope 2, intercept 1,
    // r2 16 / 16 = 1.
    fit.slope = sxy / sxx;
    fit.intercept = meanY - fit.slope * meanX;
    fit.r2 = syy > 0 ? (sxy * sxy) / (sxx * syy) : 1.0;
    return fit;
}

} // namespace vesk
