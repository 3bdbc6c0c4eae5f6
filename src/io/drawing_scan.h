#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// What a DXF drawing holds, read from its text before GDAL expands it.
struct DrawingScan {
    // CIRCLE, ARC and ELLIPSE entities, in the drawing and in its blocks.
    std::size_t curves = 0;
    // Whether entities carry subclass markers (group 100), as drawings from
    // release 13 on do; an older drawing's curves reach GDAL's readers as plain
    // line strings, told from lines only here.
    bool subclassMarkers = false;
    // The entities drawn once every block reference is expanded, its arrays of
    // columns and rows included (a reference to a block that refers to itself
    // counts nothing, as GDAL draws nothing for it).
    double expandedEntities = 0;
    // The first line (from 1) where a group code is not a number, and its text;
    // 0 when every code reads. GDAL takes such a code for 0 and reads on.
    std::size_t brokenLine = 0;
    std::string brokenCode;
};

// How a binary drawing begins; a file that begins with less of it is text to GDAL.
inline constexpr std::string_view BinaryDrawingSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// The scan of a text drawing, as far as its pairs of group code and value read;
// nothing for a binary one.
std::optional<DrawingScan> scanDrawing(std::string_view text);

// The drawing's text without its CIRCLE, ARC and ELLIPSE entities.
std::string drawingWithoutCurves(std::string_view text);

} // namespace vesk
