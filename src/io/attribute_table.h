#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace vesk {

// One value of a source attribute: absent (null), a whole number, a real number or text.
// Dates, times and lists of the source are kept as the text GDAL gives for them.
using AttributeValue = std::variant<std::monostate, long long, double, std::string>;

enum class AttributeKind { Integer, Real, Text };

struct AttributeColumn {
    std::string name;
    AttributeKind kind = AttributeKind::Text;
    int width = 0; // as the source declared it; 0 when it did not
    int precision = 0;
    std::vector<AttributeValue> values; // one per row
};

// The attributes of a layer's features: one row per feature, one column per field, in
// the source's own order.
struct AttributeTable {
    std::vector<AttributeColumn> columns;
    std::size_t rowCount = 0;

    // The column of that name, compared without regard to case, or nullptr.
    const AttributeColumn *find(const std::string &name) const;
};

// Whether two column names are the same to a GIS (case is not significant).
bool sameColumnName(const std::string &a, const std::string &b);

} // namespace vesk
