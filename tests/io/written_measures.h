#pragma once

#include "io/attribute_table.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <variant>

namespace vesk::test {

// A measure as a GIS layer holds it: undefined (-1) as null (NaN here), a count as it
// is, any other value as the shortest decimal of its 32-bit float.
inline double measureAsWritten(double value, bool count)
{
    if (value == -1.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (count)
        return value;
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr;
    double shortest = 0;
    std::from_chars(text, end, shortest);
    return shortest;
}

// An attribute read back as a number; NaN for a null or a text.
inline double numberOf(const AttributeValue &value)
{
    if (const auto *whole = std::get_if<long long>(&value))
        return static_cast<double>(*whole);
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    return std::numeric_limits<double>::quiet_NaN();
}

// Equal, or both undefined.
inline bool sameMeasure(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace vesk::test
