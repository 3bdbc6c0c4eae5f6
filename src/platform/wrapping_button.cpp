/*
 * Paints the button in layers: the style's bevel without text, then a flat face over its inside if
 * a colour is set, and the wrapped caption on top.
 */
#include "platform/wrapping_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace vesk {

namespace {
// A button of 80 by 30 pixels gets a face of 76 by 26.
constexpr int FaceInset = 2; // pixels of the style's frame kept around a flat face
} // namespace

WrappingButton::WrappingButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
}

void WrappingButton::setFaceColor(const QColor &colour)
{
    m_faceColor = colour;
    update();
}

void WrappingButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    if (m_faceColor.isValid()) {
        // Inside the frame's outline and its inner light edge.
        painter.fillRect(rect().adjusted(FaceInset, FaceInset, -FaceInset, -FaceInset),
                         isDown() ? m_faceColor.darker(110) : m_faceColor);
    }

    QRect textRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // The caption moves by the style's own shift, so that it follows the bevel when the button is
    // pressed.
    if (isDown())
        textRect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, option.palette,
                          isEnabled(), caption, QPalette::ButtonText);
}

} // namespace vesk
