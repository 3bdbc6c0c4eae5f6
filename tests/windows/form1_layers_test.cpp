#include "form1_test_fixture.h"

#include "analysis/axial_measures.h"
#include "export/measure_records.h"
#include "geometry/junction_finder.h"
#include "io/layer_reader.h"
#include "layer_fixtures.h"
#include "windows/result_window.h"
#include "written_measures.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>

namespace vesk::test {
namespace {

class Form1LayersTest : public Form1Test
{
protected:
    void SetUp() override
    {
        Form1Test::SetUp();
        // Three streets on the British grid, 200 m square: High St across the middle,
        // Cross Rd down the middle, the Mews to the right.
        writeFixtureLayer(path("roads.gpkg"), "GPKG", "roads", "Line String", 27700,
                          {{"LINESTRING (529000 181000,529200 181000)", "High St"},
                           {"LINESTRING (529100 180900,529100 181100)", "Cross Rd"},
                           {"LINESTRING (529150 180950,529150 181050)", "Mews"}});
        form->ui().Check1->setChecked(true); // no menu messages
    }

    std::string path(const char *name) const { return folder.filePath(QString::fromLatin1(name)).toStdString(); }

    QTemporaryDir folder;
};

TEST_F(Form1LayersTest, AnImportedMapFillsTheWindowAndGoesBackOnItsCoordinatesWithTheScores)
{
    drawLines({{300, 1500, 3000, 1500}});
    dialogs.chooseOpen(QString::fromStdString(path("roads.gpkg"))).answerYes();
    form->mnuImportLines_Click();
    // The open dialog, then the replace question.
    ASSERT_EQ(dialogs.titles(), (QStringList{"", "Importing Lines"}));

    // The window's picture: plain white, as large as the window.
    const int border = form->ui().Picture1->borderPixels();
    const QSize window(form->ui().Picture1->widthTwips() / 15 - 2 * border,
                       form->ui().Picture1->heightTwips() / 15 - 2 * border);
    EXPECT_EQ(form->ui().Picture1->picture().size(), window);
    EXPECT_EQ(form->ui().Picture1->picture().pixel(0, 0), White);

    // The 200 m square fills the shorter side less a 15 pixel margin, centred, y down.
    const double side = std::min(window.width(), window.height()) * 15.0 - 2 * 225;
    const double scale = side / 200;
    const double left = (window.width() * 15.0 - side) / 2, top = (window.height() * 15.0 - side) / 2;
    const auto x = [&](double world) { return static_cast<float>(left + (world - 529000) * scale); };
    const auto y = [&](double world) { return static_cast<float>(top + (181100 - world) * scale); };
    const ProjectState &s = form->state();
    EXPECT_EQ(s.Lines, (std::vector<AxialLine>{{x(529000), y(181000), x(529200), y(181000)},
                                               {x(529100), y(180900), x(529100), y(181100)},
                                               {x(529150), y(180950), x(529150), y(181050)}}));
    EXPECT_EQ(form->ui().Text1->text(), QStringLiteral(" 3"));
    // High St drawn in black across the white map, within a pixel of where it lies.
    const auto blackNear = [&](float xTwips, float yTwips) {
        for (int d : {-15, 0, 15})
            if (mapPixel(xTwips, yTwips + d) == Black)
                return true;
        return false;
    };
    EXPECT_TRUE(blackNear(x(529050), y(181000)));
    EXPECT_FALSE(blackNear(x(529050), y(181050)));

    // Analysed, one line drawn by hand, then saved: the imported lines keep their
    // coordinates, names and CRS; the new one is placed back through the import.
    form->Command3_Click();
    const std::vector<float> scores = s.LineAccess;
    ASSERT_EQ(scores.size(), 3u);
    drawLines({{x(529020), y(181080), x(529020), y(180920)}});
    dialogs.clearShown();
    dialogs.chooseSave(QString::fromStdString(path("scored")));
    form->mnuLinesMeasures_Click();
    EXPECT_EQ(dialogs.shown().size(), 1u); // the save dialog alone: nothing went wrong

    const LayerReadResult saved = readLayerLines(path("scored.gpkg"));
    ASSERT_EQ(saved.error(), "");
    ASSERT_EQ(saved->lines.size(), 4u);
    const std::vector<PreciseLine> imported = {
        {529000, 181000, 529200, 181000}, {529100, 180900, 529100, 181100}, {529150, 180950, 529150, 181050}};
    EXPECT_EQ(std::vector<PreciseLine>(saved->lines.begin(), saved->lines.begin() + 3), imported);
    const PreciseLine drawn = saved->lines[3];
    for (auto [got, want] :
         {std::pair{drawn.x1, 529020.0}, {drawn.y1, 181080.0}, {drawn.x2, 529020.0}, {drawn.y2, 180920.0}})
        EXPECT_NEAR(got, want, 7.5 / scale); // the mouse moves by whole pixels
    EXPECT_TRUE(sameCrs(saved->crsWkt, crsOfEpsg(27700)));
    const AttributeColumn *names = saved->attributes.find("Name");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->values, (std::vector<AttributeValue>{std::string("High St"), std::string("Cross Rd"),
                                                          std::string("Mews"), std::monostate{}}));
    // The scores of the last analysis: it covered the three imported lines only.
    EXPECT_EQ(saved->attributes.find("Access"), nullptr);
}

// A project keeps the imported layer's features: reopened in a new session, its
// lines still go out with their source features' attributes and ids.
TEST_F(Form1LayersTest, AReopenedProjectStillWritesTheSourceFeatures)
{
    dialogs.chooseOpen(QString::fromStdString(path("roads.gpkg")));
    form->mnuImportLines_Click();
    ASSERT_EQ(form->state().LineCount(), 3);
    drawLines({{300, 300, 3000, 300}});
    dialogs.chooseSave(QString::fromStdString(path("town")));
    form->mnuSaveProjectAs_Click();

    form.reset();
    form = std::make_unique<Form1>(dialogs, Form1::Startup::NoSplash);
    form->showAfterSplash();
    dialogs.chooseOpen(QString::fromStdString(path("town.gpkg")));
    form->mnuOpenProject_Click();
    ASSERT_EQ(form->state().LineCount(), 4);
    form->Command3_Click();
    dialogs.clearShown();
    dialogs.chooseSave(QString::fromStdString(path("reopened")));
    form->mnuLinesMeasures_Click();
    EXPECT_EQ(dialogs.shown().size(), 1u); // the save dialog alone

    const LayerReadResult saved = readLayerLines(path("reopened.gpkg"));
    ASSERT_EQ(saved.error(), "");
    ASSERT_EQ(saved->lines.size(), 4u);
    const AttributeColumn *names = saved->attributes.find("Name");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->values, (std::vector<AttributeValue>{std::string("High St"), std::string("Cross Rd"),
                                                          std::string("Mews"), std::monostate{}}));
    const AttributeColumn *ids = saved->attributes.find("SourceFID");
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->values, (std::vector<AttributeValue>{1LL, 2LL, 3LL, std::monostate{}}));
}

