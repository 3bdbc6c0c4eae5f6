/*
 * Keeps a drawing twice: as pixels in m_image at 1:1, and as strokes that can be drawn again at
 * another scale. The drawing calls take twips, paint m_image and store the stroke; while the view
 * is not the identity they also paint m_viewImage, which paintEvent then shows instead. Strokes
 * made part of the picture lie in m_pictureStrokes over m_pictureBase, later ones in m_strokes.
 * Changes of size, background or view go through renderView, which builds m_viewImage anew from
 * base and strokes. Mouse positions take the way back, from widget pixels through the view to
 * twips.
 */
#include "platform/picture_box.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr double PixelsPerTwip = 1.0 / PictureBox::TwipsPerPixel;

// Twips to map pixels, keeping the fraction; twipsAt goes the other way for the mouse.
QPointF pixelPoint(float xTwips, float yTwips)
{
    return QPointF(xTwips * PixelsPerTwip, yTwips * PixelsPerTwip);
}

// A size in pixels: never below 0.
int pixelSize(int twips)
{
    return qMax(0, pixelsFromTwips(twips));
}

// Adds up one bit per button, so left and right held together give 1 + 2 = 3. Press and release
// pass the single button that changed, a move passes all that are held.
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

// The same kind of sum for the modifier keys: Shift with Alt gives 1 + 4 = 5.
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

} // namespace

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
    , m_backColor(palette().color(QPalette::Button))
{
    // Qt no longer erases the widget before a paint, so paintEvent has to cover every pixel
    // itself: the image fills the inner area and the border the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and mouseMove would stay
    // silent for a hovering pointer.
    setMouseTracking(true);
    m_horizontal = new QScrollBar(Qt::Horizontal, this);
    m_vertical = new QScrollBar(Qt::Vertical, this);
    m_horizontal->hide();
    m_vertical->hide();
    connect(m_horizontal, &QScrollBar::valueChanged, this, &PictureBox::scrollBarMoved);
    connect(m_vertical, &QScrollBar::valueChanged, this, &PictureBox::scrollBarMoved);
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
    // Qt holds back the resize event of a hidden widget until it is shown, so the image is fitted
    // here at once and can be drawn on straight away.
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
    // paintEvent knows three borders: none, a single black line, and a sunken edge two pixels
    // wide.
    m_border = qBound(0, pixels, 2);
    // The border is taken from the inside of the box, so a wider one leaves a smaller image.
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
    // Only the strokes since the last makeImageThePicture go; those in m_pictureStrokes belong to
    // the picture and are kept with it.
    m_strokes.clear();
    renderView();
    update();
}

void PictureBox::setPicture(const QImage &picture)
{
    if (picture.isNull()) {
        clearPicture();
        return;
    }
    // RGB32 gives each pixel one 32-bit word, which the inverting loop in drawCircle relies on
    // when it goes through m_image.
    m_picture = picture.convertToFormat(QImage::Format_RGB32);
    // The three images share their pixels until one is painted on; QImage then makes that one its
    // own copy.
    m_image = m_picture;
    m_pictureBase = m_picture;
    m_pictureStrokes.clear();
    m_strokes.clear();
    // A new picture arrives at 1:1, filling the box.
    m_view = ViewTransform();
    // With a border of 2, a picture 200 pixels wide makes the box 204 wide, so the inner area is
    // 200 again and ensureImageSize finds nothing to change.
    resize(m_picture.width() + 2 * m_border, m_picture.height() + 2 * m_border);
    ensureImageSize();
    renderView();
    update();
}

