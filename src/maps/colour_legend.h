#pragma once

#include "maps/draw_item.h"

#include <span>
#include <string>
#include <vector>

namespace vesk {

// The key to a colour map: for each of the 13 palette colours, red first, the
// values that take it under the colour rule and how many of the map's items
// have one. low and high are the least and greatest float values of the band
// (the ends are infinite: values beyond 0..1 take the end colours), so a value
// takes a colour exactly when low <= value <= high. Anything not a number is
// counted with blue, as the rule colours it.
struct LegendEntry {
    Rgb colour;
    float low, high;
    std::size_t count;
};

struct ColourLegend {
    std::string measure;
    std::vector<LegendEntry> entries; // palette order: index 1 (red) first
};

ColourLegend colourLegend(std::string measure, std::span<const float> values);

// A band's range as the legend prints it: "0.958 and above", "0.875 - 0.958",
// "below 0.042", the limits rounded to three decimals.
std::string legendRangeText(const LegendEntry &entry);

} // namespace vesk
