// A project file: the drawing comes back to the bit, an imported map's lines lie
// on the ground in its CRS for GIS tools, and a file that is no project is named.

#include "io/layer_reader.h"
#include "io/project_file.h"
#include "layer_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;

class ProjectFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("vesk-project-file-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    std::string path(const char *name) const { return (m_folder / name).string(); }

    fs::path m_folder;
};

const char *const BritishGrid =
    R"(PROJCS["OSGB 1936 / British National Grid",GEOGCS["OSGB 1936",DATUM["OSGB_1936",SPHEROID["Airy 1830",6377563.396,299.3249646]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],PARAMETER["latitude_of_origin",49],PARAMETER["central_meridian",-2],PARAMETER["scale_factor",0.9996012717],PARAMETER["false_easting",400000],PARAMETER["false_northing",-100000],UNIT["metre",1],AUTHORITY["EPSG","27700"]])";

TEST_F(ProjectFileTest, ADrawingAndAnImportedMapComeBackExactly)
{
    ProjectFile drawn;
    drawn.lines = {{300, 1500, 3000, 1500}, {1007.53125f, 99.2f, 2e3f, 8000.125f}};
    drawn.unlinks = {{1500.25, 1500}};
    drawn.settings = {{"baseMap", "/maps/town.png"}, {"snapToLines", "1"}};

    ProjectFile imported = drawn;
    imported.placement = MapPlacement{0.5, 530000, 185000, 150, 150};
    imported.crsWkt = BritishGrid;
    imported.worldLines = {{530000.123456, 184700.5, 531350.25, 184700.5}, imported.placement->toWorld(drawn.lines[1])};

    for (const ProjectFile *project : {&drawn, &imported}) {
        const std::string file = path(project->placement ? "imported.gpkg" : "drawn.gpkg");
        ASSERT_EQ(writeProjectFile(file, *project).error(), "");
        const Result<ProjectFile> read = readProjectFile(file);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->lines, project->lines);
        EXPECT_EQ(read->unlinks, project->unlinks);
        EXPECT_EQ(read->settings, project->settings);
        EXPECT_EQ(read->placement.has_value(), project->placement.has_value());
        EXPECT_EQ(read->worldLines, project->worldLines);

        // What a GIS program sees.
        const LayerReadResult layer = readLayerLines(file, "lines");
        ASSERT_EQ(layer.error(), "");
        if (project->placement) {
            EXPECT_EQ(layer->lines, project->worldLines);
            EXPECT_NE(layer->crsWkt.find("British"), std::string::npos);
        } else {
            // Twips with y pointing up, so the map stands the right way up.
            EXPECT_EQ(layer->lines[0], (PreciseLine{300, -1500, 3000, -1500}));
        }
    }
}

// The imported layer's features come back with their ids, kinds and nulls, and the
// row of every line; a line drawn since has none.
TEST_F(ProjectFileTest, AnImportedLayersFeaturesComeBackWithTheirRows)
{
    ProjectFile project;
    project.lines = {{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}, {300, 300, 900, 300}};
    project.placement = MapPlacement{0.5, 530000, 185000, 150, 150};
    project.crsWkt = BritishGrid;
    for (const AxialLine &l : project.lines)
        project.worldLines.push_back(project.placement->toWorld(l));
    project.sourceAttributes.columns = {
        {"Name", AttributeKind::Text, 20, 0, {std::string("High St"), std::monostate{}}},
        {"Lanes", AttributeKind::Integer, 0, 0, {2LL, 9000000000LL}},
        {"Width", AttributeKind::Real, 0, 0, {7.25, std::monostate{}}},
        {"fid", AttributeKind::Integer, 0, 0, {7LL, 8LL}}, // a Shapefile's field, not the GeoPackage's key
        {"vesk_source_fid", AttributeKind::Integer, 0, 0, {5LL, 6LL}}};
    project.sourceAttributes.rowCount = 2;
    project.sourceFeatureIds = {0, 41};
    project.sourceRowOfLine = {1, 0, ProjectFile::NoSourceRow};
    project.sourceLayerName = "roads";
    project.settings = {{"snapToLines", "1"}};

    ASSERT_EQ(writeProjectFile(path("source.gpkg"), project).error(), "");
    const Result<ProjectFile> read = readProjectFile(path("source.gpkg"));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->sourceRowOfLine, project.sourceRowOfLine);
    EXPECT_EQ(read->sourceFeatureIds, project.sourceFeatureIds);
    EXPECT_EQ(read->sourceLayerName, "roads");
    EXPECT_FALSE(read->sourceFromTable);
    EXPECT_EQ(read->settings, project.settings);
    // The column named as the ids' own field cannot be kept beside them.
    ASSERT_EQ(read->sourceAttributes.columns.size(), 4u);
    EXPECT_EQ(read->sourceAttributes.rowCount, 2u);
    for (std::size_t c = 0; c < 4; ++c) {
        const AttributeColumn &got = read->sourceAttributes.columns[c], &want = project.sourceAttributes.columns[c];
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.values, want.values) << got.name;
    }

    // A project of a drawing of its own has no source.
    ProjectFile drawn;
    drawn.lines = project.lines;
    ASSERT_EQ(writeProjectFile(path("drawn.gpkg"), drawn).error(), "");
    const Result<ProjectFile> plain = readProjectFile(path("drawn.gpkg"));
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_TRUE(plain->sourceRowOfLine.empty());
    EXPECT_TRUE(plain->sourceAttributes.columns.empty());
}

TEST_F(ProjectFileTest, AFileThatIsNoProjectOrCannotBeWrittenIsNamed)
{
    std::ofstream(path("text.gpkg")) << "not a GeoPackage\n";
    const Result<ProjectFile> text = readProjectFile(path("text.gpkg"));
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().rfind(path("text.gpkg") + ": ", 0), 0u) << text.error();

    ProjectFile project;
    project.lines = {{1, 2, 3, 4}};
    ASSERT_EQ(writeProjectFile(path("p.gpkg"), project).error(), "");
    // Nor over a GeoPackage of the user's other layers, which stays as it was.
    ASSERT_EQ(writeProjectFile(path("data.gpkg"), project).error(), "");
    test::addGeoPackageLayer(path("data.gpkg"), "roads", "Line String", {{"LINESTRING (0 0,1 1)", "High St"}});
    const std::string refused = writeProjectFile(path("data.gpkg"), ProjectFile{}).error();
    EXPECT_NE(refused.find("\"roads\""), std::string::npos) << refused;
    EXPECT_EQ(readLayerLines(path("data.gpkg"), "roads")->lines.size(), 1u);
    EXPECT_EQ(readProjectFile(path("data.gpkg"))->lines, project.lines);
    // A project over a project is replaced.
    EXPECT_EQ(writeProjectFile(path("p.gpkg"), project).error(), "");

    // Nor into a folder that does not exist, or over a folder.
    EXPECT_NE(writeProjectFile(path("missing/p.gpkg"), project).error(), "");
    fs::create_directory(path("folder.gpkg"));
    EXPECT_NE(writeProjectFile(path("folder.gpkg"), project).error(), "");
    // The project written before them reads back whole.
    const Result<ProjectFile> read = readProjectFile(path("p.gpkg"));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->lines, project.lines);
}

} // namespace
} // namespace vesk
