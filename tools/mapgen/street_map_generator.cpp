#include "street_map_generator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vesk {

namespace {

// splitmix64: tiny, fast and the same on every platform, unlike the standard
// library's distributions.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // Uniform in [0, n).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(uniform() * static_cast<double>(n)); }
    bool chance(double p) { return uniform() < p; }

private:
    std::uint64_t m_state;
};

constexpr double BlockSize = 1500.0; // a hundred pixels of the map window
// Keeps every coordinate positive: jitter and a lane off the edge reach at most 900
// twips at the default jitter, and the margin grows with the jitter.
double marginFor(double jitter)
{
    return 1000.0 + std::max(0.0, jitter - 0.15) * BlockSize;
}

struct Point {
    double x, y;
};

class Town
{
public:
    Town(int side, double jitter, Random &random)
        : m_side(side)
        , m_margin(marginFor(jitter))
    {
        m_nodes.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                m_nodes.push_back({m_margin + i * BlockSize + random.uniform(-jitter, jitter) * BlockSize,
                                   m_margin + j * BlockSize + random.uniform(-jitter, jitter) * BlockSize});
            }
        }
    }

    int side() const { return m_side; }
    double margin() const { return m_margin; }
    Point node(int i, int j) const
    {
        return m_nodes[static_cast<std::size_t>(j) * static_cast<std::size_t>(m_side) + static_cast<std::size_t>(i)];
    }

private:
    int m_side;
    double m_margin;
    std::vector<Point> m_nodes;
};

// A line from a to b, drawn a little past both ends as axial lines are, so that
// it crosses the streets it ends on.
AxialLine street(Point a, Point b, Random &random)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    const double before = random.uniform(0.02, 0.08) * BlockSize / length;
    const double after = random.uniform(0.02, 0.08) * BlockSize / length;
    return {static_cast<float>(std::round(a.x - dx * before)), static_cast<float>(std::round(a.y - dy * before)),
            static_cast<float>(std::round(b.x + dx * after)), static_cast<float>(std::round(b.y + dy * after))};
}

// Local streets along the rows and columns of nodes. At a node at most one of
// the two streets bends, so no more than three lines meet there.
void addLocalStreets(const Town &town, const StreetShape &shape, Random &random, std::vector<AxialLine> &lines)
{
    const int n = town.side();
    // 0: both streets run straight through the node, 1: the row bends, 2: the column bends.
    std::vector<unsigned char> bends(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (auto &b : bends) {
        const double u = random.uniform();
        b = u < shape.bend ? 1 : (u < 2 * shape.bend ? 2 : 0);
    }
    for (int across = 0; across < 2; ++across) {
        for (int row = 0; row < n; ++row) {
            auto at = [&](int i) { return across == 0 ? town.node(i, row) : town.node(row, i); };
            int from = 0;
            for (int i = 1; i < n; ++i) {
                const std::size_t node =
                    across == 0 ? static_cast<std::size_t>(row) * n + i : static_cast<std::size_t>(i) * n + row;
                if (i < n - 1 && bends[node] != across + 1)
                    continue;
                if (!random.chance(shape.gap)) {
                    const Point a = at(from), b = at(i);
                    lines.push_back(street(a, b, random));
                    if (random.chance(shape.lane)) {
                        // A short dead end into the block, starting just across the street.
                        const double t = random.uniform(0.2, 0.8);
                        const double dx = b.x - a.x, dy = b.y - a.y;
                        const double length = std::hypot(dx, dy);
                        const double side = random.chance(0.5) ? 1.0 : -1.0;
                        const double nx = -dy / length * side, ny = dx / length * side;
                        const double reach = random.uniform(0.25, 0.45) * BlockSize;
                        const Point p{a.x + dx * t, a.y + dy * t};
                        lines.push_back({static_cast<float>(std::round(p.x - nx * 0.05 * BlockSize)),
                                         static_cast<float>(std::round(p.y - ny * 0.05 * BlockSize)),
                                         static_cast<float>(std::round(p.x + nx * reach)),
                                         static_cast<float>(std::round(p.y + ny * reach))});
                    }
                }
                from = i;
            }
        }
    }
}

// Main roads between the rows and columns, a tenth to half the town long, and a
// few diagonals: they keep the town tens of steps across at any size.
void addMainRoads(const Town &town, Random &random, std::vector<AxialLine> &lines)
{
    const int n = town.side();
    auto between = [&](double i, double j) {
        return Point{town.margin() + i * BlockSize, town.margin() + j * BlockSize};
    };
    const int roads = std::max(1, n / 10);
    for (int k = 0; k < roads; ++k) {
        for (int across = 0; across < 2; ++across) {
            const int span =
                std::max(2, n / 10 + static_cast<int>(random.below(static_cast<std::size_t>(n * 2 / 5 + 1))));
            const double from = random.uniform(0.0, std::max(0.0, double(n - 1 - span)));
            const double row = static_cast<double>(random.below(static_cast<std::size_t>(n - 1))) + 0.5;
            const double drift = row + random.uniform(-0.4, 0.4);
            if (across == 0)
                lines.push_back(street(between(from, row), between(from + span, drift), random));
            else
                lines.push_back(street(between(row, from), between(drift, from + span), random));
        }
    }
    const int diagonals = std::max(1, n / 12);
    for (int k = 0; k < diagonals; ++k) {
        const int span = std::min(n - 1, 3 + static_cast<int>(random.below(static_cast<std::size_t>(n / 6 + 1))));
        const double i = random.uniform(0.0, double(n - 1 - span)), j = random.uniform(0.0, double(n - 1 - span));
        if (random.chance(0.5))
            lines.push_back(street(between(i, j), between(i + span, j + span), random));
        else
            lines.push_back(street(between(i, j + span), between(i + span, j), random));
    }
}

} // namespace

std::vector<AxialLine> generateStreetMap(std::size_t lineCount, std::uint32_t seed)
{
    return generateStreetMap(lineCount, seed, StreetShape{});
}

std::vector<AxialLine> generateStreetMap(std::size_t lineCount, std::uint32_t seed, const StreetShape &shape)
{
    if (lineCount == 0)
        return {};
    Random random(0x5EED0000ull ^ (static_cast<std::uint64_t>(seed) << 32 | seed));

    // Try a town of a guessed size, learn how many lines a node gives, and size
    // the town for a surplus of a percent or two, dropped below at random.
    const double wanted = static_cast<double>(lineCount);
    int side = std::max(3, static_cast<int>(std::ceil(std::sqrt(wanted / 0.6))));
    std::vector<AxialLine> lines;
    for (int attempt = 0;; ++attempt) {
        lines.clear();
        const Town town(side, shape.jitter, random);
        addLocalStreets(town, shape, random, lines);
        addMainRoads(town, random, lines);
        if (lines.size() >= lineCount)
            break;
        const double perNode = static_cast<double>(lines.size()) / (double(side) * side);
        const int sized = static_cast<int>(std::ceil(std::sqrt(1.01 * wanted / std::max(perNode, 0.05))));
        side = attempt == 0 ? std::max(sized, side + 1) : side + std::max(1, side / 100);
    }

    // No spatial order, like lines drawn by hand over a whole map; the surplus
    // goes at random.
    for (std::size_t k = lines.size() - 1; k > 0; --k)
        std::swap(lines[k], lines[random.below(k + 1)]);
    lines.resize(lineCount);
    return lines;
}

} // namespace vesk
