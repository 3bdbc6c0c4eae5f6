#include "analysis/accessibility.h"

#include <cmath>

namespace vesk {

std::vector<float> rawAccessibility(std::span<const std::int64_t> totals)
{
    std::vector<float> raw(totals.size(), 0.0f);
    for (std::size_t i = 0; i < totals.size(); ++i)
        if (totals[i] != 0)
            raw[i] = static_cast<float>(1.0 / static_cast<double>(totals[i]));
    return raw;
}

std::vector<float> normaliseAccessibility(std::span<const float> raw)
{
    float max = -1.0f;
    float min = 100000.0f;
    for (const float v : raw) {
        if (v > max)
            max = v;
        if (v < min)
            min = v;
    }
    std::vector<float> values(raw.size(), 1.0f);
    if (max > min) {
        const float range = max - min;
        for (std::size_t i = 0; i < raw.size(); ++i)
            values[i] = (raw[i] - min) / range;
    }
    return values;
}

int axialPenWidth(float value)
{
    // Formed in double, where v * 10 + 1 is exact for every float in range, so an
    // exact half really is a half and goes to the even width.
    return static_cast<int>(std::nearbyint(static_cast<double>(value) * 10.0 + 1.0));
}

float colourMapDiscRadius(float value)
{
    const auto q = static_cast<float>(static_cast<double>(value) * 50000.0 + 10000.0);
    return static_cast<float>(std::sqrt(static_cast<double>(q)));
}

int junctionDiscRadius(float value)
{
    return static_cast<int>(std::nearbyint(colourMapDiscRadius(value)));
}

} // namespace vesk
