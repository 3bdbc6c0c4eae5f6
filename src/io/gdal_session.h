#pragma once

#include <string>

namespace vesk {

// GDAL's drivers registered, once per process, with GDAL's own messages kept off
// standard error: the io functions report failures as values instead.
void ensureGdal();

// GDAL's last error message, or `fallback` when it left none.
std::string gdalReason(const std::string &fallback);

} // namespace vesk
