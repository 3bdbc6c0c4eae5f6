#pragma once

#include "analysis/measure_table.h"
#include "io/layer_writer.h"

#include <vector>

namespace vesk {

// A measure table as layer columns, under the names the measures CSV gives them and
// with its values as that CSV writes them: counts whole, the rest rounded to 32-bit
// floats. The batch tool and the program both write measures through this.
ResultColumn measureColumns(const MeasureColumn &column);
std::vector<ResultColumn> measureColumns(const MeasureTable &table);

} // namespace vesk
