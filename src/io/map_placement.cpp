/*
 * Moves lines between world coordinates and the twips of a window. fitMapInto measures the extent
 * of the lines and derives one scale for both axes and an anchor point; toMap and toWorld then
 * apply that anchor in opposite directions, so a round trip differs only by rounding to float.
 */
#include "map_placement.h"

#include <algorithm>
#include <limits>

namespace vesk {

AxialLine MapPlacement::toMap(const PreciseLine &world) const
{
    // The subtraction runs in double and the cast comes last, so large world coordinates keep
    // their digits.
    const auto x = [this](double value) { return static_cast<float>(offsetX + (value - worldLeft) * scale); };
    const auto y = [this](double value) { return static_cast<float>(offsetY + (worldTop - value) * scale); };
    return {x(world.x1), y(world.y1), x(world.x2), y(world.y2)};
}

PreciseLine MapPlacement::toWorld(const AxialLine &map) const
{
    // Divides by scale, which must not be zero.
    const auto x = [this](float value) { return worldLeft + (value - offsetX) / scale; };
    const auto y = [this](float value) { return worldTop - (value - offsetY) / scale; };
    return {x(map.x1), y(map.y1), x(map.x2), y(map.y2)};
}

MapPlacement fitMapInto(std::span<const PreciseLine> lines, double widthTwips, double heightTwips, double margin)
{
    // Inverted infinities let the first line set all four edges.
    double left = std::numeric_limits<double>::infinity(), right = -left;
    double bottom = left, top = -left;
    for (const PreciseLine &line : lines) {
        left = std::min({left, line.x1, line.x2});
        right = std::max({right, line.x1, line.x2});
        bottom = std::min({bottom, line.y1, line.y2});
        top = std::max({top, line.y1, line.y2});
    }
    MapPlacement placement;
    if (lines.empty()) {
        placement.offsetX = widthTwips / 2;
        placement.offsetY = heightTwips / 2;
        return placement;
    }
    // A margin wider than half the window leaves one twip, so the scale stays positive.
    const double usableWidth = std::max(widthTwips - 2 * margin, 1.0);
    const double usableHeight = std::max(heightTwips - 2 * margin, 1.0);
    const double width = right - left, height = top - bottom;
    // The smaller ratio fits both sides: 200 by 100 units in 1000 by 1000 twips with margin 100
    // gives min(4, 8) = 4, then offsets 100 and 300.
    if (width > 0 && height > 0)
        placement.scale = std::min(usableWidth / width, usableHeight / height);
    else if (width > 0)
        placement.scale = usableWidth / width;
    else if (height > 0)
        placement.scale = usableHeight / height;
    placement.worldLeft = left;
    placement.worldTop = top;
    // Centred: the spare room of the shorter side is shared on both sides.
    placement.offsetX = (widthTwips - width * placement.scale) / 2;
    placement.offsetY = (heightTwips - height * placement.scale) / 2;
    return placement;
}

} // namespace vesk
