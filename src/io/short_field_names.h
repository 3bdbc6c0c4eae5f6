#pragma once

#include <string>

namespace vesk {

// A Shapefile's column names hold 10 characters. The measures get short names that
// still read: "Integration [HH] R3" is "INThhR3", "T1024 Choice [Segment Length Wgt]
// R400 metric" is "TCHwR400", "Connectivity" is "CONN". Empty for a name that has none
// (not a measure, or too long even so).
std::string shortFieldName(const std::string &name);

// Whether two column names are one as formats store them: the same letters and digits,
// whatever the case, spaces and brackets ("Integration__HH_" of MapInfo is
// "Integration [HH]").
bool sameStoredName(const std::string &a, const std::string &b);

} // namespace vesk
