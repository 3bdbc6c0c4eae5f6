#pragma once

namespace vesk {

// The program's unit of length: coordinates, sizes and positions are twips, 15 to
// a screen pixel (1/1440 inch at 96 dots per inch); pen widths are pixels.
inline constexpr int TwipsPerPixel = 15;

// Whole twips to the nearest whole pixel. A whole number of twips never lies
// halfway between two pixels, so no rule for ties is needed.
constexpr int pixelsFromTwips(int twips)
{
    const int half = TwipsPerPixel / 2;
    return twips >= 0 ? (twips + half) / TwipsPerPixel : -((half - twips) / TwipsPerPixel);
}

} // namespace vesk
