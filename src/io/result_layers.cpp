#include "io/result_layers.h"

#include <cmath>

namespace vesk {

// Where the two lines as read cross; the float point of the junction when they are
// parallel (overlapping lines meet along a stretch, and the finder's point stands).
MapPoint crossingPoint(const Junction &junction, std::span<const PreciseLine> lines)
{
    const MapPoint found{junction.x, junction.y};
    const int first = junction.firstLine;
    const int second = junction.secondLine;
    if (first < 1 || second < 1 || first > static_cast<int>(lines.size()) || second > static_cast<int>(lines.size()))
        return found;
    const PreciseLine &a = lines[first - 1];
    const PreciseLine &b = lines[second - 1];
    const double ax = a.x2 - a.x1, ay = a.y2 - a.y1;
    const double bx = b.x2 - b.x1, by = b.y2 - b.y1;
    const double denominator = ax * by - ay * bx;
    if (denominator == 0 || !std::isfinite(denominator))
        return found;
    const double t = ((b.x1 - a.x1) * by - (b.y1 - a.y1) * bx) / denominator;
    const double clamped = t < 0 ? 0 : (t > 1 ? 1 : t);
    const MapPoint point{a.x1 + clamped * ax, a.y1 + clamped * ay};
    return std::isfinite(point.x) && std::isfinite(point.y) ? point : found;
}

LayerOutput lineLayer(std::span<const PreciseLine> lines, const LayerLines *source, std::vector<ResultColumn> results)
{
    LayerOutput layer;
    layer.lines.assign(lines.begin(), lines.end());
    if (source != nullptr) {
        layer.source = &source->attributes;
        layer.sourceRow = source->rowOfLine;
        layer.crsWkt = source->crsWkt;
    }
    layer.results = std::move(results);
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
    if (source != nullptr)
        layer.crsWkt = source->crsWkt;
    layer.results.push_back(std::move(first));
    layer.results.push_back(std::move(second));
    for (ResultColumn &column : results)
        layer.results.push_back(std::move(column));
    return layer;
}

} // namespace vesk
