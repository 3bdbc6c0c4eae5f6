#include "form1_test_fixture.h"

#include "analysis/segment_measures.h"
#include "geometry/junction_finder.h"
#include "geometry/segment_map.h"
#include "io/layer_reader.h"
#include "layer_fixtures.h"
#include "windows/result_window.h"

#include <QCheckBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextEdit>

namespace vesk::test {
namespace {

class SegmentWindowTest : public Form1Test
{
protected:
    void SetUp() override
    {
        Form1Test::SetUp();
        form->ui().Check1->setChecked(true); // no menu messages
    }
    std::string path(const char *name) const { return folder.filePath(QString::fromLatin1(name)).toStdString(); }

    QTemporaryDir folder;
};

double numberOf(const AttributeValue &value)
{
    return std::holds_alternative<long long>(value) ? double(std::get<long long>(value)) : std::get<double>(value);
}

// An imported map analysed by segments: the window shows the colour map of angular
// integration, offers every measure, and saves the segments on the map's ground, in
// its CRS, with their streets' columns and the measures worked out on the ground.
TEST_F(SegmentWindowTest, AnImportedMapsSegmentsAreAnalysedOnItsGroundAndGoOutThere)
{
    const std::vector<PreciseLine> world{
        {529000, 181000, 529200, 181000}, {529100, 180900, 529100, 181100}, {529150, 180950, 529150, 181050}};
    writeFixtureLayer(path("roads.gpkg"), "GPKG", "roads", "Line String", 27700,
                      {{"LINESTRING (529000 181000,529200 181000)", "High St"},
                       {"LINESTRING (529100 180900,529100 181100)", "Cross Rd"},
                       {"LINESTRING (529150 180950,529150 181050)", "Mews"}});
    dialogs.chooseOpen(QString::fromStdString(path("roads.gpkg")));
    form->mnuImportLines_Click();
    ASSERT_EQ(form->state().LineCount(), 3);

    dialogs.clearShown();
    dialogs.answerSegments([](SegmentSettings &s) {
        s.radii = QStringLiteral("n, 80");
        s.choice = true;
    });
    form->ui().mnuSegments->trigger();
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    ResultWindow *window = form->ui().Form5;
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Angular Segment Analysis"));
    EXPECT_EQ(window->legend().measure, "T1024 Integration");
    EXPECT_FALSE(window->mnuAccessData->isEnabled()); // the line analysis's scores are not the segments'
    // The guidance speaks of the segments, though the junctions were found on the way.
    EXPECT_EQ(form->ui().Text3->toPlainText().toStdString(),
              "In the New Window, We Show the Angular Integration of Each Street Segment.");
    EXPECT_EQ(form->ui().Text5->toPlainText().toStdString(),
              "Each axial line is cut where it meets another; each piece is a segment");

    // High St is cut twice, Cross Rd and the Mews once each.
    const SegmentMap expectedMap = segmentsOfAxialMap(world, findJunctionsPrecise(world));
    ASSERT_EQ(expectedMap.size(), 7u);
    SegmentMeasureOptions options;
    options.radii = {SegmentRadiusN, 80};
    options.choice = true;
    const MeasureTable expected = segmentMeasures(expectedMap, options);

    // Colour Map Of lists the measures; one redraws the map with its legend.
    QMenu *measures = window->mnuColourMapOf->menu();
    ASSERT_TRUE(measures);
    emit measures->aboutToShow();
    QAction *choice = nullptr;
    for (QAction *a : measures->actions())
        if (a->text() == QStringLiteral("T1024 Choice R80.00 metric"))
            choice = a;
    ASSERT_TRUE(choice);
    choice->trigger();
    EXPECT_EQ(window->legend().measure, "T1024 Choice R80.00 metric");

    dialogs.chooseSave(QString::fromStdString(path("segments.gpkg")));
    window->mnuAllMeasures->trigger();
    const LayerReadResult back = readLayerLines(path("segments.gpkg"));
    ASSERT_EQ(back.error(), "");
    EXPECT_EQ(back->lines, expectedMap.segments);
    EXPECT_TRUE(sameCrs(back->crsWkt, crsOfEpsg(27700)));
    const AttributeColumn *name = back->attributes.find("Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::get<std::string>(name->values[6]), "Mews");
    for (const char *measure : {"T1024 Integration", "T1024 Choice R80.00 metric", "T1024 Node Count R80.00 metric"}) {
        const AttributeColumn *column = back->attributes.find(measure);
        ASSERT_NE(column, nullptr) << measure;
        for (std::size_t s = 0; s < expectedMap.size(); ++s)
            EXPECT_NEAR(numberOf(column->values[s]), expected.column(measure)->values[s], 1e-9)
                << measure << " of segment " << s + 1;
    }
    for (const auto &shown : dialogs.shown())
        EXPECT_NE(shown.kind, ScriptedDialogs::Kind::FileError) << shown.text.toStdString();
}

// Cancel changes nothing; radii that do not read, and a map of one line, are said
// so, and no window opens.
TEST_F(SegmentWindowTest, CancelAndUnreadableRadiiOpenNoWindow)
{
    drawLines({{300, 1500, 3000, 1500}});
    form->mnuSegments_Click();
    ASSERT_EQ(dialogs.titles(), QStringList{"Segment Analysis"});
    EXPECT_TRUE(dialogs.texts().front().startsWith("Draw or open an axial map first"));

    drawLines({{1500, 300, 1500, 3000}});
    dialogs.clearShown();
    dialogs.cancelSegments();
    form->mnuSegments_Click();
    EXPECT_FALSE(form->ui().Form5);

    dialogs.answerSegments([](SegmentSettings &s) { s.radii = QStringLiteral("n,far"); });
    form->mnuSegments_Click();
    EXPECT_FALSE(form->ui().Form5);
    EXPECT_TRUE(dialogs.texts().back().startsWith("The radii \"n,far\" do not read"))
        << dialogs.texts().back().toStdString();

    // The settings chosen last are offered again, and a map drawn in the window is
    // analysed in its twips: four segments round the crossing.
    dialogs.answerSegments([](SegmentSettings &s) { s.radii = QStringLiteral("n"); });
    form->mnuSegments_Click();
    ASSERT_TRUE(form->ui().Form5);
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("n,far"));
    EXPECT_EQ(form->ui().Form5->legend().measure, "T1024 Integration");
}

} // namespace
} // namespace vesk::test
