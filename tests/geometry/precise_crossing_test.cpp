#include "exact_crossing.h"
#include "geometry/segment_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace vesk {
namespace {

using test::MicroLine;

constexpr std::int64_t Million = 1000000;
__extension__ typedef __int128 Wide;

// A small map like those drawn in other tools: six-decimal coordinates over a
// few kilometres, lines that end on other lines up to that rounding, lines
// that share an end point exactly, and straight streets cut into pieces.
std::vector<MicroLine> realisticMap()
{
    std::mt19937_64 random(20240611);
    auto within = [&](std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(high - low + 1));
    };
    // The nearest millionth to a + (b - a) * num / den.
    auto along = [](std::int64_t a, std::int64_t b, std::int64_t num, std::int64_t den) {
        const Wide scaled = static_cast<Wide>(b - a) * num * 2 + den;
        const Wide q = scaled >= 0 ? scaled / (2 * den) : -((-scaled + 2 * den - 1) / (2 * den));
        return a + static_cast<std::int64_t>(q);
    };

    std::vector<MicroLine> lines;
    for (int k = 0; k < 120; ++k) {
        const std::int64_t x = within(0, 3000 * Million), y = within(0, 3000 * Million);
        const MicroLine base{x, y, x + within(-300 * Million, 300 * Million),
                             y + within(-300 * Million, 300 * Million)};
        lines.push_back(base);

        // A street that starts on this one, a hair on either side of it.
        const std::int64_t num = within(1, 999), den = 1000;
        const std::int64_t px = along(base.x1, base.x2, num, den), py = along(base.y1, base.y2, num, den);
        lines.push_back(
            {px, py, px + within(-200 * Million, 200 * Million), py + within(-200 * Million, 200 * Million)});

        // One that leaves from its end point exactly.
        lines.push_back({base.x2 + within(-200 * Million, 200 * Million),
                         base.y2 + within(-200 * Million, 200 * Million), base.x2, base.y2});

        // The same street further on, cut into a separate piece.
        if (k % 4 == 0) {
            const std::int64_t dx = base.x2 - base.x1, dy = base.y2 - base.y1;
            lines.push_back({base.x1 + 2 * dx, base.y1 + 2 * dy, base.x1 + 3 * dx, base.y1 + 3 * dy});
        }
    }
    return lines;
}

PreciseLine asRead(const MicroLine &l)
{
    // Division by a million rounds once, to the double nearest the decimal text,
    // as reading the text does.
    return {double(l.x1) / Million, double(l.y1) / Million, double(l.x2) / Million, double(l.y2) / Million};
}

AxialLine asDrawn(const MicroLine &l)
{
    const PreciseLine p = asRead(l);
    return {float(p.x1), float(p.y1), float(p.x2), float(p.y2)};
}

TEST(PreciseCrossing, AgreesWithExactArithmeticOnEveryPair)
{
    const std::vector<MicroLine> lines = realisticMap();
    int meetings = 0, floatMistakes = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const bool exact = test::meetExactly(lines[i], lines[j]);
            meetings += exact;
            EXPECT_EQ(crossDouble(asRead(lines[i]), asRead(lines[j])).has_value(), exact)
                << "lines " << i + 1 << " and " << j + 1;
            floatMistakes += crossFloat32(asDrawn(lines[i]), asDrawn(lines[j])).has_value() != exact;
        }
    }
    EXPECT_GT(meetings, 300);
    // The map is hard enough that float rounding gets some pairs wrong.
    EXPECT_GT(floatMistakes, 0);
}

TEST(PreciseCrossing, ExactHelperDecidesTheWorkedCases)
{
    // The helper itself, on cases whose answer is known without arithmetic.
    struct Case {
        MicroLine i, j;
        bool meets;
    };
    const Case cases[] = {
        {{0, 1000, 2000, 1000}, {1000, 0, 1000, 2000}, true},
        {{0, 0, 1000, 0}, {500, -500, 500, 0}, true}, // ends on it
        {{0, 0, 1000, 0}, {500, -500, 500, -1}, false}, // a millionth short
        {{0, 0, 1000, 0}, {1000, 0, 1000, 700}, true}, // shared end
        {{4665, 3660, 1785, 5175}, {210, 165, 4089, 3963}, true}, // exactly on, unlike the float test
        {{0, 0, 1000, 0}, {500, 0, 1500, 0}, false}, // collinear overlap
        {{0, 0, 1000, 0}, {500, 0, 500, 0}, false}, // zero length
    };
    for (const Case &c : cases) {
        EXPECT_EQ(test::meetExactly(c.i, c.j), c.meets) << c.j.x1 << "," << c.j.y1;
        EXPECT_EQ(test::meetExactly(c.j, c.i), c.meets) << c.j.x1 << "," << c.j.y1;
    }
}

} // namespace
} // namespace vesk