// An imported map is worked out on its lines as read, in double precision: its
// junctions and measures are those of the batch tool's --double on the file,
// whatever the window's fit, and All Measures writes them on the map's ground,
// as CSV or as a layer by the name's extension.
TEST_F(Form1LayersTest, AnImportedMapIsAnalysedOnItsGroundAndItsMeasuresGoOutThere)
{
    // Streets that stop a hundredth of a millimetre short of others: squeezed
    // into the window's float twips they would touch.
    std::vector<PreciseLine> world;
    for (int i = 0; i < 12; ++i) {
        const double x = 529000 + 40 * i, y = 181000 + 3 * i;
        world.push_back({x, y, x + 30, y});
        world.push_back({x + 15, y + 0.00001, x + 5, y + 65});
    }
    world.push_back({529000, 181060, 529480, 181060}); // a spine across them all
    std::vector<FixtureFeature> streets;
    for (const PreciseLine &l : world)
        streets.push_back({QStringLiteral("LINESTRING (%1 %2,%3 %4)")
                               .arg(l.x1, 0, 'g', 17)
                               .arg(l.y1, 0, 'g', 17)
                               .arg(l.x2, 0, 'g', 17)
                               .arg(l.y2, 0, 'g', 17)
                               .toStdString(),
                           ""});
    writeFixtureLayer(path("ends.gpkg"), "GPKG", "ends", "Line String", 27700, streets);
    dialogs.chooseOpen(QString::fromStdString(path("ends.gpkg")));
    form->mnuImportLines_Click();
    ASSERT_EQ(form->state().LineCount(), 25);

    const std::vector<Junction> onTheGround = findJunctionsPrecise(world);
    ASSERT_NE(findJunctions(form->state().Lines).size(), onTheGround.size())
        << "the fixture shows what the window's twips would lose";
    form->Command3_Click();
    ASSERT_EQ(form->state().JunctionCount(), static_cast<int>(onTheGround.size()));
    for (std::size_t k = 0; k < onTheGround.size(); ++k) {
        EXPECT_EQ(form->state().Junctions[k].firstLine, onTheGround[k].firstLine);
        EXPECT_EQ(form->state().Junctions[k].secondLine, onTheGround[k].secondLine);
    }

    // All Measures as CSV: what the batch tool writes of the file, to the byte.
    ResultWindow *window = form->ui().Form3;
    ASSERT_TRUE(window);
    dialogs.clearShown();
    dialogs.chooseSave(QString::fromStdString(path("measures.csv")));
    window->mnuAllMeasures->trigger();
    QFile csv(QString::fromStdString(path("measures.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
#ifdef VESK_CLI_PATH
    QProcess tool;
    tool.start(QStringLiteral(VESK_CLI_PATH),
               {"measures", QString::fromStdString(path("ends.gpkg")), "--double", "--radius", "n,3", "--choice", "-q",
                "-o", QString::fromStdString(path("cli.csv"))});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QFile cli(QString::fromStdString(path("cli.csv")));
    ASSERT_TRUE(cli.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), cli.readAll());
#endif
    // Its numbers are those of the measures worked out on the ground.
    MeasureOptions options;
    options.radii = {3};
    options.choice = ChoiceRule::OneRandomPath;
    const MeasureTable expected = axialMeasures(world, onTheGround, options);
    const LayerReadResult back = readLayerLines(path("measures.csv"));
    ASSERT_EQ(back.error(), "");
    EXPECT_EQ(back->lines, world);
    for (const char *measure : {"Connectivity", "Integration [HH]"}) {
        const AttributeColumn *column = back->attributes.find(measure);
        ASSERT_NE(column, nullptr) << measure;
        for (std::size_t i = 0; i < world.size(); ++i) {
            const AttributeValue &value = column->values[i];
            const double number =
                std::holds_alternative<long long>(value) ? double(std::get<long long>(value)) : std::get<double>(value);
            EXPECT_NEAR(number, expected.column(measure)->values[i], 1e-6) << measure << " of line " << i + 1;
        }
    }

    // As layers: lines and junction points on the map's ground, in its CRS.
    dialogs.chooseSave(QString::fromStdString(path("lines.gpkg")));
    window->mnuAllMeasures->trigger();
    const LayerReadResult lines = readLayerLines(path("lines.gpkg"));
    ASSERT_EQ(lines.error(), "");
    EXPECT_EQ(lines->lines, world);
    EXPECT_TRUE(sameCrs(lines->crsWkt, crsOfEpsg(27700)));
    ASSERT_NE(lines->attributes.find("Integration [HH]"), nullptr);
    EXPECT_NE(lines->attributes.find("Choice"), nullptr);

    form->Command4_Click();
    ASSERT_TRUE(form->ui().Form4);
#ifdef VESK_CLI_PATH
    // The junctions' All Measures as the batch tool writes them of the file, the
    // features of their lines named.
    dialogs.chooseSave(QString::fromStdString(path("junctions.csv")));
    form->ui().Form4->mnuAllMeasures->trigger();
    QProcess nodesTool;
    nodesTool.start(QStringLiteral(VESK_CLI_PATH),
                    {"measures", QString::fromStdString(path("ends.gpkg")), "--nodes", "--double", "--radius", "n,3",
                     "--choice", "-q", "-o", QString::fromStdString(path("cli-junctions.csv"))});
    ASSERT_TRUE(nodesTool.waitForFinished(60000));
    ASSERT_EQ(nodesTool.exitCode(), 0) << nodesTool.readAllStandardError().toStdString();
    QFile windowNodes(QString::fromStdString(path("junctions.csv")));
    QFile cliNodes(QString::fromStdString(path("cli-junctions.csv")));
    ASSERT_TRUE(windowNodes.open(QIODevice::ReadOnly));
    ASSERT_TRUE(cliNodes.open(QIODevice::ReadOnly));
    const QByteArray written = windowNodes.readAll();
    EXPECT_TRUE(written.startsWith("x,y,FirstLine,SecondLine,FirstFID,SecondFID,"));
    EXPECT_EQ(written, cliNodes.readAll());
#endif
    dialogs.chooseSave(QString::fromStdString(path("junctions.shp")));
    form->ui().Form4->mnuAllMeasures->trigger();
    const FixtureLayerSummary points = readFixtureLayer(path("junctions.shp"));
    EXPECT_EQ(points.geometryTypes, std::vector<std::string>(onTheGround.size(), "POINT"));
    EXPECT_TRUE(sameCrs(points.crsWkt, crsOfEpsg(27700)));
    EXPECT_NE(std::find(points.fields.begin(), points.fields.end(), "FirstLine"), points.fields.end());
    for (const auto &shown : dialogs.shown())
        EXPECT_NE(shown.kind, ScriptedDialogs::Kind::FileError) << shown.text.toStdString();
}

// A picture opened as the base map stays under imported lines when the user
// says so; otherwise they go on a plain white map.
// A layer in degrees comes in on metres of its UTM zone, and the user is told so.
TEST_F(Form1LayersTest, AMapInDegreesIsImportedInMetres)
{
    writeFixtureLayer(
        path("world.geojson"), "GeoJSON", "world", "Line String", 4326,
        {{"LINESTRING (-0.1 51,-0.09 51)", "High St"}, {"LINESTRING (-0.095 50.995,-0.095 51.005)", "Cross Rd"}});
    dialogs.chooseOpen(QString::fromStdString(path("world.geojson")));
    form->mnuImportLines_Click();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith("the map is in degrees; its lines were projected to UTM zone 30N"))
        << dialogs.shown()[1].text.toStdString();
    EXPECT_EQ(form->state().LineCount(), 2);
    // Its measures go out on that ground: High St is about 700 m long.
    form->Command3_Click();
    dialogs.chooseSave(QString::fromStdString(path("measured.gpkg")));
    form->mnuLinesMeasures_Click();
    const LayerReadResult saved = readLayerLines(path("measured.gpkg"));
    ASSERT_EQ(saved.error(), "");
    EXPECT_TRUE(sameCrs(saved->crsWkt, crsOfEpsg(32630)));
    const AttributeColumn *length = saved->attributes.find("Line Length");
    ASSERT_NE(length, nullptr);
    EXPECT_NEAR(numberOf(length->values[0]), 700, 5);
}

TEST_F(Form1LayersTest, AnImportKeepsTheBaseMapPictureWhenAsked)
{
    QImage green(400, 300, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString picture = folder.filePath(QStringLiteral("base.bmp"));
    ASSERT_TRUE(green.save(picture));
    dialogs.chooseOpen(picture);
    form->mnuOpen_Click();
    const QRgb Green = 0xff00ff00u;
    ASSERT_EQ(form->ui().Picture1->image().pixel(5, 5), Green);

    const QString roads = QString::fromStdString(path("roads.gpkg"));
    dialogs.chooseOpen(roads).answerYes();
    form->mnuImportLines_Click();
    EXPECT_EQ(
        dialogs.shown().back().text,
        QStringLiteral("Keep the base map picture under the imported lines? (No puts them on a plain white map.)"));
    EXPECT_EQ(form->state().LineCount(), 3);
    EXPECT_EQ(form->ui().Picture1->image().pixel(5, 5), Green);
    EXPECT_EQ(form->ui().Picture1->image().size(), green.size());

    // Imported again, No to the picture: white. A white map asks nothing.
    dialogs.chooseOpen(roads).answers({true, false});
    form->mnuImportLines_Click();
    EXPECT_EQ(form->ui().Picture1->image().pixel(5, 5), White);
    dialogs.clearShown();
    dialogs.chooseOpen(roads).answerYes();
    form->mnuImportLines_Click();
    EXPECT_EQ(dialogs.shown().size(), 2u) << "the open dialog and the replace question only";
}

TEST_F(Form1LayersTest, SavedScoresAreTheLastAnalysisAndABadFileChangesNothing)
{
    dialogs.chooseOpen(QString::fromStdString(path("roads.gpkg")));
    form->mnuImportLines_Click();
    form->Command3_Click();
    dialogs.chooseSave(QString::fromStdString(path("scored.shp")));
    form->mnuLinesMeasures_Click();
    const LayerReadResult saved = readLayerLines(path("scored.shp"));
    ASSERT_EQ(saved.error(), "");
    const AttributeColumn *access = saved->attributes.find("Access");
    ASSERT_NE(access, nullptr);
    ASSERT_EQ(access->values.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::get<double>(access->values[i]), static_cast<double>(form->state().LineAccess[i]));

    writeFixtureLayer(path("stops.gpkg"), "GPKG", "stops", "Point", 0, {{"POINT (1 1)", "stop"}});
    const std::vector<AxialLine> before = form->state().Lines;
    dialogs.clearShown();
    dialogs.chooseOpen(QString::fromStdString(path("stops.gpkg")));
    form->mnuImportLines_Click();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].kind, ScriptedDialogs::Kind::FileError);
    EXPECT_EQ(dialogs.shown()[1].text,
              QString::fromStdString(path("stops.gpkg") + ": no layer of lines (layers: stops (Point))"));
    EXPECT_EQ(form->state().Lines, before);
}

