/*
 * Reprojects a layer's lines in place so that they can be measured in metres. A given target code
 * is parsed and checked first; without one, a geographic layer gets the UTM zone around the mean
 * of its lines, and other layers are left alone. Both paths meet at one transformation loop, after
 * which the layer's CRS text is replaced and a note for the user is built.
 */
#include "io/map_projection.h"

#include "io/gdal_session.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace vesk {
namespace {

// Only a plain code: GDAL would also take a file name or an address as a CRS.
bool epsgCode(const std::string &text, int &code)
{
    // The prefix is five characters, so six is the least that leaves a digit. Mixed case such as
    // "Epsg:" is refused.
    if (text.size() < 6 || !(text.starts_with("EPSG:") || text.starts_with("epsg:")))
        return false;
    const char *first = text.data() + 5, *last = text.data() + text.size();
    const auto [end, failed] = std::from_chars(first, last, code);
    // The digits must reach the end of the text, so "EPSG:27700x" fails; from_chars accepts a
    // minus sign, hence the test for a positive code.
    return failed == std::errc() && end == last && code > 0;
}

// exportToWkt allocates the text and the caller owns it, so it is copied and then released with
// CPLFree.
std::string wktOf(const OGRSpatialReference &crs)
{
    char *text = nullptr;
    const char *options[] = {"FORMAT=WKT2_2018", nullptr};
    crs.exportToWkt(&text, options);
    std::string wkt = text != nullptr ? text : "";
    CPLFree(text);
    return wkt;
}

} // namespace

Result<std::string> projectToMetres(LayerLines &layer, const std::string &target)
{
    ensureGdal();
    OGRSpatialReference from;
    // Keeps x as longitude or easting even where the CRS definition puts latitude first, as
    // EPSG:4326 does; all three systems here need the same setting or the axes would swap.
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const bool hasCrs = !layer.crsWkt.empty() && from.importFromWkt(layer.crsWkt.c_str()) == OGRERR_NONE;
    // A missing CRS is an error only when a target was asked for; otherwise the layer passes
    // through with an empty note.
    if (target.empty() && !(hasCrs && from.IsGeographic()))
        return std::string();
    if (!hasCrs)
        return Result<std::string>::failure("the map has no coordinate reference system to project from");

    OGRSpatialReference to;
    to.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    int code = 0;
    std::string chosen;
    if (!target.empty()) {
        if (!epsgCode(target, code) || to.importFromEPSG(code) != OGRERR_NONE)
            return Result<std::string>::failure("--to-crs takes a code such as EPSG:27700, not '" + target + "'");
        if (!to.IsProjected())
            return Result<std::string>::failure("EPSG:" + std::to_string(code)
                                                + " is not projected: lengths in it are not in metres");
    } else {
        // The zone of the middle of the lines, in longitude and latitude.
        OGRSpatialReference wgs84;
        wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        wgs84.importFromEPSG(4326);
        std::unique_ptr<OGRCoordinateTransformation> toDegrees(OGRCreateCoordinateTransformation(&from, &wgs84));
        double x = 0, y = 0;
        // Averages the midpoints of the lines, each with the same weight whatever its length.
        for (const PreciseLine &l : layer.lines) {
            x += (l.x1 + l.x2) / 2;
            y += (l.y1 + l.y2) / 2;
        }
        if (!layer.lines.empty()) {
            x /= static_cast<double>(layer.lines.size());
            y /= static_cast<double>(layer.lines.size());
        }
        if (!toDegrees || !toDegrees->Transform(1, &x, &y))
            return Result<std::string>::failure("the map's middle has no place on the earth");
        // Longitude -0.1 gives floor(179.9 / 6) + 1 = 30, so EPSG:32630 in the north; longitude
        // 180 would give 61 and is clamped to 60.
        const int zone = std::clamp(static_cast<int>(std::floor((x + 180) / 6)) + 1, 1, 60);
        code = (y >= 0 ? 32600 : 32700) + zone;
        to.importFromEPSG(code);
        chosen = "UTM zone " + std::to_string(zone) + (y >= 0 ? "N" : "S");
    }

    std::unique_ptr<OGRCoordinateTransformation> project(OGRCreateCoordinateTransformation(&from, &to));
    if (!project)
        return Result<std::string>::failure("no way from the map's CRS to EPSG:" + std::to_string(code));
    for (std::size_t i = 0; i < layer.lines.size(); ++i) {
        PreciseLine &l = layer.lines[i];
        double xs[] = {l.x1, l.x2}, ys[] = {l.y1, l.y2};
        // Transform reports success per point, and a point may still come back infinite, so both
        // the flags and the values are tested.
        int done[2] = {0, 0};
        if (!project->Transform(2, xs, ys, nullptr, done) || !done[0] || !done[1] || !std::isfinite(xs[0])
            || !std::isfinite(ys[0]) || !std::isfinite(xs[1]) || !std::isfinite(ys[1]))
            return Result<std::string>::failure("line " + std::to_string(i + 1)
                                                + " does not project to EPSG:" + std::to_string(code));
        l = {xs[0], ys[0], xs[1], ys[1]};
    }
    const bool geographic = from.IsGeographic();
    // The CRS text changes only once every line has projected.
    layer.crsWkt = wktOf(to);
    const std::string name = to.GetName() != nullptr ? to.GetName() : "";
    if (!chosen.empty())
        return "the map is in degrees; its lines were projected to " + chosen + " (EPSG:" + std::to_string(code) + ", "
               + name + ") to measure in metres (--to-crs EPSG:CODE for another)";
    return std::string(geographic ? "the map is in degrees; " : "")
           + "its lines were projected to EPSG:" + std::to_string(code) + " (" + name + ")";
}

} // namespace vesk
