#include "tool_runner.h"

#include "io/layer_reader.h"
#include "io/line_reader.h"
#include "layer_fixtures.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::FixtureFeature;
using test::readBytes;
using test::runTool;

class LayerTool : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = test::freshTestFolder("vesk-cli-layer");
        // Three streets on the British grid: High St crosses both others.
        test::writeFixtureLayer(m_folder / "roads.gpkg", "GPKG", "roads", "Line String", 27700,
                                {{"LINESTRING (529000 181000,529200 181000)", "High St"},
                                 {"LINESTRING (529100 180900,529100 181100)", "Cross Rd"},
                                 {"LINESTRING (529150 180950,529150 181050)", "Mews"}});
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
};

std::string peersFolder()
{
    if (const char *set = std::getenv("VESK_PEERS_DIR"))
        return set;
    return VESK_PEERS_DEFAULT;
}

std::string lineString(const PreciseLine &line)
{
    char text[160];
    std::snprintf(text, sizeof text, "LINESTRING (%.17g %.17g,%.17g %.17g)", line.x1, line.y1, line.x2, line.y2);
    return text;
}

std::string commandOutput(const std::string &command)
{
    std::string text;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        ::pclose(pipe);
    }
    return text;
}

TEST_F(LayerTool, RealMapsGiveTheSameScoresFromAGeoPackageAndADrawing)
{
    const fs::path peers = peersFolder();
    if (!fs::exists(peers / "barnsbury-1100.txt"))
        GTEST_SKIP() << "the peers' maps are not in " << peers << "; set VESK_PEERS_DIR to their folder";
    for (const char *map : {"barnsbury-1100", "barnsbury-7987"}) {
        SCOPED_TRACE(map);
        const fs::path text = peers / (std::string(map) + ".txt");
        const LineReadResult read = readLinesFile(text.string());
        ASSERT_TRUE(read.ok()) << read.error();
        std::vector<FixtureFeature> features;
        for (const PreciseLine &line : *read)
            features.push_back({lineString(line), ""});
        test::writeFixtureLayer(m_folder / "map.gpkg", "GPKG", "axial", "Line String", 27700, features);
        test::writeFixtureLayer(m_folder / "map.dxf", "DXF", "entities", "", 0, features);

        const test::ToolRun expected = runTool({"axial", text.string(), "--double", "-q"}, m_folder);
        ASSERT_EQ(expected.status, 0);
        for (const char *file : {"map.gpkg", "map.dxf"}) {
            const test::ToolRun run = runTool({"axial", file, "--double", "-q"}, m_folder);
            EXPECT_EQ(run.status, 0) << file << ": " << run.err;
            EXPECT_TRUE(run.out == expected.out) << file << " gives other scores";
        }
        fs::remove(m_folder / "map.gpkg");
        fs::remove(m_folder / "map.dxf");
    }
}

TEST_F(LayerTool, AGisClientListsTheOutputWithItsFeaturesFieldsAndCrs)
{
    if (commandOutput("command -v ogrinfo").empty())
        GTEST_SKIP() << "ogrinfo (Debian's gdal-bin) is not installed";
    for (const char *out : {"out.gpkg", "out.shp", "out.geojson"}) {
        SCOPED_TRACE(out);
        const test::ToolRun run = runTool({"axial", "roads.gpkg", "-q", "-o", out}, m_folder);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string listing = commandOutput("ogrinfo -so -al '" + (m_folder / out).string() + "' 2>&1");
        for (const char *expected : {"Geometry: Line String", "Feature Count: 3", "Name: String", "Access: Real",
                                     "OSGB36 / British National Grid",
                                     "Extent: (529000.000000, 180900.000000) - "
                                     "(529200.000000, 181100.000000)"})
            EXPECT_NE(listing.find(expected), std::string::npos) << expected << " not in\n" << listing;
    }
}