TEST_F(Form1LayersTest, LinesWithMeasuresCarryEveryMeasureOnTheLayersUnitsAndAskBeforeReplacing)
{
    // Two streets across, two down through both, a lane down from the upper street only:
    //   0 South Rd  (y 181000)   neighbours 2, 3
    //   1 North Rd  (y 181050)   neighbours 2, 3, 4
    //   2 West St, 3 East St     neighbours 0, 1
    //   4 Lane                   neighbour 1
    writeFixtureLayer(path("grid.gpkg"), "GPKG", "grid", "Line String", 27700,
                      {{"LINESTRING (529000 181000,529200 181000)", "South Rd"},
                       {"LINESTRING (529000 181050,529200 181050)", "North Rd"},
                       {"LINESTRING (529050 180950,529050 181100)", "West St"},
                       {"LINESTRING (529100 180950,529100 181100)", "East St"},
                       {"LINESTRING (529150 181020,529150 181100)", "Lane"}});
    dialogs.chooseOpen(QString::fromStdString(path("grid.gpkg")));
    form->mnuImportLines_Click();
    form->Command3_Click();
    dialogs.chooseSave(QString::fromStdString(path("measured")));
    form->mnuLinesMeasures_Click();

    const LayerReadResult saved = readLayerLines(path("measured.gpkg"));
    ASSERT_EQ(saved.error(), "");
    ASSERT_EQ(saved->lines.size(), 5u);
    const auto column = [&](const char *name) {
        const AttributeColumn *found = saved->attributes.find(name);
        std::vector<double> values;
        if (found)
            for (const AttributeValue &v : found->values)
                values.push_back(test::numberOf(v));
        return values;
    };
    // Worked by hand. South Rd reaches West and East St in one step, North Rd in two
    // and the Lane in three: TD 7 over 5 lines, mean depth 7/4. Lengths are metres of
    // the layer, not twips of the window.
    EXPECT_EQ(column("Connectivity"), (std::vector<double>{2, 3, 2, 2, 1}));
    EXPECT_EQ(column("Node Count"), (std::vector<double>{5, 5, 5, 5, 5}));
    EXPECT_EQ(column("Total Depth"), (std::vector<double>{7, 5, 6, 6, 8}));
    EXPECT_EQ(column("Mean Depth"), (std::vector<double>{1.75, 1.25, 1.5, 1.5, 2}));
    EXPECT_EQ(column("Line Length"), (std::vector<double>{200, 200, 150, 150, 80}));
    EXPECT_EQ(column("Access").size(), 5u);

    // Every other column as the measures of the same lines give it, under the same names.
    std::vector<PreciseLine> world = saved->lines;
    MeasureOptions options;
    options.radii = {3};
    options.choice = ChoiceRule::OneRandomPath;
    const MeasureTable table = axialMeasures(world, form->state().Junctions, options);
    ASSERT_NE(table.column("Integration [HH] R3"), nullptr);
    ASSERT_NE(table.column("Choice [Norm]"), nullptr);
    for (const MeasureColumn &expected : table.columns) {
        SCOPED_TRACE(expected.name);
        // A float goes out as its shortest decimal, not as the double it widens to;
        // an undefined value as null.
        const std::vector<double> got = column(expected.name.c_str());
        ASSERT_EQ(got.size(), expected.values.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const double want = test::measureAsWritten(expected.values[i], expected.kind == MeasureColumn::Kind::Count);
            EXPECT_TRUE(test::sameMeasure(got[i], want)) << "line " << i + 1 << ": " << got[i] << " for " << want;
        }
    }

    // Saving over it asks first; No leaves the file alone.
    QFile::resize(QString::fromStdString(path("measured.gpkg")), 0);
    dialogs.clearShown();
    dialogs.chooseSave(QString::fromStdString(path("measured"))).refuseReplace().cancelSave();
    form->mnuLinesMeasures_Click();
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[1].kind, ScriptedDialogs::Kind::Replace);
    EXPECT_EQ(dialogs.shown()[1].fileName, QString::fromStdString(path("measured.gpkg")));
    EXPECT_EQ(QFileInfo(QString::fromStdString(path("measured.gpkg"))).size(), 0);
    // Yes replaces it.
    dialogs.chooseSave(QString::fromStdString(path("measured"))).allowReplace();
    form->mnuLinesMeasures_Click();
    const LayerReadResult replaced = readLayerLines(path("measured.gpkg"));
    ASSERT_EQ(replaced.error(), "");
    EXPECT_EQ(replaced->lines.size(), 5u);
    EXPECT_NE(replaced->attributes.find("Choice"), nullptr);

    // A line drawn since the junctions were found: the lines and scores only.
    drawLines({{300, 300, 600, 600}});
    dialogs.chooseSave(QString::fromStdString(path("drawn.gpkg")));
    form->mnuLinesMeasures_Click();
    const LayerReadResult drawn = readLayerLines(path("drawn.gpkg"));
    ASSERT_EQ(drawn.error(), "");
    EXPECT_EQ(drawn->lines.size(), 6u);
    EXPECT_EQ(drawn->attributes.find("Mean Depth"), nullptr);
    EXPECT_NE(drawn->attributes.find("Name"), nullptr);
}

