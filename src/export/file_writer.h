#pragma once

#include "state/result.h"

#include <string>
#include <string_view>

namespace vesk {

// Writes the whole content to a temporary file in the target's folder, then renames it
// over the target, so an existing file is only ever replaced by a complete new one.
// Fails with the reason (e.g. "No such file or directory"), with nothing created or
// changed at path. This is the one writer of every file the program saves, text
// and pictures alike.
//
// A symbolic link is followed: the file it names is replaced (or created, when it
// does not exist yet) and the link stays. An existing file that the user may not
// write is refused ("Permission denied"), even in a folder they may write; a
// replaced file keeps the owner (where the writer may set it) and permission bits
// of the one it replaces. The temporary file is named after the target
// (".scores.txt.vesk-partial-PID-N.tmp") and is removed if the process is
// interrupted (see partial_files.h). A target that is not a regular file (a terminal, a pipe, /dev/null, /dev/full) is
// written in place instead, since renaming over a device would replace the device
// itself; a failure there is reported the same way. A folder as target fails with
// "Is a directory".
Result<> writeFileReplacing(const std::string &path, std::string_view content);

// As writeFileReplacing, for content produced in pieces. open() creates the temporary file;
// append() adds to it (buffered, written in large blocks); commit() finishes it and
// renames it over the target. Each succeeds or fails with the reason; after the first
// failure every later call fails with that reason. Destroying the object without a successful
// commit() removes the temporary file and leaves the target untouched.
class ReplacingFile
{
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    Result<> open(const std::string &path);
    Result<> append(std::string_view content);
    Result<> commit();

private:
    Result<> flush();
    Result<> fail(int error);
    Result<> failed() const { return Result<>::failure(m_error); }
    void abandon();

    std::string m_target; // the file that commit() replaces
    std::string m_temporary; // empty when writing in place
    int m_slot = -1; // its entry among the partial files
    std::string m_buffer;
    std::string m_error;
    int m_fd = -1;
    bool m_committed = false;
};

// The file a name finally stands for, links followed, also when the last link
// names a file that does not exist yet (it is then created there); the name
// itself when it is no link.
std::string followLinks(const std::string &path);

} // namespace vesk
