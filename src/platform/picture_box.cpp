#include "platform/picture_box.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr double PixelsPerTwip = 1.0 / PictureBox::TwipsPerPixel;

QPointF pixelPoint(float xTwips, float yTwips)
{
    return QPointF(xTwips * PixelsPerTwip, yTwips * PixelsPerTwip);
}

// A size in pixels: never below 0.
int pixelSize(int twips)
{
    return qMax(0, pixelsFromTwips(twips));
}

int buttonMask(Qt::MouseButtons buttons)
{
    int mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= 1;
    if (buttons & Qt::RightButton)
        mask |= 2;
    if (buttons & Qt::MiddleButton)
        mask |= 4;
    return mask;
}

int shiftMask(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::AltModifier)
        mask |= 4;
    return mask;
}

// How far outside the image, in pixels, a point may lie and still be handed to
// Qt's raster engine as it is. Every drag and every usual line stays far
// inside this; beyond it (a line read with an end at 1e30) the engine
// silently draws the visible part wrong.
constexpr double RasterRoom = 1 << 20;
// Where a far end is brought in to: this far from the image's corner along
// its line, beyond every point that is kept as it is.
constexpr double FarEndReach = 4 * RasterRoom;

bool withinRoom(const QPointF &p, const QSize &size)
{
    return p.x() >= -RasterRoom && p.x() <= size.width() + RasterRoom && p.y() >= -RasterRoom
           && p.y() <= size.height() + RasterRoom;
}

// Brings the ends of a segment that lie beyond the room in along the segment
// to FarEndReach from the image's corner; ends within the room stay exactly
// as they are. False when nothing of the segment comes that near, or an end
// is not a finite number. The line is placed by its distance from the
// corner, worked out from the cross product of the two ends rather than by
// stepping from one end, so that a segment from -1e30 to 1e30 keeps its
// place to the pixel instead of losing it to rounding at 1e30.
bool bringFarEndsIn(QPointF &from, QPointF &to, const QSize &size)
{
    if (!std::isfinite(from.x()) || !std::isfinite(from.y()) || !std::isfinite(to.x()) || !std::isfinite(to.y()))
        return false;
    const bool fromKept = withinRoom(from, size);
    const bool toKept = withinRoom(to, size);
    if (fromKept && toKept)
        return true;
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length))
        return false;
    const double ux = dx / length;
    const double uy = dy / length;
    // The foot of the perpendicular from the corner, and the ends' places
    // along the line from it.
    const double distance = from.x() * uy - from.y() * ux;
    if (std::abs(distance) > FarEndReach)
        return false;
    const double footX = distance * uy;
    const double footY = -distance * ux;
    const double fromAlong = from.x() * ux + from.y() * uy;
    const double toAlong = to.x() * ux + to.y() * uy;
    if (toAlong < -FarEndReach || fromAlong > FarEndReach)
        return false;
    if (!fromKept) {
        const double along = std::max(fromAlong, -FarEndReach);
        from = QPointF(footX + along * ux, footY + along * uy);
    }
    if (!toKept) {
        const double along = std::min(toAlong, FarEndReach);
        to = QPointF(footX + along * ux, footY + along * uy);
    }
    return true;
}

