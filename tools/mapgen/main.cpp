// vesk-mapgen: writes a generated street map to stdout as AxialLines records.
#include "map_families.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

void usage()
{
    std::fputs("usage: vesk-mapgen [--family FAMILY] LINES [SEED]\n"
               "Writes a street-like axial map of LINES lines to stdout as\n"
               "\"i,x1,y1,x2,y2\" records ending in CR LF, coordinates in whole twips.\n"
               "FAMILY: town (the default), grid (straight streets, few gaps),\n"
               "organic (crooked streets, many gaps and lanes) or random (lines\n"
               "strewn over a square, mostly near the two axes, about three\n"
               "junctions per line). The same FAMILY, LINES and SEED (default 1)\n"
               "always give the same map.\n",
               stderr);
}

// Succeeds only if digits fill the whole argument: from_chars skips no blanks and takes no sign
// for an unsigned type, so "", "-5" and "12x" fail, as does a number too big for the type.
bool parseNumber(const char *text, unsigned long long &value)
{
    const std::string s(text);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

// Fixed format keeps exponents out of the records: 100000 is written in full, where the plain
// shortest form would be 1e+05.
void append(std::string &out, float v)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long long count = 0, seed = 1;
    vesk::MapFamily family = vesk::MapFamily::Town;
    int first = 1;
    // The option counts only as the first argument. A lone --family fails the argc test, is then
    // read as LINES and refused.
    if (argc >= 3 && std::string(argv[1]) == "--family") {
        const auto named = vesk::mapFamilyNamed(argv[2]);
        if (!named) {
            usage();
            return 2;
        }
        family = *named;
        first = 3;
    }
    const int left = argc - first;
    // The argument count is tested first, so argv[first] is read only when present. The seed is
    // bounded before the cast below, which would turn 4294967296 into 0.
    if (left < 1 || left > 2 || !parseNumber(argv[first], count) || (left == 2 && !parseNumber(argv[first + 1], seed))
        || seed > 0xFFFFFFFFull) {
        usage();
        return 2;
    }

    const auto lines = vesk::generateMap(family, static_cast<std::size_t>(count), static_cast<std::uint32_t>(seed));
    std::string out;
    out.reserve(lines.size() * 40);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        out += std::to_string(k + 1);
        for (float v : {lines[k].x1, lines[k].y1, lines[k].x2, lines[k].y2}) {
            out += ',';
            append(out, v);
        }
        out += "\r\n";
    }
    // fwrite may only fill the buffer, so the flush is checked too; otherwise a full disk could
    // still end in exit code 0.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::perror("vesk-mapgen: writing the map");
        return 1;
    }
    return 0;
}
