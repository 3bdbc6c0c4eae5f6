#pragma once

#include <QCheckBox>

namespace vesk {

// A check box whose caption wraps beside the box over as many lines as its
// width needs; a click anywhere on it toggles it. text() is the caption
// exactly as set.
class WrappingCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit WrappingCheckBox(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

} // namespace vesk
