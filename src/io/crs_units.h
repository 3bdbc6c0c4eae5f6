#pragma once

#include <optional>
#include <string>

namespace vesk {

// How many metres one unit of a projected CRS is (1 for metres, 0.3048 for
// feet), for a scale bar; none for a geographic CRS (degrees are no fixed
// length), for no CRS, or for one GDAL cannot read.
std::optional<double> metresPerUnit(const std::string &crsWkt);

} // namespace vesk
