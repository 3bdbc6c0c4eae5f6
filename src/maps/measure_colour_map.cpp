#include "maps/measure_colour_map.h"

#include <cmath>

namespace vesk {

namespace {
constexpr double Undefined = -1.0;

bool defined(double v)
{
    return v != Undefined && std::isfinite(v);
}
} // namespace

MeasureColourMap measureColourMap(std::string measure, std::span<const double> column)
{
    double least = INFINITY, greatest = -INFINITY;
    for (const double v : column)
        if (defined(v)) {
            least = std::min(least, v);
            greatest = std::max(greatest, v);
        }
    const double span = greatest > least ? greatest - least : 0.0;

    MeasureColourMap map;
    map.values.reserve(column.size());
    for (const double v : column)
        map.values.push_back(defined(v) && span > 0 ? static_cast<float>((v - least) / span) : 0.0f);

    map.legend = colourLegend(std::move(measure), map.values);
    // The bands' limits back in the measure's units; the open ends stay open.
    // A measure with a single value has just that one value to show.
    for (LegendEntry &entry : map.legend.entries) {
        const auto inUnits = [&](float t) {
            return std::isinf(t)
                       ? t
                       : static_cast<float>(span > 0 ? least + t * span : (std::isfinite(least) ? least : 0.0));
        };
        entry.low = inUnits(entry.low);
        entry.high = inUnits(entry.high);
    }
    return map;
}

} // namespace vesk
