/*
 * Runs the command-line tool as a separate process, usually inside a throw-away folder, and checks
 * its exit status, both output streams and the files it leaves. Expected text comes from stored
 * golden files, from small literals, or from the library's own reading, junction, analysis and
 * record functions. Comparisons are mostly byte for byte, so line endings count. The failure tests
 * put a known good output file in place first, because a refused or interrupted run must leave it
 * unchanged and leave no partial file beside it.
 */
#include "tool_runner.h"

#include "analysis/accessibility_analysis.h"
#include "export/records.h"
#include "geometry/junction_finder.h"
#include "io/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::runTool;
using test::writeBytes;

// Holds only the fixed part of the note: a test adds the "line N: " before it and the line break
// after it.
const std::string Disconnected =
    "I think you have an axial line disconnected from the rest of the system, I will proceed anyway";

// A fresh working folder per test, with the maps the tables use.
class BatchTool : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = test::freshTestFolder("vesk-cli");
        writeBytes(m_folder / "cross.txt", "1,0,1000,2000,1000\r\n2,1000,0,1000,2000\r\n");
        writeBytes(m_folder / "one-line.txt", "1,0,1000,2000,1000\r\n");
        writeBytes(m_folder / "empty.txt", "");
    }
    // GoogleTest calls this after a failed assertion or a skip as well, so a test that stops early
    // still removes its folder.
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