// The box keeps its size and its view; only the content goes, down to the plain background.
void PictureBox::clearPicture()
{
    m_picture = QImage();
    m_pictureBase = QImage();
    m_pictureStrokes.clear();
    m_strokes.clear();
    m_image.fill(m_backColor);
    renderView();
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

// Makes the drawings so far part of the picture, so that setBackColor keeps them. m_pictureBase
// stays as it was and the strokes move to m_pictureStrokes: a scaled view can still draw them
// sharp, where scaling m_picture would blur them. What is on show does not change, so nothing is
// repainted.
void PictureBox::makeImageThePicture()
{
    m_picture = m_image;
    m_pictureStrokes.take(m_strokes);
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
    painter.end();
    // A picture over the whole image hides every stroke before it.
    if (QRectF(at, QSizeF(picture.size())).contains(QRectF(m_image.rect())))
        m_strokes.clear();
    DrawingRecord::Stroke stroke;
    stroke.kind = DrawingRecord::Stroke::Kind::Picture;
    stroke.from = at;
    stroke.picture = picture;
    record(std::move(stroke));
    // Image pixels become widget pixels by adding the border on both axes.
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
    // These two are changed by bringFarEndsIn and serve only the painting on m_image.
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

    DrawingRecord::Stroke stroke;
    // The ends are worked out again from the arguments, because a view at another scale needs the
    // whole line and not the piece brought in for m_image.
    stroke.from = pixelPoint(x1, y1);
    stroke.to = pixelPoint(x2, y2);
    stroke.colour = colour;
    stroke.penWidth = m_drawWidth;
    stroke.invert = m_drawMode == DrawMode::Invert;
    record(std::move(stroke));

    // The pen reaches half its width past the line on either side; a full width and two pixels
    // more covers round caps and rounding.
    const double margin = m_drawWidth + 2;
    const QRectF bounds =
        QRectF(from, to).normalized().adjusted(-margin, -margin, margin, margin) & QRectF(m_image.rect());
    update(bounds.toAlignedRect().translated(m_border, m_border));
}

// Draws many lines with one painter and stores them as one batch, which is much cheaper than a
// drawLine call for each. The pixels, the scaled view and the record are served in turn, and one
// repaint is asked for at the end.
void PictureBox::drawSegments(std::span<const Segment> segments)
{
    if (m_image.isNull() || segments.empty())
        return;
    // Inverting lines go one by one through drawLine, as each may cancel the stroke before it in
    // the record, which a batch of opaque segments does not do.
    if (m_drawMode == DrawMode::Invert) {
        for (const Segment &s : segments) {
            setDrawWidth(s.penWidth);
            drawLine(s.x1, s.y1, s.x2, s.y2, s.colour);
        }
        return;
    }
    DrawingRecord added;
    added.reserve(segments.size());
    QRectF changed;
    const QRectF image(m_image.rect());
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QColor penColour;
        // No segment has a width of 0 after qMax, so the first one drawn is sure to set the pen.
        int penWidth = 0;
        for (const Segment &s : segments) {
            DrawingRecord::Stroke stroke;
            stroke.from = pixelPoint(s.x1, s.y1);
            stroke.to = pixelPoint(s.x2, s.y2);
            stroke.colour = s.colour;
            stroke.penWidth = qMax(1, s.penWidth);
            QPointF from = stroke.from;
            QPointF to = stroke.to;
            // The stroke is stored before the tests below, since a segment off the image at 1:1
            // may be in sight in another view.
            added.add(std::move(stroke));
            if (!bringFarEndsIn(from, to, m_image.size()))
                continue;
            // Most of a large map lies off the image at 1:1: not handed to the engine.
            const double margin = qMax(1, s.penWidth) + 2;
            const QRectF reach = QRectF(from, to).normalized().adjusted(-margin, -margin, margin, margin);
            if (!reach.intersects(image))
                continue;
            // A new pen is made only when colour or width changes; segments sorted by pen keep
            // this rare.
            if (s.colour != penColour || qMax(1, s.penWidth) != penWidth) {
                penColour = s.colour;
                penWidth = qMax(1, s.penWidth);
                painter.setPen(mapPen(penColour, penWidth));
            }
            if (from == to)
                painter.drawPoint(from);
            else
                painter.drawLine(from, to);
            changed |= reach & image;
        }
    }
    // The inverting path leaves the draw width at that of the last segment through setDrawWidth,
    // and this path ends with the same state.
    m_drawWidth = qMax(1, segments.back().penWidth);
    // The scaled view gets only the new strokes on top, not a full renderView. Any of them may
    // show there, so the whole widget is repainted, while at 1:1 the changed rectangle is enough.
    if (!m_view.isIdentity() && !m_viewImage.isNull()) {
        QPainter painter(&m_viewImage);
        added.render(painter, m_view, m_viewImage.size(), true);
        update();
    } else if (!changed.isEmpty()) {
        update(changed.toAlignedRect().translated(m_border, m_border));
    }
    // This comes last because it moves the strokes out of added, which the view above still has to
    // draw.
    m_strokes.takeBatch(added);
}

