#pragma once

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

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vesk
