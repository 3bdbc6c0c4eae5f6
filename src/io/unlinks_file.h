#pragma once

#include "state/project_state.h"
#include "state/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The unlinks of a map as points, or "FILE:LINE: what is wrong".
using UnlinksReadResult = Result<std::vector<Unlink>>;

// Reads unlinks as points "x,y", one per line (comma, semicolon or tab
// between the two numbers, CR LF or LF), as other space syntax tools export
// them; a first line that does not start with a number is a header and is
// skipped, as are blank lines. The first fault fails the read, named by its
// line; the text itself is never echoed.
UnlinksReadResult parseUnlinks(std::string_view text, const std::string &fileName);

// The same from a file; one that cannot be read gives "PATH: reason".
UnlinksReadResult readUnlinksFile(const std::string &path);

} // namespace vesk
