#pragma once

#include "io/map_placement.h"
#include "state/project_state.h"
#include "state/result.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk {

// A drawing kept as a project: its lines and unlinks exactly as drawn (twips),
// where an imported map lies on the ground, and the program's settings, in one
// GeoPackage that GIS tools open as well: a layer "lines" (one feature per line,
// numbered by "Ref", the twips in x1, y1, x2, y2), a layer "unlinks" (points),
// and a table "settings" of key and value. The layers are in the imported map's
// coordinates and CRS when there is one, else in twips with y pointing up.
struct ProjectFile {
    std::vector<AxialLine> lines;
    std::vector<Unlink> unlinks;
    // An imported map: its placement in the map window, its CRS, and each line
    // on the ground (as read for imported lines); empty for a drawing of its own.
    std::optional<MapPlacement> placement;
    std::string crsWkt;
    std::vector<PreciseLine> worldLines;
    std::vector<std::pair<std::string, std::string>> settings;

    // The value of a setting, or fallback.
    std::string setting(const std::string &key, const std::string &fallback = {}) const;
};

// Writes the project, replacing path only by a whole new file, and never a
// file that holds layers a project does not have (the user's other data).
// Gives success or the reason it could not be written (path left as it was).
Result<> writeProjectFile(const std::string &path, const ProjectFile &project);

// Reads a project written by writeProjectFile, or "PATH: reason" (not a
// GeoPackage, not a project, a damaged feature).
Result<ProjectFile> readProjectFile(const std::string &path);

} // namespace vesk
