// Broken and hostile picture files opened as the base map and in the result
// windows: each loads, or shows one box naming the file and the reason and
// changes nothing at all.

#include "form1_test_fixture.h"

#include "layout_printers.h"
#include "picture_fixtures.h"
#include "windows/picture_store.h"
#include "windows/result_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>

namespace vesk::test {
namespace {

// A picture of the given size in one colour.
QImage plain(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Red follows x, green follows y and blue their product, each cut to its low 8 bits by "& 255", so
// any size gives valid colours. At (20, 15) the product is 300 and blue is 300 & 255 = 44.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x * y) & 255));
    return image;
}

// One row of the table that both tests walk through. An empty {} for loads is a default QSize,
// which is invalid, and the tests take that to mean "must be refused"; reason is then looked for
// in the error box. Rows that load leave reason empty because it isn't read for them.
struct HostileCase {
    const char *name;
    const char *file;
    // A function rather than stored bytes, so the pictures are encoded when a test writes the file
    // and not while this namespace-scope table is being initialised.
    std::function<QByteArray()> bytes;
    QSize loads; // the picture's size when it loads; invalid when refused
    const char *reason; // a part of the refusal's message
};

// Order matters a little: the rows run one after another in the same window, so a refused file is
// compared with what the row before it left. After "cut pixels.jpg" has loaded, the refused rows
// must leave that 200 x 150 picture in place.
const HostileCase hostileCases[] = {
    {"zero bytes", "empty.jpg", [] { return QByteArray(); }, {}, "the file is empty"},
    {"JPEG cut in its header",
     "cut head.jpg",
     [] { return encoded(gradient(200, 150), "JPEG").left(20); },
     {},
     "cannot be opened"},
    {"JPEG cut in its pixels", "cut pixels.jpg",
     [] {
         // Keeps the first 60 percent of the file. Multiplying before dividing keeps the integer
         // rounding below one byte. The header survives the cut, so the picture is expected to
         // load at its full 200 x 150.
         const QByteArray jpeg = encoded(gradient(200, 150), "JPEG");
         return jpeg.left(jpeg.size() * 6 / 10);
     },
     QSize(200, 150), ""},
    {"GIF cut short", "cut.gif", [] { return smallGif().left(20); }, {}, "cannot be opened"},
    {"BMP cut short",
     "cut.bmp",
     [] { return encoded(gradient(60, 40), "BMP").left(54 + 100); },
     {},
     "the file is cut short"},
    {"text named .jpg",
     "notes.jpg",
     [] { return QByteArray("x1,y1,x2,y2\r\n0,0,10,10\r\n"); },
     {},
     "not a JPEG, GIF, BMP or PNG picture"},
    {"BMP claiming 60000 x 60000", "huge.bmp", [] { return bmpHeaderOnly(60000, 60000); }, {}, "60000 x 60000"},
    {"larger than the screen", "big map.png",
     [] { return encoded(plain(QSize(2500, 1800), qRgb(40, 160, 90)), "PNG"); }, QSize(2500, 1800), ""},
};

class HostilePicturesTest : public Form1Test
{
protected:
    // Puts the case's bytes in the temporary folder under the case's own file name and returns the
    // full path. WriteOnly truncates, so the second result window can write the same names again.
    // The local QFile closes on return, which gets the bytes to disk before a command opens the
    // file.
    QString write(const HostileCase &c)
    {
        const QString file = folder.filePath(QString::fromUtf8(c.file));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes());
        return file;
    }

    // Everything of the main window that opening a base map may change.
    struct MainSnapshot {
        QRect map;
        QImage mapImage;
        QImage cleanCopy;
        QList<QRect> panel;
        float previewScale;
        std::vector<AxialLine> lines;
        QString text1;
    };

    // The order is fixed, so the geometry lists of two snapshots can be compared entry by entry.
    QList<QWidget *> panelWidgets() const
    {
        return {form->ui().Label1, form->ui().Text3, form->ui().Text4,    form->ui().Text5,
                form->ui().Text6,  form->ui().Text7, form->ui().Picture2, form->ui().Label2};
    }

    // Copies everything by value. QImage shares its pixels until one copy is written to, so an
    // earlier snapshot keeps the old picture when the window paints a new one. The returned values
    // must stand in the order of MainSnapshot's fields.
    MainSnapshot mainSnapshot() const
    {
        QList<QRect> panel;
        for (QWidget *widget : panelWidgets())
            panel << widget->geometry();
        return {form->ui().Picture1->geometry(),
                form->ui().Picture1->image(),
                form->ui().frmBasicMap->box()->image(),
                panel,
                form->state().PreviewScale,
                form->state().Lines,
                form->ui().Text1->text()};
    }

    // The one file error box of the last command, which must name the file
    // and say why.
    void expectRefusal(const QString &file, const char *title, const char *reason)
    {
        // The opening message and the file dialog are recorded in the same list, so other kinds
        // are skipped and the errors counted. The count of exactly one holds for a single command
        // if clearShown() was called just before it.
        int errors = 0;
        for (const ScriptedDialogs::Shown &shown : dialogs.shown()) {
            if (shown.kind != ScriptedDialogs::Kind::FileError)
                continue;
            ++errors;
            EXPECT_EQ(shown.title, QString::fromUtf8(title));
            // The box shows the path with the platform's separators, while QTemporaryDir gives
            // forward slashes, so the path is converted before the search.
            EXPECT_TRUE(shown.text.contains(QDir::toNativeSeparators(file))) << qPrintable(shown.text);
            EXPECT_TRUE(shown.text.contains(QString::fromUtf8(reason))) << qPrintable(shown.text);
        }
        EXPECT_EQ(errors, 1);
    }