TEST_F(LayerTool, ResultsAreAttributesOfTheSourceLinesAndJunctionPoints)
{
    const test::ToolRun axial = runTool({"axial", "roads.gpkg", "-o", "scored.gpkg"}, m_folder);
    ASSERT_EQ(axial.status, 0) << axial.err;
    EXPECT_EQ(axial.err, "");
    const test::ToolRun text = runTool({"axial", "roads.gpkg"}, m_folder);
    ASSERT_EQ(text.status, 0);

    const LayerReadResult scored = readLayerLines((m_folder / "scored.gpkg").string());
    ASSERT_EQ(scored.error(), "");
    const LayerReadResult source = readLayerLines((m_folder / "roads.gpkg").string());
    EXPECT_EQ(scored->lines, source->lines);
    EXPECT_TRUE(test::sameCrs(scored->crsWkt, source->crsWkt));
    std::string records;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scored->attributes.find("Name")->values[i], source->attributes.find("Name")->values[i]);
        char value[40];
        std::snprintf(value, sizeof value, "%.7g", std::get<double>(scored->attributes.find("Access")->values[i]));
        records += std::to_string(i + 1) + ',' + value + "\r\n";
    }
    EXPECT_EQ(records, text.out);

    // Junctions and their scores as points where the lines cross, any driver by name.
    const test::ToolRun nodes =
        runTool({"nodes", "roads.gpkg", "-q", "--format", "GeoJSON", "-o", "nodes.data"}, m_folder);
    ASSERT_EQ(nodes.status, 0) << nodes.err;
    GDALAllRegister();
    GDALDatasetUniquePtr points(GDALDataset::Open((m_folder / "nodes.data").c_str(), GDAL_OF_VECTOR));
    ASSERT_TRUE(points);
    OGRLayer *layer = points->GetLayer(0);
    EXPECT_TRUE(layer->GetSpatialRef() != nullptr
                && std::string(layer->GetSpatialRef()->GetName()).find("OSGB36") == 0);
    std::vector<std::tuple<double, double, long long, long long>> found;
    for (auto &feature : *layer) {
        const OGRPoint *point = feature->GetGeometryRef()->toPoint();
        found.emplace_back(point->getX(), point->getY(), feature->GetFieldAsInteger64("FirstLine"),
                           feature->GetFieldAsInteger64("SecondLine"));
        EXPECT_GT(feature->GetFieldAsDouble("Access"), 0);
    }
    EXPECT_EQ(found, (std::vector<std::tuple<double, double, long long, long long>>{{529100, 181000, 1, 2},
                                                                                    {529150, 181000, 1, 3}}));

    // A polyline is one line per segment, and the tool says so.
    test::writeFixtureLayer(m_folder / "bent.gpkg", "GPKG", "roads", "Line String", 0,
                            {{"LINESTRING (0 0,10 0,10 10)", "bent"}, {"LINESTRING (5 -5,5 5)", "straight"}});
    const test::ToolRun bent = runTool({"junctions", "bent.gpkg"}, m_folder);
    EXPECT_EQ(bent.status, 0);
    EXPECT_EQ(bent.out, "1,1,2,10,0\r\n2,1,3,5,0\r\n");
    EXPECT_EQ(bent.err, "vesk-cli: bent.gpkg: layer roads: 1 feature of more than one segment split into one line "
                        "per segment\n");
}