// Freezes the current pen width, mode and fill into the stroke, so later changes to those settings
// do not alter what was drawn.
DrawingRecord::Stroke PictureBox::discStroke(const QPointF &centre, double radius, const QColor &outline) const
{
    DrawingRecord::Stroke stroke;
    stroke.kind = DrawingRecord::Stroke::Kind::Disc;
    stroke.from = centre;
    stroke.radius = radius;
    stroke.colour = outline;
    stroke.penWidth = m_drawWidth;
    stroke.invert = m_drawMode == DrawMode::Invert;
    stroke.filled = m_fillStyle == FillStyle::Solid;
    stroke.fill = m_fillColor;
    return stroke;
}

// The image pixels a disc may touch, or an empty rectangle when it is not to be painted. With
// centre (100, 100), radius 20 and a pen of 1 the margin is 23, so the square runs from 77 to 123
// before it is cut to the image.
QRect PictureBox::discBounds(const QPointF &centre, double radius) const
{
    // A disc wholly outside the image shows nothing; one too far out or too
    // large for the raster engine is left out rather than drawn wrong.
    const double margin = std::abs(radius) + m_drawWidth + 2;
    // A radius that is infinite or not a number makes the margin so too, which is caught here
    // before the conversion to integer pixels.
    if (!std::isfinite(margin) || !withinRasterRoom(centre, m_image.size()) || margin > RasterRoom)
        return QRect();
    const QRectF reach(centre.x() - margin, centre.y() - margin, 2 * margin, 2 * margin);
    if (!reach.intersects(QRectF(m_image.rect())))
        return QRect();
    return reach.toAlignedRect() & m_image.rect();
}

void PictureBox::drawCircle(float cx, float cy, float r, const QColor &outline)
{
    if (m_image.isNull())
        return;
    const QPointF centre = pixelPoint(cx, cy);
    const double radius = r * PixelsPerTwip;
    // Recording comes before the bounds test, so a disc that misses the image at 1:1 is still
    // there for other views.
    record(discStroke(centre, radius, outline));
    const QRect bounds = discBounds(centre, radius);
    if (bounds.isEmpty())
        return;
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
        // Without antialiasing a pixel is either covered or not, so drawing the same disc again
        // flips exactly the same pixels back.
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

// The batch form of drawCircle: one painter, one pen and one brush serve all discs, as they share
// outline, width and fill. Inverting discs go singly, since each needs its own mask.
void PictureBox::drawCircles(std::span<const Circle> circles, const QColor &outline)
{
    if (m_image.isNull() || circles.empty())
        return;
    if (m_drawMode == DrawMode::Invert) {
        for (const Circle &c : circles)
            drawCircle(c.cx, c.cy, c.r, outline);
        return;
    }
    DrawingRecord added;
    added.reserve(circles.size());
    QRect changed;
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(mapPen(outline, m_drawWidth));
        painter.setBrush(m_fillStyle == FillStyle::Solid ? QBrush(m_fillColor) : QBrush(Qt::NoBrush));
        for (const Circle &c : circles) {
            const QPointF centre = pixelPoint(c.cx, c.cy);
            const double radius = c.r * PixelsPerTwip;
            added.add(discStroke(centre, radius, outline));
            const QRect bounds = discBounds(centre, radius);
            if (bounds.isEmpty())
                continue;
            painter.drawEllipse(centre, radius, radius);
            changed |= bounds;
        }
    }
    if (!m_view.isIdentity() && !m_viewImage.isNull()) {
        QPainter painter(&m_viewImage);
        added.render(painter, m_view, m_viewImage.size(), true);
        update();
    } else if (!changed.isEmpty()) {
        update(changed.translated(m_border, m_border));
    }
    // Discs are joined on with take, as takeBatch is meant for opaque segments only.
    m_strokes.take(added);
}

