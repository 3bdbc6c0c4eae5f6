/*
 * Turns analysed lines and junctions into flat lists of DrawItem, where a later item covers an
 * earlier one. The two analysis drawings keep index order and show a value by pen width or disc
 * radius. The two colour maps first bring the values to one per item with valuesFor, then follow
 * drawingOrder so that high values end on top. Where junctions are drawn, the white lines go in
 * first so that the discs lie over them.
 */
#include "maps/result_drawing.h"

#include "analysis/accessibility.h"
#include "maps/drawing_order.h"
#include "maps/syntax_palette.h"

namespace vesk {

namespace {

constexpr Rgb Red{255, 0, 0};
constexpr Rgb White{255, 255, 255};
constexpr Rgb Black{0, 0, 0};

float valueOf(std::span<const float> values, std::size_t i)
{
    return i < values.size() ? values[i] : 0.0f;
}

DrawItem segment(const AxialLine &line, Rgb colour, int penWidth)
{
    // The disc fields stay zero and filled stays false; kind tells which half of the item counts.
    return DrawItem{
        DrawItem::Kind::Segment, line.x1, line.y1, line.x2, line.y2, 0.0f, 0.0f, 0.0f, colour, penWidth, false, Black};
}

DrawItem disc(const Junction &junction, float radius, Rgb fill)
{
    return DrawItem{DrawItem::Kind::Disc, 0.0f, 0.0f, 0.0f, 0.0f, junction.x, junction.y, radius, Black, 1, true, fill};
}

void addWhiteLines(std::vector<DrawItem> &items, std::span<const AxialLine> lines)
{
    for (const AxialLine &line : lines)
        items.push_back(segment(line, White, 1));
}

// The first n values, with 0 for any the span lacks, for ranking.
std::vector<float> valuesFor(std::span<const float> values, std::size_t n)
{
    std::vector<float> w(n);
    for (std::size_t i = 0; i < n; ++i)
        w[i] = valueOf(values, i);
    return w;
}

} // namespace

std::vector<DrawItem> axialAnalysisDrawing(std::span<const AxialLine> lines, std::span<const float> values)
{
    std::vector<DrawItem> items;
    items.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        items.push_back(segment(lines[i], Red, axialPenWidth(valueOf(values, i))));
    return items;
}

std::vector<DrawItem> junctionAnalysisDrawing(std::span<const AxialLine> lines, std::span<const Junction> junctions,
                                              std::span<const float> values)
{
    std::vector<DrawItem> items;
    items.reserve(lines.size() + junctions.size());
    addWhiteLines(items, lines);
    for (std::size_t k = 0; k < junctions.size(); ++k)
        items.push_back(disc(junctions[k], static_cast<float>(junctionDiscRadius(valueOf(values, k))), Red));
    return items;
}

std::vector<DrawItem> axialColourMap(std::span<const AxialLine> lines, std::span<const float> lineAccess)
{
    const std::vector<float> values = valuesFor(lineAccess, lines.size());
    std::vector<DrawItem> items;
    items.reserve(lines.size());
    for (const int i : drawingOrder(values)) {
        // Numbers from drawingOrder start at 1, the spans at 0.
        const std::size_t k = static_cast<std::size_t>(i - 1);
        items.push_back(segment(lines[k], paletteColour(values[k]), 3));
    }
    return items;
}

std::vector<DrawItem> junctionColourMap(std::span<const AxialLine> lines, std::span<const Junction> junctions,
                                        std::span<const float> junctionAccess)
{
    const std::vector<float> values = valuesFor(junctionAccess, junctions.size());
    std::vector<DrawItem> items;
    items.reserve(lines.size() + junctions.size());
    addWhiteLines(items, lines);
    for (const int i : drawingOrder(values)) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        // Reads the padded values, since junctionAccess may have no entry k.
        items.push_back(disc(junctions[k], colourMapDiscRadius(values[k]), paletteColour(values[k])));
    }
    return items;
}

} // namespace vesk
