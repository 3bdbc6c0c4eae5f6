#pragma once

#include <QWidget>

namespace vesk {

class PictureBox;

// A picture kept aside in a window that is never shown: the clean copy of the
// base map (frmBasicMap) or the program's own picture clipboard
// (frmPictureStore). Pictures move in and out by put, take and clear; the store
// box starts 4815 x 3375 twips with no picture.
class PictureStore : public QWidget
{
    Q_OBJECT

public:
    explicit PictureStore(const QString &name, QWidget *parent = nullptr);

    PictureBox *box() const { return m_box; }

    // The source's drawings become its picture; the store takes its size and a
    // copy of the picture.
    void put(PictureBox &source);
    // The destination takes the store's size and the store's picture is painted
    // over it at (0, 0), without clearing what it showed.
    void take(PictureBox &destination);
    // The store's picture := none.
    void clear();

private:
    PictureBox *m_box;
};

} // namespace vesk
