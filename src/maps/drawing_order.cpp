#include "maps/drawing_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vesk {

std::vector<int> drawingOrder(std::span<const float> values)
{
    // Ranking by repeated maximum lists falling values, the lower number first among
    // equals; drawing reverses that. A sort gives the same order in n log n.
    const auto key = [&](int item) {
        const float v = values[static_cast<std::size_t>(item - 1)];
        return std::isnan(v) ? -std::numeric_limits<float>::infinity() : v;
    };
    std::vector<int> order(values.size());
    std::iota(order.begin(), order.end(), 1);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const float va = key(a), vb = key(b);
        return va != vb ? va < vb : a > b;
    });
    return order;
}

} // namespace vesk
