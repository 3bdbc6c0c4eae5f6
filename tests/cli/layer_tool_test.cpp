/*
 * Runs the command-line tool as a separate process on small map layers and checks its exit status,
 * its two output streams and the files it leaves. Each test starts from a folder holding one layer
 * of three streets, passes file names relative to that folder, then reads the results back through
 * the project's own layer reader, through GDAL directly or as raw bytes. Expected scores come from
 * a second run of the tool on the same map as text, so the tests compare two routes through the
 * program instead of storing scores. Two tests need map files kept elsewhere and one needs
 * ogrinfo; they skip when these are absent.
 */
#include "tool_runner.h"

#include "io/layer_formats.h"
#include "io/layer_reader.h"
#include "io/line_reader.h"
#include "layer_fixtures.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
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
        // The folder has to exist before the fixture layer is written into it, and every path in
        // the tests is built from this member.
        m_folder = test::freshTestFolder("vesk-cli-layer");
        // Three streets on the British grid: High St crosses both others.
        test::writeFixtureLayer(m_folder / "roads.gpkg", "GPKG", "roads", "Line String", 27700,
                                {{"LINESTRING (529000 181000,529200 181000)", "High St"},
                                 {"LINESTRING (529100 180900,529100 181100)", "Cross Rd"},
                                 {"LINESTRING (529150 180950,529150 181050)", "Mews"}});
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Lists the names directly inside the folder, not those in subfolders and not the contents.
    // Two calls can be compared with == to see whether a run added or removed a file.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives entries in no set order, so without the sort two listings of
        // the same folder could compare unequal.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
};

// The environment variable wins over the path built in at compile time. A variable that is set but
// empty still counts as set, and the file names are then looked up relative to the current
// directory.
std::string peersFolder()
{
    if (const char *set = std::getenv("VESK_PEERS_DIR"))
        return set;
    return VESK_PEERS_DEFAULT;
}

// Seventeen significant digits bring a double back exactly when the text is parsed, so the layer
// holds the same coordinates as the text map. A number takes at most 24 characters this way (sign,
// 17 digits, point, e-308), so four of them with the fixed text need 112 and a terminator, within
// the 160 of the buffer.
std::string lineString(const PreciseLine &line)
{
    char text[160];
    std::snprintf(text, sizeof text, "LINESTRING (%.17g %.17g,%.17g %.17g)", line.x1, line.y1, line.x2, line.y2);
    return text;
}

// Returns what the command printed to standard output; its error stream is left out unless the
// command redirects it. The exit status is dropped, and a pipe that cannot be opened gives an
// empty string, so callers judge by the text alone.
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

// Writes each text map out again as a GeoPackage and as a DXF drawing, scores all three and
// requires byte-identical records. This covers the coordinates, the order of the lines and the
// precision of the junction test together.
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
        // One feature per line, in reading order, because the output records are numbered by
        // position and a different order would change them.
        for (const PreciseLine &line : *read)
            features.push_back({lineString(line), ""});
        test::writeFixtureLayer(m_folder / "map.gpkg", "GPKG", "axial", "Line String", 27700, features);
        test::writeFixtureLayer(m_folder / "map.dxf", "DXF", "entities", "", 0, features);

        // The text run is the reference and has to ask for --double, as the layer runs below use
        // that test by default.
        const test::ToolRun expected = runTool({"axial", text.string(), "--double", "-q"}, m_folder);
        ASSERT_EQ(expected.status, 0);
        // A layer gets the double precision test without asking for it.
        for (const char *file : {"map.gpkg", "map.dxf"}) {
            const test::ToolRun run = runTool({"axial", file, "-q"}, m_folder);
            EXPECT_EQ(run.status, 0) << file << ": " << run.err;
            // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both
            // complete outputs of a map with over a thousand lines.
            EXPECT_TRUE(run.out == expected.out) << file << " gives other scores";
        }
        // The next map reuses both file names, so they are cleared to let it start from new files.
        fs::remove(m_folder / "map.gpkg");
        fs::remove(m_folder / "map.dxf");
    }
}

