#include "io/measure_columns.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vesk {
namespace {

// The value a GIS field gets: the float as its shortest decimal, read back as a double,
// so that 0.17777778 is not stored as 0.17777778208255768.
double shortestOfFloat(float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double exact = 0;
    std::from_chars(text, end, exact);
    return exact;
}

} // namespace

ResultColumn measureColumns(const MeasureColumn &column)
{
    const bool whole = column.kind == MeasureColumn::Kind::Count;
    ResultColumn out{column.name, {}, whole};
    out.values.reserve(column.values.size());
    for (double v : column.values) {
        if (v == -1.0) // undefined, as the field's tools write it: null in a layer
            out.values.push_back(std::numeric_limits<double>::quiet_NaN());
        else if (whole || column.kind == MeasureColumn::Kind::Precise)
            out.values.push_back(v);
        else
            out.values.push_back(shortestOfFloat(static_cast<float>(v)));
    }
    return out;
}

std::vector<ResultColumn> measureColumns(const MeasureTable &table)
{
    std::vector<ResultColumn> columns;
    columns.reserve(table.columns.size());
    for (const MeasureColumn &c : table.columns)
        columns.push_back(measureColumns(c));
    return columns;
}

} // namespace vesk
