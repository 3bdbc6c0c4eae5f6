#include "layer_fixtures.h"

#include "export/partial_files.h"
#include "io/layer_formats.h"
#include "io/layer_reader.h"
#include "io/layer_writer.h"
#include "io/result_layers.h"
#include "io/short_field_names.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;

class LayerFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path()
                   / ("vesk-io-" + std::to_string(::getpid()) + '-'
                      + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string at(const std::string &name) const { return (m_folder / name).string(); }
    void writeText(const std::string &name, const std::string &text) const
    {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(m_folder))
            if (entry.path().filename().string().starts_with(".vesk-"))
                found.push_back(entry.path().filename().string());
        return found;
    }

    fs::path m_folder;
};

std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A value as text, so that a format that stores 4 as 4.0 still compares equal; fifteen
// digits, as many as a Shapefile's decimal text keeps.
std::string shown(const AttributeValue &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return "null";
    if (const auto *text = std::get_if<std::string>(&value))
        return '"' + *text + '"';
    const double number = std::holds_alternative<long long>(value) ? static_cast<double>(std::get<long long>(value))
                                                                   : std::get<double>(value);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", number);
    return buffer;
}

// The value of column `name` for line i of a read layer.
std::string valueOf(const LayerLines &layer, const std::string &name, std::size_t line)
{
    const AttributeColumn *column = layer.attributes.find(name);
    if (column == nullptr)
        return "no column " + name;
    return shown(column->values.at(layer.rowOfLine.at(line)));
}

// Three lines on the British grid, with coordinates as surveys give them and one that
// needs all seventeen digits of a double.
LayerOutput sampleOutput(const AttributeTable &source)
{
    LayerOutput output;
    output.lines = {{529000.125, 181000.5, 529100.75, 181050.25},
                    {529050.123456, 180990.654321, 529050.123456, 181100.000001},
                    {530000.1234567891, 181234.98765432109, 529000.0, 181000.0}};
    output.source = &source;
    output.sourceRow = {0, 1, 2};
    output.results = {{"Access", {0.7035205, 0.5, 1}, false}, {"Depth", {3, 4, 12345678901}, true}};
    output.crsWkt = test::crsOfEpsg(27700);
    return output;
}

AttributeTable sampleAttributes()
{
    AttributeTable table;
    table.rowCount = 3;
    table.columns.push_back({"Name", AttributeKind::Text, 0, 0, {"High St", "Mews, \"The\"", std::monostate{}}});
    table.columns.push_back({"Lanes", AttributeKind::Integer, 0, 0, {2LL, std::monostate{}, 4LL}});
    table.columns.push_back({"Width", AttributeKind::Real, 0, 0, {7.25, 3.5, std::monostate{}}});
    return table;
}

TEST_F(LayerFiles, LinesAttributesAndCrsComeBackFromEveryFormat)
{
    const struct {
        const char *file;
        bool attributes; // the format holds columns
        bool nulls; // ... and tells an empty value from none
        bool crs; // the format holds a CRS
        bool exact; // coordinates come back to the last bit; else to 15 digits
    } cases[] = {
        {"out.gpkg", true, true, true, true},    {"out.shp", true, true, true, true},
        {"out.geojson", true, true, true, true}, {"out.mif", true, false, true, false},
        {"out.csv", true, true, false, true},    {"out.fgb", true, true, true, true},
        {"out.dxf", false, false, false, false},
    };
    const AttributeTable source = sampleAttributes();
    const LayerOutput output = sampleOutput(source);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const auto format = layerFormatForName(c.file);
        ASSERT_TRUE(format);
        const LayerWriteResult written = writeLayer(at(c.file), *format, output);
        ASSERT_EQ(written.error(), "");
        EXPECT_EQ(written->size(), c.attributes ? 0u : 1u);

        const LayerReadResult read = readLayerLines(at(c.file));
        ASSERT_EQ(read.error(), "");
        if (c.exact) {
            EXPECT_EQ(read->lines, output.lines);
        } else {
            ASSERT_EQ(read->lines.size(), output.lines.size());
            for (std::size_t i = 0; i < output.lines.size(); ++i) {
                const PreciseLine &a = read->lines[i], &b = output.lines[i];
                for (auto [got, want] : {std::pair{a.x1, b.x1}, {a.y1, b.y1}, {a.x2, b.x2}, {a.y2, b.y2}})
                    EXPECT_NEAR(got, want, std::abs(want) * 1e-15) << "line " << i + 1;
            }
        }
        EXPECT_EQ(read->crsWkt.empty(), !c.crs);
        if (c.crs) {
            EXPECT_TRUE(test::sameCrs(read->crsWkt, output.crsWkt)) << read->crsWkt;
        }
        if (!c.attributes)
            continue;
        const std::vector<std::vector<std::string>> expected = {
            {"\"High St\"", "2", "7.25", "0.7035205", "3"},
            {"\"Mews, \"The\"\"", c.nulls ? "null" : "0", "3.5", "0.5", "4"},
            {c.nulls ? "null" : "\"\"", "4", c.nulls ? "null" : "0", "1", "12345678901"},
        };
        for (std::size_t line = 0; line < 3; ++line) {
            std::vector<std::string> got;
            for (const char *name : {"Name", "Lanes", "Width", "Access", "Depth"})
                got.push_back(valueOf(*read, name, line));
            EXPECT_EQ(got, expected[line]) << "line " << line + 1;
        }
    }
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(LayerFiles, ATableOfMeasuresGoesOutInTheExchangeForm)
{
    // A table of named columns as an analysis gives it, with its own Ref and coordinates.
    LayerOutput output;
    output.lines = {{0, 0, 10, 0}, {5, -5, 5, 5.5}};
    output.results = {{"Ref", {0, 1}, true},
                      {"x1", {0, 5}, false},
                      {"Connectivity", {1, 1}, true},
                      {"Integration [HH]", {1.4183632, 0.1}, false}};
    ASSERT_EQ(writeLayer(at("measures.csv"), *layerFormatForName("measures.csv"), output).error(), "");
    EXPECT_EQ(bytesOf(m_folder / "measures.csv"), "Ref,x1,y1,x2,y2,Connectivity,Integration [HH]\n"
                                                  "0,0,0,10,0,1,1.4183632\n"
                                                  "1,5,-5,5,5.5,1,0.1\n");
}

