/*
 * Passes pictures between boxes by way of a hidden one. In both directions the giver first merges
 * its drawings into its picture, and the receiver takes the giver's size before painting.
 */
#include "windows/picture_store.h"

#include "platform/picture_box.h"

namespace vesk {

namespace {
constexpr int StoreWidthTwips = 4815;
constexpr int StoreHeightTwips = 3375;
} // namespace

PictureStore::PictureStore(const QString &name, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_box(new PictureBox(this))
{
    setObjectName(name);
    m_box->setObjectName(QStringLiteral("Picture1"));
    m_box->setWidthTwips(StoreWidthTwips);
    m_box->setHeightTwips(StoreHeightTwips);
}

void PictureStore::put(PictureBox &source)
{
    source.makeImageThePicture();
    m_box->setWidthTwips(source.widthTwips());
    m_box->setHeightTwips(source.heightTwips());
    m_box->paintPicture(source.picture(), 0, 0);
}

void PictureStore::take(PictureBox &destination)
{
    // put() painted onto the store's box, so that painting must become its picture before
    // picture() can return it.
    m_box->makeImageThePicture();
    destination.setWidthTwips(m_box->widthTwips());
    destination.setHeightTwips(m_box->heightTwips());
    destination.paintPicture(m_box->picture(), 0, 0);
}

void PictureStore::clear()
{
    m_box->clearPicture();
}

} // namespace vesk