// The measures of a map read as a layer go out in the exchange CSV with the
// source's columns, its own Ref numbers among them, in the source's order.
TEST_F(LayerTool, MeasuresOfALayerToCsvKeepTheSourceColumnsAndRef)
{
    std::ofstream(m_folder / "reordered.csv") << "Ref,x1,y1,x2,y2,Name\n837,0,0,10,0,High St\n12,5,-5,5,5,Cross Rd\n";
    const test::ToolRun run = runTool({"measures", "reordered.csv", "--double", "-q", "-o", "out.csv"}, m_folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const LayerReadResult back = readLayerLines((m_folder / "out.csv").string());
    ASSERT_EQ(back.error(), "");
    EXPECT_EQ(back->attributes.find("Ref")->values, (std::vector<AttributeValue>{837LL, 12LL}));
    EXPECT_EQ(back->attributes.find("Name")->values,
              (std::vector<AttributeValue>{std::string("High St"), std::string("Cross Rd")}));
    EXPECT_NE(back->attributes.find("Integration [HH]"), nullptr);
    EXPECT_EQ(readBytes(m_folder / "out.csv").substr(0, 15), "Ref,x1,y1,x2,y2");
}

TEST_F(LayerTool, TheExchangeCsvOfMeasuresReadsBackWithEveryColumn)
{
    const fs::path measures = fs::path(peersFolder()) / "barnsbury-1100.measures.csv";
    if (!fs::exists(measures))
        GTEST_SKIP() << "the peers' maps are not in " << peersFolder() << "; set VESK_PEERS_DIR to their folder";
    const test::ToolRun run = runTool({"axial", measures.string(), "--double", "-q", "-o", "back.csv"}, m_folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const test::ToolRun text =
        runTool({"axial", (fs::path(peersFolder()) / "barnsbury-1100.txt").string(), "--double", "-q"}, m_folder);
    const LineReadResult lines = readLinesFile((fs::path(peersFolder()) / "barnsbury-1100.txt").string());

    // The text form's score of every line, by its coordinates.
    std::map<std::tuple<double, double, double, double>, std::string> expected;
    std::istringstream records(text.out);
    std::string record;
    for (const PreciseLine &line : *lines) {
        std::getline(records, record);
        record.pop_back(); // CR
        expected[{line.x1, line.y1, line.x2, line.y2}] = record.substr(record.find(',') + 1);
    }

    std::istringstream back(readBytes(m_folder / "back.csv"));
    std::string header;
    std::getline(back, header);
    const std::string original = readBytes(measures).substr(0, readBytes(measures).find('\n'));
    EXPECT_EQ(header, original + ",Access");
    std::size_t rows = 0;
    for (std::string row; std::getline(back, row); ++rows) {
        std::vector<std::string> fields;
        std::istringstream cells(row);
        for (std::string cell; std::getline(cells, cell, ',');)
            fields.push_back(cell);
        ASSERT_GE(fields.size(), 6u);
        const auto key =
            std::make_tuple(std::stod(fields[1]), std::stod(fields[2]), std::stod(fields[3]), std::stod(fields[4]));
        ASSERT_TRUE(expected.count(key)) << row;
        EXPECT_EQ(fields.back(), expected[key]) << row;
    }
    EXPECT_EQ(rows, 1100u);
}

TEST_F(LayerTool, BadLayersAndRequestsStopWithExitTwoAndWriteNothing)
{
    test::writeFixtureLayer(m_folder / "stops.gpkg", "GPKG", "stops", "Point", 0, {{"POINT (1 1)", "stop"}});
    test::writeFixtureLayer(m_folder / "mixed.gpkg", "GPKG", "roads", "", 0,
                            {{"LINESTRING (0 0,1 1)", "a"}, {"POINT (1 1)", "b"}});
    test::writeBytes(m_folder / "junk.gpkg", "not a GeoPackage\n");
    test::writeBytes(m_folder / "lines.csv", "x1,y1,x2\n0,0,1\n");
    test::writeBytes(m_folder / "roads.csv", "x1,y1,x2,y2\n0,0,1,1\n");
    const std::vector<std::string> before = files();

    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"axial", "missing.gpkg", "-o", "out.gpkg"}, "missing.gpkg: No such file or directory\n"},
        {{"axial", "junk.gpkg", "-o", "out.gpkg"}, "junk.gpkg: not a map file that GDAL can read\n"},
        {{"axial", "stops.gpkg", "-o", "out.gpkg"}, "stops.gpkg: no layer of lines (layers: stops (Point))\n"},
        {{"axial", "mixed.gpkg", "-o", "out.shp"}, "mixed.gpkg: layer roads, feature 2: a point, not a line\n"},
        {{"axial", "roads.gpkg", "--layer", "streets", "-o", "out.gpkg"},
         "roads.gpkg: no layer named 'streets' (layers: roads (Line String))\n"},
        {{"axial", "lines.csv", "-o", "out.csv"}, "lines.csv:1: the header has no y2 column\n"},
        {{"axial", "roads.gpkg", "--format", "NoSuch", "-o", "out.gpkg"},
         "vesk-cli: GDAL has no vector driver named 'NoSuch' that writes files\n"},
        // Servers, databases and folders are no files to write.
        {{"axial", "roads.gpkg", "--format", "Elasticsearch", "-o", "http://localhost:9200"},
         "vesk-cli: GDAL has no vector driver named 'Elasticsearch' that writes files\n"},
        {{"axial", "roads.gpkg", "--format", "PostgreSQL", "-o", "PG:dbname=x"},
         "vesk-cli: GDAL has no vector driver named 'PostgreSQL' that writes files\n"},
        {{"axial", "roads.gpkg", "--format", "OpenFileGDB", "-o", "out.gdb"},
         "vesk-cli: GDAL has no vector driver named 'OpenFileGDB' that writes files\n"},
        {{"axial", "roads.gpkg", "--format", "GPKG"}, "vesk-cli: --format needs an output file (-o OUT)\n"},
        {{"incidence", "roads.gpkg", "-o", "out.gpkg"},
         "vesk-cli: incidence writes text records only, not a GPKG layer\n"},
        {{"axial", "roads.gpkg", "--layer"},
         "vesk-cli: option --layer needs a name\nTry 'vesk-cli --help' for more information.\n"},
        // A table has no layers: a layer asked of it is an error, not ignored.
        {{"axial", "roads.csv", "--layer", "streets", "-o", "out.gpkg"},
         "roads.csv: a table of lines has no layers to choose from (--layer 'streets')\n"},
    };
    for (const auto &c : cases) {
        const test::ToolRun run = runTool(c.arguments, m_folder);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(files(), before) << c.message;
    }
}

// Names the file system or GDAL would stumble on get a message of their own,
// in the user's terms: the output's name, never the staging folder's.
TEST_F(LayerTool, OutputNamesAtTheLimitsGetPlainMessages)
{
    const std::string longName = std::string(245, 'a') + ".gpkg";
    const test::ToolRun tooLong = runTool({"axial", "roads.gpkg", "-q", "-o", longName}, m_folder);
    EXPECT_EQ(tooLong.status, 3);
    EXPECT_EQ(tooLong.err, "vesk-cli: cannot write " + longName + ": File name too long\n");

    // A name that is all extension still makes a layer, named "lines".
    const test::ToolRun hidden = runTool({"axial", "roads.gpkg", "-q", "-o", ".gpkg"}, m_folder);
    ASSERT_EQ(hidden.status, 0) << hidden.err;
    const LayerReadResult read = readLayerLines((m_folder / ".gpkg").string());
    ASSERT_EQ(read.error(), "");
    EXPECT_EQ(read->layerName, "lines");
    EXPECT_EQ(read->lines.size(), 3u);
}

} // namespace
} // namespace vesk
