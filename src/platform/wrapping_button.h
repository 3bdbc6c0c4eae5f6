#pragma once

#include <QColor>
#include <QPushButton>

namespace vesk {

// A command button whose caption wraps over as many lines as its width needs,
// centred, as the command column's narrow buttons show theirs. text() is the
// caption exactly as set.
class WrappingButton : public QPushButton
{
    Q_OBJECT

public:
    explicit WrappingButton(const QString &caption, QWidget *parent = nullptr);

    // A face of one flat colour inside the style's frame, instead of the
    // style's shading (a little darker while pressed). Invalid: the style's.
    void setFaceColor(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_faceColor;
};

} // namespace vesk
