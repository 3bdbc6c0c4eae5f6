/*
 * Tests the built-in pictures and the three small windows that go with the main one: splash, help
 * and about. The window tests create the window, compare its flags, size and contents with fixed
 * values, and then follow how it ends. Windows are held in a QPointer, which turns null when the
 * object is destroyed, so a test can both watch for the deletion and delete what is left. Waits go
 * through QTest, which keeps events running so that timers and deferred deletion can take effect.
 */
#include "windows/form2.h"
#include "windows/frm_help.h"
#include "windows/frm_splash.h"

#include "platform/picture_box.h"
#include "resources/artwork.h"

#include <QFontInfo>
#include <QImageReader>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Whether every built-in picture is there and readable: a test linked without
// vesk_resources would see empty windows instead.
bool artworkPresent()
{
    for (const QString &path : {artwork::BaseMap, artwork::Logo, artwork::Splash, artwork::About, artwork::HelpIcon}) {
        if (!QImageReader(path).canRead())
            return false;
    }
    return true;
}

TEST(ArtworkTest, EveryBuiltInPictureIsThereAtItsSize)
{
    // Stops here if a picture is missing, so that the size checks below do not add a failure for
    // each one.
    ASSERT_TRUE(artworkPresent());
    const struct {
        const QString &path;
        QSize size;
        const char *format;
    } cases[] = {
        {artwork::BaseMap, QSize(593, 593), "png"},
        {artwork::Splash, QSize(600, 289), "jpeg"},
        {artwork::About, QSize(459, 221), "jpeg"},
        {artwork::HelpIcon, QSize(76, 76), "png"},
    };
    for (const auto &c : cases) {
        QImageReader reader(c.path);
        EXPECT_EQ(reader.size(), c.size) << qPrintable(c.path);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << qPrintable(c.path);
    }
    // The logo has no fixed size in this test; it only has to be valid and square.
    const QSize logo = QImageReader(artwork::Logo).size();
    EXPECT_TRUE(logo.isValid() && logo.width() == logo.height()) << "the logo is square";
}

TEST(ArtworkTest, TheBaseMapIsLightEnoughForBlackLines)
{
    // Black lines drawn by the user must stand out everywhere on the map: no
    // part of it may be dark.
    const QImage map(artwork::BaseMap);
    // Needed before the loops: a null image has no pixels, so darkest would stay 255 and the test
    // would pass.
    ASSERT_FALSE(map.isNull());
    int darkest = 255;
    // Takes the minimum grey value over every pixel, so a single pixel of grey 100 or less is
    // enough to fail.
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            darkest = std::min(darkest, qGray(map.pixel(x, y)));
    EXPECT_GT(darkest, 100);
}

TEST(FrmSplashTest, ABorderlessBannerAboveTheOtherWindowsThatTakesNoFocus)
{
    int ended = 0;
    QPointer<FrmSplash> splash = new FrmSplash([&] { ++ended; });
    const Qt::WindowFlags flags = splash->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(splash->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(splash->size(), QSize(600, 289));

    splash->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
    // Both images are brought to the same format because comparing QImages also compares their
    // formats.
    const QImage shown = splash->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage banner = QImage(artwork::Splash).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, banner) << "the banner fills the window";
    // The splash is deleted with the callback still unused; neither showing nor deleting it may
    // count as its end.
    delete splash.data();
    EXPECT_EQ(ended, 0);
}

TEST(FrmSplashTest, ClosesItselfOnceAfterItsTimerAndThenRunsTheCallback)
{
    int ended = 0;
    bool splashHiddenFirst = false;
    {
        // The program's own splash: 2500 ms, once.
        FrmSplash standard([] {});
        EXPECT_EQ(standard.Timer1->interval(), 2500);
    }
    // The same splash on a short interval, so that the test need not wait.
    constexpr int Interval = 400;
    // Declared apart from the assignment because the callback captures the pointer by reference
    // and reads it when the timer fires.
    QPointer<FrmSplash> splash;
    splash = new FrmSplash(
        [&] {
            ++ended;
            // True only if the window still exists but is already hidden when the callback runs,
            // which fixes the order: hide, callback, destruction.
            splashHiddenFirst = splash && !splash->isVisible();
        },
        nullptr, Interval);
    // The timer runs from creation, before the window is shown.
    ASSERT_TRUE(splash->Timer1->isActive());
    EXPECT_EQ(splash->Timer1->interval(), Interval);
    EXPECT_TRUE(splash->Timer1->isSingleShot());
    splash->show();

    // Waits 100 of the 400 ms, well before the timer is due.
    QTest::qWait(Interval / 4);
    EXPECT_EQ(ended, 0) << "not before its time";
    // Returns as soon as the callback has run; 6000 ms is only the upper limit for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 6000));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(splashHiddenFirst);
    // Destruction gets its own wait since it may come after the callback, in a later round of the
    // event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 1000)) << "the closed splash is gone for good";
}

