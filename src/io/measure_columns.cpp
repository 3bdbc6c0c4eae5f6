#include "io/measure_columns.h"

namespace vesk {

ResultColumn measureColumns(const MeasureColumn &column)
{
    const bool whole = column.kind == MeasureColumn::Kind::Count;
    ResultColumn out{column.name, {}, whole};
    out.values.reserve(column.values.size());
    for (double v : column.values)
        out.values.push_back(
            whole || column.kind == MeasureColumn::Kind::Precise ? v : static_cast<double>(static_cast<float>(v)));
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
