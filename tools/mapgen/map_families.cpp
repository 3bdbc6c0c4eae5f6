/*
 * Turns a family name into an enum value and a family into a list of lines. Three families go to
 * the street generator, differing only in the shape passed to it, while Strewn is built here from
 * its own random stream. That stream depends only on the seed, so adding, dropping or reordering a
 * draw changes the maps existing seeds give.
 */
#include "map_families.h"

#include "street_map_generator.h"

#include <cmath>
#include <numbers>

namespace vesk {

namespace {

// splitmix64, as the street generator: the same numbers on every platform.
class Draws
{
public:
    explicit Draws(std::uint64_t seed)
        : m_state(seed)
    {
    }

    // The top 53 bits, as many as a double holds exactly, scaled by 2^-53 give a value in [0, 1).
    double uniform()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
    }

private:
    std::uint64_t m_state;
};

std::vector<AxialLine> strewnLines(std::size_t lineCount, std::uint32_t seed)
{
    Draws draws(0x57AE0000ull ^ (static_cast<std::uint64_t>(seed) << 32 | seed));
    // Lengths 10^0.7 .. 10^2.7 (mean about 100) over a square of side 38 sqrt(n):
    // about three crossings per line.
    const double side = 38.0 * std::sqrt(static_cast<double>(lineCount));
    // Exceeds the greatest length, 500, so a line running back towards an axis still ends at 100
    // or more.
    constexpr double Margin = 600.0;
    std::vector<AxialLine> lines;
    lines.reserve(lineCount);
    for (std::size_t i = 0; i < lineCount; ++i) {
        // Uniform in the exponent, so short lengths are as common as long ones: a draw of 0 gives
        // 5, 0.5 gives 50.
        const double length = 5.0 * std::pow(100.0, draws.uniform());
        const double near = draws.uniform() < 0.5 ? 0.0 : std::numbers::pi / 2;
        const double angle =
            draws.uniform() < 0.9 ? near + (draws.uniform() - 0.5) * 0.1 : draws.uniform() * std::numbers::pi;
        // Separate declarators fix the order of the two draws; as arguments of one call their
        // order would be unspecified.
        const double x = Margin + draws.uniform() * side, y = Margin + draws.uniform() * side;
        lines.push_back(AxialLine{static_cast<float>(std::round(x)), static_cast<float>(std::round(y)),
                                  static_cast<float>(std::round(x + length * std::cos(angle))),
                                  static_cast<float>(std::round(y + length * std::sin(angle)))});
    }
    return lines;
}

} // namespace

std::optional<MapFamily> mapFamilyNamed(std::string_view name)
{
    if (name == "town")
        return MapFamily::Town;
    if (name == "grid")
        return MapFamily::Grid;
    if (name == "organic")
        return MapFamily::Organic;
    if (name == "random")
        return MapFamily::Strewn;
    return std::nullopt;
}

std::vector<AxialLine> generateMap(MapFamily family, std::size_t lineCount, std::uint32_t seed)
{
    switch (family) {
    case MapFamily::Grid:
        // Values go by position: bend, gap, lane, jitter.
        return generateStreetMap(lineCount, seed, StreetShape{0.12, 0.1, 0.3, 0.03});
    case MapFamily::Organic:
        return generateStreetMap(lineCount, seed, StreetShape{0.35, 0.15, 0.5, 0.25});
    case MapFamily::Strewn:
        return strewnLines(lineCount, seed);
    case MapFamily::Town:
        break;
    }
    return generateStreetMap(lineCount, seed);
}

} // namespace vesk