TEST_F(LayerTool, AGisClientListsTheOutputWithItsFeaturesFieldsAndCrs)
{
    // The shell's "command -v" prints where a program is found and nothing when it is not, so
    // empty output means ogrinfo is missing.
    if (commandOutput("command -v ogrinfo").empty())
        GTEST_SKIP() << "ogrinfo (Debian's gdal-bin) is not installed";
    for (const char *out : {"out.gpkg", "out.shp", "out.geojson"}) {
        SCOPED_TRACE(out);
        const test::ToolRun run = runTool({"axial", "roads.gpkg", "-q", "-o", out}, m_folder);
        ASSERT_EQ(run.status, 0) << run.err;
        // The quotes keep a folder path with spaces as one argument, and 2>&1 puts ogrinfo's own
        // error messages into the listing, where a failed check will show them.
        const std::string listing = commandOutput("ogrinfo -so -al '" + (m_folder / out).string() + "' 2>&1");
        // The extent follows from the fixture: High St gives x from 529000 to 529200, and Cross Rd
        // gives y from 180900 to 181100.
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
    // Without -q the tool tells on the error stream which junction test it used. The whole stream
    // is compared, so an extra warning would fail here too.
    EXPECT_EQ(axial.err, "vesk-cli: roads.gpkg: junctions found in double precision on the coordinates as read\n");
    // The same command without -o prints text records to standard output, which serve below as the
    // expected scores.
    const test::ToolRun text = runTool({"axial", "roads.gpkg"}, m_folder);
    ASSERT_EQ(text.status, 0);

    const LayerReadResult scored = readLayerLines((m_folder / "scored.gpkg").string());
    ASSERT_EQ(scored.error(), "");
    const LayerReadResult source = readLayerLines((m_folder / "roads.gpkg").string());
    EXPECT_EQ(scored->lines, source->lines);
    // One coordinate system can be written as WKT in more than one way, so the two are compared by
    // a helper and not as strings.
    EXPECT_TRUE(test::sameCrs(scored->crsWkt, source->crsWkt));
    std::string records;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scored->attributes.find("Name")->values[i], source->attributes.find("Name")->values[i]);
        char value[40];
        // The score is rounded to seven significant digits to rebuild the text record, for example
        // "1," followed by the value and CR LF. std::get throws if the field came back as another
        // type than double, so the type is tested as well.
        std::snprintf(value, sizeof value, "%.7g", std::get<double>(scored->attributes.find("Access")->values[i]));
        records += std::to_string(i + 1) + ',' + value + "\r\n";
    }
    EXPECT_EQ(records, text.out);

    // Junctions and their scores as points where the lines cross, any driver by name.
    const test::ToolRun nodes =
        runTool({"nodes", "roads.gpkg", "-q", "--format", "GeoJSON", "-o", "nodes.data"}, m_folder);
    // The extension .data names no format, so this run succeeds only if --format chooses the
    // driver.
    ASSERT_EQ(nodes.status, 0) << nodes.err;
    // GDAL opens nothing in this process until its drivers are registered; the tool's own
    // registration took place in another process.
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
    // High St runs along y = 181000; Cross Rd meets it at x = 529100 and Mews at x = 529150,
    // giving the pairs 1,2 and 1,3. Cross Rd and Mews are parallel, so there is no pair 2,3.
    EXPECT_EQ(found, (std::vector<std::tuple<double, double, long long, long long>>{{529100, 181000, 1, 2},
                                                                                    {529150, 181000, 1, 3}}));

    // A polyline is one line per segment, and the tool says so.
    test::writeFixtureLayer(m_folder / "bent.gpkg", "GPKG", "roads", "Line String", 0,
                            {{"LINESTRING (0 0,10 0,10 10)", "bent"}, {"LINESTRING (5 -5,5 5)", "straight"}});
    const test::ToolRun bent = runTool({"junctions", "bent.gpkg"}, m_folder);
    EXPECT_EQ(bent.status, 0);
    EXPECT_EQ(bent.out, "1,1,2,10,0\r\n2,1,3,5,0\r\n");
    EXPECT_EQ(bent.err, "vesk-cli: bent.gpkg: layer roads: 1 feature of more than one segment split into one line "
                        "per segment\nvesk-cli: bent.gpkg: junctions found in double precision on the coordinates "
                        "as read\n");
}

