#include "junction_finder.h"

#include "segment_test.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace vesk {

namespace {

// How far each test can stray from exact geometry, and where it stops being
// local. The pads are generous multiples of what the rounding can do.
template <class Line> struct Precision;

template <> struct Precision<AxialLine> {
    // Above 2^60 the float test's d nears the top of the float range, where
    // 1/d loses precision and d can overflow (the double test then decides);
    // the pad is not worked out for that, so such lines are tested against
    // every line.
    static constexpr double largeLimit = 0x1p60;
    // Float rounding needs no lower limit: a d too small for float never
    // meets, and where 1/d overflows the double test decides, whose rounding
    // stays far inside the pad at any float size.
    static constexpr double smallLimit = 0.0;
    // Rounding lets the test accept lines that stay up to about 2^-17 of their
    // largest coordinate apart (an end just beside another line); the pad is
    // eight times that.
    static constexpr double padFactor = 0x1p-14;

    static std::optional<SegmentCrossing> cross(const AxialLine &i, const AxialLine &j) { return crossFloat32(i, j); }
    // The line's direction exactly as crossFloat32 works it out.
    static std::pair<double, double> direction(const AxialLine &l)
    {
        return {static_cast<float>(double(l.x2) - double(l.x1)), static_cast<float>(double(l.y2) - double(l.y1))};
    }
};

template <> struct Precision<PreciseLine> {
    // An overflow makes the double test's d NaN, so it never joins far lines;
    // the limit keeps the grid's own arithmetic far from overflowing.
    static constexpr double largeLimit = 0x1p500;
    // Below this the rounding errors of products could underflow and lose
    // their bound.
    static constexpr double smallLimit = 0x1p-400;
    // Each product difference is good to about one rounding: 2^-40 is ample.
    static constexpr double padFactor = 0x1p-40;

    static std::optional<SegmentCrossing> cross(const PreciseLine &i, const PreciseLine &j)
    {
        return crossDouble(i, j);
    }
    // The line's direction exactly as crossDouble works it out.
    static std::pair<double, double> direction(const PreciseLine &l) { return {l.x2 - l.x1, l.y2 - l.y1}; }
};

enum class Kind : std::uint8_t {
    Never, // zero length or a coordinate that is not finite: meets no line
    Local, // meets only lines near it, so the grid finds its partners
    Anywhere, // extreme coordinates: tested against every line
};

template <class Line> Kind kindOf(const Line &l)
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

float roundedDown(double v)
{
    const float f = static_cast<float>(v);
    return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float roundedUp(double v)
{
    const float f = static_cast<float>(v);
    return double(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// A line's bounding box grown by how far its test can reach, rounded outwards
// to floats: any pair that the test accepts has overlapping boxes.
struct Box {
    float minX, minY, maxX, maxY;
};

template <class Line> Box boxOf(const Line &l)
{
    const double x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
    const double pad =
        std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)}) * Precision<Line>::padFactor;
    return {roundedDown(std::min(x1, x2) - pad), roundedDown(std::min(y1, y2) - pad), roundedUp(std::max(x1, x2) + pad),
            roundedUp(std::max(y1, y2) + pad)};
}

bool overlap(const Box &a, const Box &b)
{
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// Square cells over the bulk of the lines. Cells on the rim reach out to
// infinity, so a line far outside lands in the rim instead of stretching the
// grid. Cell numbers grow with x and y, so a point inside a box falls in a cell
// that the box covers.
struct GridShape {
    double originX = 0, originY = 0, inverse = 1;
    int columns = 1, rows = 1;

    int columnOf(double x) const { return clamped((x - originX) * inverse, columns); }
    int rowOf(double y) const { return clamped((y - originY) * inverse, rows); }
    std::size_t cellOf(double x, double y) const
    {
        return static_cast<std::size_t>(rowOf(y)) * static_cast<std::size_t>(columns)
               + static_cast<std::size_t>(columnOf(x));
    }
    double cellsCovered(const Box &b) const
    {
        return double(columnOf(b.maxX) - columnOf(b.minX) + 1) * double(rowOf(b.maxY) - rowOf(b.minY) + 1);
    }

    static int clamped(double v, int count)
    {
        if (!(v >= 0.0))
            return 0;
        if (v >= count)
            return count - 1;
        return static_cast<int>(v);
    }
};

double quantile(std::vector<double> &values, double q)
{
    const auto k = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

// Cells as wide as a typical line is long, with the number of cells and the
// total length of the cell lists both bounded by a multiple of the line count,
// however the lines lie.
template <class Line>
GridShape chooseShape(std::span<const Line> lines, const std::vector<Box> &boxes,
                      const std::vector<std::uint32_t> &local)
{
    // A sample of the lines tells the extent and the typical length well enough.
    const std::size_t stride = local.size() / 32768 + 1;
    std::vector<double> xs, ys, lengths;
    xs.reserve(local.size() / stride * 2 + 2);
    ys.reserve(local.size() / stride * 2 + 2);
    lengths.reserve(local.size() / stride + 1);
    for (std::size_t k = 0; k < local.size(); k += stride) {
        const Line &l = lines[local[k]];
        xs.push_back(l.x1);
        xs.push_back(l.x2);
        ys.push_back(l.y1);
        ys.push_back(l.y2);
        lengths.push_back(std::max(std::fabs(double(l.x2) - l.x1), std::fabs(double(l.y2) - l.y1)));
    }
    // A few lines far away must not make every cell huge.
    const double trim = 0.001;
    GridShape shape;
    shape.originX = quantile(xs, trim);
    shape.originY = quantile(ys, trim);
    const double width = quantile(xs, 1.0 - trim) - shape.originX;
    const double height = quantile(ys, 1.0 - trim) - shape.originY;

    const double n = static_cast<double>(local.size());
    const double maxCells = std::min(4.0 * n + 64.0, double(1 << 24));
    const double maxItems = 32.0 * n + 4096.0;
    double cell = quantile(lengths, 0.5);
    cell = std::max({cell, std::sqrt(width * height / maxCells), std::max(width, height) / maxCells,
                     std::numeric_limits<double>::min()});
    for (int round = 0; round < 400; ++round, cell *= 1.25) {
        const double columns = std::floor(width / cell) + 1.0;
        const double rows = std::floor(height / cell) + 1.0;
        if (columns * rows > maxCells)
            continue;
        shape.columns = static_cast<int>(columns);
        shape.rows = static_cast<int>(rows);
        shape.inverse = 1.0 / cell;
        double items = 0.0;
        for (std::uint32_t i : local)
            items += shape.cellsCovered(boxes[i]);
        if (items <= maxItems)
            return shape;
    }
    return GridShape{}; // one cell: slow, but bounded
}

// The lines of each cell, in ascending order, as one array.
class LineGrid
{
public:
    struct Entry {
        Box box;
        std::uint32_t line;
    };

    LineGrid(const GridShape &shape, const std::vector<Box> &boxes, const std::vector<std::uint32_t> &local)
        : m_shape(shape)
    {
        const std::size_t cells = cellCount();
        std::vector<std::uint32_t> next(cells + 1, 0);
        for (std::uint32_t i : local)
            forEachCell(boxes[i], [&](std::size_t c) { ++next[c + 1]; });
        for (std::size_t c = 0; c < cells; ++c)
            next[c + 1] += next[c];
        m_start = next;
        m_entries.resize(m_start[cells]);
        for (std::uint32_t i : local)
            forEachCell(boxes[i], [&](std::size_t c) { m_entries[next[c]++] = {boxes[i], i}; });
    }

    std::size_t entryCount() const { return m_entries.size(); }
    std::size_t cellCount() const
    {
        return static_cast<std::size_t>(m_shape.columns) * static_cast<std::size_t>(m_shape.rows);
    }
    std::span<const Entry> cell(std::size_t c) const
    {
        return {m_entries.data() + m_start[c], m_entries.data() + m_start[c + 1]};
    }
    const GridShape &shape() const { return m_shape; }

private:
    template <class Visit> void forEachCell(const Box &b, Visit visit) const
    {
        const int c0 = m_shape.columnOf(b.minX), c1 = m_shape.columnOf(b.maxX);
        const int r0 = m_shape.rowOf(b.minY), r1 = m_shape.rowOf(b.maxY);
        for (int r = r0; r <= r1; ++r) {
            const std::size_t base = static_cast<std::size_t>(r) * static_cast<std::size_t>(m_shape.columns);
            for (int c = c0; c <= c1; ++c)
                visit(base + static_cast<std::size_t>(c));
        }
    }

    GridShape m_shape;
    std::vector<std::uint32_t> m_start;
    std::vector<Entry> m_entries;
};

struct Hit {
    std::uint64_t pair; // first line << 32 | second line, both from 0
    float x, y;
};

// A line's direction as its test works it out, the same for a line and its
// reverse. Two lines of one direction give d == 0 exactly, so they never meet.
template <class Line> std::pair<double, double> directionOf(const Line &l)
{
    auto [dx, dy] = Precision<Line>::direction(l);
    if (dx < 0.0 || (dx == 0.0 && dy < 0.0)) {
        dx = -dx;
        dy = -dy;
    }
    return {dx + 0.0, dy + 0.0}; // + 0.0: no negative zero
}

// The lines beyond the grid (extreme coordinates, where the test may take another
// way than d == 0) put in order of their coordinates, so that exact copies of a
// line stand together; returns where each one's copies end in that order.
template <class Line>
std::vector<std::size_t> sortCopies(std::span<const Line> lines, std::vector<std::uint32_t> &anywhere)
{
    auto coordinates = [&](std::uint32_t i) {
        const Line &l = lines[i];
        return std::array<double, 4>{double(l.x1), double(l.y1), double(l.x2), double(l.y2)};
    };
    std::sort(anywhere.begin(), anywhere.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::pair(coordinates(a), a) < std::pair(coordinates(b), b);
    });
    std::vector<std::size_t> copiesEnd(anywhere.size());
    for (std::size_t k = anywhere.size(); k-- > 0;) {
        const bool last = k + 1 == anywhere.size() || coordinates(anywhere[k]) != coordinates(anywhere[k + 1]);
        copiesEnd[k] = last ? k + 1 : copiesEnd[k + 1];
    }
    return copiesEnd;
}

// Cells with no more lines than this test every pair; more crowded ones (copies
// of one line, a bundle of parallel lines) are sorted by direction first.
constexpr std::size_t SmallCell = 32;

// Reports the work done as a share of the lines, about 200 times in all.
class WorkReport
{
public:
    WorkReport(const JunctionProgress &progress, std::size_t lines, std::size_t work)
        : m_progress(progress)
        , m_lines(lines)
        , m_work(std::max<std::size_t>(work, 1))
        , m_step(m_work / 200 + 1)
    {
    }
    void add(std::size_t done)
    {
        m_done += done;
        if (m_progress && m_done >= m_next) {
            m_next = m_done + m_step;
            const double share = std::min(1.0, double(m_done) / double(m_work));
            m_progress(std::min(m_lines, static_cast<std::size_t>(share * double(m_lines))), m_lines);
        }
    }
    void end()
    {
        if (m_progress)
            m_progress(m_lines, m_lines);
    }

private:
    const JunctionProgress &m_progress;
    std::size_t m_lines, m_work, m_step;
    std::size_t m_done = 0, m_next = 0;
};

template <class Line> std::vector<Junction> findAll(std::span<const Line> lines, const JunctionProgress &progress)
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
    const std::vector<std::size_t> copiesEnd = sortCopies(lines, anywhere);

    // Street maps have about two junctions per line; pages beyond those used
    // are never touched, so a roomy reserve costs nothing and saves the copies.
    std::vector<Hit> hits;
    hits.reserve(4 * n + 16);
    auto test = [&](std::uint32_t i, std::uint32_t j) { // i < j
        if (const auto c = Precision<Line>::cross(lines[i], lines[j]))
            hits.push_back({std::uint64_t(i) << 32 | j, c->x, c->y});
    };

    std::optional<LineGrid> grid;
    if (!local.empty())
        grid.emplace(chooseShape(lines, boxes, local), boxes, local);
    WorkReport report(progress, n, (grid ? grid->entryCount() : 0) + anywhere.size());

    if (grid) {
        const GridShape &shape = grid->shape();
        // A pair is tested in the cell of its overlap's low corner (both lines
        // cover it) and nowhere else.
        auto testPair = [&](std::size_t c, const LineGrid::Entry &first, const LineGrid::Entry &second) {
            if (!overlap(first.box, second.box))
                return;
            if (shape.cellOf(std::max(first.box.minX, second.box.minX), std::max(first.box.minY, second.box.minY)) != c)
                return;
            test(std::min(first.line, second.line), std::max(first.line, second.line));
        };
        std::vector<std::pair<std::pair<double, double>, LineGrid::Entry>> byDirection;
        for (std::size_t c = 0; c < grid->cellCount(); ++c) {
            const auto members = grid->cell(c);
            if (members.size() <= SmallCell) {
                for (std::size_t a = 0; a < members.size(); ++a) {
                    for (std::size_t b = a + 1; b < members.size(); ++b)
                        testPair(c, members[a], members[b]);
                }
                report.add(members.size());
                continue;
            }
            // A crowded cell, direction by direction: each line is tested only
            // against the directions after its own, so a thousand copies of one
            // line cost no test.
            byDirection.clear();
            for (const LineGrid::Entry &entry : members)
                byDirection.emplace_back(directionOf(lines[entry.line]), entry);
            std::sort(byDirection.begin(), byDirection.end(), [](const auto &p, const auto &q) {
                return std::pair(p.first, p.second.line) < std::pair(q.first, q.second.line);
            });
            std::size_t directionEnd = 0;
            for (std::size_t a = 0; a < byDirection.size(); ++a) {
                if (a == directionEnd) {
                    while (directionEnd < byDirection.size() && byDirection[directionEnd].first == byDirection[a].first)
                        ++directionEnd;
                }
                for (std::size_t b = directionEnd; b < byDirection.size(); ++b)
                    testPair(c, byDirection[a].second, byDirection[b].second);
                report.add(1);
            }
        }
    }

    // Lines of extreme coordinates against every line but their own copies.
    std::vector<std::uint32_t> everyLine = local;
    everyLine.insert(everyLine.end(), anywhere.begin(), anywhere.end());
    std::size_t copiesFrom = 0;
    for (std::size_t k = 0; k < anywhere.size(); ++k) {
        const std::uint32_t a = anywhere[k];
        if (k == 0 || copiesEnd[k - 1] == k)
            copiesFrom = k;
        for (std::size_t m = 0; m < everyLine.size(); ++m) {
            if (m == local.size() + copiesFrom) {
                m = local.size() + copiesEnd[k] - 1;
                continue;
            }
            const std::uint32_t b = everyLine[m];
            if (kinds[b] == Kind::Anywhere && b < a)
                continue;
            test(std::min(a, b), std::max(a, b));
        }
        report.add(1);
    }

    // Pair order: bucket by the first line, then sort each short bucket.
    std::vector<std::size_t> start(n + 1, 0);
    for (const Hit &h : hits)
        ++start[(h.pair >> 32) + 1];
    for (std::size_t i = 0; i < n; ++i)
        start[i + 1] += start[i];
    std::vector<Junction> junctions(hits.size());
    for (const Hit &h : hits) {
        const std::size_t first = h.pair >> 32;
        junctions[start[first]++] = {static_cast<int>(first + 1), static_cast<int>((h.pair & 0xFFFFFFFFu) + 1), h.x,
                                     h.y};
    }
    std::size_t from = 0;
    for (std::size_t i = 0; i < n; ++i) { // start[i] is now where bucket i ends
        std::sort(junctions.begin() + static_cast<std::ptrdiff_t>(from),
                  junctions.begin() + static_cast<std::ptrdiff_t>(start[i]),
                  [](const Junction &p, const Junction &q) { return p.secondLine < q.secondLine; });
        from = start[i];
    }
    report.end();
    return junctions;
}

} // namespace

std::vector<Junction> findJunctions(std::span<const AxialLine> lines, const JunctionProgress &progress)
{
    return findAll(lines, progress);
}

std::vector<Junction> findJunctionsPrecise(std::span<const PreciseLine> lines, const JunctionProgress &progress)
{
    return findAll(lines, progress);
}

} // namespace vesk
