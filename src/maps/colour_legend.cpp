#include "maps/colour_legend.h"

#include "maps/syntax_palette.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vesk {

namespace {

// The least float that the rule gives palette index `index` or a redder one,
// searched from the band's boundary in exact arithmetic, (steps - 1.5) / 12.
float lowestOf(int index)
{
    const int step = 14 - index; // the rounded v * 12 + 1 of this band
    float v = static_cast<float>((step - 1.5) / 12.0);
    // Walk to the first float of the band: down while still in it, up while
    // below it; at most a few steps either way.
    while (paletteIndex(std::nextafter(v, -INFINITY)) <= index)
        v = std::nextafter(v, -INFINITY);
    while (paletteIndex(v) > index)
        v = std::nextafter(v, INFINITY);
    return v;
}

std::string threeDecimals(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

} // namespace

ColourLegend colourLegend(std::string measure, std::span<const float> values)
{
    ColourLegend legend{std::move(measure), {}};
    const auto &palette = syntaxPalette();
    legend.entries.reserve(palette.size());
    float above = INFINITY;
    for (int index = 1; index <= 13; ++index) {
        const float low = index == 13 ? -INFINITY : lowestOf(index);
        legend.entries.push_back({palette[static_cast<std::size_t>(index - 1)], low, above, 0});
        above = std::nextafter(low, -INFINITY);
    }
    for (const float v : values)
        ++legend.entries[static_cast<std::size_t>(paletteIndex(v) - 1)].count;
    return legend;
}

std::string legendRangeText(const LegendEntry &entry)
{
    if (std::isinf(entry.high))
        return threeDecimals(entry.low) + " and above";
    if (std::isinf(entry.low))
        return "below " + threeDecimals(std::nextafter(entry.high, INFINITY));
    return threeDecimals(entry.low) + " - " + threeDecimals(entry.high);
}

} // namespace vesk
