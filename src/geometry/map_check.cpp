/*
 * Looks for drawing mistakes in a set of lines and lists each with a place and a sentence.
 * checkMap first turns the junctions into connected parts and a set of pairs that meet, then tests
 * the line ends against their neighbours from the grid, and last looks at lengths and crossing
 * angles. The pass over the ends gathers three kinds in separate lists, so that each can be put
 * out as one block. Junctions alone decide what meets; distances decide what is close. The lines
 * and junctions given are not changed.
 */
#include "geometry/map_check.h"

#include "geometry/line_picking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace vesk {

namespace {

double lengthOf(const PreciseLine &l)
{
    return std::hypot(l.x2 - l.x1, l.y2 - l.y1);
}

// "line 4", "lines 4 and 5", "lines 4, 5 and 6", at most ten numbers named.
std::string namedLines(const std::vector<int> &lines)
{
    if (lines.size() == 1)
        return "line " + std::to_string(lines[0]);
    std::string text = "lines ";
    const std::size_t named = std::min<std::size_t>(lines.size(), 10);
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0)
            text += (i + 1 == named && named == lines.size()) ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    if (named < lines.size())
        text += " and " + std::to_string(lines.size() - named) + " more";
    return text;
}

std::string decimal(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Walks up to the line that stands for the part of i, the one that is its own parent. On the way
// the visited entries are hooked to their grandparents, which shortens later walks: with the chain
// 4, 3, 2, 1 a walk from 4 leaves 4 under 2 and 2 under 1.
int findRoot(std::vector<int> &parent, int i)
{
    while (parent[static_cast<std::size_t>(i)] != i) {
        parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        i = parent[static_cast<std::size_t>(i)];
    }
    return i;
}

// Lines by the cells of a square grid they pass near, for finding what lies
// within a small distance of a point without testing every line.
class NearGrid
{
public:
    // cell must be at least twice the distance looked for; it is made larger
    // where the lines are so long that sampling them so finely would not end
    // (a line far off the map), which only lists more lines per cell.
    NearGrid(std::span<const PreciseLine> lines, double cell)
    {
        double total = 0;
        for (const PreciseLine &l : lines)
            total += lengthOf(l);
        // Samples are half a cell apart, so the sum of the lengths over half a cell is about the
        // number of samples. With a total of 1000000 the cell is at least 10, whatever was asked
        // for.
        m_cell = std::max(cell, total / MaxSamples * 2);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const PreciseLine &l = lines[i];
            const auto steps = static_cast<std::int64_t>(std::ceil(lengthOf(l) / (m_cell / 2)));
            for (std::int64_t s = 0; s <= steps; ++s) {
                const double t = steps > 0 ? double(s) / double(steps) : 0.0;
                const std::int64_t cx = cellOf(l.x1 + t * (l.x2 - l.x1));
                const std::int64_t cy = cellOf(l.y1 + t * (l.y2 - l.y1));
                // No point of the line is further than a quarter of a cell from a sample, and a
                // point looked for is at most half a cell from the line, so at most three quarters
                // of a cell lie between it and a sample. It is therefore in the sample's cell or
                // one next to it, and near can read a single cell.
                for (std::int64_t ox = -1; ox <= 1; ++ox) {
                    for (std::int64_t oy = -1; oy <= 1; ++oy) {
                        std::vector<int> &in = m_cells[key(cx + ox, cy + oy)];
                        // Lines are entered in rising order, so if this one is already in the cell
                        // it is the last entry.
                        if (in.empty() || in.back() != static_cast<int>(i))
                            in.push_back(static_cast<int>(i));
                    }
                }
            }
        }
    }

    // The lines that may lie within half a cell of (x, y); some may be listed
    // twice.
    const std::vector<int> &near(double x, double y) const
    {
        static const std::vector<int> none;
        const auto found = m_cells.find(key(cellOf(x), cellOf(y)));
        return found == m_cells.end() ? none : found->second;
    }

private:
    static constexpr double MaxSamples = 200000;
    std::int64_t cellOf(double v) const
    {
        return static_cast<std::int64_t>(std::clamp(std::floor(v / m_cell), -4e18, 4e18));
    }
    static std::uint64_t key(std::int64_t cx, std::int64_t cy)
    {
        // Keeps the low 32 bits of each number, so cells very far apart can share a key. That only
        // adds lines to a list; checkMap measures the distance itself.
        return (static_cast<std::uint64_t>(cx) << 32) ^ (static_cast<std::uint64_t>(cy) & 0xffffffffu);
    }

    double m_cell = 1;
    std::unordered_map<std::uint64_t, std::vector<int>> m_cells;
};

} // namespace

const char *problemKindName(MapProblem::Kind kind)
{
    switch (kind) {
    case MapProblem::Kind::Island:
        return "island";
    case MapProblem::Kind::NearMiss:
        return "near miss";
    case MapProblem::Kind::Duplicate:
        return "duplicate";
    case MapProblem::Kind::Overlap:
        return "overlap";
    case MapProblem::Kind::Short:
        return "short line";
    case MapProblem::Kind::SmallAngle:
        return "small angle";
    }
    return "";
}

