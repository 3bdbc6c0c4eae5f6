#include "junction_finder.h"

#include "segment_test.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace vesk {

namespace {

// How far each test can stray from exact geometry, and where it stops being
// local. Both bounds are generous multiples of what the rounding can do.
template <class Line>
struct Precision;

template <>
struct Precision<AxialLine> {
    // Above 2^60 the float test's d can overflow to infinity, which makes t and
    // s zero and joins lines that are nowhere near each other.
    static constexpr double largeLimit = 0x1p60;
    // Float rounding needs no lower limit: a d too small for float never meets.
    static constexpr double smallLimit = 0.0;
    // An accepted pair has a point within 2^-17 of the larger coordinate
    // magnitude of each line; the pad is eight times that.
    static constexpr double padFactor = 0x1p-14;

    static std::optional<SegmentCrossing> cross(const AxialLine &i, const AxialLine &j)
    {
        return crossFloat32(i, j);
    }
};

template <>
struct Precision<PreciseLine> {
    static constexpr double largeLimit = 0x1p500;
    // Below this the rounding errors of products could underflow and lose
    // their bound.
    static constexpr double smallLimit = 0x1p-400;
    static constexpr double padFactor = 0x1p-40;

    static std::optional<SegmentCrossing> cross(const PreciseLine &i, const PreciseLine &j)
    {
        return crossDouble(i, j);
    }
};

enum class Kind : std::uint8_t {
    Never,    // zero length or a coordinate that is not finite: meets no line
    Local,    // meets only lines near it, so the grid finds its partners
    Anywhere, // extreme coordinates: tested against every line
};

struct Box {
    double x1, y1, x2, y2; // the line as given, in double
    double pad;            // how far the test may reach beyond the line
    double minX, minY, maxX, maxY; // bounding box grown by pad
};

template <class Line>
Kind kindOf(const Line &l)
{
    const double v[4] = {l.x1, l.y1, l.x2, l.y2};
    double largest = 0.0;
    bool small = false;
    for (double c : v) {
        if (!std::isfinite(c))
            return Kind::Never;
        const double a = std::fabs(c);
        largest = std::max(largest, a);
        small = small || (a != 0.0 && a < Precision<Line>::smallLimit);
    }
    if (l.x1 == l.x2 && l.y1 == l.y2)
        return Kind::Never;
    if (largest > Precision<Line>::largeLimit || small)
        return Kind::Anywhere;
    return Kind::Local;
}

template <class Line>
Box boxOf(const Line &l)
{
    Box b;
    b.x1 = l.x1;
    b.y1 = l.y1;
    b.x2 = l.x2;
    b.y2 = l.y2;
    const double largest =
        std::max({std::fabs(b.x1), std::fabs(b.y1), std::fabs(b.x2), std::fabs(b.y2)});
    b.pad = largest * Precision<Line>::padFactor;
    b.minX = std::min(b.x1, b.x2) - b.pad;
    b.maxX = std::max(b.x1, b.x2) + b.pad;
    b.minY = std::min(b.y1, b.y2) - b.pad;
    b.maxY = std::max(b.y1, b.y2) + b.pad;
    return b;
}

bool boxesMeet(const Box &a, const Box &b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// A uniform grid over the bulk of the lines. Cells on the rim reach out to
// infinity, so a line far outside lands in the rim instead of stretching the
// grid. Every cell list holds its lines in ascending order.
class LineGrid {
public:
    LineGrid(const std::vector<Box> &boxes, const std::vector<std::uint32_t> &local);

    // Calls visit(cell) once for every cell that a point within pad of the line can
    // fall into (a conservative cover, checked row by row).
    template <class Visit>
    void forEachCell(const Box &b, Visit visit) const;

    std::span<const std::uint32_t> cell(std::size_t index) const
    {
        return {m_items.data() + m_start[index], m_items.data() + m_start[index + 1]};
    }

private:
    int columnOf(double x) const { return clampedIndex((x - m_originX) * m_inverse, m_columns); }
    int rowOf(double y) const { return clampedIndex((y - m_originY) * m_inverse, m_rows); }

    static int clampedIndex(double v, int count)
    {
        if (!(v >= 0.0)) // also catches the NaN that cannot occur
            return 0;
        if (v >= count)
            return count - 1;
        return static_cast<int>(v);
    }

    void chooseCells(const std::vector<Box> &boxes, const std::vector<std::uint32_t> &local);

    double m_originX = 0, m_originY = 0, m_cell = 1, m_inverse = 1;
    double m_slop = 0; // covers the rounding of row boundaries
    int m_columns = 1, m_rows = 1;
    std::vector<std::uint32_t> m_start;
    std::vector<std::uint32_t> m_items;
};

double quantile(std::vector<double> &values, double q)
{
    const auto k = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

void LineGrid::chooseCells(const std::vector<Box> &boxes, const std::vector<std::uint32_t> &local)
{
    // The extent of the bulk: a few lines far away must not make every cell huge.
    std::vector<double> xs, ys, lengths;
    xs.reserve(local.size() * 2);
    ys.reserve(local.size() * 2);
    lengths.reserve(local.size());
    for (std::uint32_t i : local) {
        const Box &b = boxes[i];
        xs.push_back(b.x1);
        xs.push_back(b.x2);
        ys.push_back(b.y1);
        ys.push_back(b.y2);
        lengths.push_back(std::max(std::fabs(b.x2 - b.x1), std::fabs(b.y2 - b.y1)));
    }
    const double trim = 0.001;
    m_originX = quantile(xs, trim);
    m_originY = quantile(ys, trim);
    const double width = quantile(xs, 1.0 - trim) - m_originX;
    const double height = quantile(ys, 1.0 - trim) - m_originY;

    // Cells about as wide as a typical line, with the cell count and the total
    // length of the cell lists both bounded by a multiple of the line count.
    const double n = static_cast<double>(local.size());
    const double maxCells = std::min(4.0 * n + 64.0, double(1 << 24));
    const double maxItems = 24.0 * n + 4096.0;
    double cell = quantile(lengths, 0.5);
    cell = std::max({cell, std::sqrt(width * height / maxCells), std::max(width, height) / maxCells,
                     std::numeric_limits<double>::min()});
    for (int round = 0; round < 200; ++round) {
        const double columns = std::floor(width / cell) + 1.0;
        const double rows = std::floor(height / cell) + 1.0;
        double items = 0.0;
        if (columns * rows <= maxCells) {
            for (std::uint32_t i : local) {
                const Box &b = boxes[i];
                const double across = (b.maxX - b.minX) / cell + (b.maxY - b.minY) / cell;
                items += std::min(across, columns + rows) + 3.0;
            }
        }
        if (columns * rows <= maxCells && items <= maxItems) {
            m_columns = static_cast<int>(columns);
            m_rows = static_cast<int>(rows);
            break;
        }
        cell *= 1.25;
        m_columns = 1;
        m_rows = 1;
    }
    m_cell = cell;
    m_inverse = 1.0 / cell;
    m_slop = 1e-9 * (std::fabs(m_originX) + std::fabs(m_originY) + (m_columns + m_rows + 2) * cell);
}

LineGrid::LineGrid(const std::vector<Box> &boxes, const std::vector<std::uint32_t> &local)
{
    if (local.empty()) {
        m_start.assign(2, 0);
        return;
    }
    chooseCells(boxes, local);

    const std::size_t cells = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    std::vector<std::uint32_t> count(cells + 1, 0);
    for (std::uint32_t i : local)
        forEachCell(boxes[i], [&](std::size_t c) { ++count[c + 1]; });
    for (std::size_t c = 0; c < cells; ++c)
        count[c + 1] += count[c];
    m_start = count;
    m_items.resize(m_start[cells]);
    for (std::uint32_t i : local)
        forEachCell(boxes[i], [&](std::size_t c) { m_items[count[c]++] = i; });
}

template <class Visit>
void LineGrid::forEachCell(const Box &b, Visit visit) const
{
    double x1 = b.x1, y1 = b.y1, x2 = b.x2, y2 = b.y2;
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const double lineSlop = 1e-9 * (std::fabs(x1) + std::fabs(x2) + std::fabs(y1) + std::fabs(y2));
    const double reach = b.pad + lineSlop + m_slop;
    const double minX = std::min(x1, x2);
    const double maxX = std::max(x1, x2);
    const int firstRow = rowOf(y1 - reach);
    const int lastRow = rowOf(y2 + reach);

    auto visitRow = [&](int row, double fromX, double toX) {
        const int c0 = columnOf(fromX - reach);
        const int c1 = columnOf(toX + reach);
        const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns);
        for (int c = c0; c <= c1; ++c)
            visit(base + static_cast<std::size_t>(c));
    };

    if (firstRow == lastRow || !(y2 > y1)) {
        for (int row = firstRow; row <= lastRow; ++row)
            visitRow(row, minX, maxX);
        return;
    }

    // The part of the line whose points lie within reach of each row's band.
    const double slope = (x2 - x1) / (y2 - y1);
    const double inf = std::numeric_limits<double>::infinity();
    for (int row = firstRow; row <= lastRow; ++row) {
        const double low = row == 0 ? -inf : m_originY + row * m_cell - reach;
        const double high = row == m_rows - 1 ? inf : m_originY + (row + 1) * m_cell + reach;
        const double ya = std::clamp(low, y1, y2);
        const double yb = std::clamp(high, y1, y2);
        const double xa = ya == y1 ? x1 : (ya == y2 ? x2 : x1 + (ya - y1) * slope);
        const double xb = yb == y1 ? x1 : (yb == y2 ? x2 : x1 + (yb - y1) * slope);
        const double err = 1e-9 * std::fabs(slope) * (std::fabs(ya) + std::fabs(yb) + std::fabs(y1));
        visitRow(row, std::max(std::min(xa, xb) - err, minX), std::min(std::max(xa, xb) + err, maxX));
    }
}

template <class Line>
std::vector<Junction> findAll(std::span<const Line> lines)
{
    const std::size_t n = lines.size();
    std::vector<Kind> kinds(n);
    std::vector<Box> boxes(n);
    std::vector<std::uint32_t> local, anywhere;
    for (std::size_t i = 0; i < n; ++i) {
        kinds[i] = kindOf(lines[i]);
        if (kinds[i] == Kind::Never)
            continue;
        boxes[i] = boxOf(lines[i]);
        (kinds[i] == Kind::Local ? local : anywhere).push_back(static_cast<std::uint32_t>(i));
    }

    const LineGrid grid(boxes, local);
    std::vector<std::uint32_t> seenBy(n, std::numeric_limits<std::uint32_t>::max());
    std::vector<std::pair<std::uint32_t, SegmentCrossing>> found;
    std::vector<Junction> junctions;

    auto test = [&](std::uint32_t i, std::uint32_t j) {
        if (auto c = Precision<Line>::cross(lines[i], lines[j]))
            found.emplace_back(j, *c);
    };

    for (std::uint32_t i = 0; i < n; ++i) {
        if (kinds[i] == Kind::Never)
            continue;
        found.clear();
        if (kinds[i] == Kind::Anywhere) {
            for (std::uint32_t j = i + 1; j < n; ++j) {
                if (kinds[j] != Kind::Never)
                    test(i, j);
            }
        } else {
            const Box &bi = boxes[i];
            grid.forEachCell(bi, [&](std::size_t c) {
                const auto members = grid.cell(c);
                for (auto it = std::upper_bound(members.begin(), members.end(), i); it != members.end(); ++it) {
                    const std::uint32_t j = *it;
                    if (seenBy[j] == i)
                        continue;
                    seenBy[j] = i;
                    if (boxesMeet(bi, boxes[j]))
                        test(i, j);
                }
            });
            for (auto it = std::upper_bound(anywhere.begin(), anywhere.end(), i); it != anywhere.end(); ++it)
                test(i, *it);
        }
        std::sort(found.begin(), found.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[j, c] : found)
            junctions.push_back({static_cast<float>(i + 1), static_cast<float>(j + 1), c.x, c.y});
    }
    return junctions;
}

} // namespace

std::vector<Junction> findJunctions(std::span<const AxialLine> lines)
{
    return findAll(lines);
}

std::vector<Junction> findJunctionsPrecise(std::span<const PreciseLine> lines)
{
    return findAll(lines);
}

} // namespace vesk
