#pragma once

#include <string>
#include <vector>

namespace vesk {

// One numeric column of per-item values under its name, as the scatter plot
// and the colour maps take them: values[i] belongs to item i + 1.
struct NamedColumn {
    std::string name;
    std::vector<double> values;
};

} // namespace vesk
