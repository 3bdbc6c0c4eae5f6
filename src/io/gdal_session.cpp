/*
 * Registers GDAL's drivers a single time even under concurrent calls, and turns its last stored
 * error message into text for failure results.
 */
#include "gdal_session.h"

#include <cpl_error.h>
#include <gdal.h>

#include <mutex>

namespace vesk {

void ensureGdal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
    });
}

std::string gdalReason(const std::string &fallback)
{
    const char *message = CPLGetLastErrorMsg();
    if (message == nullptr || *message == '\0')
        return fallback;
    return message;
}

} // namespace vesk
