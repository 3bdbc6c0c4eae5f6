#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace vesk {

// The whole batch tool: reads the arguments (as cli_options.h describes), the map, runs
// the command on the core and writes the records to `out` or the -o file; messages,
// notes and progress go to `err`. Returns the exit status that --help lists (0 done,
// 1 refused as the program refuses, 2 bad arguments or input, 3 output not written).
// Nothing is created or changed at the -o file unless the whole run succeeds.
int runBatchTool(std::span<const std::string_view> arguments, std::FILE *in, std::FILE *out, std::FILE *err);

} // namespace vesk
