// vesk-cli: the analyses of VESK on saved axial maps, without windows.

#include "batch_tool.h"
#include "export/partial_files.h"

#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

int main(int argc, char **argv)
{
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    // Ctrl+C, kill or a closed terminal end the run without leaving partial output.
    vesk::removePartialFilesOnInterrupt();
    try {
        return vesk::runBatchTool(arguments, stdin, stdout, stderr);
    } catch (const std::bad_alloc &) {
        std::fputs("vesk-cli: not enough memory for this map\n", stderr);
        return 3;
    }
}
