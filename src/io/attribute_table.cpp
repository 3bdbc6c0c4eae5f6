/*
 * Looks up attribute columns by name, ignoring case; the first match wins.
 */
#include "attribute_table.h"

#include <algorithm>
#include <cctype>

namespace vesk {

bool sameColumnName(const std::string &a, const std::string &b)
{
    // Plain char may be negative, which std::tolower does not accept.
    return std::ranges::equal(a, b,
                              [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

const AttributeColumn *AttributeTable::find(const std::string &name) const
{
    for (const AttributeColumn &column : columns) {
        if (sameColumnName(column.name, name))
            return &column;
    }
    return nullptr;
}

} // namespace vesk
