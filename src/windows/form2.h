#pragma once

#include <QWidget>

namespace vesk {

class PictureBox;

// The about window: a small tool window showing the program's 459 x 221
// banner in Picture1, which has a thin flat border and takes the banner's
// size. Deleted on close, so the next About command makes it afresh. A
// missing banner leaves Picture1 empty at its border's size.
class Form2 : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ClientWidthTwips = 6915;
    static constexpr int ClientHeightTwips = 3330;

    explicit Form2(QWidget *parent = nullptr);

    PictureBox *Picture1 = nullptr;
};

} // namespace vesk
