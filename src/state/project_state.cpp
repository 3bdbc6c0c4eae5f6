/*
 * Bridges the 1-based numbers of lines and junctions and the 0-based vectors behind them. A
 * junction or value number outside its table reads as 0, and storing values grows an array without
 * ever shrinking it.
 */
#include "project_state.h"

#include <algorithm>

namespace vesk {

std::int16_t ProjectState::LineJunction(int line, int junction) const
{
    if (junction < 1 || junction > JunctionCount())
        return 0;
    const Junction &j = Junctions[static_cast<std::size_t>(junction - 1)];
    return (j.firstLine == line || j.secondLine == line) ? 1 : 0;
}

void ProjectState::reset()
{
    Lines.clear();
    Junctions.clear();
    Unlinks.clear();
    LineAccess.clear();
    JunctionAccess.clear();
    Access.clear();
    JunctionsFound = 0;
}

float valueAt(const std::vector<float> &values, int i)
{
    if (i < 1 || static_cast<std::size_t>(i) > values.size())
        return 0.0f;
    return values[static_cast<std::size_t>(i - 1)];
}

void storeValues(std::vector<float> &target, std::span<const float> values)
{
    // Storing 3 values into 5 keeps entries 4 and 5; storing 7 grows the array to 7.
    if (target.size() < values.size())
        target.resize(values.size(), 0.0f);
    std::copy(values.begin(), values.end(), target.begin());
}

} // namespace vesk
