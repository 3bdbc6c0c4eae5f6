/*
 * Starts programs for the command-line tests and collects what they leave behind. runTool passes
 * the tool's path to runProgram, which sends the child's streams to files in a scratch folder,
 * waits for it to end and reads the files back. startTool only starts the tool and returns, so the
 * caller has to signal it and wait for it. The remaining functions prepare and read the files that
 * the tests compare byte by byte.
 */
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vesk::test {

// Call it from a running test or its SetUp: outside one, current_test_info() is null and there is
// no name to take.
std::filesystem::path freshTestFolder(const std::string &prefix)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                         / (prefix + '-' + std::to_string(::getpid()) + '-'
                                            + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// cares must check for existence too.
std::string readBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const std::filesystem::path &path, const std::string &bytes)
{
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before a child process reads it. Binary mode keeps \r\n as it is.
    std::ofstream(path, std::ios::binary) << bytes;
}

ToolRun runTool(const std::vector<std::string> &arguments, const std::filesystem::path &folder,
                const std::string &input, const std::string &stdoutPath)
{
    return runProgram(VESK_CLI_PATH, arguments, folder, input, stdoutPath);
}

int startTool(const std::vector<std::string> &arguments, const std::filesystem::path &folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The folder changes in the child only; the test process keeps its own.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, signal);
    sigemptyset(&none);
    // Ignored signals and the blocked mask both pass through to a started program. The defaults
    // undo the first, the empty mask the second, and neither takes effect without its flag below.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> words = {VESK_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into words, which must be complete before they are taken and must outlive
    // the spawn; a later insertion could move the strings.
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error comes back as the return value, and pid is not to be relied on after a failure, so
    // it is set to -1 again.
    if (posix_spawn(&pid, VESK_CLI_PATH, &actions, &attributes, argv.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

ToolRun runProgram(const std::string &program, const std::vector<std::string> &arguments,
                   const std::filesystem::path &folder, const std::string &input, const std::string &stdoutPath)
{
    namespace fs = std::filesystem;
    // The name holds only the process id, so runs within one test process must follow one another.
    // Being outside the working folder, the stream files never show up among the tool's own
    // output.
    const fs::path scratch = fs::temp_directory_path() / ("vesk-cli-run-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const fs::path inPath = scratch / "stdin", outPath = scratch / "stdout", errPath = scratch / "stderr";
    writeBytes(inPath, input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    // With a stdoutPath the output goes there and run.out stays empty. The streams are opened
    // before the change of folder, so a relative stdoutPath counts from the caller's folder.
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.empty() ? outPath.c_str() : stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    ToolRun run;
    pid_t pid = 0;
    // When the program cannot be started, status keeps its initial -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readBytes(outPath);
    run.err = readBytes(errPath);
    fs::remove_all(scratch);
    return run;
}

} // namespace vesk::test
