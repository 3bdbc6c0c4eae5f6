#pragma once

#include "maps/draw_item.h"

#include <array>

namespace vesk {

// The 13 colours of the syntax colour maps, from red (most accessible) through
// yellow, green and cyan to blue (least accessible).
const std::array<Rgb, 13> &syntaxPalette(); // index 1..13 is [0..12]

// The palette index of a value: 14 - round-half-even(v*12 + 1), clamped to 1..13,
// so values a little outside 0..1 take the end colours (anything not a number
// takes blue).
int paletteIndex(float value);

// The colour of a value: syntaxPalette()[paletteIndex(value) - 1].
Rgb paletteColour(float value);

} // namespace vesk
