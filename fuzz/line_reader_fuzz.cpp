// libFuzzer target for the line reader that the batch tool and the main window's
// line loading share. Every input must give either lines or one message of the form
// "NAME:LINE: text", never both, never a crash, a hang or unbounded memory.

#include "io/line_reader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::string FileName = "fuzz.txt";

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool finiteFloat(double v)
{
    return std::isfinite(v) && std::isfinite(static_cast<float>(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const vesk::LineReadResult result = vesk::parseLines(text, FileName);

    if (result.ok()) {
        // At most one line per newline-ended record, each coordinate a finite float.
        std::size_t records = 1;
        for (char c : text)
            records += c == '\n';
        require(result.value().size() <= records);
        for (const vesk::PreciseLine &line : result.value())
            require(finiteFloat(line.x1) && finiteFloat(line.y1) && finiteFloat(line.x2) && finiteFloat(line.y2));
        return 0;
    }

    require(!result.ok());
    const std::string &e = result.error();
    require(e.starts_with(FileName + ':'));
    std::size_t pos = FileName.size() + 1;
    const std::size_t digitsStart = pos;
    long long lineNumber = 0;
    while (pos < e.size() && e[pos] >= '0' && e[pos] <= '9')
        lineNumber = lineNumber * 10 + (e[pos++] - '0');
    require(pos > digitsStart && e[digitsStart] != '0');
    std::size_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    require(static_cast<std::size_t>(lineNumber) <= lines);
    require(e.compare(pos, 2, ": ") == 0);
    require(e.size() > pos + 2);
    // The message names the fault without echoing the input, so it stays short and
    // printable whatever the input holds.
    require(e.size() < FileName.size() + 200);
    for (char c : e.substr(pos))
        require(c >= ' ' && c <= '~');
    return 0;
}
