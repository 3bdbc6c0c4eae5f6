#pragma once

#include <cstdint>
#include <span>

namespace vesk {

// The measures of one item at one radius that follow from how many items its
// search reaches at each step. Each is rounded to a 32-bit float as the field's
// tools store it (Node Count and Total Depth are whole); an undefined value is -1.
struct DepthMeasures {
    double nodeCount = -1; // k: items within the radius, the item itself included
    double totalDepth = -1; // TD: sum of their step depths
    double meanDepth = -1; // TD / (k - 1)
    double ra = -1; // 2 (MD - 1) / (k - 2)
    double rra = -1; // RA / D_k
    double integrationHH = -1; // 1 / RRA
    double integrationP = -1; // as the field's reference tool writes it: the same as [HH]
    double integrationTekl = -1; // ln((k - 2) / 2) / ln(TD - k + 1)
    double raPenn = -1; // (Dmax - TD) / (Dmax - Dmin), Dmax of the palm tree
    double entropy = -1; // -sum p_d log2 p_d, p_d = reached at d / k
    double relativisedEntropy = -1; // sum p_d log2(p_d / q_d), q_d Poisson about MD
    double harmonicMeanDepth = -1; // levels / sum over reached levels of 1 / reached at d
    double intensity = -1; // k entropy / (TD - k)
};

// reached[d - 1]: the items first reached at d steps, d = 1 .. reached.size(), none
// beyond (the last entry is not 0 unless the span is empty). radius: the step limit,
// 0 for radius n (the whole connected part).
//
// The counting follows the reference tool's search, whose level counter stands one
// or two levels past the last level reached: at radius n, and at a radius R beyond
// the item's deepest level L, it has passed L + 2 levels (two of them empty); cut
// off at R, it has passed R + 1. The harmonic mean counts those passed levels and
// the palm tree's depth is one less.
DepthMeasures depthMeasures(std::span<const std::int64_t> reached, int radius);

// D-value of Hillier and Hanson (after Kruger): the RA of the root of a diamond of k items.
double diamondValue(double k);

} // namespace vesk