TEST_F(LayerFiles, FeaturesBecomeLinesOrAreRefusedWithFileLayerAndFeature)
{
    using test::FixtureFeature;
    const struct {
        const char *name;
        std::vector<FixtureFeature> features;
        std::vector<PreciseLine> lines; // when read
        std::string error; // when refused ("" read)
        std::string note; // a note that must be given
    } cases[] = {
        {"two points make one line", {{"LINESTRING (0 0,3 4)", "a"}}, {{0, 0, 3, 4}}, "", ""},
        {"a polyline is split per segment, repeated points skipped",
         {{"LINESTRING (0 0,1 0,1 0,1 1)", "a"}},
         {{0, 0, 1, 0}, {1, 0, 1, 1}},
         "",
         "1 feature of more than one segment split into one line per segment"},
        // The pieces of a straight run would never meet: they stay one line.
        {"a middle vertex of a straight run joins its pieces",
         {{"LINESTRING (0 0,10 0,20 0,20 5,20 9)", "a"}},
         {{0, 0, 20, 0}, {20, 0, 20, 9}},
         "",
         "2 vertices in the middle of a straight run joined into one line"},
        {"a run that turns back is two lines",
         {{"LINESTRING (0 0,10 0,5 0)", "a"}},
         {{0, 0, 10, 0}, {10, 0, 5, 0}},
         "",
         "split"},
        {"every part of a multiline",
         {{"MULTILINESTRING ((0 0,1 0),(2 0,2 1))", "a"}},
         {{0, 0, 1, 0}, {2, 0, 2, 1}},
         "",
         "split"},
        {"Z is dropped",
         {{"LINESTRING Z (0 0 5,3 4 6)", "a"}},
         {{0, 0, 3, 4}},
         "",
         "Z or M coordinates of 1 feature dropped"},
        {"a point",
         {{"LINESTRING (0 0,1 1)", "a"}, {"POINT (1 1)", "b"}},
         {},
         ": layer roads, feature 2: a point, not a line",
         ""},
        {"a polygon",
         {{"POLYGON ((0 0,1 0,1 1,0 0))", "a"}},
         {},
         ": layer roads, feature 1: a polygon, not a line",
         ""},
        {"no geometry", {{"LINESTRING (0 0,1 1)", "a"}, {"", "b"}}, {}, ": layer roads, feature 2: no geometry", ""},
        {"an empty geometry", {{"LINESTRING EMPTY", "a"}}, {}, ": layer roads, feature 1: empty geometry", ""},
        {"a coordinate beyond float",
         {{"LINESTRING (0 0,1e39 1)", "a"}},
         {},
         ": layer roads, feature 1: a coordinate beyond the range of a 32-bit float",
         ""},
        {"a single point line", {{"MULTILINESTRING ((0 0,1 1),(2 2))", "a"}}, {}, "", ""},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = at("case" + std::to_string(index++) + ".gpkg");
        try {
            test::writeFixtureLayer(file, "GPKG", "roads", "", 0, c.features);
        } catch (const std::exception &failed) {
            // GDAL itself refuses to store some broken geometries: nothing to read then.
            ADD_FAILURE() << failed.what();
            continue;
        }
        const LayerReadResult read = readLayerLines(file);
        if (std::string(c.name) == "a single point line") {
            // GDAL may keep or refuse a part of one point; when kept, it is refused here.
            if (read.error().empty())
                ADD_FAILURE() << "a part of one point was read";
            else
                EXPECT_EQ(read.error(), file + ": layer roads, feature 1: a line of fewer than two points");
            continue;
        }
        if (!c.error.empty()) {
            EXPECT_EQ(read.error(), file + c.error);
            EXPECT_FALSE(read.ok()) << "no lines with a refusal";
            continue;
        }
        ASSERT_EQ(read.error(), "");
        EXPECT_EQ(read->lines, c.lines);
        EXPECT_EQ(read->crsWkt, "");
        EXPECT_EQ(read->rowOfLine, std::vector<std::size_t>(c.lines.size(), 0));
        EXPECT_EQ(read->attributes.find("Name")->values.at(0), AttributeValue(std::string("a")));
        if (!c.note.empty()) {
            EXPECT_TRUE(std::ranges::any_of(read->notes, [&](const std::string &note) {
                return note.find(c.note) != std::string::npos;
            })) << c.note;
        }
    }
}

