#pragma once

#include "platform/picture_box.h"
#include "resources/artwork.h"
#include "scripted_dialogs.h"
#include "windows/form1.h"
#include "windows/result_window.h"

#include <QCheckBox>

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vesk::test {

// The main window as the splash leaves it: started without the splash, then
// shown the way the splash's end shows it, answered by scripted dialogs.
class Form1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<Form1>(dialogs, Form1::Startup::NoSplash);
        form->showAfterSplash();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        baseMap = QImage(artwork::BaseMap).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(baseMap.size(), QSize(593, 593));
    }

    void TearDown() override { form.reset(); }

    // A point of the map window in twips as a widget position of Picture1.
    QPoint at(float xTwips, float yTwips) const
    {
        const int border = form->ui().Picture1->borderPixels();
        return QPoint(qRound(xTwips / 15) + border, qRound(yTwips / 15) + border);
    }

    // A drag as the mouse makes it: press, one move per point, release at the
    // last point.
    void drag(const std::vector<QPointF> &twips, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_FALSE(twips.empty());
        QTest::mousePress(form->ui().Picture1, button, Qt::NoModifier, at(twips.front().x(), twips.front().y()));
        for (std::size_t i = 1; i < twips.size(); ++i)
            QTest::mouseMove(form->ui().Picture1, at(twips[i].x(), twips[i].y()));
        QTest::mouseRelease(form->ui().Picture1, button, Qt::NoModifier, at(twips.back().x(), twips.back().y()));
    }

    void drawLines(std::initializer_list<AxialLine> lines)
    {
        for (const AxialLine &l : lines)
            drag({{l.x1, l.y1}, {l.x2, l.y2}});
    }

    // A chain of three lines (two junctions on the middle line) analysed both
    // ways with the menu messages off, so both result windows are open.
    void openBothResultWindows()
    {
        drawLines({{300, 1500, 3000, 1500}, {1500, 600, 1500, 4500}, {300, 3600, 3000, 3600}});
        form->ui().Check1->setChecked(true);
        form->Command3_Click();
        form->Command4_Click();
        ASSERT_TRUE(form->ui().Form3);
        ASSERT_TRUE(form->ui().Form4);
    }

    // Pixels of the map window's and the preview's images at twips.
    QRgb mapPixel(float xTwips, float yTwips) const
    {
        return form->ui().Picture1->image().pixel(qRound(xTwips / 15), qRound(yTwips / 15));
    }
    QRgb previewPixel(float xTwips, float yTwips) const
    {
        return form->ui().Picture2->image().pixel(qRound(xTwips / 15), qRound(yTwips / 15));
    }
    QRgb basePixel(float xTwips, float yTwips) const { return baseMap.pixel(qRound(xTwips / 15), qRound(yTwips / 15)); }

    // The base map with the given lines drawn over it in black.
    QImage mapWith(std::initializer_list<AxialLine> lines, int penWidth = 1) const
    {
        PictureBox expected;
        expected.setPicture(baseMap);
        expected.setDrawWidth(penWidth);
        for (const AxialLine &l : lines)
            expected.drawLine(l.x1, l.y1, l.x2, l.y2, Qt::black);
        return expected.image();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<Form1> form;
    QImage baseMap;
};

inline constexpr QRgb Black = 0xff000000u;
inline constexpr QRgb White = 0xffffffffu;
inline constexpr QRgb Red = 0xffff0000u;
inline constexpr QRgb Blue = 0xff0000ffu;

} // namespace vesk::test