TEST_F(Form1LayersTest, AccessGoesOutOnlyWithTheLinesItWasWorkedOutFor)
{
    const AxialLine a{300, 1500, 3000, 1500}, b{1500, 600, 1500, 4500}, c{300, 3600, 3000, 3600},
        d{2400, 600, 2400, 4500};
    const struct {
        const char *what;
        std::function<void()> change;
        bool access;
    } cases[] = {
        {"as analysed", [] {}, true},
        {"the last line undone", [&] { form->mnuUndo_Click(); }, false},
        {"undone and another drawn in its place",
         [&] {
             form->mnuUndo_Click();
             drawLines({d});
         },
         false},
        {"undone and drawn again where it was",
         [&] {
             form->mnuUndo_Click();
             drawLines({c});
         },
         true},
        {"the first deleted by the line check",
         [&] {
             dialogs.answers({false, true, true, true});
             form->Command1_Click();
         },
         false},
    };
    int saves = 0;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        form->Command5_Click();
        drawLines({a, b, c});
        form->Command3_Click();
        const std::vector<float> analysed = form->state().LineAccess;
        ASSERT_EQ(analysed.size(), 3u);
        k.change();

        const std::string file = path(("saved" + std::to_string(++saves) + ".gpkg").c_str());
        dialogs.chooseSave(QString::fromStdString(file));
        form->mnuLinesMeasures_Click();
        const LayerReadResult saved = readLayerLines(file);
        ASSERT_EQ(saved.error(), "");
        ASSERT_EQ(saved->lines.size(), form->state().Lines.size());
        const AttributeColumn *access = saved->attributes.find("Access");
        if (!k.access) {
            EXPECT_EQ(access, nullptr) << "values of other lines";
            continue;
        }
        ASSERT_NE(access, nullptr);
        ASSERT_EQ(access->values.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(std::get<double>(access->values[i]), static_cast<double>(analysed[i]));
    }
}

} // namespace
} // namespace vesk::test