MapCheckLimits limitsForLines(std::span<const PreciseLine> lines)
{
    MapCheckLimits limits;
    if (lines.empty())
        return limits;
    std::vector<double> lengths;
    lengths.reserve(lines.size());
    for (const PreciseLine &l : lines)
        lengths.push_back(lengthOf(l));
    // For an even count this is the upper of the two middle ones. nth_element puts the right value
    // there without sorting the rest: lengths 400, 100 and 150 give 150, and both limits become 3.
    const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    limits.nearMiss = limits.shortLength = *middle / 50;
    return limits;
}

std::vector<MapProblem> checkMap(std::span<const PreciseLine> lines, std::span<const Junction> junctions,
                                 const MapCheckLimits &limits)
{
    std::vector<MapProblem> problems;
    const int n = static_cast<int>(lines.size());
    if (n == 0)
        return problems;

    // Which pairs meet, and the parts they make.
    std::unordered_set<std::uint64_t> meeting;
    const auto pairKey = [](int a, int b) {
        return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | static_cast<std::uint32_t>(std::max(a, b));
    };
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    for (const Junction &j : junctions) {
        const int a = j.firstLine - 1, b = j.secondLine - 1;
        if (a < 0 || b < 0 || a >= n || b >= n)
            continue;
        meeting.insert(pairKey(a, b));
        parent[static_cast<std::size_t>(findRoot(parent, a))] = findRoot(parent, b);
    }

    // Parts apart from the largest (the first of equal size stays the main one).
    std::unordered_map<int, std::vector<int>> parts;
    for (int i = 0; i < n; ++i)
        parts[findRoot(parent, i)].push_back(i + 1);
    int largest = -1;
    std::size_t largestSize = 0;
    // Goes by line and not over parts, whose order is not fixed, so that of equal parts the one
    // with the lowest line is the main one.
    for (int i = 0; i < n; ++i) {
        const int root = findRoot(parent, i);
        if (parts[root].size() > largestSize) {
            largestSize = parts[root].size();
            largest = root;
        }
    }
    std::vector<bool> reported(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const int root = findRoot(parent, i);
        if (root == largest || reported[static_cast<std::size_t>(root)])
            continue;
        // One entry for the part, made at its lowest line, so the parts come out in the order of
        // those lines. The same line gives the place to look.
        reported[static_cast<std::size_t>(root)] = true;
        const std::vector<int> &part = parts[root];
        const PreciseLine &first = lines[static_cast<std::size_t>(part.front() - 1)];
        problems.push_back(
            {MapProblem::Kind::Island, part, (first.x1 + first.x2) / 2, (first.y1 + first.y2) / 2,
             namedLines(part) + (part.size() == 1 ? " is" : " are") + " not connected to the largest part of the map"});
    }

    // Twice the near-miss limit, so that half a cell covers it; the tiny floor keeps the cell
    // above zero when the limit is 0.
    const NearGrid grid(lines, 2 * std::max(limits.nearMiss, 1e-12));

    std::vector<MapProblem> nearMisses, duplicates, overlaps;
    std::unordered_set<std::uint64_t> pairsSeen;
    for (int j = 0; j < n; ++j) {
        const PreciseLine &line = lines[static_cast<std::size_t>(j)];
        for (const bool atEnd : {false, true}) {
            const double ex = atEnd ? line.x2 : line.x1, ey = atEnd ? line.y2 : line.y1;
            // What counts as lying on a line here: the rounding of the
            // coordinates of the drawing (32-bit floats), no more.
            const double onLine = std::max(std::max(std::abs(ex), std::abs(ey)) * 1e-7, 1e-12);
            // At a coordinate of 500000 onLine is 0.05. With a near-miss limit of 0 the search
            // still reaches that far, which is what finds copies and overlaps.
            const double reach = std::max(limits.nearMiss, onLine);
            bool connected = false;
            int missed = -1;
            double missedBy = std::numeric_limits<double>::infinity();
            for (const int i : grid.near(ex, ey)) {
                if (i == j)
                    continue;
                const PreciseLine &other = lines[static_cast<std::size_t>(i)];
                const double d = distanceToLine(other, ex, ey);
                if (d > reach)
                    continue;
                // A junction of the pair does not connect this end unless the end itself lies on
                // the other line: the two may cross somewhere else.
                const bool meets = meeting.contains(pairKey(i, j));
                if (meets && d <= onLine)
                    connected = true;

                // Copies and collinear overlaps show up here too: an end of
                // one lies on the other.
                if (d <= onLine && pairsSeen.insert(pairKey(i, j)).second) {
                    // Compared exactly, drawn either way round. A pair is judged once, at the
                    // first end found lying on the other line.
                    const bool same =
                        (other.x1 == line.x1 && other.y1 == line.y1 && other.x2 == line.x2 && other.y2 == line.y2)
                        || (other.x1 == line.x2 && other.y1 == line.y2 && other.x2 == line.x1 && other.y2 == line.y1);
                    const int a = std::min(i, j) + 1, b = std::max(i, j) + 1;
                    if (same) {
                        duplicates.push_back({MapProblem::Kind::Duplicate,
                                              {b, a},
                                              (line.x1 + line.x2) / 2,
                                              (line.y1 + line.y2) / 2,
                                              "line " + std::to_string(b) + " is a copy of line " + std::to_string(a)});
                    } else {
                        const double ox = other.x2 - other.x1, oy = other.y2 - other.y1;
                        const double lx = line.x2 - line.x1, ly = line.y2 - line.y1;
                        const double length = lengthOf(line);
                        // The cross product over both lengths is the sine of the angle, so the
                        // limit does not depend on the map's units. The floor avoids dividing by
                        // zero for a line without length.
                        const double sine = std::abs(ox * ly - oy * lx) / std::max(lengthOf(other) * length, 1e-300);
                        // Collinear, and sharing a stretch longer than a point
                        // (lines that only touch end to end are a chain).
                        if (sine < 1e-9 && length > onLine) {
                            // Where the other line's ends fall along this one, measured from its
                            // start. A line from 0 to 10 and another from 6 to 15 give u1 = 6, u2
                            // = 15 and a shared stretch of 10 - 6 = 4; one from 10 to 20 gives 0
                            // and is a chain.
                            const double u1 = ((other.x1 - line.x1) * lx + (other.y1 - line.y1) * ly) / length;
                            const double u2 = ((other.x2 - line.x1) * lx + (other.y2 - line.y1) * ly) / length;
                            const double shared = std::min(length, std::max(u1, u2)) - std::max(0.0, std::min(u1, u2));
                            if (shared > onLine)
                                overlaps.push_back(
                                    {MapProblem::Kind::Overlap,
                                     {b, a},
                                     ex,
                                     ey,
                                     "line " + std::to_string(b) + " runs along line " + std::to_string(a)});
                        }
                    }
                }
                if (!meets && d < missedBy) {
                    missedBy = d;
                    missed = i;
                }
            }
            // An end that lies on a line it meets is joined and misses nothing, however near
            // others pass. missedBy is 0 when the end is exactly on a line without a junction,
            // which leaves no gap to report.
            if (!connected && missed >= 0 && missedBy > 0) {
                MapProblem p{MapProblem::Kind::NearMiss,
                             {j + 1, missed + 1},
                             ex,
                             ey,
                             "the " + std::string(atEnd ? "end" : "start") + " of line " + std::to_string(j + 1)
                                 + " misses line " + std::to_string(missed + 1) + " by " + decimal(missedBy)};
                p.atEnd = atEnd;
                nearMisses.push_back(std::move(p));
            }
        }
    }
    const auto byLines = [](const MapProblem &a, const MapProblem &b) { return a.lines < b.lines; };
    std::sort(duplicates.begin(), duplicates.end(), byLines);
    std::sort(overlaps.begin(), overlaps.end(), byLines);
    for (auto *kind : {&nearMisses, &duplicates, &overlaps})
        problems.insert(problems.end(), kind->begin(), kind->end());

    for (int i = 0; i < n; ++i) {
        const PreciseLine &l = lines[static_cast<std::size_t>(i)];
        if (lengthOf(l) < limits.shortLength)
            problems.push_back({MapProblem::Kind::Short,
                                {i + 1},
                                (l.x1 + l.x2) / 2,
                                (l.y1 + l.y2) / 2,
                                "line " + std::to_string(i + 1) + " is only " + decimal(lengthOf(l)) + " long"});
    }

    std::vector<MapProblem> angles;
    for (const Junction &j : junctions) {
        const int a = j.firstLine - 1, b = j.secondLine - 1;
        if (a < 0 || b < 0 || a >= n || b >= n)
            continue;
        const PreciseLine &p = lines[static_cast<std::size_t>(a)], &q = lines[static_cast<std::size_t>(b)];
        const double ax = p.x2 - p.x1, ay = p.y2 - p.y1, bx = q.x2 - q.x1, by = q.y2 - q.y1;
        const double degrees =
            std::atan2(std::abs(ax * by - ay * bx), std::abs(ax * bx + ay * by)) * 180 / std::numbers::pi;
        if (degrees < limits.smallAngle)
            angles.push_back({MapProblem::Kind::SmallAngle,
                              {a + 1, b + 1},
                              j.x,
                              j.y,
                              "lines " + std::to_string(a + 1) + " and " + std::to_string(b + 1) + " cross at "
                                  + decimal(degrees) + " degrees"});
    }
    problems.insert(problems.end(), angles.begin(), angles.end());
    return problems;
}

} // namespace vesk
