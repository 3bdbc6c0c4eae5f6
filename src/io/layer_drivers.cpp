#include "layer_formats.h"

#include "gdal_session.h"

#include <gdal_priv.h>

namespace vesk {

std::optional<LayerFormat> layerFormatForDriver(const std::string &name)
{
    ensureGdal();
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
    if (driver == nullptr || driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr
        || driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr)
        return std::nullopt;
    const std::string canonical = driver->GetDescription();
    // Files only: a driver that names no file extension writes to a server or a
    // database (a name would become a network address); GPSBabel runs another
    // program; OpenFileGDB and MVT write a folder, which is not replaced whole.
    const char *extensions = driver->GetMetadataItem(GDAL_DMD_EXTENSIONS);
    if (extensions == nullptr || *extensions == '\0' || canonical == "GPSBabel" || canonical == "OpenFileGDB"
        || canonical == "MVT")
        return std::nullopt;
    if (canonical == "CSV")
        return LayerFormat{"CSV", {}, {"STRING_QUOTING=IF_NEEDED"}, true};
    if (canonical == "ESRI Shapefile")
        return LayerFormat{canonical, {}, {"ENCODING=UTF-8"}, false};
    if (canonical == "FlatGeobuf")
        return LayerFormat{canonical, {}, {"SPATIAL_INDEX=NO"}, false};
    return LayerFormat{canonical, {}, {}, false};
}

} // namespace vesk
