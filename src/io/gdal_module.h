#pragma once

#include "io/crs_units.h"
#include "io/georeferenced_picture.h"
#include "io/layer_formats.h"
#include "io/layer_reader.h"
#include "io/layer_writer.h"
#include "io/map_projection.h"
#include "io/project_file.h"

#include <cstddef>
#include <optional>
#include <string>

// The functions of this library that need GDAL are built as a module of their own,
// libvesk-gdal.so beside the program, and loaded at the first call of one of them:
// a run that reads and writes only text never loads GDAL and the hundred libraries
// it brings, which would cost a small run most of its time. The program calls the
// functions under their usual names (gdal_forwarders.cpp); the module hands over
// its own through one table.

namespace vesk {

// What the program lends the module: the one registry of files to remove on an
// interrupt, which the module's writers fill.
struct GdalHost {
    std::size_t size = sizeof(GdalHost);
    int (*registerPartialFile)(const char *path) = nullptr;
    int (*registerPartialFolder)(const char *path) = nullptr;
    void (*forgetPartialFile)(int slot) = nullptr;
};

// The module's functions, as declared in their headers.
struct GdalFunctions {
    std::size_t size = sizeof(GdalFunctions); // a module built from other sources is refused
    std::optional<LayerFormat> (*layerFormatForDriver)(const std::string &driver) = nullptr;
    std::optional<double> (*metresPerUnit)(const std::string &crsWkt) = nullptr;
    Result<std::string> (*projectToMetres)(LayerLines &layer, const std::string &target) = nullptr;
    Result<GeoreferencedPicture> (*readGeoreferencedPicture)(const std::string &path) = nullptr;
    LayerReadResult (*readLayerLines)(const std::string &path, const std::string &layerName, StraightRuns runs,
                                      double curveStepDegrees, const LayerReadLimits &limits) = nullptr;
    Result<> (*writeProjectFile)(const std::string &path, const ProjectFile &project) = nullptr;
    Result<ProjectFile> (*readProjectFile)(const std::string &path) = nullptr;
    LayerWriteResult (*writeLayer)(const std::string &path, const LayerFormat &format,
                                   const LayerOutput &output) = nullptr;
};

// The module's file name, and the one name it exports.
inline constexpr const char *GdalModuleFile = "libvesk-gdal.so";
inline constexpr const char *GdalModuleEntry = "vesk_gdal_functions";
using GdalModuleEntryFunction = const GdalFunctions *(*)(const GdalHost *host);

// The module's table, loaded from the program's own folder at the first call; none,
// with `reason` saying why, when it cannot be loaded.
const GdalFunctions *gdalFunctions(std::string &reason);

} // namespace vesk
