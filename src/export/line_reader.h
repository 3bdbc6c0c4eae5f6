#pragma once

#include "state/project_state.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

struct LineReadResult {
    std::vector<PreciseLine> lines;   // coordinates as read, in file order
    std::string error;                // empty on success, else "FILE:LINE: what is wrong"
};

// Reads the AxialLines form ("i,x1,y1,x2,y2", CR LF or LF, numbering 1..n in order) or the
// header CSV form other space syntax tools exchange (a header row naming x1,y1,x2,y2 in
// any order, other columns ignored, a Ref column allowed). Empty text gives no lines.
//
// The form is told by the first record: digits in its first field mean the
// AxialLines form, anything else a header. Blank lines are skipped, a leading UTF-8 byte
// order mark is ignored, blanks and tabs around fields are allowed, a field may be in
// double quotes, header names match in any case. Every coordinate must be a finite
// decimal number within the range of a 32-bit float (a drawing holds floats); 1e30 is
// accepted. On the first fault the result holds no lines and an error naming fileName,
// the 1-based line of text and what is wrong; the text itself is never echoed, so the
// message stays short whatever the input holds.
LineReadResult parseLines(std::string_view text, const std::string &fileName);

// The file read whole, then parsed as above with the path as the file name. A file that
// cannot be read gives "PATH: reason" ("No such file or directory", "Is a directory");
// only regular files and pipes are read, so a device such as /dev/zero is refused.
LineReadResult readLinesFile(const std::string &path);

// The lines as a drawing holds them: every coordinate rounded to the nearest float.
std::vector<AxialLine> toAxialLines(std::span<const PreciseLine> lines);

} // namespace vesk