TEST_F(LayerFiles, CurvesAreMadeOfStraightSegments)
{
    // The second and third are curve types of straight pieces only: not curves replaced.
    test::writeFixtureLayer(at("arc.gpkg"), "GPKG", "roads", "", 27700,
                            {{"COMPOUNDCURVE (CIRCULARSTRING (0 0,1 1,2 0),(2 0,3 0))", "arc"},
                             {"MULTICURVE ((10 0,10 5))", "straight"},
                             {"COMPOUNDCURVE ((20 0,20 5))", "straight"}});
    LayerReadResult read = readLayerLines(at("arc.gpkg"));
    ASSERT_EQ(read.error(), "");
    ASSERT_GT(read->lines.size(), 5u);
    EXPECT_EQ(read->lines[read->lines.size() - 2], (PreciseLine{10, 0, 10, 5}));
    EXPECT_EQ(read->lines.back(), (PreciseLine{20, 0, 20, 5}));
    read->lines.resize(read->lines.size() - 2);
    EXPECT_EQ(read->lines.front().x1, 0);
    EXPECT_EQ(read->lines.back(), (PreciseLine{2, 0, 3, 0}));
    for (std::size_t i = 1; i < read->lines.size(); ++i) {
        EXPECT_EQ(read->lines[i].x1, read->lines[i - 1].x2);
        EXPECT_EQ(read->lines[i].y1, read->lines[i - 1].y2);
    }
    EXPECT_TRUE(test::sameCrs(read->crsWkt, test::crsOfEpsg(27700)));
    ASSERT_EQ(read->notes.size(), 2u);
    EXPECT_NE(read->notes[1].find("1 curve replaced by straight segments"), std::string::npos);

    // Coarser steps: the half circle in a handful of lines, not some forty.
    const LayerReadResult coarse = readLayerLines(at("arc.gpkg"), {}, StraightRuns::Joined, 45);
    ASSERT_EQ(coarse.error(), "");
    const std::size_t arcLines = coarse->lines.size() - 3;
    EXPECT_GE(arcLines, 4u);
    EXPECT_LE(arcLines, 8u);
    EXPECT_GT(read->lines.size(), 40u);
}

TEST_F(LayerFiles, LayersAreChosenByGeometryOrName)
{
    test::writeFixtureLayer(at("city.gpkg"), "GPKG", "stops", "Point", 0, {{"POINT (5 5)", "stop"}});
    EXPECT_EQ(readLayerLines(at("city.gpkg")).error(), at("city.gpkg") + ": no layer of lines (layers: stops (Point))");
    test::addGeoPackageLayer(at("city.gpkg"), "axial", "Line String", {{"LINESTRING (0 0,1 0)", "first"}});
    test::addGeoPackageLayer(at("city.gpkg"), "segments", "Line String", {{"LINESTRING (0 0,0 1)", "second"}});

    EXPECT_EQ(readLayerLines(at("city.gpkg"))->lines, (std::vector<PreciseLine>{{0, 0, 1, 0}}));
    const LayerReadResult named = readLayerLines(at("city.gpkg"), "segments");
    EXPECT_EQ(named->layerName, "segments");
    EXPECT_EQ(named->lines, (std::vector<PreciseLine>{{0, 0, 0, 1}}));
    EXPECT_EQ(readLayerLines(at("city.gpkg"), "streets").error(),
              at("city.gpkg")
                  + ": no layer named 'streets' (layers: stops (Point), axial (Line String), segments (Line String))");
}

TEST_F(LayerFiles, DrawingsGiveTheirLineAndPolylineEntities)
{
    // A drawing as CAD programs save it, with subclass markers: a LINE and an
    // LWPOLYLINE on layer AXIAL, a circle and a text on others.
    writeText(
        "plan.dxf",
        "0\nSECTION\n2\nENTITIES\n"
        "0\nLINE\n5\n10\n100\nAcDbEntity\n8\nAXIAL\n100\nAcDbLine\n10\n0.0\n20\n0.0\n30\n0.0\n11\n10.5\n21\n0.0\n31\n0."
        "0\n"
        "0\nLWPOLYLINE\n5\n11\n100\nAcDbEntity\n8\nAXIAL\n100\nAcDbPolyline\n90\n3\n70\n0\n"
        "10\n0.0\n20\n5.0\n10\n5.0\n20\n5.0\n10\n5.0\n20\n10.0\n"
        "0\nCIRCLE\n5\n12\n100\nAcDbEntity\n8\nTREES\n100\nAcDbCircle\n10\n3.0\n20\n3.0\n30\n0.0\n40\n1.0\n"
        "0\nTEXT\n5\n13\n100\nAcDbEntity\n8\nNOTES\n100\nAcDbText\n10\n1.0\n20\n1.0\n30\n0.0\n40\n1.0\n1\nHigh Street\n"
        "0\nENDSEC\n0\nEOF\n");
    const LayerReadResult read = readLayerLines(at("plan.dxf"));
    ASSERT_EQ(read.error(), "");
    EXPECT_EQ(read->lines, (std::vector<PreciseLine>{{0, 0, 10.5, 0}, {0, 5, 5, 5}, {5, 5, 5, 10}}));
    EXPECT_EQ(read->rowOfLine, (std::vector<std::size_t>{0, 1, 1}));
    ASSERT_EQ(read->notes.size(), 2u);
    EXPECT_NE(read->notes[1].find("2 entities that are not LINE or polyline entities skipped"), std::string::npos)
        << read->notes[1];

    EXPECT_EQ(readLayerLines(at("plan.dxf"), "AXIAL")->lines.size(), 3u);
    EXPECT_EQ(readLayerLines(at("plan.dxf"), "TREES").error(),
              at("plan.dxf") + ": no lines on the drawing layer 'TREES'");
}