// The measures of a map read as a layer go out in the exchange CSV with the
// source's columns, its own Ref numbers among them, in the source's order.
TEST_F(LayerTool, MeasuresOfALayerToCsvKeepTheSourceColumnsAndRef)
{
    // The Ref numbers run downwards, 837 before 12, and match no row number. Sorting the output by
    // Ref or numbering the rows afresh would therefore show in the check below.
    std::ofstream(m_folder / "reordered.csv") << "Ref,x1,y1,x2,y2,Name\n837,0,0,10,0,High St\n12,5,-5,5,5,Cross Rd\n";
    const test::ToolRun run = runTool({"measures", "reordered.csv", "--double", "-q", "-o", "out.csv"}, m_folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const LayerReadResult back = readLayerLines((m_folder / "out.csv").string());
    ASSERT_EQ(back.error(), "");
    EXPECT_EQ(back->attributes.find("Ref")->values, (std::vector<AttributeValue>{837LL, 12LL}));
    EXPECT_EQ(back->attributes.find("Name")->values,
              (std::vector<AttributeValue>{std::string("High St"), std::string("Cross Rd")}));
    EXPECT_NE(back->attributes.find("Integration [HH]"), nullptr);
    // The fifteen characters are exactly the five leading column names, so this fixes their order
    // at the very start of the file.
    EXPECT_EQ(readBytes(m_folder / "out.csv").substr(0, 15), "Ref,x1,y1,x2,y2");
}

// Feeds a CSV of measures back in as a map, scores it and checks each row against the score the
// plain text map gives. Rows are matched by coordinates, so the two files need not list their
// lines in the same order.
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
        // The records come out in the order the lines were read, so one record is taken per line.
        // getline stops at the line feed and leaves the carriage return, which has to go before
        // the score is compared.
        std::getline(records, record);
        record.pop_back(); // CR
        // A record is the line number, a comma and the score; what follows the first comma is
        // kept. The key uses the doubles as they are, so the coordinates in both files must parse
        // to identical values.
        expected[{line.x1, line.y1, line.x2, line.y2}] = record.substr(record.find(',') + 1);
    }

    std::istringstream back(readBytes(m_folder / "back.csv"));
    std::string header;
    std::getline(back, header);
    const std::string original = readBytes(measures).substr(0, readBytes(measures).find('\n'));
    // The new score is one column added at the end; the source's header before it must come back
    // unchanged, names and order alike.
    EXPECT_EQ(header, original + ",Access");
    std::size_t rows = 0;
    for (std::string row; std::getline(back, row); ++rows) {
        std::vector<std::string> fields;
        std::istringstream cells(row);
        for (std::string cell; std::getline(cells, cell, ',');)
            fields.push_back(cell);
        // The checks below need a leading column, the four coordinates in fields 1 to 4 and the
        // score at the end: six fields at least.
        ASSERT_GE(fields.size(), 6u);
        const auto key =
            std::make_tuple(std::stod(fields[1]), std::stod(fields[2]), std::stod(fields[3]), std::stod(fields[4]));
        // Looking up a missing key with [] would insert an empty score, so an unknown line has to
        // stop the test first.
        ASSERT_TRUE(expected.count(key)) << row;
        EXPECT_EQ(fields.back(), expected[key]) << row;
    }
    // An output with a header alone would pass the loop without a single comparison; the count
    // rules that out.
    EXPECT_EQ(rows, 1100u);
}

// GDAL and the libraries it brings load only for a layer: a run on text alone
// starts in a few milliseconds. Without its GDAL module beside it the tool still
// reads and writes text, and says what a layer needs.
TEST_F(LayerTool, OnlyLayersLoadGdalAndAMissingModuleIsNamed)
{
    test::writeBytes(m_folder / "cross.txt", "1,0,0,100,0\r\n2,50,-50,50,50\r\n");
    // Runs the tool under env with LD_DEBUG=files, which makes the Linux dynamic loader report the
    // libraries it handles on the error stream. The returned text is that report mixed with the
    // tool's own messages, so callers search it for library names.
    const auto loaded = [&](const std::vector<std::string> &arguments) {
        std::vector<std::string> withDebug{"LD_DEBUG=files", VESK_CLI_PATH};
        withDebug.insert(withDebug.end(), arguments.begin(), arguments.end());
        const test::ToolRun run = test::runProgram("/usr/bin/env", withDebug, m_folder);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.err;
    };
    const std::string text = loaded({"axial", "cross.txt", "-o", "scores.txt"});
    EXPECT_EQ(text.find("libgdal"), std::string::npos);
    EXPECT_EQ(text.find("libvesk-gdal"), std::string::npos);
    const std::string layer = loaded({"axial", "roads.gpkg", "-o", "scores.gpkg"});
    // The counterpart of the two checks above: it shows that the names do turn up in the report
    // once a layer is used, so their absence for text means something.
    EXPECT_NE(layer.find("libvesk-gdal.so"), std::string::npos);
    EXPECT_NE(layer.find("libgdal"), std::string::npos);

    const fs::path alone = m_folder / "alone";
    fs::create_directory(alone);
    // The executable is copied by itself into an empty folder, so the module it looks for beside
    // itself is not there.
    fs::copy_file(VESK_CLI_PATH, alone / "vesk-cli");
    const std::string tool = (alone / "vesk-cli").string();
    EXPECT_EQ(test::runProgram(tool, {"axial", "cross.txt", "-o", "alone.txt"}, m_folder).status, 0);
    // The text result must equal, byte for byte, the one from the complete installation.
    EXPECT_EQ(readBytes(m_folder / "alone.txt"), readBytes(m_folder / "scores.txt"));
    const test::ToolRun gis = test::runProgram(tool, {"axial", "roads.gpkg", "-o", "alone.gpkg"}, m_folder);
    EXPECT_EQ(gis.status, 2);
    EXPECT_NE(gis.err.find("roads.gpkg: GIS and CAD files need GDAL, which could not be loaded: "), std::string::npos)
        << gis.err;
    EXPECT_NE(gis.err.find("libvesk-gdal.so"), std::string::npos) << gis.err;
    EXPECT_FALSE(fs::exists(m_folder / "alone.gpkg"));
}

