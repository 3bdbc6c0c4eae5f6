#include "analysis/depth_measures.h"

#include <cmath>

namespace vesk {

namespace {

// log2 as the reference tool takes it: ln x / ln 2 (std::log2 may differ in the last bit).
double log2Of(double x)
{
    return std::log(x) * 1.4426950408889634073599246810019;
}

double asFloat(double x)
{
    return static_cast<double>(static_cast<float>(x));
}

// The largest total depth of n items within r levels: a "palm tree" of a trunk of
// r items and the rest hanging at the far end.
double palmTree(double n, double r)
{
    return n > r ? r * (n - 0.5 * (r + 1)) : 0.5 * n * (n - 1);
}

} // namespace

double diamondValue(double k)
{
    return 2.0 * (k * (log2Of((k + 2.0) / 3.0) - 1.0) + 1.0) / ((k - 1.0) * (k - 2.0));
}

DepthMeasures depthMeasures(std::span<const std::int64_t> reached, int radius)
{
    const auto deepest = static_cast<std::int64_t>(reached.size());
    std::int64_t levels = 0; // levels with items that count
    std::int64_t levelsPassed = 0; // the reference search's level counter at its end
    if (radius > 0 && deepest >= radius) {
        levels = radius;
        levelsPassed = radius + 1;
    } else {
        levels = deepest;
        levelsPassed = deepest + 2;
    }

    std::int64_t k = 1, total = 0;
    for (std::int64_t d = 1; d <= levels; ++d) {
        k += reached[static_cast<std::size_t>(d - 1)];
        total += d * reached[static_cast<std::size_t>(d - 1)];
    }

    DepthMeasures m;
    m.nodeCount = static_cast<double>(k);
    if (k <= 1)
        return m;

    const double n = static_cast<double>(k);
    const double td = static_cast<double>(total);
    const double meanDepth = td / (n - 1.0);
    m.meanDepth = asFloat(meanDepth);
    if (k > 2 && meanDepth > 1.0) {
        const double ra = 2.0 * (meanDepth - 1.0) / (n - 2.0);
        const double rra = ra / diamondValue(n);
        m.integrationHH = asFloat(1.0 / rra);
        m.integrationP = m.integrationHH;
        if (total - k + 1 > 1)
            m.integrationTekl = asFloat(std::log(0.5 * (n - 2.0)) / std::log(static_cast<double>(total - k + 1)));
        m.ra = asFloat(ra);
        m.rra = asFloat(rra);
        m.totalDepth = td;
        const double least = n - 1.0;
        const double most = palmTree(n, static_cast<double>(levelsPassed - 1));
        if (most != least)
            m.raPenn = asFloat((most - td) / (most - least));
    }

    double entropy = 0.0, relative = 0.0, factorial = 1.0, inverseSum = 0.0;
    for (std::int64_t i = 0; i < levels; ++i) {
        const std::int64_t count = reached[static_cast<std::size_t>(i)];
        if (count == 0)
            continue;
        const double p = static_cast<double>(count) / n;
        entropy -= p * log2Of(p);
        // Poisson probability of i about the mean depth, i counted from the first level.
        factorial *= static_cast<double>(i + 1);
        const double q = (std::pow(meanDepth, static_cast<double>(i)) / factorial) * std::exp(-meanDepth);
        relative += p * log2Of(p / q);
        inverseSum += 1.0 / static_cast<double>(count);
    }
    m.entropy = asFloat(entropy);
    m.relativisedEntropy = asFloat(relative);
    m.harmonicMeanDepth = asFloat(static_cast<double>(levelsPassed) / inverseSum);
    m.intensity = total > k ? asFloat(n * entropy / static_cast<double>(total - k)) : -1.0;
    return m;
}

} // namespace vesk
