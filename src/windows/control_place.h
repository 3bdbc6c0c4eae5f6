#pragma once

#include "platform/picture_box.h"
#include "windows/main_layout.h"

#include <QWidget>

namespace vesk {

// A control put where the layout says, in its parent's twips.
inline void place(QWidget *widget, const TwipsRect &twips)
{
    const PixelRect p = toPixels(twips);
    widget->setGeometry(p.x, p.y, p.width, p.height);
}

// A picture box keeps its size in twips itself.
inline void place(PictureBox *box, const TwipsRect &twips)
{
    box->moveTwips(twips.left, twips.top);
    box->setWidthTwips(twips.width);
    box->setHeightTwips(twips.height);
}

// A control inside a picture box, whose border the twips do not count.
inline void placeInPicture(QWidget *widget, const PictureBox &box, const TwipsRect &twips)
{
    const PixelRect p = toPixels(twips);
    const int border = box.borderPixels();
    widget->setGeometry(p.x + border, p.y + border, p.width, p.height);
}

} // namespace vesk
