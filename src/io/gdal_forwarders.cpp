/*
 * Forwards the GDAL-backed functions to a shared module loaded on first need. Each forwarder asks
 * gdalFunctions for the table; the first such call finds the module beside the executable, opens
 * it, hands it the host callbacks and checks the table it returns. The outcome, table or failure
 * text, is kept for the process, so a failed load is not tried again. Without a table a forwarder
 * returns its own empty or failed result.
 */
#include "io/gdal_module.h"

#include "export/partial_files.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace vesk {

const GdalFunctions *gdalFunctions(std::string &reason)
{
    static const GdalFunctions *functions = nullptr;
    static std::string failed;
    static std::once_flag once;
    // Threads that arrive during the load wait here, and both statics are written only inside, so
    // they can be read without a lock afterwards.
    std::call_once(once, [] {
        // Only from the program's own folder: never a library found on a search path.
        std::error_code error;
        // The link resolves to the real executable, so a program started through a symlink
        // elsewhere still finds the module beside its own file.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) {
            failed = "the program's folder is unknown: " + error.message();
            return;
        }
        const std::string file = (self.parent_path() / GdalModuleFile).string();
        // RTLD_NOW makes a missing symbol fail here rather than at a later call; RTLD_LOCAL keeps
        // the module's symbols, some named as the program's own, out of other libraries' lookups.
        // The handle is never closed, since the table points into the module.
        void *module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char *why = ::dlerror();
            failed = why ? why : file + " could not be loaded";
            return;
        }
        const auto entry = reinterpret_cast<GdalModuleEntryFunction>(::dlsym(module, GdalModuleEntry));
        // Static because the module keeps this pointer and calls through it later.
        static const GdalHost host{sizeof(GdalHost), registerPartialFile, registerPartialFolder, forgetPartialFile};
        const GdalFunctions *table = entry ? entry(&host) : nullptr;
        // Sizes are compared in both directions: the module returns null when the host struct
        // differs, and here its table must match.
        if (table == nullptr || table->size != sizeof(GdalFunctions)) {
            failed = file + " belongs to another build of the program";
            return;
        }
        functions = table;
    });
    if (functions == nullptr)
        reason = "GIS and CAD files need GDAL, which could not be loaded: " + failed;
    return functions;
}

std::optional<LayerFormat> layerFormatForDriver(const std::string &driver)
{
    std::string reason;
    const GdalFunctions *gdal = gdalFunctions(reason);
    // The reason is dropped: an unknown driver and a module that did not load both give nullopt.
    return gdal ? gdal->layerFormatForDriver(driver) : std::nullopt;
}

std::optional<double> metresPerUnit(const std::string &crsWkt)
{
    std::string reason;
    const GdalFunctions *gdal = gdalFunctions(reason);
    return gdal ? gdal->metresPerUnit(crsWkt) : std::nullopt;
}

Result<std::string> projectToMetres(LayerLines &layer, const std::string &target)
{
    std::string reason;
    const GdalFunctions *gdal = gdalFunctions(reason);
    return gdal ? gdal->projectToMetres(layer, target) : Result<std::string>::failure(reason);
}

Result<GeoreferencedPicture> readGeoreferencedPicture(const std::string &path)
{
    std::string reason;
    const GdalFunctions *gdal = gdalFunctions(reason);
    return gdal ? gdal->readGeoreferencedPicture(path) : Result<GeoreferencedPicture>::failure(path + ": " + reason);
}

LayerReadResult readLayerLines(const std::string &path, const std::string &layerName, StraightRuns runs,
                               double curveStepDegrees, const LayerReadLimits &limits)
{
    std::string reason;
    const GdalFunctions *gdal = gdalFunctions(reason);
    return gdal ? gdal->readLayerLines(path, layerName, runs, curveStepDegrees, limits)
                : LayerReadResult::failure(path + ": " + reason);
}

Result<> writeProjectFile(const std::string &path, const ProjectFile &project)
{
    std::string reason;
    const GdalFunctions *gdal = gdalFunctions(reason);
    return gdal ? gdal->writeProjectFile(path, project) : Result<>::failure(reason);
}

Result<ProjectFile> readProjectFile(const std::string &path)
{
    std::string reason;
    const GdalFunctions *gdal = gdalFunctions(reason);
    return gdal ? gdal->readProjectFile(path) : Result<ProjectFile>::failure(path + ": " + reason);
}

LayerWriteResult writeLayer(const std::string &path, const LayerFormat &format, const LayerOutput &output)
{
    std::string reason;
    const GdalFunctions *gdal = gdalFunctions(reason);
    return gdal ? gdal->writeLayer(path, format, output) : LayerWriteResult::failure(reason);
}

} // namespace vesk