// A drawing of release 12 marks no entity's kind, and GDAL gives its curves as
// plain line strings: they are skipped all the same, in the drawing and in its
// blocks. Block references draw their arrays, up to the line budget.
TEST_F(LayerFiles, DrawingsWithoutSubclassMarkersSkipCurvesAndBlockArraysKeepToTheBudget)
{
    const auto pairs = [](std::initializer_list<std::pair<const char *, const char *>> groups) {
        std::string text;
        for (const auto &[code, value] : groups)
            text += std::string(code) + "\n" + value + "\n";
        return text;
    };
    const std::string header =
        pairs({{"0", "SECTION"}, {"2", "HEADER"}, {"9", "$ACADVER"}, {"1", "AC1009"}, {"0", "ENDSEC"}});
    const std::string line = pairs({{"0", "LINE"}, {"8", "0"}, {"10", "0"}, {"20", "0"}, {"11", "10"}, {"21", "0"}});
    const std::string curves =
        pairs({{"0", "CIRCLE"},  {"8", "0"},   {"10", "20"},         {"20", "20"}, {"40", "3"}, {"0", "ARC"},
               {"8", "0"},       {"10", "30"}, {"20", "30"},         {"40", "2"},  {"50", "0"}, {"51", "90"},
               {"0", "ELLIPSE"}, {"8", "0"},   {"10", "40"},         {"20", "40"}, {"11", "3"}, {"21", "0"},
               {"40", "0.5"},    {"41", "0"},  {"42", "6.283185307"}});
    const auto drawing = [&](const std::string &columns, const std::string &rows) {
        return header
               + pairs({{"0", "SECTION"},
                        {"2", "BLOCKS"},
                        {"0", "BLOCK"},
                        {"8", "0"},
                        {"2", "STREET"},
                        {"70", "0"},
                        {"10", "0"},
                        {"20", "0"}})
               + line + curves + pairs({{"0", "ENDBLK"}, {"0", "ENDSEC"}, {"0", "SECTION"}, {"2", "ENTITIES"}})
               + pairs({{"0", "LINE"}, {"8", "0"}, {"10", "5"}, {"20", "-5"}, {"11", "5"}, {"21", "5"}}) + curves
               + pairs({{"0", "INSERT"},
                        {"8", "0"},
                        {"2", "STREET"},
                        {"10", "0"},
                        {"20", "100"},
                        {"70", columns.c_str()},
                        {"71", rows.c_str()},
                        {"44", "50"},
                        {"45", "50"}})
               + pairs({{"0", "ENDSEC"}, {"0", "EOF"}});
    };

    writeText("r12.dxf", drawing("2", "3"));
    const LayerReadResult read = readLayerLines(at("r12.dxf"));
    ASSERT_EQ(read.error(), "");
    // The drawing's own line and the block's line six times over, nothing round.
    ASSERT_EQ(read->lines.size(), 7u);
    for (const PreciseLine &l : read->lines)
        EXPECT_TRUE(l.x1 == l.x2 || l.y1 == l.y2) << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
    ASSERT_FALSE(read->notes.empty());
    EXPECT_NE(read->notes.back().find("6 entities that are not LINE or polyline entities skipped"), std::string::npos)
        << read->notes.back();

    // An array of 30,000 x 30,000 would draw 900 million lines: refused at once.
    writeText("array.dxf", drawing("30000", "30000"));
    LayerReadLimits limits;
    limits.raise = " (raise it)";
    EXPECT_EQ(readLayerLines(at("array.dxf"), {}, StraightRuns::Joined, 0, limits).error(),
              at("array.dxf")
                  + ": its block references would draw 3600000004 entities, more than 20000000 lines (raise it)");
    limits.maxLines = 6;
    EXPECT_EQ(readLayerLines(at("r12.dxf"), {}, StraightRuns::Joined, 0, limits).error(),
              at("r12.dxf") + ": its block references would draw 28 entities, more than 6 lines (raise it)");

    // Any layer stops at the budget; a reading may also be stopped.
    test::writeFixtureLayer(at("streets.gpkg"), "GPKG", "streets", "Line String", 0,
                            {{"LINESTRING (0 0,1 0,1 1,0 1)", "a"}, {"LINESTRING (5 5,6 6)", "b"}});
    limits.maxLines = 2;
    EXPECT_EQ(readLayerLines(at("streets.gpkg"), {}, StraightRuns::Joined, 0, limits).error(),
              at("streets.gpkg") + ": layer streets: more than 2 lines (raise it)");
    limits.maxLines = 4;
    EXPECT_EQ(readLayerLines(at("streets.gpkg"), {}, StraightRuns::Joined, 0, limits)->lines.size(), 4u);
}

