/*
 * Turns lines or junctions, together with their result columns, into a LayerOutput. Both builders
 * fill in the geometry and the columns in the same item order, so the caller's result columns must
 * follow that order too. A source layer is optional: with one, the CRS is carried over and, unless
 * it came from a table, so are the features' ids. A line layer only points at the source's
 * attributes, so the source must outlive the output.
 */
#include "io/result_layers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk {

// Where the two lines as read cross; the float point of the junction when they are
// parallel (overlapping lines meet along a stretch, and the finder's point stands).
MapPoint crossingPoint(const Junction &junction, std::span<const PreciseLine> lines)
{
    const MapPoint found{junction.x, junction.y};
    const int first = junction.firstLine;
    const int second = junction.secondLine;
    // Line numbers count from 1, so 0 is as much out of range as a number past the end.
    if (first < 1 || second < 1 || first > static_cast<int>(lines.size()) || second > static_cast<int>(lines.size()))
        return found;
    const PreciseLine &a = lines[first - 1];
    const PreciseLine &b = lines[second - 1];
    const double ax = a.x2 - a.x1, ay = a.y2 - a.y1;
    const double bx = b.x2 - b.x1, by = b.y2 - b.y1;
    const double denominator = ax * by - ay * bx;
    if (denominator == 0 || !std::isfinite(denominator))
        return found;
    // The fraction of the way along a at which b's line crosses it. With a from (0,0) to (4,0) and
    // b from (1,-1) to (1,1), the denominator is 8 and t is 2 / 8 = 0.25, which gives the point
    // (1,0).
    const double t = ((b.x1 - a.x1) * by - (b.y1 - a.y1) * bx) / denominator;
    // Keeps the point on the first line even where the lines would meet only if extended.
    const double clamped = t < 0 ? 0 : (t > 1 ? 1 : t);
    const MapPoint point{a.x1 + clamped * ax, a.y1 + clamped * ay};
    return std::isfinite(point.x) && std::isfinite(point.y) ? point : found;
}

namespace {

// The source feature's id of a line, by its row; NaN (null) for a line of no feature.
double featureIdOf(const LayerLines &source, std::size_t line)
{
    if (line >= source.rowOfLine.size() || source.rowOfLine[line] >= source.featureIds.size())
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(source.featureIds[source.rowOfLine[line]]);
}

} // namespace

void addSourceFeatureIds(LayerOutput &layer, std::span<const long long> featureIds)
{
    if (featureIds.empty())
        return;
    // Results join back to the user's features by their id; where each feature gave one
    // line, the output keeps the ids themselves.
    ResultColumn ids{std::string(SourceFeatureColumn), {}, true};
    std::vector<bool> seen(featureIds.size(), false);
    bool oneLineEach = true;
    for (std::size_t i = 0; i < layer.lines.size(); ++i) {
        // A line without an entry gets a row one past the last, which fails the test below and
        // yields a null id.
        const std::size_t row = i < layer.sourceRow.size() ? layer.sourceRow[i] : seen.size();
        // Rows 0, 1, 1 fail at the third line: its feature gave two lines, so its id can't number
        // both.
        if (row >= seen.size() || seen[row]) {
            oneLineEach = false;
        } else {
            seen[row] = true;
        }
        ids.values.push_back(row < featureIds.size() ? static_cast<double>(featureIds[row])
                                                     : std::numeric_limits<double>::quiet_NaN());
    }
    if (oneLineEach) {
        // No null id reaches this cast, since a line without a row has already cleared
        // oneLineEach.
        for (const double id : ids.values)
            layer.fids.push_back(static_cast<long long>(id));
        // Ids a GeoPackage can keep: distinct, and none of them "no id".
        std::vector<long long> sorted = layer.fids;
        std::ranges::sort(sorted);
        // Sorting puts equal ids side by side and the lowest first. On failure only the fids go;
        // the id column stays.
        if (std::ranges::adjacent_find(sorted) != sorted.end() || (!sorted.empty() && sorted.front() < 0))
            layer.fids.clear();
    }
    layer.results.insert(layer.results.begin(), std::move(ids));
}

LayerOutput lineLayer(std::span<const PreciseLine> lines, const LayerLines *source, std::vector<ResultColumn> results)
{
    LayerOutput layer;
    layer.lines.assign(lines.begin(), lines.end());
    // Set before the ids are added, which go in front of these columns; assigning later would wipe
    // them out.
    layer.results = std::move(results);
    if (source != nullptr) {
        layer.source = &source->attributes;
        layer.sourceRow = source->rowOfLine;
        layer.crsWkt = source->crsWkt;
        if (!source->fromTable)
            addSourceFeatureIds(layer, source->featureIds);
    }
    return layer;
}

LayerOutput junctionLayer(std::span<const Junction> junctions, std::span<const PreciseLine> lines,
                          const LayerLines *source, std::vector<ResultColumn> results)
{
    LayerOutput layer;
    layer.pointLayer = true;
    ResultColumn first{"FirstLine", {}, true};
    ResultColumn second{"SecondLine", {}, true};
    for (const Junction &junction : junctions) {
        layer.points.push_back(crossingPoint(junction, lines));
        first.values.push_back(junction.firstLine);
        second.values.push_back(junction.secondLine);
    }
    layer.results.push_back(std::move(first));
    layer.results.push_back(std::move(second));
    if (source != nullptr) {
        layer.crsWkt = source->crsWkt;
        if (!source->featureIds.empty() && !source->fromTable) {
            ResultColumn firstId{"FirstFID", {}, true};
            ResultColumn secondId{"SecondFID", {}, true};
            for (const Junction &junction : junctions) {
                // A line number of 0 becomes a huge index here, which featureIdOf answers with
                // null.
                firstId.values.push_back(featureIdOf(*source, static_cast<std::size_t>(junction.firstLine - 1)));
                secondId.values.push_back(featureIdOf(*source, static_cast<std::size_t>(junction.secondLine - 1)));
            }
            layer.results.push_back(std::move(firstId));
            layer.results.push_back(std::move(secondId));
        }
    }
    for (ResultColumn &column : results)
        layer.results.push_back(std::move(column));
    return layer;
}

} // namespace vesk