// One case per folder of golden/: lines.txt and the expected output of each
// command that has a file there.
std::vector<std::string> goldenFolders()
{
    // GoogleTest evaluates this list while it registers the tests, so a golden folder that cannot
    // be opened throws before any test has run.
    std::vector<std::string> folders;
    for (const auto &entry : fs::directory_iterator(fs::path(VESK_CLI_GOLDEN_DIR)))
        if (entry.is_directory())
            folders.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting keeps the order of the cases the same on
    // every machine.
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The parameter is a folder's name, not its path. The golden folders are used in place and the
// records go to standard output, so no working folder is needed.
class BatchToolGolden : public testing::TestWithParam<std::string>
{
};

TEST_P(BatchToolGolden, EveryCommandWritesTheExpectedRecords)
{
    const fs::path folder = fs::path(VESK_CLI_GOLDEN_DIR) / GetParam();
    int checked = 0;
    for (const char *command : {"junctions", "incidence", "axial", "nodes", "check"}) {
        const fs::path expected = folder / (std::string(command) + ".txt");
        // A golden folder may cover just some of the commands; those without an expected file are
        // passed over and do not count as checked.
        if (!fs::exists(expected))
            continue;
        // The bare file name works because the tool runs with the golden folder as its working
        // folder. Without --quiet, a map with disconnected lines would put notes on standard error
        // and fail the check that it is empty.
        std::vector<std::string> arguments{command, "lines.txt", "--quiet"};
        // A map with unlinks is run with them.
        if (fs::exists(folder / "unlinks.csv"))
            arguments.insert(arguments.end(), {"--unlinks", "unlinks.csv"});
        const test::ToolRun run = runTool(arguments, folder);
        EXPECT_EQ(run.status, 0) << command << ": " << run.err;
        EXPECT_EQ(run.out, readBytes(expected)) << command;
        EXPECT_EQ(run.err, "") << command;
        ++checked;
    }
    // Without this, a folder whose expected files are missing or misnamed would pass without
    // comparing anything.
    EXPECT_GE(checked, 1) << "no expected output in " << folder;
}

INSTANTIATE_TEST_SUITE_P(Maps, BatchToolGolden, testing::ValuesIn(goldenFolders()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "old-town" becomes "old_town". Two folders that differ only in a
                             // dash against an underscore would get the same name and be rejected
                             // as duplicates.
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(BatchTool, BadInputAndRefusalsWriteNothing)
{
    writeBytes(m_folder / "short.txt", "1,0,0,1,1\r\n2,0,0,1\r\n");
    writeBytes(m_folder / "word.txt", "1,0,0,one,1\n");
    writeBytes(m_folder / "nan.txt", "1,0,0,1,1\n2,nan,0,1,1\n");
    writeBytes(m_folder / "order.txt", "1,0,0,1,1\n3,0,0,1,1\n");
    writeBytes(m_folder / "header.txt", "ref,x1,y1,x2\n");
    fs::create_directories(m_folder / "a folder");

    // The expected statuses fall into three groups: 2 for bad arguments or unusable input, 1 for a
    // valid map with too few lines or junctions for the command, and 3 for an output that cannot
    // be written.
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        int status;
        std::string err; // the whole of standard error, or its start when it ends in "..."
    } cases[] = {
        {"wrong field count", {"axial", "short.txt"}, 2, "short.txt:2: expected 5 fields (i,x1,y1,x2,y2), found 4\n"},
        {"number that does not parse", {"junctions", "word.txt"}, 2, "word.txt:1: x2 is not a number\n"},
        {"non-finite number", {"nodes", "nan.txt"}, 2, "nan.txt:2: x1 is not finite\n"},
        {"numbering out of order", {"incidence", "order.txt"}, 2, "order.txt:2: line number 3 where 2 was expected\n"},
        {"header without y2", {"axial", "header.txt"}, 2, "header.txt:1: the header has no y2 column\n"},
        {"missing file", {"axial", "missing.txt"}, 2, "missing.txt: No such file or directory\n"},
        {"folder as input", {"axial", "a folder"}, 2, "a folder: Is a directory\n"},
        {"one line for axial", {"axial", "one-line.txt"}, 1, "Only one axial line - enter more\n"},
        {"one junction for nodes",
         {"nodes", "cross.txt"},
         1,
         "Only one junction/node - enter more axial lines if you need this function\n"},
        {"wrong command",
         {"lines", "cross.txt"},
         2,
         "vesk-cli: unknown command 'lines' (expected junctions, incidence, axial, nodes, measures, check or "
         "segments)\n..."},
        {"no command",
         {},
         2,
         "vesk-cli: no command given (junctions, incidence, axial, nodes, measures, check or segments)\n..."},
        {"no map", {"axial"}, 2, "vesk-cli: no LINES file given\n..."},
        {"two maps", {"axial", "cross.txt", "cross.txt"}, 2, "vesk-cli: unexpected argument 'cross.txt'\n..."},
        {"unknown option", {"axial", "cross.txt", "--fast"}, 2, "vesk-cli: unknown option '--fast'\n..."},
        {"-o without a name", {"axial", "cross.txt", "-o"}, 2, "vesk-cli: option -o needs a file name\n..."},
        {"two outputs",
         {"axial", "cross.txt", "-o", "a", "-o", "b"},
         2,
         "vesk-cli: the output file is given twice\n..."},
        {"output folder missing",
         {"axial", "cross.txt", "-o", "no/such/folder/out.txt"},
         3,
         "vesk-cli: cannot write no/such/folder/out.txt: No such file or directory\n"},
        {"output is a folder",
         {"junctions", "cross.txt", "-o", "a folder"},
         3,
         "vesk-cli: cannot write a folder: Is a directory\n"},
    };
    for (const auto &c : cases) {
        // An existing good output survives every failure, and a new one is never made.
        writeBytes(m_folder / "out.txt", "good\r\n");
        std::vector<std::string> arguments = c.arguments;
        // True when the case names no output itself; the test then points the run at the existing
        // out.txt, so that a failure has something it could damage.
        const bool ownOutput = std::find(arguments.begin(), arguments.end(), "-o") == arguments.end();
        // The cases with no command and with no map have fewer than two arguments and run exactly
        // as listed.
        if (ownOutput && arguments.size() >= 2) {
            arguments.push_back("-o");
            arguments.push_back("out.txt");
        }
        const test::ToolRun run = runTool(arguments, m_folder);
        EXPECT_EQ(run.status, c.status) << c.name;
        // The three dots are cut off and the rest must match from the start, including the line
        // break. The case thus fixes the first line of the message and leaves the text after it
        // free to change.
        if (c.err.ends_with("...")) {
            EXPECT_TRUE(run.err.starts_with(c.err.substr(0, c.err.size() - 3))) << c.name << ": " << run.err;
        } else {
            EXPECT_EQ(run.err, c.err) << c.name;
        }
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(readBytes(m_folder / "out.txt"), "good\r\n") << c.name;
    }
    // Looked at once, after all the cases: a partial file left by one of them would still be here.
    // The names a and b are the outputs of the case that gives -o twice.
    for (const auto &entry : fs::directory_iterator(m_folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("vesk-partial"), std::string::npos) << "temporary file left behind: " << name;
        EXPECT_NE(name, "a") << "output created on bad arguments";
        EXPECT_NE(name, "b") << "output created on bad arguments";
    }
}

// No lines at all is a success with a file of zero bytes, unlike the single line that axial
// refuses with status 1.
TEST_F(BatchTool, EmptyMapGivesEmptyOutput)
{
    for (const char *command : {"junctions", "incidence", "axial", "nodes"}) {
        const test::ToolRun run = runTool({command, "empty.txt", "-o", "out.txt"}, m_folder);
        EXPECT_EQ(run.status, 0) << command << ": " << run.err;
        EXPECT_EQ(run.err, "") << command;
        // Stops the test here when the file is missing, since the size query below would throw.
        ASSERT_TRUE(fs::exists(m_folder / "out.txt")) << command;
        EXPECT_EQ(fs::file_size(m_folder / "out.txt"), 0u) << command;
        // Removed so that the next command cannot pass on the file this one made.
        fs::remove(m_folder / "out.txt");
    }
}

TEST_F(BatchTool, OutputAndInputNamesAsAShellPassesThem)
{
    fs::create_directories(m_folder / "maps é ß 中");
    writeBytes(m_folder / "maps é ß 中" / "-Straße 中.txt", readBytes(m_folder / "cross.txt"));
    // Each line of the cross meets one other, so both score 1. Every case in the table must give
    // these same bytes, wherever they land.
    const std::string scores = "1,1\r\n2,1\r\n";

    const struct {
        const char *name;
        std::vector<std::string> arguments;
        const char *file; // where the scores must land; nullptr: standard output
    } cases[] = {
        {"leading dash after -o", {"axial", "cross.txt", "-o", "-scores.txt"}, "-scores.txt"},
        {"--output=", {"axial", "cross.txt", "--output=--x.txt"}, "--x.txt"},
        {"non-ASCII and blanks",
         {"axial", "cross.txt", "-o", "maps é ß 中/Ergebnis ß 中.txt"},
         "maps é ß 中/Ergebnis ß 中.txt"},
        {"input with a leading dash after --",
         {"axial", "-o", "out.txt", "--", "maps é ß 中/-Straße 中.txt"},
         "out.txt"},
        {"options before the command", {"--quiet", "-o", "early.txt", "axial", "cross.txt"}, "early.txt"},
        {"lone dash is standard output", {"axial", "cross.txt", "-o", "-"}, nullptr},
        {"no -o is standard output", {"axial", "cross.txt"}, nullptr},
    };
    for (const auto &c : cases) {
        const test::ToolRun run = runTool(c.arguments, m_folder);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        if (c.file) {
            // With an output file named, nothing may be repeated on standard output.
            EXPECT_EQ(run.out, "") << c.name;
            EXPECT_EQ(readBytes(m_folder / c.file), scores) << c.name;
        } else {
            EXPECT_EQ(run.out, scores) << c.name;
        }
    }
    EXPECT_FALSE(fs::exists(m_folder / "-")) << "a lone dash must not make a file";

    // The third argument is fed to the tool as standard input, which a lone dash in the place of
    // the map selects.
    const test::ToolRun piped = runTool({"junctions", "-"}, m_folder, readBytes(m_folder / "cross.txt"));
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, "1,1,2,1000,1000\r\n");
    const test::ToolRun pipedBad = runTool({"junctions", "-"}, m_folder, "1,0,0\n");
    EXPECT_EQ(pipedBad.status, 2);
    // Messages about piped input use the dash as the file name, followed by the line number as for
    // a real file.
    EXPECT_EQ(pipedBad.err, "-:1: expected 5 fields (i,x1,y1,x2,y2), found 3\n");
}

TEST_F(BatchTool, DisconnectedLinesGetANoteUnlessQuiet)
{
    // Lines 2 and 4 cross nothing.
    writeBytes(m_folder / "islands.txt",
               "1,0,1000,2000,1000\n2,5000,5000,6000,5000\n3,1000,0,1000,2000\n4,9000,0,9000,100\n");
    const test::ToolRun loud = runTool({"axial", "islands.txt"}, m_folder);
    EXPECT_EQ(loud.status, 0);
    EXPECT_EQ(loud.out, "1,1\r\n2,0\r\n3,1\r\n4,0\r\n");
    EXPECT_EQ(loud.err, "line 2: " + Disconnected + "\nline 4: " + Disconnected + "\n");

    const test::ToolRun quiet = runTool({"axial", "islands.txt", "-q"}, m_folder);
    EXPECT_EQ(quiet.status, 0);
    // Quiet drops the notes only: the scores, including the zeros of the islands, stay the same.
    EXPECT_EQ(quiet.out, loud.out);
    EXPECT_EQ(quiet.err, "");
}

TEST_F(BatchTool, FullStandardOutputIsAFailure)
{
    struct stat info {
    };
    // On Linux every write to this device fails for lack of space. The character device check
    // keeps an ordinary file of that name from being taken for it.
    if (::stat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode))
        GTEST_SKIP() << "no /dev/full here";
    // The empty string is the standard input and the last argument is where standard output goes,
    // so the failure comes from the stream itself and not from an -o file.
    const test::ToolRun run = runTool({"axial", "cross.txt"}, m_folder, "", "/dev/full");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "vesk-cli: cannot write to standard output: No space left on device\n");
    const test::ToolRun file = runTool({"axial", "cross.txt", "-o", "/dev/full"}, m_folder);
    EXPECT_EQ(file.status, 3);
    EXPECT_EQ(file.err, "vesk-cli: cannot write /dev/full: No space left on device\n");
}

