// The module's side of gdal_module.h: its table, and the program's registry of
// files to remove on an interrupt, which the module's writers use through the host.
#include "io/gdal_module.h"

#include "export/partial_files.h"

namespace vesk {
namespace {

const GdalHost *lent = nullptr;

} // namespace

int registerPartialFile(const char *path)
{
    return lent ? lent->registerPartialFile(path) : -1;
}

int registerPartialFolder(const char *path)
{
    return lent ? lent->registerPartialFolder(path) : -1;
}

void forgetPartialFile(int slot)
{
    if (lent)
        lent->forgetPartialFile(slot);
}

} // namespace vesk

extern "C" __attribute__((visibility("default"))) const vesk::GdalFunctions *
vesk_gdal_functions(const vesk::GdalHost *host)
{
    using namespace vesk;
    if (host == nullptr || host->size != sizeof(GdalHost))
        return nullptr;
    lent = host;
    static const GdalFunctions table = [] {
        GdalFunctions t;
        t.layerFormatForDriver = layerFormatForDriver;
        t.metresPerUnit = metresPerUnit;
        t.projectToMetres = projectToMetres;
        t.readGeoreferencedPicture = readGeoreferencedPicture;
        t.readLayerLines = readLayerLines;
        t.writeProjectFile = writeProjectFile;
        t.readProjectFile = readProjectFile;
        t.writeLayer = writeLayer;
        return t;
    }();
    return &table;
}
