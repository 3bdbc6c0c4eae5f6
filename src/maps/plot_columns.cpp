/*
 * Derives two columns of per-line numbers from the project state: one counted afresh from the
 * junction records, the other copied from the stored line access values.
 */
#include "maps/plot_columns.h"

#include <algorithm>

namespace vesk {

std::vector<NamedColumn> axialPlotColumns(const ProjectState &state)
{
    const int n = state.LineCount();
    const auto count = static_cast<std::size_t>(n);
    // Each line's neighbours, counted once however many junctions they share.
    std::vector<std::vector<int>> neighbours(count);
    for (const Junction &junction : state.Junctions) {
        const int a = junction.firstLine;
        const int b = junction.secondLine;
        // Line numbers run from 1 to n; others would index outside neighbours, and a line is not
        // its own neighbour.
        if (a < 1 || b < 1 || a > n || b > n || a == b)
            continue;
        neighbours[static_cast<std::size_t>(a - 1)].push_back(b);
        neighbours[static_cast<std::size_t>(b - 1)].push_back(a);
    }
    NamedColumn connectivity{"Connectivity", std::vector<double>(count)};
    NamedColumn integration{"Integration", std::vector<double>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<int> &near = neighbours[i];
        std::sort(near.begin(), near.end());
        // unique drops only adjacent repeats, so the sort has to come first: 5, 3, 5 becomes 3, 5,
        // 5 and counts as 2.
        connectivity.values[i] = static_cast<double>(std::unique(near.begin(), near.end()) - near.begin());
        integration.values[i] = valueAt(state.LineAccess, static_cast<int>(i) + 1);
    }
    return {std::move(connectivity), std::move(integration)};
}

} // namespace vesk
