#pragma once

#include "io/attribute_table.h"
#include "io/map_placement.h"
#include "state/project_state.h"
#include "state/result.h"

#include <cstddef>
#include <limits>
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
    // The imported layer's features, so that results written after a reopen still
    // carry their source features' ids and attributes: one row per feature, its id,
    // and per line of `lines` the row it came from (NoSourceRow for a line drawn
    // since). Kept in a table "source" and a field "SourceRow" of the lines.
    static constexpr std::size_t NoSourceRow = std::numeric_limits<std::size_t>::max();
    AttributeTable sourceAttributes;
    std::vector<long long> sourceFeatureIds; // per row
    std::vector<std::size_t> sourceRowOfLine; // per line; empty: no source
    bool sourceFromTable = false; // the exchange CSV: the ids are its text lines
    std::string sourceLayerName;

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