TEST_F(LayerFiles, TheExchangeCsvGivesLinesAndItsOtherColumns)
{
    writeText("lines.csv", "Ref,x1,y1,x2,y2,Integration [HH]\n0,0,0,10,0,1.5\n1,5,-5,5,5,2.25\n");
    writeText("lines.txt", "Ref\tx1\ty1\tx2\ty2\n7\t0\t0\t10\t0\n");
    writeText("lines.tsv", "X1\tY1\tX2\tY2\n0\t0\t10\t0\n");
    const LayerReadResult comma = readLayerLines(at("lines.csv"));
    ASSERT_EQ(comma.error(), "");
    EXPECT_EQ(comma->lines, (std::vector<PreciseLine>{{0, 0, 10, 0}, {5, -5, 5, 5}}));
    EXPECT_EQ(valueOf(*comma, "Ref", 1), "1");
    EXPECT_EQ(valueOf(*comma, "Integration [HH]", 1), "2.25");
    EXPECT_EQ(comma->attributes.columns.size(), 2u);
    EXPECT_EQ(comma->attributes.find("Ref")->kind, AttributeKind::Integer);
    EXPECT_EQ(comma->attributes.find("Integration [HH]")->kind, AttributeKind::Real);
    writeText("names.csv", "x1,y1,x2,y2,Name\n0,0,1,0,\"Upper Street, \"\"the Angel\"\"\"\n0,1,1,1,\n");
    const LayerReadResult named = readLayerLines(at("names.csv"));
    ASSERT_EQ(named.error(), "");
    EXPECT_EQ(named->attributes.find("Name")->values,
              (std::vector<AttributeValue>{std::string("Upper Street, \"the Angel\""), std::monostate{}}));

    EXPECT_TRUE(isTabSeparatedLineTable(at("lines.txt")));
    const LayerReadResult tab = readLayerLines(at("lines.txt"));
    ASSERT_EQ(tab.error(), "");
    EXPECT_EQ(tab->lines, (std::vector<PreciseLine>{{0, 0, 10, 0}}));
    EXPECT_EQ(valueOf(*tab, "Ref", 0), "7");
    EXPECT_EQ(readLayerLines(at("lines.tsv"))->lines.size(), 1u);

    const struct {
        const char *text;
        const char *error;
    } faults[] = {
        {"x1,y1,x2\n0,0,1\n", ":1: the header has no y2 column"},
        {"x1,y1,x2,y2\n0,0,1,1\n0,0,one,1\n", ":3: x2 is not a number"},
        {"x1,y1,x2,y2\n0,0,1,1\n0,,1,1\n", ":3: y1 is empty"},
        {"x1,y1,x2,y2\n0,0,1,1e39\n", ":2: y2 is out of range"},
        // The line of text, blank lines counted, as the program's line files say it.
        {"x1,y1,x2,y2\n\n0,0,1,1\n\n0,0,one,1\n", ":5: x2 is not a number"},
    };
    for (const auto &fault : faults) {
        writeText("fault.csv", fault.text);
        EXPECT_EQ(readLayerLines(at("fault.csv")).error(), at("fault.csv") + fault.error) << fault.text;
    }
}

TEST_F(LayerFiles, UnreadableFilesNameTheFileAndReason)
{
    writeText("garbage.gpkg", "this is not a GeoPackage\n");
    fs::create_directories(m_folder / "folder.csv");
    EXPECT_EQ(readLayerLines(at("missing.gpkg")).error(), at("missing.gpkg") + ": No such file or directory");
    EXPECT_EQ(readLayerLines(at("folder.csv")).error(), at("folder.csv") + ": Is a directory");
    const std::string garbage = readLayerLines(at("garbage.gpkg")).error();
    EXPECT_TRUE(garbage.starts_with(at("garbage.gpkg") + ": ")) << garbage;
    EXPECT_GT(garbage.size(), at("garbage.gpkg").size() + 2);
}

