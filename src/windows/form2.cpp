/*
 * Builds the about window at a fixed size converted from twips, with its banner picture at the top
 * left corner and a border of one pixel around it.
 */
#include "windows/form2.h"

#include "platform/picture_box.h"
#include "platform/twips.h"
#include "resources/artwork.h"

#include <QImage>

namespace vesk {

Form2::Form2(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("This Program"));
    setFixedSize(pixelsFromTwips(ClientWidthTwips), pixelsFromTwips(ClientHeightTwips));

    Picture1 = new PictureBox(this);
    Picture1->setBorderPixels(1);
    Picture1->moveTwips(0, 0);
    Picture1->setPicture(QImage(artwork::About));
}

} // namespace vesk