TEST_F(LayerTool, BadLayersAndRequestsStopWithExitTwoAndWriteNothing)
{
    test::writeFixtureLayer(m_folder / "stops.gpkg", "GPKG", "stops", "Point", 0, {{"POINT (1 1)", "stop"}});
    // With no geometry type given for the layer it can hold a line and a point together. The first
    // feature is fine, so the message has to name feature 2.
    test::writeFixtureLayer(m_folder / "mixed.gpkg", "GPKG", "roads", "", 0,
                            {{"LINESTRING (0 0,1 1)", "a"}, {"POINT (1 1)", "b"}});
    // The extension promises a GeoPackage but the content is plain text, so the failure comes from
    // opening the file and not from a missing one.
    test::writeBytes(m_folder / "junk.gpkg", "not a GeoPackage\n");
    test::writeBytes(m_folder / "lines.csv", "x1,y1,x2\n0,0,1\n");
    test::writeBytes(m_folder / "roads.csv", "x1,y1,x2,y2\n0,0,1,1\n");
    // A drawing whose one block reference draws a line 4,000 x 4,000 times over.
    test::writeBytes(m_folder / "array.dxf", test::blockArrayDrawing(4000, 4000));
    // Taken after all the inputs are written, so any name that appears or vanishes later comes
    // from a run of the tool.
    const std::vector<std::string> before = files();

    // Each case pairs the arguments with the complete error stream. Where the arguments name an
    // input or output file the message is in the user's own spelling, so a change of wording in
    // the tool has to be made here too.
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
        // The results never take the place of the map they came from.
        {{"axial", "roads.gpkg", "-q", "--out-layer", "roads", "-o", "roads.gpkg"},
         "vesk-cli: --out-layer roads is the map's own layer in roads.gpkg; give the results another name\n"},
        {{"axial", "roads.gpkg", "--curve-step", "0"},
         "vesk-cli: --curve-step takes degrees, more than 0 and at most 90, not '0'\n"},
        // Reading has a budget of lines and of time, both to be raised.
        {{"axial", "array.dxf", "--max-lines", "1000000", "-o", "out.csv"},
         "array.dxf: its block references would draw 16000000 entities, more than 1000000 lines (--max-lines N "
         "raises the limit)\n"},
        {{"axial", "roads.gpkg", "--max-lines", "0"},
         "vesk-cli: --max-lines takes a whole number of at least 1, not '0'\n"},
        {{"axial", "array.dxf", "--read-seconds", "1", "-o", "out.csv"},
         "array.dxf: reading was stopped after 1 s (--read-seconds S raises the limit)\n"},
        {{"axial", "roads.gpkg", "--read-seconds", "soon"},
         "vesk-cli: --read-seconds takes seconds, at least 1, not 'soon'\n"},
        {{"axial", "roads.gpkg", "--double", "--float"},
         "vesk-cli: --double and --float ask for two different junction tests\nTry 'vesk-cli --help' for more "
         "information.\n"},
    };
    // All cases share one folder, so a file left behind by one would make the later ones fail as
    // well; the message printed with a failure tells which case came first.
    for (const auto &c : cases) {
        const test::ToolRun run = runTool(c.arguments, m_folder);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(files(), before) << c.message;
    }
}

