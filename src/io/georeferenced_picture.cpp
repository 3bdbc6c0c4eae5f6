/*
 * Reads a raster through GDAL into one 32-bit ARGB buffer together with its ground position. The
 * placement is checked before any pixel memory is taken: north up, square pixels, a bounded size.
 * Bands are then read one at a time into a byte buffer and merged into the pixels, so a fault on
 * the way returns a reason and no partial picture.
 */
#include "io/georeferenced_picture.h"

#include "io/gdal_session.h"

#include <gdal_priv.h>

#include <cmath>

namespace vesk {

Result<GeoreferencedPicture> readGeoreferencedPicture(const std::string &path)
{
    ensureGdal();
    const auto failure = [&](const std::string &reason) {
        return Result<GeoreferencedPicture>::failure(path + ": " + reason);
    };
    // Clears an older message, which gdalReason would otherwise report as the cause of this
    // failure.
    CPLErrorReset();
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!dataset)
        return failure(gdalReason("not a picture that can be read"));
    double transform[6];
    if (dataset->GetGeoTransform(transform) != CE_None)
        return failure("the picture has no georeference (a GeoTIFF, or a world file beside it)");
    // The two rotation terms must be exactly zero, since the result holds only a left, a top and
    // one pixel size.
    if (transform[2] != 0 || transform[4] != 0)
        return failure("the picture is turned; only north-up pictures can lie under the map");
    // Steps of 0.5 and -0.5 sum to 0 and pass; 0.5 and -0.6 leave 0.1 and are refused. The negated
    // comparisons make NaN fail too.
    if (!(transform[1] > 0) || !(transform[5] < 0)
        || std::abs(transform[1] + transform[5]) > 1e-9 * std::abs(transform[1]))
        return failure("the picture's pixels are not square, or it is upside down");

    GeoreferencedPicture picture;
    picture.width = dataset->GetRasterXSize();
    picture.height = dataset->GetRasterYSize();
    if (picture.width <= 0 || picture.height <= 0)
        return failure("the picture is empty");
    // Multiplied as double, since 70000 by 70000 overflows an int.
    if (static_cast<double>(picture.width) * picture.height > 100e6)
        return failure("the picture has more than 100 million pixels");
    picture.left = transform[0];
    picture.top = transform[3];
    picture.pixelSize = transform[1];
    if (const OGRSpatialReference *crs = dataset->GetSpatialRef()) {
        char *wkt = nullptr;
        if (crs->exportToWkt(&wkt) == OGRERR_NONE && wkt)
            picture.crsWkt = wkt;
        CPLFree(wkt);
    }

    const int bands = dataset->GetRasterCount();
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    std::vector<std::uint8_t> channel(count);
    // Starts opaque black, so a three-band picture keeps alpha 255 without a band for it.
    std::vector<std::uint32_t> rgba(count, 0xff000000u);
    const auto readBand = [&](int band) {
        return dataset->GetRasterBand(band)->RasterIO(GF_Read, 0, 0, picture.width, picture.height, channel.data(),
                                                      picture.width, picture.height, GDT_Byte, 0, 0, nullptr)
               == CE_None;
    };
    if (bands == 1) {
        if (!readBand(1))
            return failure(gdalReason("the picture could not be read"));
        const GDALColorTable *palette = dataset->GetRasterBand(1)->GetColorTable();
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t r = channel[i], g = channel[i], b = channel[i], a = 255;
            if (palette) {
                // The grey value is kept when the palette has no entry for the index.
                const GDALColorEntry *entry = palette->GetColorEntry(channel[i]);
                if (entry) {
                    r = std::uint32_t(entry->c1), g = std::uint32_t(entry->c2), b = std::uint32_t(entry->c3);
                    a = std::uint32_t(entry->c4);
                }
            }
            rgba[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    } else if (bands == 3 || bands == 4) {
        for (int band = 1; band <= bands; ++band) {
            if (!readBand(band))
                return failure(gdalReason("the picture could not be read"));
            // Bands 1, 2 and 3 go to shifts 16, 8 and 0 (red, green, blue), band 4 to the alpha
            // byte at 24; keep clears only the byte about to be written.
            const int shift = band == 4 ? 24 : 8 * (3 - band);
            const std::uint32_t keep = ~(0xffu << shift);
            for (std::size_t i = 0; i < count; ++i)
                rgba[i] = (rgba[i] & keep) | (std::uint32_t(channel[i]) << shift);
        }
    } else {
        return failure("the picture has " + std::to_string(bands) + " bands; grey, palette, RGB or RGBA is needed");
    }
    picture.pixels = std::move(rgba);
    return picture;
}

} // namespace vesk
