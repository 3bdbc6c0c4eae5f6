/*
 * Reads a CRS through GDAL to get its linear unit in metres.
 */
#include "io/crs_units.h"

#include "io/gdal_session.h"

#include <ogr_spatialref.h>

namespace vesk {

std::optional<double> metresPerUnit(const std::string &crsWkt)
{
    if (crsWkt.empty())
        return std::nullopt;
    ensureGdal();
    OGRSpatialReference crs;
    if (crs.importFromWkt(crsWkt.c_str()) != OGRERR_NONE || !crs.IsProjected())
        return std::nullopt;
    const double metres = crs.GetLinearUnits();
    // Written as a negation so that NaN is turned down too.
    if (!(metres > 0))
        return std::nullopt;
    return metres;
}

} // namespace vesk