// A disk that fills while a layer is written: a file size limit makes every
// write past it fail, as a full disk does. Every format reports the failure,
// keeps the file it was to replace and leaves nothing beside it.
TEST_F(LayerFiles, AFullDiskIsAFailureAndTheOldFileStays)
{
    LayerOutput small;
    small.lines = {{0, 0, 10, 0}, {5, -5, 5, 5}};
    small.results = {{"Access", {0.5, 1}, false}};
    LayerOutput large;
    ResultColumn access{"Access", {}, false};
    for (int i = 0; i < 20000; ++i) {
        large.lines.push_back({i * 1.5, 0.25, i * 1.5 + 1, 100.75});
        access.values.push_back(i / 20000.0);
    }
    large.results = {access};

    struct rlimit before {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const char *extension :
         {"geojson", "json", "gml", "kml", "dxf", "mif", "tab", "fgb", "gpkg", "shp", "csv", "sqlite"}) {
        SCOPED_TRACE(extension);
        const std::string target = at(std::string("out.") + extension);
        const LayerFormat format = *layerFormatForName(target);
        ASSERT_EQ(writeLayer(target, format, small).error(), "");
        const std::string old = bytesOf(target);

        struct rlimit full = before;
        full.rlim_cur = 256 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        const LayerWriteResult written = writeLayer(target, format, large);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(bytesOf(target), old);
        EXPECT_EQ(readLayerLines(target)->lines.size(), 2u);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
    std::signal(SIGXFSZ, oldHandler);
}

// A replaced layer keeps its owner and permission bits, a set with a read-only
// member is not replaced at all, and a link is followed (also one whose file
// does not exist yet), as the text files are written.
TEST_F(LayerFiles, ReplacingKeepsModesOwnersAndLinksAndRefusesAReadOnlyMember)
{
    LayerOutput output;
    output.lines = {{0, 0, 10, 0}, {5, -5, 5, 5}};
    output.crsWkt = test::crsOfEpsg(27700);
    for (const char *name : {"private.gpkg", "private.shp"}) {
        SCOPED_TRACE(name);
        const LayerFormat format = *layerFormatForName(name);
        ASSERT_EQ(writeLayer(at(name), format, output).error(), "");
        const fs::path stem = m_folder / fs::path(name).stem();
        std::vector<fs::path> members{m_folder / name};
        if (fs::exists(stem.string() + ".dbf"))
            members = {stem.string() + ".shp", stem.string() + ".shx", stem.string() + ".dbf", stem.string() + ".prj"};
        const bool root = ::geteuid() == 0;
        for (const fs::path &member : members) {
            ASSERT_EQ(::chmod(member.c_str(), 0600), 0);
            if (root) {
                ASSERT_EQ(::chown(member.c_str(), 12345, 12345), 0);
            }
        }
        ASSERT_EQ(writeLayer(at(name), format, output).error(), "");
        for (const fs::path &member : members) {
            struct stat info {
            };
            ASSERT_EQ(::stat(member.c_str(), &info), 0) << member;
            EXPECT_EQ(info.st_mode & 07777, 0600u) << member;
            if (root) {
                EXPECT_EQ(info.st_uid, 12345u) << member;
            }
        }
    }

    // A read-only .dbf keeps the whole set as it was, though the .shp may be written.
    const std::string shp = bytesOf(m_folder / "private.shp");
    ASSERT_EQ(::chmod((m_folder / "private.dbf").c_str(), 0444), 0);
    LayerOutput longer = output;
    longer.lines.push_back({1, 1, 2, 2});
    const LayerWriteResult refused = writeLayer(at("private.shp"), *layerFormatForName("x.shp"), longer);
    EXPECT_EQ(refused.error(), at("private.dbf") + " is read-only");
    EXPECT_EQ(bytesOf(m_folder / "private.shp"), shp);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    // A link whose file does not exist yet: the file is made where it points.
    fs::create_directory(m_folder / "elsewhere");
    fs::create_symlink(m_folder / "elsewhere" / "real.gpkg", m_folder / "link.gpkg");
    ASSERT_EQ(writeLayer(at("link.gpkg"), *layerFormatForName("x.gpkg"), output).error(), "");
    EXPECT_TRUE(fs::is_symlink(m_folder / "link.gpkg"));
    EXPECT_EQ(readLayerLines((m_folder / "elsewhere" / "real.gpkg").string())->lines, output.lines);
}

// GDAL reads a Shapefile mixed from two sets as short as its shortest member,
// without a word: such a set is refused, named.
TEST_F(LayerFiles, AShapefileMixedFromTwoSetsIsRefused)
{
    LayerOutput five, two;
    for (int i = 0; i < 5; ++i)
        five.lines.push_back({0.0 + i, 0, 0.5 + i, 10});
    two.lines = {five.lines[0], five.lines[1]};
    const LayerFormat shapefile = *layerFormatForName("x.shp");
    ASSERT_EQ(writeLayer(at("long.shp"), shapefile, five).error(), "");
    ASSERT_EQ(writeLayer(at("short.shp"), shapefile, two).error(), "");
    ASSERT_EQ(readLayerLines(at("long.shp"))->lines.size(), 5u);

    fs::copy_file(m_folder / "long.shp", m_folder / "table.shp");
    fs::copy_file(m_folder / "long.shx", m_folder / "table.shx");
    fs::copy_file(m_folder / "short.dbf", m_folder / "table.dbf");
    EXPECT_EQ(readLayerLines(at("table.shp")).error(),
              at("table.shp") + ": its .dbf has 2 rows for 5 shapes: the files are not of one set");

    fs::copy_file(m_folder / "long.shp", m_folder / "index.shp");
    fs::copy_file(m_folder / "short.shx", m_folder / "index.shx");
    fs::copy_file(m_folder / "short.dbf", m_folder / "index.dbf");
    const std::string refused = readLayerLines(at("index.shp")).error();
    EXPECT_TRUE(refused.starts_with(at("index.shp") + ": its .shx indexes 2 shapes")) << refused;
}

// A file cut short or with a companion from a shorter set: GDAL says so and
// gives what it could read; the reader refuses it instead of reading it short.
TEST_F(LayerFiles, AFileThatGdalCannotReadWholeIsRefused)
{
    LayerOutput output;
    ResultColumn access{"Access", {}, false};
    for (int i = 0; i < 1000; ++i) {
        output.lines.push_back({i * 2.0, 0, i * 2.0 + 1, 50});
        access.values.push_back(i);
    }
    output.results = {access};
    for (const char *name : {"cut.fgb", "cut.mif", "cut.geojson"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(writeLayer(at(name), *layerFormatForName(name), output).error(), "");
        ASSERT_EQ(readLayerLines(at(name))->lines.size(), 1000u);
        // The .mif's table keeps ten rows; the others lose their second half.
        const fs::path cut = std::string(name) == "cut.mif" ? m_folder / "cut.mid" : m_folder / name;
        std::string bytes = bytesOf(cut);
        if (cut.extension() == ".mid") {
            std::size_t at = 0;
            for (int row = 0; row < 10; ++row)
                at = bytes.find('\n', at) + 1;
            bytes.resize(at);
        } else {
            bytes.resize(bytes.size() / 2);
        }
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes;
        const LayerReadResult read = readLayerLines(at(name));
        EXPECT_FALSE(read.ok()) << (read.ok() ? std::to_string(read->lines.size()) + " lines read" : "");
        EXPECT_TRUE(read.error().starts_with(at(name) + ": ")) << read.error();
    }
}

// A process of its own that writes `lines` lines to `target`, with the program's
// interrupt clean-up, and ends 0 when the write succeeded; -1 when none starts.
pid_t startWriter(const std::string &target, int lines)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // A run started in the background may inherit interrupts ignored, which the
    // clean-up leaves ignored; this writer takes them as a user's would.
    for (const int interrupt : {SIGINT, SIGTERM, SIGHUP})
        std::signal(interrupt, SIG_DFL);
    removePartialFilesOnInterrupt();
    LayerOutput large;
    for (int i = 0; i < lines; ++i)
        large.lines.push_back({i * 2.0, 0, i * 2.0 + 1, 50});
    ::_exit(writeLayer(target, *layerFormatForName(target), large).ok() ? 0 : 1);
}

// An interrupt while a layer is written takes its staging folder away with it,
// and leaves the old file as it was.
TEST_F(LayerFiles, AnInterruptedWriteLeavesNoStagingFolder)
{
    LayerOutput small;
    small.lines = {{0, 0, 1, 1}};
    ASSERT_EQ(writeLayer(at("roads.gpkg"), *layerFormatForName("x.gpkg"), small).error(), "");
    const std::string old = bytesOf(m_folder / "roads.gpkg");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const pid_t child = startWriter(at("roads.gpkg"), 2'000'000);
        ASSERT_GE(child, 0);
        // Once the staging folder holds the new file, the run is stopped.
        bool staged = false;
        for (int wait = 0; wait < 60'000 && !staged; ++wait) {
            for (const std::string &name : leftovers())
                staged = staged || fs::exists(m_folder / name / "roads.gpkg");
            if (!staged)
                ::usleep(1000);
        }
        EXPECT_TRUE(staged) << "the write never began";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the program";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        EXPECT_TRUE(bytesOf(m_folder / "roads.gpkg") == old) << "the old file changed";
    }
}

