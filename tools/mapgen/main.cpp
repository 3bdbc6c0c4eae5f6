// vesk-mapgen: writes a generated street map to stdout as AxialLines records.
#include "street_map_generator.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

void usage()
{
    std::fputs("usage: vesk-mapgen LINES [SEED]\n"
               "Writes a street-like axial map of LINES lines to stdout as\n"
               "\"i,x1,y1,x2,y2\" records ending in CR LF, coordinates in whole twips.\n"
               "The same LINES and SEED (default 1) always give the same map.\n",
               stderr);
}

bool parseNumber(const char *text, unsigned long long &value)
{
    const std::string s(text);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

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
    if (argc < 2 || argc > 3 || !parseNumber(argv[1], count) || (argc == 3 && !parseNumber(argv[2], seed))
        || seed > 0xFFFFFFFFull) {
        usage();
        return 2;
    }

    const auto lines = vesk::generateStreetMap(static_cast<std::size_t>(count), static_cast<std::uint32_t>(seed));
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
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::perror("vesk-mapgen: writing the map");
        return 1;
    }
    return 0;
}