// Shows the image that fits the view, then lays the overlay and the screen marks over it, and the
// border last. Overlay and marks are called afresh on each paint and never enter m_image, so they
// can change without harming the drawing.
void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect inner = innerRect();
    const QRect dirty = event->rect() & inner;
    const QImage &shown = m_view.isIdentity() ? m_image : m_viewImage;
    // The target is in widget pixels and the source in image pixels, so the source rectangle is
    // moved back by the border.
    if (!dirty.isEmpty())
        painter.drawImage(dirty, shown, dirty.translated(-inner.topLeft()));
    if (m_overlay && !dirty.isEmpty()) {
        painter.save();
        // The clip is set before the translation because dirty is in widget pixels; afterwards (0,
        // 0) is the corner of the inner area for the callback.
        painter.setClipRect(dirty);
        painter.translate(inner.topLeft());
        m_overlay(painter, inner.size(), m_view);
        painter.restore();
    }
    // These marks are for the screen alone: shownImage, imageWithOverlay and paintOverlay leave
    // them out.
    if (m_screenMarks && !dirty.isEmpty()) {
        painter.save();
        painter.setClipRect(dirty);
        painter.translate(inner.topLeft());
        m_screenMarks(painter, inner.size(), m_view);
        painter.restore();
    }

    // A repaint that stays inside the inner area cannot have touched the border.
    if (m_border <= 0 || inner.contains(event->rect()))
        return;
    const QRect outer = rect();
    if (m_border == 1) {
        painter.setPen(Qt::black);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1
        // to keep the right and bottom lines inside the widget.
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

// Takes off the border, undoes the view and turns map pixels into twips, so mouse signals use the
// same coordinates as the drawing calls at any zoom.
QPointF PictureBox::twipsAt(const QPointF &widgetPosition) const
{
    return m_view.toMap(widgetPosition - QPointF(m_border, m_border)) * TwipsPerPixel;
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    // A press that starts a pan is kept from listeners; the release that ends it is swallowed too,
    // so they never see one half of a click.
    if (event->button() == Qt::MiddleButton && (m_middleButtonPans || (event->modifiers() & Qt::ControlModifier))) {
        m_panning = true;
        m_panFrom = event->position();
        return;
    }
    const QPointF at = twipsAt(event->position());
    emit mouseDown(buttonMask(event->button()), shiftMask(event->modifiers()), static_cast<float>(at.x()),
                   static_cast<float>(at.y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        ViewTransform panned = m_view;
        panned.offset += event->position() - m_panFrom;
        // The start point moves along, so each event adds only its own step: from (50, 50) to (60,
        // 45) shifts the offset by (10, -5).
        m_panFrom = event->position();
        setView(panned);
        return;
    }
    const QPointF at = twipsAt(event->position());
    emit mouseMove(buttonMask(event->buttons()), shiftMask(event->modifiers()), static_cast<float>(at.x()),
                   static_cast<float>(at.y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_panning && event->button() == Qt::MiddleButton) {
        m_panning = false;
        return;
    }
    const QPointF at = twipsAt(event->position());
    emit mouseUp(buttonMask(event->button()), shiftMask(event->modifiers()), static_cast<float>(at.x()),
                 static_cast<float>(at.y()));
}

QRect PictureBox::innerRect() const
{
    return QRect(m_border, m_border, qMax(0, width() - 2 * m_border), qMax(0, height() - 2 * m_border));
}

// Keeps m_image exactly as large as the inner area, which paintEvent needs to cover it. Returning
// early on an equal size lets several callers ask after one change at no cost. A crop loses pixels
// of m_image only; the strokes stay recorded.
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
    renderView();
    update();
}

void PictureBox::wheelEvent(QWheelEvent *event)
{
    // Qt counts 120 per wheel notch. One notch forward zooms by 1.25 and one back by 0.8; a fine
    // wheel sending 60 gives the square root of 1.25, about 1.12, so two half steps equal a whole
    // one.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        // A purely sideways turn is passed on to the parent widget.
        event->ignore();
        return;
    }
    zoomAbout(event->position() - QPointF(m_border, m_border), std::pow(1.25, notches));
    event->accept();
}

// Adds a stroke to the record and, in a scaled view, draws just that stroke on m_viewImage. At 1:1
// the caller has painted m_image and asks for the repaint itself.
void PictureBox::record(DrawingRecord::Stroke stroke)
{
    if (!m_view.isIdentity() && !m_viewImage.isNull()) {
        DrawingRecord one;
        one.add(stroke);
        QPainter painter(&m_viewImage);
        one.render(painter, m_view, m_viewImage.size(), true);
        update();
    }
    m_strokes.add(std::move(stroke));
}

// The way in for zooming, panning and fitting: the image is built for the new view first, then the
// scroll bars are set around it.
void PictureBox::setView(const ViewTransform &view)
{
    m_view = view;
    renderView();
    updateScrollBars();
    update();
}

// Zooms about the middle of the inner area, so what is in the centre stays there.
void PictureBox::zoomBy(double factor)
{
    const QSize inner = innerRect().size();
    zoomAbout(QPointF(inner.width() / 2.0, inner.height() / 2.0), factor);
}

void PictureBox::zoomAbout(const QPointF &innerPixel, double factor)
{
    setView(m_view.zoomedAbout(innerPixel, factor));
}

QRectF PictureBox::mapBounds() const
{
    QRectF bounds(QPointF(0, 0), QSizeF(m_image.size()));
    // After the box has shrunk the picture can be larger than the image, so both count.
    if (!m_picture.isNull())
        bounds |= QRectF(QPointF(0, 0), QSizeF(m_picture.size()));
    for (const DrawingRecord *strokes : {&m_pictureStrokes, &m_strokes}) {
        const QRectF drawn = strokes->bounds();
        // A level or upright line has bounds with one side of 0; isNull is true only when both
        // sides are 0, so such a line still counts.
        if (!drawn.isNull())
            bounds |= drawn;
    }
    return bounds;
}

void PictureBox::showWholeMap()
{
    const QRectF bounds = mapBounds();
    const QSizeF area(innerRect().size());
    // What already fits is shown at 1:1 and never enlarged.
    if (QRectF(QPointF(0, 0), area).contains(bounds)) {
        setView(ViewTransform());
        return;
    }
    // Lines on the map's very edge would fall on the pixel just past the box,
    // and wide pens reach beyond their ends: a small frame keeps both in sight.
    constexpr double Margin = 8;
    // A 400 by 300 area leaves 384 by 284 for the map, moved in by 8 on both axes. The lower limit
    // of 1 keeps the size positive in a tiny box.
    ViewTransform view = ViewTransform::fitting(
        bounds, QSizeF(std::max(1.0, area.width() - 2 * Margin), std::max(1.0, area.height() - 2 * Margin)));
    view.offset += QPointF(Margin, Margin);
    setView(view);
}

// Draws background, base picture, picture strokes and later strokes in that order, for the scaled
// view or for another painter. The overlay is not drawn; paintOverlay does that.
void PictureBox::renderMap(QPainter &painter, const ViewTransform &view, const QSize &size, bool raster,
                           const std::optional<QColor> &pageColour) const
{
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), pageColour.value_or(m_backColor));
    std::optional<DrawingRecord::Recolour> recolour;
    // Strokes in the page's own colour would vanish on it. On a white page the grey value is 255,
    // above 127, so white strokes turn black; on a dark page they turn white. With a base picture
    // the colours stay, as strokes may lie on it.
    if (pageColour && m_pictureBase.isNull() && *pageColour != m_backColor)
        recolour = DrawingRecord::Recolour{*pageColour, qGray(pageColour->rgb()) > 127 ? Qt::black : Qt::white};
    if (!m_pictureBase.isNull()) {
        // Smoothing is for shrinking only; an enlarged picture keeps its hard pixel edges.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, view.scale < 1);
        painter.drawImage(view.toWidget(QRectF(QPointF(0, 0), QSizeF(m_pictureBase.size()))), m_pictureBase);
    }
    m_pictureStrokes.render(painter, view, size, raster, recolour);
    m_strokes.render(painter, view, size, raster, recolour);
    painter.restore();
}