// An interrupt that comes as a Shapefile's files are moved over the old set waits
// until every one is moved: the set is the old one or the new one, never a mix.
// The moves take microseconds: an attempt whose writer ends before they are seen
// still has to leave a whole set, and counts as one that finished.
TEST_F(LayerFiles, AnInterruptDuringTheMovesLeavesAWholeSet)
{
    LayerOutput old;
    old.lines = {{0, 0, 1, 1}, {1, 1, 2, 0}};
    ASSERT_EQ(writeLayer(at("roads.shp"), *layerFormatForName("x.shp"), old).error(), "");
    std::size_t interrupted = 0, finished = 0, newSets = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        const pid_t child = startWriter(at("roads.shp"), 20'000);
        ASSERT_GE(child, 0);
        // The old set is put aside in the staging folder's ".old" as the moves begin:
        // the interrupt comes then, as near the moves as this can make it.
        bool moving = false;
        int status = 0;
        pid_t ended = 0;
        for (auto start = std::chrono::steady_clock::now();
             !moving && ended == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60);) {
            for (const std::string &name : leftovers())
                moving = moving || fs::exists(m_folder / name / ".old");
            if (!moving)
                ended = ::waitpid(child, &status, WNOHANG);
        }
        if (ended == 0) {
            ::kill(child, SIGTERM);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ++interrupted;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            ++finished;
        }
        const LayerReadResult read = readLayerLines(at("roads.shp"));
        ASSERT_EQ(read.error(), "") << "the set is not whole";
        EXPECT_TRUE(read->lines.size() == 2 || read->lines.size() == 20'000) << read->lines.size();
        newSets += read->lines.size() == 20'000 ? 1 : 0;
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        ASSERT_EQ(writeLayer(at("roads.shp"), *layerFormatForName("x.shp"), old).error(), "");
    }
    std::printf("interrupted as the moves began: %zu (finished first: %zu); new sets left: %zu\n", interrupted,
                finished, newSets);
}

// A run killed while it wrote leaves its staging folder; the next write to that
// folder takes it away, and leaves those of runs still alive.
TEST_F(LayerFiles, StagingFoldersOfKilledRunsAreSweptAway)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const fs::path dead = m_folder / (".vesk-" + std::to_string(child) + "-Ab12Cd");
    const fs::path alive = m_folder / (".vesk-" + std::to_string(::getppid()) + "-Ef34Gh");
    for (const fs::path &folder : {dead, alive}) {
        fs::create_directory(folder);
        writeText((folder / "roads.gpkg").lexically_relative(m_folder).string(), "half a GeoPackage");
    }
    LayerOutput output;
    output.lines = {{0, 0, 10, 0}};
    ASSERT_EQ(writeLayer(at("roads.gpkg"), *layerFormatForName("x.gpkg"), output).error(), "");
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    fs::remove_all(alive);
}

