/*
 * Paints the box and the caption separately, the caption wrapped in the width left beside the box,
 * and accepts clicks over the whole widget.
 */
#include "platform/wrapping_check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace vesk {

WrappingCheckBox::WrappingCheckBox(const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent)
{
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton indicator = option;
    indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // Centred on the full height, so the box stands beside the middle of a long caption: at height
    // 40, a box of 16 starts at 12.
    indicator.rect.moveTop((height() - indicator.rect.height()) / 2);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    const int gap = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    // QRect::right() is the last pixel inside, hence the + 1: a box of 16 at the left edge with a
    // gap of 6 starts the text at 22.
    const QRect textRect(indicator.rect.right() + 1 + gap, 0, width() - indicator.rect.right() - 1 - gap, height());
    style()->drawItemText(&painter, textRect,
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, option.palette,
                          isEnabled(), option.text, QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textRect;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
    // The base class takes its click area from the style, which need not cover the wrapped
    // caption.
    return rect().contains(pos);
}

} // namespace vesk