QImage PictureBox::shownImage() const
{
    QImage shown = m_view.isIdentity() ? m_image : m_viewImage;
    if (m_overlay && !shown.isNull()) {
        // Painting on the copy makes QImage detach it, so the overlay does not get into the box's
        // own image.
        QPainter painter(&shown);
        m_overlay(painter, shown.size(), m_view);
    }
    return shown;
}

// The drawing at 1:1 whatever the current view, with the overlay drawn to match.
QImage PictureBox::imageWithOverlay() const
{
    QImage image = m_image;
    if (m_overlay && !image.isNull()) {
        QPainter painter(&image);
        m_overlay(painter, image.size(), ViewTransform());
    }
    return image;
}

void PictureBox::paintOverlay(QPainter &painter, const QSize &size) const
{
    if (m_overlay)
        m_overlay(painter, size, m_view);
}

void PictureBox::setScreenMarks(Overlay marks)
{
    // Clearing marks when there are none costs no repaint.
    if (!marks && !m_screenMarks)
        return;
    m_screenMarks = std::move(marks);
    update();
}

void PictureBox::setOverlay(Overlay overlay)
{
    m_overlay = std::move(overlay);
    update();
}

void PictureBox::renderView()
{
    if (m_view.isIdentity()) {
        // At 1:1 m_image is shown directly, so the scaled copy is released.
        m_viewImage = QImage();
        return;
    }
    // The new image starts with undefined pixels; renderMap fills all of it with the background
    // first.
    m_viewImage = QImage(innerRect().size(), QImage::Format_RGB32);
    if (m_viewImage.isNull())
        return;
    QPainter painter(&m_viewImage);
    renderMap(painter, m_view, m_viewImage.size(), true);
}

