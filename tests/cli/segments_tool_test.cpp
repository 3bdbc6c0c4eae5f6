/*
 * Runs the built tool's segments command on small maps and checks its exit status, its messages
 * and the file it writes. Input goes into a folder made for the running test, and the tool starts
 * there, so bare file names are enough for both input and output. Results are read back as raw
 * bytes where the exact text counts, and through readLayerLines where geometry, attributes or the
 * coordinate system count. The maps are small enough for the expected lengths and counts to be
 * worked out by hand.
 */
#include "tool_runner.h"

#include "io/layer_reader.h"
#include "layer_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::runTool;
using test::writeBytes;

class SegmentsTool : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = test::freshTestFolder("vesk-cli-segments");
        // A crossroads and a lane off one arm: line 3 ends on line 1.
        writeBytes(m_folder / "cross.txt", "1,0,100,200,100\r\n2,100,0,100,200\r\n3,50,100,50,150\r\n");
    }
    // GoogleTest calls this even when an ASSERT ends the test body early, so a failed run leaves
    // no folder behind.
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

TEST_F(SegmentsTool, WritesTheSegmentsWithTheirMeasures)
{
    const test::ToolRun run =
        runTool({"segments", "cross.txt", "--radius", "n,60", "--choice", "-q", "-o", "out.csv"}, m_folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string table = readBytes(m_folder / "out.csv");
    // The 68 characters stop inside a column name, so the number and the text have to change
    // together.
    EXPECT_EQ(table.substr(0, 68), "Ref,x1,y1,x2,y2,Axial Line Ref,Angular Connectivity,Connectivity,Seg");
    // The commas on both sides make this match a whole column name, not the start of a longer one.
    EXPECT_NE(table.find(",T1024 Choice R60.00 metric,"), std::string::npos) << table;
    // Line 1 is cut at x 50 and x 100, line 2 at y 100; line 3 ends on line 1.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 7);
    EXPECT_NE(table.find("\r\n1,0,100,50,100,1,1,2,50,"), std::string::npos) << table;
    EXPECT_NE(table.find("\r\n6,50,100,50,150,3,2,2,50,"), std::string::npos) << table;
}

TEST_F(SegmentsTool, AGeoPackageKeepsTheSourceColumnsAndCrs)
{
    // The streets cross at (529100,181000), their middles, which gives four arms of 100 m.
    test::writeFixtureLayer(m_folder / "roads.gpkg", "GPKG", "roads", "Line String", 27700,
                            {{"LINESTRING (529000 181000,529200 181000)", "High St"},
                             {"LINESTRING (529100 180900,529100 181100)", "Cross Rd"}});
    const test::ToolRun run =
        runTool({"segments", "roads.gpkg", "--radius", "n,90", "-q", "-o", "segments.gpkg"}, m_folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const LayerReadResult back = readLayerLines((m_folder / "segments.gpkg").string());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->lines.size(), 4u);
    EXPECT_NE(back->crsWkt.find("27700"), std::string::npos);
    const AttributeColumn *name = back->attributes.find("name");
    ASSERT_NE(name, nullptr);
    // Segments follow the order of their source lines: 0 and 1 come from High St, so 2 is the
    // first piece of Cross Rd.
    EXPECT_EQ(std::get<std::string>(name->values[2]), "Cross Rd");
    // The middles of the other arms are 100 m away: none within 90 m, all within n.
    const AttributeColumn *near = back->attributes.find("T1024 Node Count R90.00 metric");
    const AttributeColumn *all = back->attributes.find("T1024 Node Count");
    ASSERT_TRUE(near && all);
    // A segment counts itself, hence 1 and not 0 within 90 m. std::get throws if the value is not
    // a long long, so the column's type is checked too.
    EXPECT_EQ(std::get<long long>(near->values[0]), 1);
    EXPECT_EQ(std::get<long long>(all->values[0]), 4);
}

// As road-centre lines, a polyline keeps every piece, even on a straight run: a street
// that ends at its middle vertex meets both pieces there.
TEST_F(SegmentsTool, RoadCentreLinesKeepEveryPieceOfAPolyline)
{
    // Main gives two pieces and Side one, all meeting at (10,0), so each of the three reaches 3
    // segments, itself included.
    test::writeFixtureLayer(m_folder / "streets.geojson", "GeoJSON", "streets", "Line String", 27700,
                            {{"LINESTRING (0 0,10 0,20 0)", "Main"}, {"LINESTRING (10 0,10 10)", "Side"}});
    const test::ToolRun run =
        runTool({"segments", "streets.geojson", "--road-centre-lines", "-q", "-o", "out.csv"}, m_folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const LayerReadResult back = readLayerLines((m_folder / "out.csv").string());
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back->lines.size(), 3u);
    const AttributeColumn *reached = back->attributes.find("T1024 Node Count");
    ASSERT_NE(reached, nullptr);
    for (const AttributeValue &v : reached->values)
        EXPECT_EQ(std::get<long long>(v), 3);
}

TEST_F(SegmentsTool, RefusesWhatItCannotMeasureAndWritesNothing)
{
    writeBytes(m_folder / "dot.txt", "1,0,0,10,0\r\n2,5,5,5,5\r\n");
    writeBytes(m_folder / "twice.txt", "1,0,0,10,0\r\n2,10,0,0,0\r\n");
    // GDAL reads a NaN in GeoJSON as a number.
    writeBytes(m_folder / "nan.geojson", R"({"type":"FeatureCollection","features":[)"
                                         R"({"type":"Feature","properties":{"w":NaN},)"
                                         R"("geometry":{"type":"LineString","coordinates":[[0,10],[20,10]]}},)"
                                         R"({"type":"Feature","properties":{"w":2.5},)"
                                         R"("geometry":{"type":"LineString","coordinates":[[10,0],[10,20]]}}]})");
    // These ends are in degrees, and longitudes 0 to 0.1 lie in UTM zone 31, which spans 0 to 6
    // degrees east. Moving the map west of 0 would change the zone expected below.
    test::writeFixtureLayer(m_folder / "world.geojson", "GeoJSON", "world", "Line String", 4326,
                            {{"LINESTRING (0 51,0.1 51)", "a"}, {"LINESTRING (0.05 50.9,0.05 51.1)", "b"}});
    struct Case {
        std::vector<std::string> arguments;
        const char *message;
    };
    // Each row pairs a command with a part of the message it must give. The output option is left
    // out here because the loop adds it.
    const Case cases[] = {
        {{"segments", "cross.txt", "--radius", "n,far"}, "the radius list 'n,far' does not read"},
        {{"segments", "cross.txt", "--tulip", "3"}, "--tulip takes a whole number of angle classes from 4 to 1024"},
        {{"segments", "cross.txt", "--radius-type", "walking"}, "--radius-type is metric, steps or angular"},
        {{"segments", "cross.txt", "--stubs", "100"}, "--stubs takes a percentage"},
        {{"segments", "cross.txt", "--road-centre-lines", "--stubs", "10"}, "--stubs is for axial maps"},
        {{"segments", "cross.txt", "--snap", "1"}, "give --road-centre-lines as well"},
        {{"segments", "cross.txt", "--weight", "Width"}, "no attribute 'Width' to weight by"},
        {{"segments", "world.geojson", "--weight", "name"}, "the attribute 'Name' holds text"},
        {{"segments", "nan.geojson", "--weight", "w", "--radius-type", "steps"},
         "the attribute 'w' holds a value that is not a finite number (line 1)"},
        {{"segments", "world.geojson", "--to-crs", "/etc/passwd"}, "--to-crs takes a code such as EPSG:27700"},
        {{"segments", "world.geojson", "--to-crs", "EPSG:4258"}, "EPSG:4258 is not projected"},
        {{"segments", "dot.txt"}, "line 2 has no length"},
        {{"segments", "twice.txt", "--road-centre-lines"}, "lines 1 and 2 are the same segment"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-o", "out.csv"});
        const test::ToolRun run = runTool(arguments, m_folder);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The cases share one folder, so a file written by one of them would also fail the cases
        // after it.
        EXPECT_FALSE(fs::exists(m_folder / "out.csv")) << c.message;
    }
    // A map in degrees is measured in metres of its UTM zone, and says so.
    const test::ToolRun metric =
        runTool({"segments", "world.geojson", "--radius", "n,400", "-o", "out.gpkg"}, m_folder);
    EXPECT_EQ(metric.status, 0) << metric.err;
    EXPECT_NE(metric.err.find("world.geojson: the map is in degrees; its lines were projected to UTM zone 31N "
                              "(EPSG:32631, WGS 84 / UTM zone 31N) to measure in metres"),
              std::string::npos)
        << metric.err;
    const LayerReadResult projected = readLayerLines((m_folder / "out.gpkg").string());
    // The error is checked first because the lines below dereference the result.
    ASSERT_EQ(projected.error(), "");
    EXPECT_TRUE(test::sameCrs(projected->crsWkt, test::crsOfEpsg(32631)));
    // Three degrees west of the zone's middle (500 km east), at 51 degrees north.
    EXPECT_NEAR(projected->lines[0].x1, 500000 - 3 * 111320 * std::cos(51 * 3.14159265358979 / 180), 1000);
}

} // namespace
} // namespace vesk
