#include "platform/count_box.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace vesk {

namespace {

// What the text box keeps free on either side of its text, in pixels.
constexpr int TextMargin = 2;
constexpr int LongestAtFullSize = 4;
constexpr qreal SmallestPointSize = 4;

} // namespace

CountBox::CountBox(const QFont &font, QWidget *parent)
    : QLineEdit(parent)
    , m_font(font)
{
    setFont(m_font);
    connect(this, &QLineEdit::textChanged, this, &CountBox::fitFont);
}

int CountBox::textRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * TextMargin;
}

void CountBox::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    fitFont();
}

void CountBox::fitFont()
{
    QFont fitted = m_font;
    if (text().trimmed().size() > LongestAtFullSize) {
        const int room = textRoom();
        const auto fits = [&](const QFont &font) {
            const QFontMetricsF metrics(font);
            // The text box's own test: the advance, one pixel for the cursor
            // and the overhang of the font's glyphs on either side.
            const qreal used = std::ceil(metrics.horizontalAdvance(text())) + 1
                               + qMax<qreal>(0, -metrics.minLeftBearing()) + qMax<qreal>(0, -metrics.minRightBearing());
            return used <= room;
        };
        while (!fits(fitted) && fitted.pointSizeF() > SmallestPointSize)
            fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
    }
    if (fitted != font())
        setFont(fitted);
}

} // namespace vesk