void PictureBox::updateScrollBars()
{
    const QSize inner = innerRect().size();
    // Joining in the box itself makes the left side at most 0 and the right side at least the
    // box's width, so value 0 always lies within the range.
    const QRectF shown = m_view.toWidget(mapBounds()) | QRectF(QPointF(0, 0), QSizeF(inner));
    const bool scroll = !m_view.isIdentity() && !QRectF(QPointF(0, 0), QSizeF(inner)).contains(shown);
    const int thickness = 12;
    // Setting range and value emits valueChanged; without this flag scrollBarMoved would take that
    // for the user's hand and shift the view.
    m_settingScrollBars = true;
    // Ranges in widget pixels: the value is how far the box's left edge lies
    // from the left of everything there is to see.
    m_horizontal->setVisible(scroll);
    m_vertical->setVisible(scroll);
    if (scroll) {
        // Each bar stops short by the other's thickness, which leaves the corner between them
        // free.
        m_horizontal->setGeometry(m_border, height() - m_border - thickness, qMax(0, inner.width() - thickness),
                                  thickness);
        m_vertical->setGeometry(width() - m_border - thickness, m_border, thickness,
                                qMax(0, inner.height() - thickness));
        const auto clampInt = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
        // With a box 200 wide and the map shown from -50 to 350, the range is -50 to 150. The
        // limit in clampInt keeps huge zooms within what an int holds.
        m_horizontal->setRange(clampInt(shown.left()), clampInt(shown.right() - inner.width()));
        m_horizontal->setPageStep(inner.width());
        m_horizontal->setValue(0);
        m_vertical->setRange(clampInt(shown.top()), clampInt(shown.bottom() - inner.height()));
        m_vertical->setPageStep(inner.height());
        m_vertical->setValue(0);
    }
    m_scrolledTo = QPoint(0, 0);
    m_settingScrollBars = false;
}

// Turns a bar's new value into a shift of the view. setView is not used, as it would set ranges
// and values anew under the user's hand.
void PictureBox::scrollBarMoved()
{
    if (m_settingScrollBars)
        return;
    // The bars were last set with the view at value 0; moving to v shows the
    // map v pixels further on.
    const QPoint moved(m_horizontal->value() - m_scrolledTo.x(), m_vertical->value() - m_scrolledTo.y());
    // Only the step since the last call is applied: going from 0 to 30 and then to 50 moves the
    // offset by -30 and then by -20.
    m_scrolledTo += moved;
    m_view.offset -= QPointF(moved);
    renderView();
    update();
}

} // namespace vesk