// A GeoPackage is a user's whole project: a run into it, even into the map's own file,
// adds or replaces the results' layer and leaves every other layer as it was. The
// results keep the ids of the features they came from, so they join back after edits.
TEST_F(LayerTool, ARunIntoAGeoPackageKeepsItsOtherLayersAndTheFeatureIds)
{
    // A second layer that no run names, there to show that writing results leaves it in place.
    test::addGeoPackageLayer(m_folder / "roads.gpkg", "parks", "Line String", {{"LINESTRING (0 0,1 1)", "Green"}});
    {
        // An edit in a GIS: the second street deleted, a fourth drawn; ids 1, 3, 4.
        GDALDatasetUniquePtr project(
            GDALDataset::Open((m_folder / "roads.gpkg").c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
        ASSERT_TRUE(project);
        OGRLayer *roads = project->GetLayerByName("roads");
        ASSERT_EQ(roads->DeleteFeature(2), OGRERR_NONE);
        OGRFeature feature(roads->GetLayerDefn());
        OGRGeometry *line = nullptr;
        OGRGeometryFactory::createFromWkt("LINESTRING (529100 180900,529100 181100)", nullptr, &line);
        // The feature takes ownership of the geometry with this call, so the pointer must not be
        // freed here. The block then ends to close the dataset, which has to happen before the
        // tool opens the same file.
        feature.SetGeometryDirectly(line);
        feature.SetField("Name", "Cross Rd");
        ASSERT_EQ(roads->CreateFeature(&feature), OGRERR_NONE);
    }
    // Maps each layer name to its pairs of feature id and SourceFID, with -1 where the layer has
    // no such field. The file is opened anew at each call, so the result shows what the last run
    // left on disk.
    const auto layers = [&] {
        std::map<std::string, std::vector<std::pair<long long, long long>>> found; // fid, SourceFID
        GDALDatasetUniquePtr project(GDALDataset::Open((m_folder / "roads.gpkg").c_str(), GDAL_OF_VECTOR));
        for (OGRLayer *layer : project->GetLayers()) {
            auto &features = found[layer->GetName()];
            const int id = layer->GetLayerDefn()->GetFieldIndex("SourceFID");
            for (auto &feature : *layer)
                features.emplace_back(feature->GetFID(), id < 0 ? -1 : feature->GetFieldAsInteger64(id));
        }
        return found;
    };
    for (int run = 0; run < 2; ++run) { // the second run replaces the first's results
        const test::ToolRun measures = runTool({"measures", "roads.gpkg", "-q", "-o", "roads.gpkg"}, m_folder);
        ASSERT_EQ(measures.status, 0) << measures.err;
        const auto found = layers();
        // Three layers after the second run as well: roads, parks and one set of results, not one
        // set per run.
        ASSERT_EQ(found.size(), 3u);
        EXPECT_EQ(found.at("roads"), (std::vector<std::pair<long long, long long>>{{1, -1}, {3, -1}, {4, -1}}));
        EXPECT_EQ(found.at("parks").size(), 1u);
        // With the map's own file as output and no --out-layer, the results go to a layer named
        // from the map's layer and the command. Its features have the ids of their sources and
        // repeat them in SourceFID.
        EXPECT_EQ(found.at("roads_measures"), (std::vector<std::pair<long long, long long>>{{1, 1}, {3, 3}, {4, 4}}));
    }
    // Into another project, under the map's layer name or the one asked for.
    test::writeFixtureLayer(m_folder / "other.gpkg", "GPKG", "roads", "Line String", 27700,
                            {{"LINESTRING (0 0,5 5)", "old results"}});
    test::addGeoPackageLayer(m_folder / "other.gpkg", "notes", "Line String", {{"LINESTRING (0 0,1 1)", "kept"}});
    // The target already has a roads layer of one feature. Since it is another file than the map,
    // the results may take that name, and the three lines found below show that they replaced it.
    ASSERT_EQ(runTool({"axial", "roads.gpkg", "-q", "-o", "other.gpkg"}, m_folder).status, 0);
    ASSERT_EQ(
        runTool({"junctions", "roads.gpkg", "-q", "--out-layer", "crossings", "-o", "other.gpkg"}, m_folder).status, 0);
    const LayerReadResult replaced = readLayerLines((m_folder / "other.gpkg").string(), "roads");
    ASSERT_EQ(replaced.error(), "");
    EXPECT_EQ(replaced->lines.size(), 3u);
    EXPECT_EQ(readLayerLines((m_folder / "other.gpkg").string(), "notes")->lines.size(), 1u);
    {
        GDALDatasetUniquePtr other(GDALDataset::Open((m_folder / "other.gpkg").c_str(), GDAL_OF_VECTOR));
        OGRLayer *crossings = other->GetLayerByName("crossings");
        ASSERT_NE(crossings, nullptr);
        std::vector<std::pair<long long, long long>> ends;
        for (auto &feature : *crossings)
            ends.emplace_back(feature->GetFieldAsInteger64("FirstFID"), feature->GetFieldAsInteger64("SecondFID"));
        // High St has id 1 and crosses Mews, id 3, and the redrawn Cross Rd, id 4. Line numbers
        // would have given 1,2 and 1,3 instead.
        EXPECT_EQ(ends, (std::vector<std::pair<long long, long long>>{{1, 3}, {1, 4}}));
    }

    // A file another program holds open with changes not yet in it is not touched.
    const std::string before = readBytes(m_folder / "other.gpkg");
    // SQLite keeps changes not yet merged into a database in a file of this name beside it. Any
    // content will do here, as the tool is expected to refuse before it writes.
    test::writeBytes(m_folder / "other.gpkg-wal", "changes");
    const test::ToolRun busy = runTool({"axial", "roads.gpkg", "-q", "-o", "other.gpkg"}, m_folder);
    // Status 3 marks an output that could not be written, as opposed to 2 for a map or request
    // that was refused.
    EXPECT_EQ(busy.status, 3);
    EXPECT_NE(busy.err.find("is open in another program"), std::string::npos) << busy.err;
    EXPECT_EQ(readBytes(m_folder / "other.gpkg"), before);
}

// An OpenStreetMap file is read through GDAL: its ways are the lines, in metres of
// their UTM zone, and each result names its way.
TEST_F(LayerTool, OpenStreetMapWaysAreLinesInMetres)
{
    // Two ways that cross at latitude 51, longitude -0.095, where neither has a node. The junction
    // thus has to come from the geometry and not from a shared node. The way ids 70 and 71 cannot
    // be mistaken for line numbers.
    test::writeBytes(m_folder / "town.osm", R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
  <node id="1" lat="51.0" lon="-0.1"/>
  <node id="2" lat="51.0" lon="-0.09"/>
  <node id="3" lat="50.995" lon="-0.095"/>
  <node id="4" lat="51.005" lon="-0.095"/>
  <way id="70"><nd ref="1"/><nd ref="2"/><tag k="highway" v="residential"/><tag k="name" v="High St"/></way>
  <way id="71"><nd ref="3"/><nd ref="4"/><tag k="highway" v="residential"/><tag k="name" v="Cross Rd"/></way>
</osm>
)");
    const test::ToolRun run = runTool({"junctions", "town.osm", "-o", "town.gpkg"}, m_folder);
    ASSERT_EQ(run.status, 0) << run.err;
    // Longitude -0.095 lies in the zone from 6 degrees west to 0, number 30, and its northern half
    // has the code 32600 + 30.
    EXPECT_NE(run.err.find("projected to UTM zone 30N (EPSG:32630"), std::string::npos) << run.err;
    GDALDatasetUniquePtr written(GDALDataset::Open((m_folder / "town.gpkg").c_str(), GDAL_OF_VECTOR));
    ASSERT_TRUE(written);
    OGRLayer *layer = written->GetLayer(0);
    // The output layer takes the name of the map's layer, and "lines" is what GDAL calls the layer
    // of open ways in an OpenStreetMap file.
    EXPECT_STREQ(layer->GetName(), "lines");
    ASSERT_EQ(layer->GetFeatureCount(), 1);
    for (auto &feature : *layer) {
        EXPECT_EQ(feature->GetFieldAsInteger64("FirstFID"), 70);
        EXPECT_EQ(feature->GetFieldAsInteger64("SecondFID"), 71);
        const OGRPoint *point = feature->GetGeometryRef()->toPoint();
        // Both bounds are far above anything in degrees, so coordinates left as longitude and
        // latitude would fail.
        EXPECT_GT(point->getX(), 600000); // east of the zone's middle at 3 degrees west
        EXPECT_GT(point->getY(), 5600000);
    }
}

// A re-run over its own output replaces VESK's columns, in every format, however the
// format stored their names; a Shapefile gets short names that read, listed beside it.
TEST_F(LayerTool, ARerunReplacesItsOwnColumnsWhateverTheFormatCalledThem)
{
    for (const char *out : {"m.shp", "m.mif", "m.gpkg", "m.kml"}) {
        SCOPED_TRACE(out);
        // The second output keeps the format of the first, so that both field lists went through
        // the same naming rules and can be compared directly.
        const std::string again = std::string("again.") + lowerExtension(out);
        const test::ToolRun first = runTool({"measures", "roads.gpkg", "--radius", "n,3", "-o", out}, m_folder);
        ASSERT_EQ(first.status, 0) << first.err;
        // The first output is now the map. Its measures have to be recognised under the names the
        // format gave them, or the new ones would be added beside the old and the field lists
        // would differ.
        const test::ToolRun second = runTool({"measures", out, "-q", "--radius", "n,3", "-o", again}, m_folder);
        ASSERT_EQ(second.status, 0) << second.err;
        const std::vector<std::string> before = test::readFixtureLayer(m_folder / out).fields;
        std::vector<std::string> after = test::readFixtureLayer(m_folder / again).fields;
        EXPECT_EQ(after, before);
        if (std::string(out) == "m.shp") {
            // A DBF field name has room for ten characters, and cutting "Integration [HH]" and
            // "Integration [HH] R3" to that would leave "Integratio" for both. The short name
            // stays distinct, and the .names.csv file gives the full one.
            EXPECT_NE(std::ranges::find(before, "INThhR3"), before.end());
            EXPECT_NE(first.err.find("the full names are in m.names.csv: CONN Connectivity,"), std::string::npos)
                << first.err;
            EXPECT_NE(readBytes(m_folder / "m.names.csv").find("INThhR3,Integration [HH] R3\r\n"), std::string::npos);
        }
    }
}

// MapInfo's two forms of one name are two files to GIS tools: writing one leaves the other.
TEST_F(LayerTool, AMapInfoTableAndInterchangeFileOfOneNameAreKeptApart)
{
    ASSERT_EQ(runTool({"axial", "roads.gpkg", "-q", "-o", "m.mif"}, m_folder).status, 0);
    ASSERT_EQ(runTool({"axial", "roads.gpkg", "-q", "-o", "m.tab"}, m_folder).status, 0);
    // The interchange form is the pair .mif and .mid; the table form is .tab with its .dat, .map
    // and .id files. Both sets must be present after the two runs.
    for (const char *file : {"m.mif", "m.mid", "m.tab", "m.dat", "m.map", "m.id"})
        EXPECT_TRUE(fs::exists(m_folder / file)) << file;
    // Writing the .mif a second time has to replace an existing file, the moment at which the
    // table of the same name could be taken along with it.
    ASSERT_EQ(runTool({"axial", "roads.gpkg", "-q", "-o", "m.mif"}, m_folder).status, 0);
    EXPECT_TRUE(fs::exists(m_folder / "m.tab"));
}

// What a GIS shows of the values: an undefined measure is no value at all (the exchange
// CSV keeps the field's -1), whole numbers are integers in every format that has them,
// and a float is its own short decimal, not the noise of its widening to a double.
TEST_F(LayerTool, GisFieldsHoldNullsIntegersAndShortDecimals)
{
    // The Mews is alone: its integration is undefined.
    test::writeFixtureLayer(m_folder / "apart.gpkg", "GPKG", "roads", "Line String", 27700,
                            {{"LINESTRING (0 0,300 0)", "High St"},
                             {"LINESTRING (100 -100,100 200)", "Cross Rd"},
                             {"LINESTRING (200 -100,200 200)", "Back Rd"},
                             {"LINESTRING (0 150,150 150)", "Low St"},
                             {"LINESTRING (50 100,50 300)", "Lane"},
                             {"LINESTRING (500 500,600 500)", "Mews"}});
    // Its note names the feature as well as the line.
    const test::ToolRun axial = runTool({"axial", "apart.gpkg"}, m_folder);
    // Mews is the sixth feature of a new layer, so its line number and its feature id are both 6
    // here.
    EXPECT_NE(axial.err.find("line 6 (feature 6): I think you have an axial line disconnected"), std::string::npos)
        << axial.err;
    // MapInfo has no empty value and keeps the field's -1, and says so.
    for (const char *out : {"out.gpkg", "out.kml", "out.mif", "out.shp", "out.csv"}) {
        SCOPED_TRACE(out);
        const bool mapInfo = std::string(out) == "out.mif";
        const test::ToolRun run = runTool({"measures", "apart.gpkg", "-o", out}, m_folder);
        ASSERT_EQ(run.status, 0) << run.err;
        // Tests both directions at once: the note must appear for MapInfo and must be absent for
        // the other formats.
        EXPECT_EQ(run.err.find("undefined measures were written as -1") != std::string::npos, mapInfo) << run.err;
        GDALDatasetUniquePtr written(GDALDataset::Open((m_folder / out).c_str(), GDAL_OF_VECTOR));
        ASSERT_TRUE(written);
        OGRLayer *layer = written->GetLayer(0);
        const bool table = std::string(out) == "out.csv";
        OGRFeatureDefn *definition = layer->GetLayerDefn();
        // The names depend on the format: a Shapefile has the short ones, and MapInfo turns the
        // space and the brackets into underscores, so "Integration [HH]" becomes
        // "Integration__HH_".
        const int connectivity = definition->GetFieldIndex(std::string(out) == "out.shp" ? "CONN" : "Connectivity");
        const int integration = definition->GetFieldIndex(std::string(out) == "out.shp" ? "INThh"
                                                          : mapInfo                     ? "Integration__HH_"
                                                                                        : "Integration [HH]");
        ASSERT_GE(connectivity, 0);
        ASSERT_GE(integration, 0);
        // The exchange CSV tells its types in a .csvt beside it.
        EXPECT_EQ(definition->GetFieldDefn(connectivity)->GetType(), OFTInteger);
        EXPECT_EQ(definition->GetFieldDefn(integration)->GetType(), OFTReal);
        std::vector<std::string> integrations;
        for (auto &feature : *layer) {
            // An empty value read as a string would look like an empty text, so it is spelled out
            // as "null" to keep it apart from a stored -1.
            integrations.push_back(feature->IsFieldSetAndNotNull(integration) ? feature->GetFieldAsString(integration)
                                                                              : "null");
        }
        ASSERT_EQ(integrations.size(), 6u);
        EXPECT_EQ(integrations[5], table || mapInfo ? "-1" : "null");
        // High St's integration, the same value in each format; the DBF field pads it to fifteen
        // decimals.
        EXPECT_EQ(integrations[0], std::string(out) == "out.shp" ? "0.703987360000000" : "0.70398736");
        if (std::string(out) != "out.shp") { // a DBF keeps its own width of digits
            // Stops before Mews, whose entry may be "null", which std::stod cannot parse.
            for (std::size_t i = 0; i < 5; ++i) {
                const double value = std::stod(integrations[i]);
                // Narrows the parsed value to float and prints the shortest decimal that gives
                // that float back; the stored text must be exactly this. Digits that came from
                // writing the float as a double would make it longer. to_chars adds no terminator,
                // so one is put at the end it returns.
                char text[32];
                *std::to_chars(text, text + sizeof text, static_cast<float>(value)).ptr = '\0';
                EXPECT_EQ(integrations[i], text);
            }
        }
    }
}

// Names the file system or GDAL would stumble on get a message of their own,
// in the user's terms: the output's name, never the staging folder's.
TEST_F(LayerTool, OutputNamesAtTheLimitsGetPlainMessages)
{
    // The name is 250 characters long, under the 255 that Linux file systems commonly allow, and
    // the tool is still expected to turn it down.
    const std::string longName = std::string(245, 'a') + ".gpkg";
    const test::ToolRun tooLong = runTool({"axial", "roads.gpkg", "-q", "-o", longName}, m_folder);
    EXPECT_EQ(tooLong.status, 3);
    EXPECT_EQ(tooLong.err, "vesk-cli: cannot write " + longName + ": File name too long\n");

    // A name that is all extension still makes a layer, named after the map's own
    // layer, or "lines" for a map of text records.
    std::ofstream(m_folder / "roads.txt") << "1,0,0,10,0\n2,5,-5,5,5\n";
    for (const auto &[map, layer] : {std::pair{"roads.gpkg", "roads"}, std::pair{"roads.txt", "lines"}}) {
        // A run into an existing GeoPackage keeps its other layers, so the roads layer of the
        // first round would still be there in the second. On the first round there is nothing to
        // remove, which is no error.
        fs::remove(m_folder / ".gpkg");
        const test::ToolRun hidden = runTool({"axial", map, "-q", "-o", ".gpkg"}, m_folder);
        ASSERT_EQ(hidden.status, 0) << hidden.err;
        const LayerReadResult read = readLayerLines((m_folder / ".gpkg").string());
        ASSERT_EQ(read.error(), "");
        EXPECT_EQ(read->layerName, layer);
        // The map name is a C string, so one side is made a std::string to compare the text and
        // not the pointers. The layer has three lines, the text map two.
        EXPECT_EQ(read->lines.size(), map == std::string("roads.gpkg") ? 3u : 2u);
    }
}

} // namespace
} // namespace vesk
