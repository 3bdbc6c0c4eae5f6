#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vesk {

// The field's measures of every item (line or junction) as a table of named
// columns, one value per item in the caller's order. Columns carry the names
// other space syntax tools give them ("Integration [HH] R3"), sorted by name as
// those tools write them. An undefined value (too few items reached, a mean
// depth of 1, an item alone) is -1, as those tools write it.
struct MeasureColumn {
    enum class Kind {
        Count, // a whole number, written exactly
        Real, // rounded to a 32-bit float, as the field's tools store it
        Precise // a double, written with the fewest digits that read back the same
    };
    std::string name;
    Kind kind = Kind::Real;
    std::vector<double> values;
};

// Figures of the whole map: the squared correlation of two columns over the
// items where both are defined; absent when fewer than two such items exist or
// either column is constant.
struct MeasureSummary {
    std::optional<double> intelligibility; // Connectivity against Integration [HH]
    std::optional<double> synergy; // Integration [HH] R<first radius> against Integration [HH]
    int synergyRadius = 0; // that radius; 0 when no finite radius was asked for
};

struct MeasureTable {
    std::vector<MeasureColumn> columns;
    MeasureSummary summary;

    // The column named so, or null.
    const MeasureColumn *column(const std::string &name) const
    {
        for (const MeasureColumn &c : columns)
            if (c.name == name)
                return &c;
        return nullptr;
    }
};

} // namespace vesk
