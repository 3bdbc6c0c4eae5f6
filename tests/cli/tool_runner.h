#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vesk::test {

// One run of the built vesk-cli (VESK_CLI_PATH), started as a shell would start it:
// its own working folder, standard input from a string, output and errors captured.
struct ToolRun {
    int status = -1;   // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

ToolRun runTool(const std::vector<std::string> &arguments, const std::filesystem::path &folder,
                const std::string &input = {}, const std::string &stdoutPath = {});

std::string readBytes(const std::filesystem::path &path);
void writeBytes(const std::filesystem::path &path, const std::string &bytes);

} // namespace vesk::test
