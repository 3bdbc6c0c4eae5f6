#pragma once

namespace vesk {

// A colour as red, green and blue, each 0..255.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb &) const = default;
};

// One thing a result window draws; the window loops over a list of them, in order.
struct DrawItem {
    enum class Kind { Segment, Disc } kind;
    float x1, y1, x2, y2; // segment ends, twips
    float cx, cy, radius; // disc centre and radius, twips
    Rgb colour; // segment colour, or the disc's outline
    int penWidth; // pixels
    bool filled; // disc filled with fill
    Rgb fill;
};

} // namespace vesk