TEST_F(LayerFiles, AShapefileIsReplacedWholeOrNotAtAll)
{
    const AttributeTable source = sampleAttributes();
    LayerOutput output = sampleOutput(source);
    const LayerFormat shapefile = *layerFormatForName("roads.shp");
    ASSERT_EQ(writeLayer(at("roads.shp"), shapefile, output).error(), "");
    writeText("roads.qix", "a spatial index of the old lines");
    ASSERT_TRUE(fs::exists(m_folder / "roads.prj"));

    // A failure leaves every old file as it was, and nothing beside them.
    const std::string oldShp = bytesOf(m_folder / "roads.shp");
    LayerOutput broken = output;
    broken.crsWkt = "not a CRS";
    EXPECT_EQ(writeLayer(at("roads.shp"), shapefile, broken).error(), "the coordinate reference system cannot be read");
    EXPECT_EQ(bytesOf(m_folder / "roads.shp"), oldShp);
    EXPECT_TRUE(fs::exists(m_folder / "roads.prj"));
    EXPECT_TRUE(fs::exists(m_folder / "roads.qix"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    // A new map without a CRS and one line fewer: no stale .prj or index survives.
    output.lines.pop_back();
    output.crsWkt.clear();
    ASSERT_EQ(writeLayer(at("roads.shp"), shapefile, output).error(), "");
    EXPECT_FALSE(fs::exists(m_folder / "roads.prj"));
    EXPECT_FALSE(fs::exists(m_folder / "roads.qix"));
    const LayerReadResult read = readLayerLines(at("roads.shp"));
    EXPECT_EQ(read->lines, output.lines);
    EXPECT_EQ(read->crsWkt, "");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    // A GeoPackage without a CRS is a plane of unknown units, and reads back without one.
    ASSERT_EQ(writeLayer(at("plane.gpkg"), *layerFormatForName("x.gpkg"), output).error(), "");
    EXPECT_EQ(readLayerLines(at("plane.gpkg"))->crsWkt, "");
    {
        GDALDatasetUniquePtr plane(GDALDataset::Open(at("plane.gpkg").c_str(), GDAL_OF_VECTOR));
        ASSERT_TRUE(plane);
        const OGRSpatialReference *crs = plane->GetLayer(0)->GetSpatialRef();
        ASSERT_NE(crs, nullptr);
        EXPECT_STREQ(crs->GetName(), "Undefined Cartesian SRS");
        EXPECT_FALSE(crs->IsGeographic());
    }

    fs::create_directories(m_folder / "a folder.gpkg");
    EXPECT_EQ(writeLayer(at("a folder.gpkg"), *layerFormatForName("x.gpkg"), output).error(), "Is a directory");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(LayerFiles, FormatsFollowTheNameOrTheDriver)
{
    EXPECT_EQ(layerFormatForName("a/b.GPKG")->driver, "GPKG");
    EXPECT_EQ(layerFormatForName("b.shp")->driver, "ESRI Shapefile");
    EXPECT_EQ(layerFormatForName("b.json")->driver, "GeoJSON");
    EXPECT_EQ(layerFormatForName("b.mif")->datasetOptions, std::vector<std::string>{"FORMAT=MIF"});
    EXPECT_TRUE(layerFormatForName("b.csv")->lineTable);
    EXPECT_FALSE(layerFormatForName("b.txt"));
    EXPECT_FALSE(layerFormatForName("a.gpkg/b"));
    EXPECT_EQ(layerFormatForDriver("gpkg")->driver, "GPKG");
    EXPECT_EQ(layerFormatForDriver("ESRI Shapefile")->driver, "ESRI Shapefile");
    EXPECT_FALSE(layerFormatForDriver("GTiff")); // rasters hold no lines
    EXPECT_FALSE(layerFormatForDriver("NoSuchDriver"));
    EXPECT_TRUE(readsAsLayer("x.tsv"));
    EXPECT_FALSE(readsAsLayer("x.txt"));
}

} // namespace
} // namespace vesk

namespace vesk {
namespace {

TEST(ShortFieldNames, MeasuresReadInTenCharacters)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Integration [HH]", "INThh"},
        {"Integration [HH] R3", "INThhR3"},
        {"Control", "CTRL"},
        {"Controllability", "CTRB"},
        {"RA [Penn] R12", "RApnR12"},
        {"T1024 Integration R1200 metric", "TINTR1200"},
        {"T1024 Choice [Segment Length Wgt] R400 metric", "TCHwR400"},
        {"T1024 Total Segment Length R400 metric", "TTWR400"},
        {"T1024 Node Count R3 step", "TNCR3s"},
        {"T8 Mean Depth R1.50", "TMDR1_50a"},
        {"Angular Connectivity", "ACONN"},
        {"Access", ""}, // short already
        {"Name", ""}, // not a measure
        {"T1024 Integration R123456 metric", ""}, // too long even so
        {"Integration [HH] R3 furlongs", ""},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(shortFieldName(name), expected) << name;
    EXPECT_TRUE(sameStoredName("Integration__HH_", "Integration [HH]"));
    EXPECT_TRUE(sameStoredName("inthhr3", "INThhR3"));
    EXPECT_FALSE(sameStoredName("Integration [HH] R3", "Integration [HH]"));
}

} // namespace
} // namespace vesk

namespace vesk {
namespace {

// A GeoPackage keeps the source's ids only where they can be its own: one line per
// feature, every id distinct and a real one.
TEST(SourceFeatureIds, AreKeptAsIdsOnlyWhereTheyCanBe)
{
    const struct {
        std::vector<std::size_t> rows;
        std::vector<long long> ids;
        std::vector<long long> kept;
    } cases[] = {
        {{0, 1}, {5, 7}, {5, 7}}, {{0, 0}, {5, 7}, {}}, // a feature of two lines
        {{0, 1}, {5, 5}, {}}, // ids a driver gave twice
        {{0, 1}, {-1, 3}, {}}, // "no id"
        {{0, 9}, {5, 7}, {}}, // a line of no feature
    };
    for (const auto &c : cases) {
        LayerOutput layer;
        layer.lines.resize(2);
        layer.sourceRow = c.rows;
        addSourceFeatureIds(layer, c.ids);
        EXPECT_EQ(layer.fids, c.kept);
        ASSERT_EQ(layer.results.size(), 1u);
        EXPECT_EQ(layer.results[0].name, "SourceFID");
        EXPECT_EQ(layer.results[0].values[0], static_cast<double>(c.ids[c.rows[0]]));
    }
}

} // namespace
} // namespace vesk