// The tool run as an ordinary user (the tests run as root, whom no mode stops):
// a read-only output is refused, a writable one keeps its mode.
TEST_F(BatchTool, ReadOnlyOutputIsRefused)
{
    const char *const setpriv = "/usr/bin/setpriv";
    if (::geteuid() != 0 || ::access(setpriv, X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run the tool as another user";
    // A trial run with --help shows whether setpriv can change the user here and whether that user
    // can reach and start the tool. If not, the test is skipped, because the later failures would
    // say nothing about file modes.
    const test::ToolRun probe = test::runProgram(
        setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", VESK_CLI_PATH, "--help"}, m_folder);
    if (probe.status != 0)
        GTEST_SKIP() << "the tool cannot run as user 65534 here: " << probe.err;

    ::chmod(m_folder.c_str(), 0777);
    // The folder is open to everyone, so the other user could put a new file in place of this one
    // despite its 0444 mode. The refusal therefore has to come from the tool respecting the mode
    // of the file itself.
    writeBytes(m_folder / "kept.txt", "good\r\n");
    ::chmod((m_folder / "kept.txt").c_str(), 0444);
    writeBytes(m_folder / "shared.txt", "old\r\n");
    ::chmod((m_folder / "shared.txt").c_str(), 0666);
    // Ends with -o so that each run only has to supply the output name as its last argument.
    const std::vector<std::string> asNobody = {
        "--reuid=65534", "--regid=65534", "--clear-groups", VESK_CLI_PATH, "axial", "cross.txt", "-o"};

    std::vector<std::string> arguments = asNobody;
    arguments.push_back("kept.txt");
    const test::ToolRun refused = test::runProgram(setpriv, arguments, m_folder);
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.err, "vesk-cli: cannot write kept.txt: Permission denied\n");
    EXPECT_EQ(readBytes(m_folder / "kept.txt"), "good\r\n");

    arguments.back() = "shared.txt";
    const test::ToolRun replaced = test::runProgram(setpriv, arguments, m_folder);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(readBytes(m_folder / "shared.txt"), "1,1\r\n2,1\r\n");
    struct stat info {
    };
    ASSERT_EQ(::stat((m_folder / "shared.txt").c_str(), &info), 0);
    // The mask removes the file type bits and keeps the permissions. A new file made under a usual
    // umask of 022 would show 0644 here, so 0666 proves the old mode was carried over.
    EXPECT_EQ(info.st_mode & 07777, 0666u);
}

TEST_F(BatchTool, OutputThroughADanglingLinkLandsAtItsTarget)
{
    fs::create_directories(m_folder / "results");
    // A relative link target is resolved from the folder of the link, so this names scores.txt in
    // results, which exists as a folder but does not hold the file yet.
    fs::create_symlink("results/scores.txt", m_folder / "latest.txt");
    const test::ToolRun run = runTool({"axial", "cross.txt", "-o", "latest.txt"}, m_folder);
    EXPECT_EQ(run.status, 0) << run.err;
    // The link must still be a link: a tool that replaced latest.txt itself would leave an
    // ordinary file here and nothing in results.
    EXPECT_TRUE(fs::is_symlink(m_folder / "latest.txt"));
    EXPECT_EQ(readBytes(m_folder / "results" / "scores.txt"), "1,1\r\n2,1\r\n");
}

// Stopped while it writes a large incidence file, the tool ends with 128 + the
// signal's number, leaves the old output as it was and no partial file beside it.
TEST_F(BatchTool, InterruptedRunLeavesNoPartialFile)
{
    std::string grid;
    // Makes 1000 level and 1000 upright lines, numbered 1 to 2000 in file order as the reader
    // demands. For k = 0 they are "1,0,5,20000,5" and "2,5,0,5,20000". The largest offset is 9995,
    // inside the length of 20000, so every level line crosses every upright one: a million
    // junctions, enough output to be caught halfway.
    for (int k = 0; k < 1000; ++k) {
        const std::string at = std::to_string(10 * k + 5);
        grid += std::to_string(2 * k + 1) + ",0," + at + ",20000," + at + "\n";
        grid += std::to_string(2 * k + 2) + "," + at + ",0," + at + ",20000\n";
    }
    writeBytes(m_folder / "grid.txt", grid);
    auto partialFile = [&]() -> std::optional<fs::path> {
        for (const auto &entry : fs::directory_iterator(m_folder)) {
            if (entry.path().filename().string().find("vesk-partial") != std::string::npos)
                return entry.path();
        }
        return std::nullopt;
    };

    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        writeBytes(m_folder / "out.txt", "good\r\n");
        // Returns while the tool is still running, so this test has to signal the process and
        // collect its status itself.
        const int pid = test::startTool({"incidence", "grid.txt", "-o", "out.txt"}, m_folder);
        ASSERT_GT(pid, 0);
        // Wait until the partial file has data in it (a minute at most).
        bool writing = false;
        for (int wait = 0; wait < 60000 && !writing; ++wait) {
            const auto partial = partialFile();
            std::error_code error;
            // The file can vanish between the listing and the size query. The query then reports
            // an error and returns the largest possible value, which would pass as more than 0, so
            // the error is tested after it.
            writing = partial && fs::file_size(*partial, error) > 0 && !error;
            if (!writing)
                ::usleep(1000);
        }
        // Does not end the test, so the process is still signalled and collected below even when
        // no partial file appeared.
        EXPECT_TRUE(writing) << strsignal(signal) << ": no partial file was seen";
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The tool has to catch the signal and exit by itself; a process killed by the default
        // action has no exit status and fails here.
        ASSERT_TRUE(WIFEXITED(status)) << strsignal(signal);
        // That is 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << strsignal(signal);
        EXPECT_EQ(readBytes(m_folder / "out.txt"), "good\r\n") << strsignal(signal);
        // Also matters to the next round, where a leftover would be mistaken for the new run's
        // partial file.
        EXPECT_FALSE(partialFile()) << strsignal(signal);
    }
}

TEST_F(BatchTool, HelpExplainsCommandsFormsAndOptions)
{
    // Help wins over the missing map, which would otherwise give status 2, and goes to standard
    // output.
    const test::ToolRun run = runTool({"axial", "--help"}, m_folder);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char *word : {"junctions", "incidence", "axial", "nodes", "i,x1,y1,x2,y2", "header row", "--double",
                             "--quiet", "-o OUT", "-scores.txt", "Exit status"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

// Random street-like maps in whole pixels (the twips a drag gives), so the drawing
// holds exactly the coordinates the saved file names.
std::vector<AxialLine> drawnMap(int lineCount, unsigned seed)
{
    // A seed repeats the same map with one standard library, but the distributions may give other
    // numbers with another. The test therefore compares two results for the same map and holds no
    // fixed scores.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pixel(0, 400), length(-120, 120);
    std::vector<AxialLine> lines;
    for (int i = 0; i < lineCount; ++i) {
        const int x = pixel(random), y = pixel(random);
        const bool across = random() % 2 == 0;
        // The lesser direction is an eighth of a draw, at most 15 pixels against 120, so lines run
        // nearly level or nearly upright and cross often. Integer division makes draws below 8 in
        // size exactly 0.
        const int dx = across ? length(random) : length(random) / 8;
        const int dy = across ? length(random) / 8 : length(random);
        // At 15 twips a pixel the coordinates are whole numbers from -1800 to 7800, which a float
        // holds exactly.
        lines.push_back({x * 15.0f, y * 15.0f, (x + dx) * 15.0f, (y + dy) * 15.0f});
    }
    return lines;
}

// The tool's scores are byte for byte what the program's own export writes for the
// same drawing: the lines saved, the junctions found, the analysis, the records.
TEST_F(BatchTool, ScoresAreThoseOfTheProgramsOwnExport)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        const std::vector<AxialLine> lines = drawnMap(150, seed);
        writeBytes(m_folder / "drawn.txt", axialLineRecords(lines));
        const int n = static_cast<int>(lines.size());
        // Found from the lines in memory, while the tool reads them back from the file; the
        // results agree only if saving and reading lose nothing.
        const std::vector<Junction> junctions = findJunctions(lines);
        // Guards against a map so sparse that equal output would prove little.
        ASSERT_GT(junctions.size(), 20u);

        // Random maps can contain lines that cross nothing; -q keeps their notes out of the run.
        const test::ToolRun axial = runTool({"axial", "drawn.txt", "-q"}, m_folder);
        EXPECT_EQ(axial.status, 0);
        EXPECT_EQ(axial.out, scoreRecords(analyseAxialLines(n, junctions).values)) << "seed " << seed;
        const test::ToolRun nodes = runTool({"nodes", "drawn.txt", "-q"}, m_folder);
        EXPECT_EQ(nodes.status, 0);
        EXPECT_EQ(nodes.out, scoreRecords(analyseJunctions(n, junctions).values)) << "seed " << seed;
        const test::ToolRun found = runTool({"junctions", "drawn.txt"}, m_folder);
        EXPECT_EQ(found.out, junctionRecords(junctions)) << "seed " << seed;

        const LineReadResult read = readLinesFile((m_folder / "drawn.txt").string());
        ASSERT_EQ(read.error(), "");
        // The reference for --double starts from the lines as read from the file, and only the
        // junction search differs: the analysis and the record writer are those used above.
        const std::vector<Junction> precise = findJunctionsPrecise(read.value());
        const test::ToolRun doubled = runTool({"axial", "drawn.txt", "-q", "--double"}, m_folder);
        EXPECT_EQ(doubled.status, 0);
        EXPECT_EQ(doubled.out, scoreRecords(analyseAxialLines(n, precise).values)) << "seed " << seed;
    }
}

} // namespace
} // namespace vesk
