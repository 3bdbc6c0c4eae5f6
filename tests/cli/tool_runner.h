#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vesk::test {

// One run of the built vesk-cli (VESK_CLI_PATH), started as a shell would start it:
// its own working folder, standard input from a string, output and errors captured.
struct ToolRun {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

ToolRun runTool(const std::vector<std::string> &arguments, const std::filesystem::path &folder,
                const std::string &input = {}, const std::string &stdoutPath = {});

// The same for any program, for example the tool started through setpriv.
ToolRun runProgram(const std::string &program, const std::vector<std::string> &arguments,
                   const std::filesystem::path &folder, const std::string &input = {},
                   const std::string &stdoutPath = {});

// Starts the tool without waiting, its output thrown away and SIGINT, SIGTERM and
// SIGHUP at their defaults (a test run in the background has SIGINT ignored).
// Returns its process id, or -1.
int startTool(const std::vector<std::string> &arguments, const std::filesystem::path &folder);

// An empty working folder of the running test's own, under the system's temporary
// folder: PREFIX-PID-TESTNAME (emptied first if a crashed run left it).
std::filesystem::path freshTestFolder(const std::string &prefix);

std::string readBytes(const std::filesystem::path &path);
void writeBytes(const std::filesystem::path &path, const std::string &bytes);

} // namespace vesk::test