// Wide pens end in round caps and joins, as the map window's pens always did.
QPen mapPen(const QColor &colour, int width)
{
    return QPen(colour, qMax(1, width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
    , m_backColor(palette().color(QPalette::Button))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    ensureImageSize();
}

int PictureBox::widthTwips() const
{
    return width() * TwipsPerPixel;
}

int PictureBox::heightTwips() const
{
    return height() * TwipsPerPixel;
}

void PictureBox::setWidthTwips(int twips)
{
    resize(pixelSize(twips), height());
    ensureImageSize();
}

void PictureBox::setHeightTwips(int twips)
{
    resize(width(), pixelSize(twips));
    ensureImageSize();
}

void PictureBox::moveTwips(int left, int top)
{
    move(pixelsFromTwips(left), pixelsFromTwips(top));
}

void PictureBox::setBorderPixels(int pixels)
{
    m_border = qBound(0, pixels, 2);
    ensureImageSize();
    update();
}

int PictureBox::borderPixels() const
{
    return m_border;
}

QColor PictureBox::backColor() const
{
    return m_backColor;
}

void PictureBox::setBackColor(const QColor &colour)
{
    // A new background colour erases the drawings and leaves the picture on it.
    m_backColor = colour;
    m_image.fill(m_backColor);
    if (!m_picture.isNull()) {
        QPainter painter(&m_image);
        painter.drawImage(0, 0, m_picture);
    }
    update();
}

void PictureBox::setPicture(const QImage &picture)
{
    if (picture.isNull()) {
        clearPicture();
        return;
    }
    m_picture = picture.convertToFormat(QImage::Format_RGB32);
    m_image = m_picture;
    resize(m_picture.width() + 2 * m_border, m_picture.height() + 2 * m_border);
    ensureImageSize();
    update();
}

void PictureBox::clearPicture()
{
    m_picture = QImage();
    m_image.fill(m_backColor);
    update();
}

bool PictureBox::hasPicture() const
{
    return !m_picture.isNull();
}

QImage PictureBox::picture() const
{
    return m_picture;
}

void PictureBox::makeImageThePicture()
{
    m_picture = m_image;
}

QImage PictureBox::image() const
{
    return m_image;
}

void PictureBox::paintPicture(const QImage &picture, float xTwips, float yTwips)
{
    if (picture.isNull() || m_image.isNull())
        return;
    const QPointF at = pixelPoint(xTwips, yTwips);
    QPainter painter(&m_image);
    painter.drawImage(at, picture);
    update(QRectF(at, QSizeF(picture.size())).toAlignedRect().translated(m_border, m_border));
}

PictureBox::DrawMode PictureBox::drawMode() const
{
    return m_drawMode;
}

void PictureBox::setDrawMode(DrawMode mode)
{
    m_drawMode = mode;
}

int PictureBox::drawWidth() const
{
    return m_drawWidth;
}

void PictureBox::setDrawWidth(int pixels)
{
    m_drawWidth = qMax(1, pixels);
}

QColor PictureBox::foreColor() const
{
    return m_foreColor;
}

void PictureBox::setForeColor(const QColor &colour)
{
    m_foreColor = colour;
}

PictureBox::FillStyle PictureBox::fillStyle() const
{
    return m_fillStyle;
}

void PictureBox::setFillStyle(FillStyle style)
{
    m_fillStyle = style;
}

QColor PictureBox::fillColor() const
{
    return m_fillColor;
}

void PictureBox::setFillColor(const QColor &colour)
{
    m_fillColor = colour;
}

void PictureBox::drawLine(float x1, float y1, float x2, float y2)
{
    drawLine(x1, y1, x2, y2, m_foreColor);
}

void PictureBox::drawLine(float x1, float y1, float x2, float y2, const QColor &colour)
{
    if (m_image.isNull())
        return;
    QPointF from = pixelPoint(x1, y1);
    QPointF to = pixelPoint(x2, y2);
    if (!bringFarEndsIn(from, to, m_image.size()))
        return;

    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(mapPen(colour, m_drawWidth));
    if (m_drawMode == DrawMode::Invert)
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // A line of no length with a wide round pen draws nothing; the click that
    // made it still has to show, so it becomes one pen-sized dot.
    if (from == to)
        painter.drawPoint(from);
    else
        painter.drawLine(from, to);
    painter.end();

    const double margin = m_drawWidth + 2;
    const QRectF bounds = QRectF(from, to).normalized().adjusted(-margin, -margin, margin, margin)
                          & QRectF(m_image.rect());
    update(bounds.toAlignedRect().translated(m_border, m_border));
}

void PictureBox::drawCircle(float cx, float cy, float r, const QColor &outline)
{
    if (m_image.isNull())
        return;
    const QPointF centre = pixelPoint(cx, cy);
    const double radius = r * PixelsPerTwip;
    const double margin = std::abs(radius) + m_drawWidth + 2;
    // A disc wholly outside the image shows nothing; one too far out or too
    // large for the raster engine is left out rather than drawn wrong.
    if (!std::isfinite(margin) || !withinRoom(centre, m_image.size()) || margin > RasterRoom)
        return;
    const QRectF reach(centre.x() - margin, centre.y() - margin, 2 * margin, 2 * margin);
    if (!reach.intersects(QRectF(m_image.rect())))
        return;
    const QRect bounds = reach.toAlignedRect() & m_image.rect();
    const QPen pen = mapPen(outline, m_drawWidth);
    const QBrush brush = m_fillStyle == FillStyle::Solid ? QBrush(m_fillColor) : QBrush(Qt::NoBrush);

    if (m_drawMode == DrawMode::Copy) {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawEllipse(centre, radius, radius);
    } else {
        // Outline and fill overlap; inverting each would cancel out on the
        // overlap, so the covered pixels are gathered first and inverted once.
        QImage mask(m_image.size(), QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing, false);
        maskPainter.setPen(mapPen(Qt::black, m_drawWidth));
        maskPainter.setBrush(m_fillStyle == FillStyle::Solid ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        maskPainter.drawEllipse(centre, radius, radius);
        maskPainter.end();
        for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
            const auto *covered = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
            auto *pixels = reinterpret_cast<QRgb *>(m_image.scanLine(y));
            for (int x = bounds.left(); x <= bounds.right(); ++x) {
                if (qAlpha(covered[x]) != 0)
                    pixels[x] ^= 0x00ffffffu;
            }
        }
    }
    update(bounds.translated(m_border, m_border));
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect inner = innerRect();
    const QRect dirty = event->rect() & inner;
    if (!dirty.isEmpty())
        painter.drawImage(dirty, m_image, dirty.translated(-inner.topLeft()));

    if (m_border <= 0 || inner.contains(event->rect()))
        return;
    const QRect outer = rect();
    if (m_border == 1) {
        painter.setPen(Qt::black);
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
        return;
    }
    // A sunken 3D edge: dark above and left, light below and right.
    const auto edge = [&painter](const QRect &r, const QColor &topLeft, const QColor &bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    edge(outer, QColor(128, 128, 128), QColor(255, 255, 255));
    edge(outer.adjusted(1, 1, -1, -1), QColor(64, 64, 64), QColor(212, 208, 200));
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ensureImageSize();
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = (event->position() - QPointF(m_border, m_border)) * TwipsPerPixel;
    emit mouseDown(buttonMask(event->button()), shiftMask(event->modifiers()),
                   static_cast<float>(at.x()), static_cast<float>(at.y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = (event->position() - QPointF(m_border, m_border)) * TwipsPerPixel;
    emit mouseMove(buttonMask(event->buttons()), shiftMask(event->modifiers()),
                   static_cast<float>(at.x()), static_cast<float>(at.y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = (event->position() - QPointF(m_border, m_border)) * TwipsPerPixel;
    emit mouseUp(buttonMask(event->button()), shiftMask(event->modifiers()),
                 static_cast<float>(at.x()), static_cast<float>(at.y()));
}

QRect PictureBox::innerRect() const
{
    return QRect(m_border, m_border, qMax(0, width() - 2 * m_border), qMax(0, height() - 2 * m_border));
}

void PictureBox::ensureImageSize()
{
    const QSize inner = innerRect().size();
    if (m_image.size() == inner)
        return;
    // Growing shows the background colour in the new area; shrinking crops.
    QImage resized(inner, QImage::Format_RGB32);
    resized.fill(m_backColor);
    if (!m_image.isNull() && !resized.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, m_image);
    }
    m_image = resized;
    update();
}

} // namespace vesk
