#include "maps/syntax_palette.h"

#include <cmath>

namespace vesk {

const std::array<Rgb, 13> &syntaxPalette()
{
    // Four legs of three steps of 85 round the colour wheel: green up, red down,
    // blue up, green down.
    static const std::array<Rgb, 13> palette{{
        {255, 0, 0},
        {255, 85, 0},
        {255, 170, 0},
        {255, 255, 0},
        {170, 255, 0},
        {85, 255, 0},
        {0, 255, 0},
        {0, 255, 85},
        {0, 255, 170},
        {0, 255, 255},
        {0, 170, 255},
        {0, 85, 255},
        {0, 0, 255},
    }};
    return palette;
}

int paletteIndex(float value)
{
    // In double, v * 12 + 1 is exact, so a value on a band boundary is an exact
    // half and goes to the even step.
    const double step = std::nearbyint(static_cast<double>(value) * 12.0 + 1.0);
    if (!(step >= 1.0))
        return 13;
    if (step > 13.0)
        return 1;
    return 14 - static_cast<int>(step);
}

Rgb paletteColour(float value)
{
    return syntaxPalette()[static_cast<std::size_t>(paletteIndex(value) - 1)];
}

} // namespace vesk
