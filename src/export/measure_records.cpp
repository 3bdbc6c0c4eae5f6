/*
 * Builds comma-separated text in memory from items and their measures. The measureRecords
 * overloads supply a header and a function that writes one item's coordinates; records() does the
 * rest, pairing item i with entry i of each column. Number types are kept down to appendShortest,
 * because they decide how many digits are written.
 */
#include "export/measure_records.h"

#include <charconv>
#include <cmath>

namespace vesk {

namespace {

template <class Number> void appendShortest(std::string &out, Number value)
{
    if (value == 0)
        value = 0; // no "-0"
    // Without an exponent the largest double takes 309 digits and the smallest, 5e-324, takes 326
    // characters, so 400 is enough.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

// A column shorter than the item list gives -1 for the rows it lacks. Narrowing to float matters
// for the digits: 0.1 is written "0.1", whereas the float's value passed as a double would give
// "0.10000000149011612".
void appendValue(std::string &out, const MeasureColumn &column, std::size_t row)
{
    const double value = row < column.values.size() ? column.values[row] : -1.0;
    // The bound keeps llround within long long, which ends near 9.22e18. A count that is larger or
    // not finite is written as a float instead.
    if (column.kind == MeasureColumn::Kind::Count && std::isfinite(value) && std::fabs(value) < 9.0e18)
        out += std::to_string(std::llround(value));
    else if (column.kind == MeasureColumn::Kind::Precise)
        appendShortest(out, value);
    else
        appendShortest(out, static_cast<float>(value));
}

template <class Item, class Head>
std::string records(std::span<const Item> items, const MeasureTable &table, const char *header, Head writeHead)
{
    std::string out = header;
    for (const MeasureColumn &column : table.columns) {
        out += ',';
        out += column.name;
    }
    out += "\r\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += std::to_string(i + 1);
        writeHead(out, items[i]);
        for (const MeasureColumn &column : table.columns) {
            out += ',';
            appendValue(out, column, i);
        }
        out += "\r\n";
    }
    return out;
}

template <class Number> void appendCoordinates(std::string &out, std::initializer_list<Number> values)
{
    for (const Number v : values) {
        out += ',';
        appendShortest(out, v);
    }
}

} // namespace

std::string measureRecords(std::span<const PreciseLine> lines, const MeasureTable &table)
{
    return records(lines, table, "Ref,x1,y1,x2,y2", [](std::string &out, const PreciseLine &l) {
        appendCoordinates(out, {l.x1, l.y1, l.x2, l.y2});
    });
}

std::string measureRecords(std::span<const AxialLine> lines, const MeasureTable &table)
{
    return records(lines, table, "Ref,x1,y1,x2,y2", [](std::string &out, const AxialLine &l) {
        appendCoordinates(out, {l.x1, l.y1, l.x2, l.y2});
    });
}

std::string measureRecords(std::span<const Junction> junctions, const MeasureTable &table)
{
    return records(junctions, table, "Ref,x,y", [](std::string &out, const Junction &j) {
        appendCoordinates(out, {j.x, j.y});
    });
}

std::string measureSummaryRecords(const MeasureSummary &summary)
{
    std::string out = "Measure,Value\r\n";
    const auto row = [&out](const std::string &name, double value) {
        out += name;
        out += ',';
        appendShortest(out, value);
        out += "\r\n";
    };
    // An undefined measure gets no row, so the text may be the header alone.
    if (summary.intelligibility)
        row("Intelligibility", *summary.intelligibility);
    if (summary.synergy)
        row("Synergy R" + std::to_string(summary.synergyRadius), *summary.synergy);
    return out;
}

} // namespace vesk
