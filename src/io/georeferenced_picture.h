#pragma once

#include "state/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vesk {

// A base map picture that knows where it lies on the ground: a GeoTIFF, or a
// picture with a world file beside it (.pgw, .jgw, .tfw, .wld), read through
// GDAL. North up, square pixels.
struct GeoreferencedPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, row by row from the top
    double left = 0; // the ground x of the picture's left edge
    double top = 0; // the ground y of its top edge
    double pixelSize = 1; // ground units per pixel, across and down
    std::string crsWkt; // empty: none given
};

// The picture and its place, or "PATH: reason": not a picture GDAL reads, no
// georeference (no world file), turned or with pixels that are not square, more
// than 100 million pixels, or bands other than grey, palette, RGB or RGBA.
Result<GeoreferencedPicture> readGeoreferencedPicture(const std::string &path);

} // namespace vesk
