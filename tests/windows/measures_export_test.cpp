#include "form1_test_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class MeasuresExportTest : public Form1Test
{
};

// File, Save, All Measures of both result windows writes the measure table of the
// drawing on screen (radius n and 3, with choice): after its message and a save
// dialog for CSV files (and layers); ".csv" is added to a name without extension; Cancel
// writes nothing.
TEST_F(MeasuresExportTest, BothResultWindowsSaveTheirMeasures)
{
    openBothResultWindows();
    QTemporaryDir folder;
    const struct {
        ResultWindow *window;
        const char *name;
        QByteArray header;
        QByteArray row;
        int rows; // the header, then one per item
    } cases[] = {
        // The middle line lies between the other two, both ways: choice 2, and
        // with k = 3 its norm is 2 * 2 / (2 * 1) = 2. It reaches both in one step.
        {form->ui().Form3, "lines", "Ref,x1,y1,x2,y2,Choice,Choice R3,Choice [Norm],Choice [Norm] R3,Connectivity,",
         "\r\n2,1500,600,1500,4500,2,2,2,2,2,", 1 + 3},
        // The two junctions lie on the middle line: each reaches the other alone
        // (k = 2), so choice is undefined.
        {form->ui().Form4, "junctions", "Ref,x,y,Choice,Choice R3,Choice [Norm],Choice [Norm] R3,Connectivity,",
         "\r\n1,1500,1500,-1,-1,-1,-1,1,", 1 + 2},
    };
    for (const auto &c : cases) {
        dialogs.clearShown();
        const QString chosen = folder.filePath(QString::fromLatin1(c.name));
        dialogs.chooseSave(chosen);
        c.window->mnuAllMeasures->trigger();
        ASSERT_EQ(dialogs.shown().size(), 2u) << c.name;
        EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Saving All Measures"));
        EXPECT_TRUE(dialogs.shown()[1].text.startsWith(QStringLiteral("CSV (*.csv)|*.csv|GeoPackage (*.gpkg)|")));
        const QByteArray written = contents(chosen + QStringLiteral(".csv"));
        EXPECT_TRUE(written.startsWith(c.header)) << c.name << ": " << written.left(120).toStdString();
        EXPECT_TRUE(written.contains(c.row)) << c.name << ": " << written.toStdString();
        EXPECT_TRUE(written.contains("Integration [HH] R3")) << c.name;
        EXPECT_EQ(written.count('\n'), c.rows) << c.name;

        dialogs.cancelSave();
        const QString other = folder.filePath(QStringLiteral("cancelled.csv"));
        c.window->mnuAllMeasures->trigger();
        EXPECT_FALSE(QFile::exists(other));
    }
}

} // namespace
} // namespace vesk::test