    void expectNoRefusal()
    {
        for (const ScriptedDialogs::Shown &shown : dialogs.shown())
            EXPECT_NE(shown.kind, ScriptedDialogs::Kind::FileError) << qPrintable(shown.text);
    }

    // Made anew for each test and removed with its files when the fixture goes.
    QTemporaryDir folder;
};

TEST_F(HostilePicturesTest, BaseMapLoadsOrIsRefusedWithoutAnyChange)
{
    // A line is drawn first so that the project has something to lose: with an empty drawing, the
    // comparison of Lines below would prove little.
    const AxialLine line{300, 300, 3000, 2400};
    drag({{line.x1, line.y1}, {line.x2, line.y2}});
    const QRect screen = form->screen()->geometry();

    for (const HostileCase &c : hostileCases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c);
        // Taken again for each case, after the file is written and before the command, so the
        // comparison is with the state the previous case left and not with the start of the test.
        const MainSnapshot before = mainSnapshot();
        dialogs.clearShown();
        dialogs.chooseOpen(file);
        form->mnuOpen_Click();

        for (QTextEdit *box : {form->ui().Text5, form->ui().Text6, form->ui().Text7})
            EXPECT_TRUE(box->toPlainText().isEmpty());
        const MainSnapshot after = mainSnapshot();
        EXPECT_EQ(after.lines, before.lines) << "the project is never touched";
        EXPECT_EQ(after.text1, before.text1);
        if (!c.loads.isValid()) {
            expectRefusal(file, "Opening the Map Window", c.reason);
            EXPECT_EQ(after.map, before.map);
            EXPECT_EQ(after.mapImage, before.mapImage);
            EXPECT_EQ(after.cleanCopy, before.cleanCopy);
            EXPECT_EQ(after.panel, before.panel);
            EXPECT_EQ(after.previewScale, before.previewScale);
            continue;
        }

        expectNoRefusal();
        // The box is 4 pixels larger than its picture in each direction, at 15 twips to the pixel.
        // The 200 x 150 JPEG gives (200 + 4) * 15 = 3060 twips across and (150 + 4) * 15 = 2310
        // down.
        const int mapWidth = (c.loads.width() + 4) * 15;
        EXPECT_EQ(form->ui().Picture1->widthTwips(), mapWidth);
        EXPECT_EQ(form->ui().Picture1->heightTwips(), (c.loads.height() + 4) * 15);
        EXPECT_EQ(after.map.topLeft(), before.map.topLeft()) << "the map window stays where it was";
        EXPECT_EQ(after.mapImage.size(), c.loads);
        EXPECT_EQ(after.cleanCopy, after.mapImage) << "the clean copy is the new map";
        EXPECT_EQ(after.previewScale, previewScaleFor(form->ui().Picture2->widthTwips(), mapWidth));
        // The expected place of the panel is worked out from the new map width with the form's own
        // column width and constants, so Label1 has to move whenever a picture of another width
        // loads.
        const PanelLayout panel =
            layoutGuidancePanel(mapWidth, form->columnLayout().Command5.width, form->layoutConstants());
        const PixelRect label = toPixels(panel.Label1);
        EXPECT_EQ(form->ui().Label1->geometry(), QRect(label.x, label.y, label.width, label.height));
        // Depends on the machine: the 2500 pixel wide picture is checked against the screen's edge
        // where the screen is narrower than that, and skipped on a wider one.
        if (c.loads.width() > screen.width()) {
            EXPECT_GT(form->ui().Picture1->mapToGlobal(QPoint(form->ui().Picture1->width(), 0)).x(), screen.right())
                << "the map window runs past the screen's edge, unscrolled";
            EXPECT_GT(form->ui().Label1->mapToGlobal(QPoint(0, 0)).x(), screen.right())
                << "and the panel moves with it";
        }
    }
}

TEST_F(HostilePicturesTest, ResultPictureLoadsOrIsRefusedWithoutAnyChange)
{
    // Both windows need their results before the loop opens files in them. Each window then goes
    // through the whole table, starting from its own map.
    openBothResultWindows();

    for (ResultWindow *window : {form->ui().Form3.data(), form->ui().Form4.data()}) {
        for (const HostileCase &c : hostileCases) {
            // The same cases run in both windows, so the trace names the window as well as the
            // case.
            SCOPED_TRACE(window->objectName().toStdString() + ": " + c.name);
            const QString file = write(c);
            const QImage image = window->Picture1->image();
            const QSize pictureSize = window->Picture1->size();
            const QSize windowSize = window->size();
            dialogs.clearShown();
            dialogs.chooseOpen(file);
            window->mnuOpen_Click();

            // Checked before the branch because it holds for both outcomes: a loaded picture
            // resizes Picture1 inside the window, not the window.
            EXPECT_EQ(window->size(), windowSize) << "the window keeps its size";
            if (!c.loads.isValid()) {
                expectRefusal(file, "Opening the Map Window", c.reason);
                EXPECT_EQ(window->Picture1->image(), image);
                EXPECT_EQ(window->Picture1->size(), pictureSize);
                continue;
            }
            expectNoRefusal();
            EXPECT_EQ(window->Picture1->image().size(), c.loads);
            // Here the box is measured in pixels, with the same 4 extra: 200 x 150 gives 204 x
            // 154.
            EXPECT_EQ(window->Picture1->size(), c.loads + QSize(4, 4));
        }
    }
}

} // namespace
} // namespace vesk::test