TEST(FrmSplashTest, ASecondTickDoesNothing)
{
    int ended = 0;
    QPointer<FrmSplash> splash = new FrmSplash([&] { ++ended; });
    // Calls the handler directly in place of waiting for the timer. The pointer is tested before
    // the second call because the first may have destroyed the window.
    splash->Timer1_Timer();
    if (splash)
        splash->Timer1_Timer();
    EXPECT_EQ(ended, 1);
    // Holds if the splash is gone or if its timer has stopped; either way no further tick can
    // come.
    EXPECT_FALSE(splash && splash->Timer1->isActive());
    delete splash.data();
}

TEST(FrmHelpTest, ShowsTheHelpTextCentredInCenturyGothic)
{
    // Created with new because WA_DeleteOnClose makes Qt delete the window on close, which an
    // object on the stack would not survive.
    QPointer<FrmHelp> help = new FrmHelp;
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Help Is On Its Way ....."));
    // The mask strips the hint flags and leaves the window type alone for the comparison.
    EXPECT_EQ(help->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(help->size(), QSize(265, 129));
    EXPECT_EQ(help->minimumSize(), help->maximumSize()) << "fixed size";
    EXPECT_TRUE(help->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(help->windowIcon().pixmap(QSize(76, 76)).isNull());

    QTextEdit *text = help->Text1;
    // The text box is 2 pixels wider and 80 taller than the 265 x 129 window, so its right and
    // bottom edges lie outside the visible part.
    EXPECT_EQ(text->geometry(), QRect(0, 0, 267, 209)) << "larger than the window";
    const QString content = text->toPlainText();
    EXPECT_TRUE(content.startsWith("As yet there is no help or manual for this program. In version "
                                   "1.01, we will produce a manual. In time, we will put all this "
                                   "online. Visit our web site at "));
    EXPECT_TRUE(content.endsWith(".")) << qPrintable(content);
    EXPECT_FALSE(content.contains('\n')) << "one paragraph";
    EXPECT_EQ(text->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(text->font().family(), QStringLiteral("Century Gothic"));
    EXPECT_EQ(text->font().pointSize(), 12);
    EXPECT_FALSE(text->font().bold());
    // font() gives the family asked for, QFontInfo the one really used. On a machine without
    // Century Gothic a substitute passes as long as its name contains "Gothic".
    EXPECT_TRUE(QFontInfo(text->font()).family().contains("Gothic"))
        << "a face close to Century Gothic is used: " << qPrintable(QFontInfo(text->font()).family());
    EXPECT_EQ(text->palette().color(QPalette::Base), QColor(224, 224, 224));
    EXPECT_EQ(text->palette().color(QPalette::Text), QColor(Qt::black));

    help->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    help->close();
    // The deletion needs the event loop to run after close(), so the test waits for the pointer to
    // turn null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return help.isNull(); }, 2000))
        << "closing destroys it, so the next command makes it afresh";
}

TEST(Form2Test, ShowsTheAboutBannerInAThinBorder)
{
    QPointer<Form2> about = new Form2;
    EXPECT_EQ(about->windowTitle(), QStringLiteral("This Program"));
    EXPECT_EQ(about->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    // Sizes are written in twips at 15 to the pixel: 6915 / 15 is 461 and 3330 / 15 is 222.
    EXPECT_EQ(about->size(), QSize(6915 / 15, 3330 / 15));
    EXPECT_TRUE(about->testAttribute(Qt::WA_DeleteOnClose));

    PictureBox *picture = about->Picture1;
    EXPECT_EQ(picture->pos(), QPoint(0, 0));
    EXPECT_EQ(picture->borderPixels(), 1);
    EXPECT_EQ(picture->widthTwips(), 6915);
    // 3345 / 15 is 223 pixels: the 221 rows of the picture plus a 1 pixel border above and below.
    // The window is 222 high, so the bottom border row is cut off.
    EXPECT_EQ(picture->heightTwips(), 3345) << "one pixel row more than the window shows";
    EXPECT_EQ(picture->image(), QImage(artwork::About).convertToFormat(QImage::Format_RGB32));
    // The window was never shown or closed, so delete-on-close does not apply and the test frees
    // it itself.
    delete about.data();
}

} // namespace
} // namespace vesk
