/*
 * Runs the built tool's measures command on a small map of crossing lines and checks the exit
 * status, both output streams and the files it leaves. The fixture writes the map into a fresh
 * folder, which every run gets as its working folder, so the relative names in the arguments
 * resolve there and readBytes finds the results beside the map. Refused arguments are checked by
 * exit status 2, a fragment of the message and the absence of a table.
 */
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::runTool;
using test::writeBytes;

class MeasuresTool : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = test::freshTestFolder("vesk-cli-measures");
        // A chain of four lines: 1 crosses 2, 2 crosses 3, 3 crosses 4.
        writeBytes(m_folder / "chain.txt", "1,0,0,100,0\r\n2,90,-10,90,100\r\n3,80,90,200,90\r\n4,190,80,190,300\r\n");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

TEST_F(MeasuresTool, WritesTheTableAndTheSummary)
{
    const test::ToolRun run = runTool(
        {"measures", "chain.txt", "--radius", "n,2", "--choice", "-o", "out.csv", "--summary", "s.csv"}, m_folder);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Intelligibility: 1.000000\nSynergy (R2): "), std::string::npos) << run.err;
    const std::string table = readBytes(m_folder / "out.csv");
    EXPECT_EQ(table.substr(0, 64), "Ref,x1,y1,x2,y2,Choice,Choice R2,Choice [Norm],Choice [Norm] R2,");
    // Line 2 lies between 1-3, 1-4 both ways (choice 4, 2 within two steps); lines
    // 2 and 3 each have 2 neighbours, the ends 1.
    EXPECT_NE(table.find("\r\n2,90,-10,90,100,4,2,1.3333334,"), std::string::npos) << table;
    // One header and four rows make five line ends, so the last row is terminated too.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 5);
    EXPECT_EQ(readBytes(m_folder / "s.csv").substr(0, 31), "Measure,Value\r\nIntelligibility,");

    // Without -o the table goes to standard output, and -q leaves standard error empty.
    const test::ToolRun nodes = runTool({"measures", "chain.txt", "--nodes", "-q"}, m_folder);
    ASSERT_EQ(nodes.status, 0) << nodes.err;
    EXPECT_EQ(nodes.err, "");
    EXPECT_EQ(nodes.out.substr(0, 30), "Ref,x,y,Connectivity,Control,C");
    // The nodes are now the crossings (90,0), (90,90) and (190,90). The middle one shares a line
    // with each of the others, so its connectivity is 2; each end has one neighbour and passes it
    // 1/1, so its control is 1 + 1 = 2.
    EXPECT_NE(nodes.out.find("\r\n2,90,90,2,2,"), std::string::npos) << nodes.out;
}

TEST_F(MeasuresTool, WrongOptionsWriteNothing)
{
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        const char *message;
    };
    const Case cases[] = {
        {"radius not a number", {"measures", "chain.txt", "--radius", "n,x", "-o", "out.csv"}, "radius list"},
        {"radius zero", {"measures", "chain.txt", "--radius=0", "-o", "out.csv"}, "radius list"},
        {"radius without value", {"measures", "chain.txt", "-o", "out.csv", "--radius"}, "--radius needs a value"},
        {"one path for junctions",
         {"measures", "chain.txt", "--nodes", "--choice=one-path", "-o", "out.csv"},
         "lines only"},
    };
    for (const Case &c : cases) {
        const test::ToolRun run = runTool(c.arguments, m_folder);
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        // The cases share one folder, so a table left by one of them would fail the later ones as
        // well.
        EXPECT_FALSE(fs::exists(m_folder / "out.csv")) << c.name;
    }
}

TEST_F(MeasuresTool, HelpListsEveryMeasureWithItsFormula)
{
    const test::ToolRun run = runTool({"--help"}, m_folder);
    ASSERT_EQ(run.status, 0);
    // The trailing blanks tie a name to its padded column: "Control  " is not satisfied by
    // Controllability, nor "Choice  " by Choice [Norm].
    for (const char *line : {"measures",
                             "--radius LIST",
                             "--choice=one-path",
                             "--nodes",
                             "--summary FILE",
                             "Connectivity",
                             "Line Length",
                             "Control  ",
                             "Controllability",
                             "Node Count",
                             "Total Depth",
                             "Mean Depth  ",
                             "RA  ",
                             "RRA  ",
                             "Integration [HH]",
                             "Integration [P-value]",
                             "Integration [Tekl]",
                             "RA [Penn]",
                             "Entropy",
                             "Relativised Entropy",
                             "Harmonic Mean Depth",
                             "Intensity",
                             "Choice  ",
                             "Choice [Norm]",
                             "Intelligibility",
                             "Synergy"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
}

} // namespace
} // namespace vesk