namespace vesk::test {
namespace {

TEST_F(Form1LayersTest, AGeoreferencedBaseMapLiesUnderAnImportedMapOrGivesADrawingItsGround)
{
    // A red square of 100 m, 1 m pixels, over the west half of the roads.
    writeFixtureRaster(path("west.tif"), 100, 100, 255, 0, 0, 529000, 181050, 1.0, 27700);

    // Under an imported map: where its ground lies in the map window.
    dialogs.chooseOpen(QString::fromStdString(path("roads.gpkg")));
    form->mnuImportLines_Click();
    const std::vector<AxialLine> imported = form->state().Lines;
    dialogs.chooseOpen(QString::fromStdString(path("west.tif")));
    form->mnuOpenBaseMap_Click();
    EXPECT_EQ(form->state().Lines, imported);
    // High St's west end (529000) and Cross Rd (529100) bound the red square across;
    // it reaches from 181050 down to 180950.
    const AxialLine &high = imported[0], &cross = imported[1];
    const float inside = (high.x1 + cross.x1) / 2, outside = cross.x1 + (cross.x1 - high.x1) / 2;
    const float northOfHigh = high.y1 - (cross.y1 - high.y1) / 4; // 181025
    EXPECT_EQ(form->ui().Picture1->picture().pixel(qRound(inside / 15), qRound(northOfHigh / 15)), Red);
    EXPECT_EQ(form->ui().Picture1->picture().pixel(qRound(outside / 15), qRound(northOfHigh / 15)), White);
    // The lines are drawn over it, within a pixel of where they lie.
    EXPECT_TRUE(mapPixel(inside, high.y1 - 15) == Black || mapPixel(inside, high.y1) == Black
                || mapPixel(inside, high.y1 + 15) == Black);

    // A drawing of its own takes the picture's ground, one pixel to the pixel.
    form->Command5_Click();
    form = std::make_unique<Form1>(dialogs, Form1::Startup::NoSplash);
    form->showAfterSplash();
    form->ui().Check1->setChecked(true);
    dialogs.chooseOpen(QString::fromStdString(path("west.tif")));
    form->mnuOpenBaseMap_Click();
    EXPECT_EQ(form->ui().Picture1->picture().size(), QSize(100, 100));
    drawLines({{150, 300, 1350, 300}, {300, 150, 300, 1350}});
    dialogs.chooseSave(QString::fromStdString(path("drawn.gpkg")));
    form->mnuLinesMeasures_Click();
    const LayerReadResult drawn = readLayerLines(path("drawn.gpkg"));
    ASSERT_EQ(drawn.error(), "");
    // 10 pixels in, 20 down: 529010, 181030 on the ground.
    EXPECT_EQ(drawn->lines[0], (PreciseLine{529010, 181030, 529090, 181030}));
    EXPECT_TRUE(sameCrs(drawn->crsWkt, crsOfEpsg(27700)));

    // A picture with no place on the ground is named and changes nothing.
    QImage plain(20, 20, QImage::Format_RGB32);
    plain.fill(Qt::green);
    ASSERT_TRUE(plain.save(QString::fromStdString(path("plain.png"))));
    dialogs.chooseOpen(QString::fromStdString(path("plain.png")));
    form->mnuOpenBaseMap_Click();
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().back().contains(QStringLiteral("no georeference")))
        << dialogs.texts().back().toStdString();
    EXPECT_EQ(form->ui().Picture1->picture().size(), QSize(100, 100));
}

} // namespace
} // namespace vesk::test
