#pragma once

#include "state/result.h"

#include <string>
#include <vector>

namespace vesk {

// Files of one output made in a hidden folder beside the target, then moved over it
// together, so that a format of several files (a Shapefile's .shp, .shx, .dbf, .prj ...)
// is replaced whole or not at all.
//
// open() checks the target (not a folder, not read-only when it exists; a link is
// followed, also one whose file does not exist yet)
// and makes the folder; the writer creates its files at stagedPath(). commit() moves
// every file made there beside the target, each with the owner and permission bits of
// the file it replaces, and takes away the old target's companion files that the new
// output no longer has (a stale .prj or spatial index); a read-only member of the old
// set refuses it all. When a move
// fails, everything already moved is put back as it was. Each gives success or the reason.
// Destroying the object without a successful commit() removes the folder and all in it.
class StagedFiles
{
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    Result<> open(const std::string &target);
    const std::string &stagedPath() const { return m_staged; }
    // companions: extensions (lower case, no dot) of files that belong to the target.
    Result<> commit(const std::vector<std::string> &companions);

private:
    void removeFolder();

    int m_interruptSlot = -1; // the staging folder's place among those an interrupt removes
    std::string m_folder; // the target's folder
    std::string m_stem; // the target's file name without its extension
    std::string m_name; // the target's file name
    std::string m_staging; // the hidden folder
    std::string m_staged; // staging folder + the target's file name
    bool m_committed = false;
};

} // namespace vesk
