// The count boxes show every digit of a count: a long number is drawn in a
// smaller font rather than cut at the box's edge.

#include "form1_test_fixture.h"

#include <QLineEdit>
#include <QPainter>

namespace vesk::test {
namespace {

// The columns from the first to the last holding a dark pixel (text drawn in
// black on white), within rows and columns of area; -1, -1 without any.
std::pair<int, int> inkColumns(const QImage &image, const QRect &area)
{
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// How wide the text's ink is when nothing cuts it.
int fullInkWidth(const QString &text, const QFont &font)
{
    QImage canvas(1000, 200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, canvas.width(), canvas.height()), Qt::AlignCenter, text);
    }
    const auto [first, last] = inkColumns(canvas, canvas.rect());
    return last - first + 1;
}

using CountBoxesTest = Form1Test;

TEST_F(CountBoxesTest, EveryDigitOfACountShows)
{
    const struct {
        int count;
        bool fullSize; // up to four digits: the box's own 24 points
    } counts[] = {{1, true}, {9999, true}, {12100, false}, {1000000, false}};
    for (QLineEdit *box : {form->ui().Text1, form->ui().Text2}) {
        box->clearFocus(); // no cursor among the digits
        for (const auto &c : counts) {
            SCOPED_TRACE(box->objectName().toStdString() + " " + std::to_string(c.count));
            box->setText(Form1::countText(c.count));
            if (c.fullSize)
                EXPECT_EQ(box->font().pointSize(), 24);
            else
                EXPECT_LT(box->font().pointSizeF(), 24);

            const QImage shown = box->grab().toImage();
            // Inside the frame, where the text is drawn.
            const QRect inside = box->rect().adjusted(3, 3, -3, -3);
            const auto [first, last] = inkColumns(shown, inside);
            ASSERT_GE(first, 0) << "no text drawn";
            EXPECT_GT(first, inside.left()) << "cut at the left";
            EXPECT_LT(last, inside.right()) << "cut at the right";
            const int expected = fullInkWidth(QString::number(c.count), box->font());
            EXPECT_NEAR(last - first + 1, expected, 2) << "every digit drawn";
        }
    }
}

} // namespace
} // namespace vesk::test
