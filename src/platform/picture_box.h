#pragma once

#include "platform/drawing_record.h"
#include "platform/twips.h"
#include "platform/view_transform.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>

class QScrollBar;

namespace vesk {

// A drawing surface in twips, 15 to the pixel, in the manner of the map window:
// it owns a persistent image that keeps everything drawn into it, under which
// lies an optional background picture and a background colour. Sizes are outer
// sizes in twips, the border included (a 3D border of 2 pixels each side by
// default). Pen widths are in pixels. The widget repaints only what changed.
//
// Everything drawn is also kept as strokes, so the box can show its map at any
// scale and offset (the view): at the identity view the persistent image is
// shown as it is; at any other the picture is scaled and the strokes drawn
// again sharp at the scale. The image itself stays at one map pixel to the
// pixel whatever the view, and mouse positions always arrive in map twips.
//
// The persistent image always covers the inner area. Assigning a background
// picture replaces the image with it and sizes the box to the picture plus its
// border; growing the box fills the new area with the background colour.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    enum class DrawMode { Copy, Invert };
    enum class FillStyle { Transparent, Solid };

    static constexpr int TwipsPerPixel = vesk::TwipsPerPixel;

    explicit PictureBox(QWidget *parent = nullptr);

    // Outer size and position in twips.
    int widthTwips() const;
    int heightTwips() const;
    void setWidthTwips(int twips);
    void setHeightTwips(int twips);
    void moveTwips(int left, int top);

    // Border width in pixels on each side: 2 (3D), 1 (flat) or 0.
    void setBorderPixels(int pixels);
    int borderPixels() const;

    // A new background colour erases everything drawn; the picture stays.
    QColor backColor() const;
    void setBackColor(const QColor &colour);

    // The background picture: assigning one replaces the image and everything
    // drawn with it and sizes the box to it; clearPicture() leaves the bare
    // background colour over the whole inner area at the current size.
    void setPicture(const QImage &picture);
    void clearPicture();
    bool hasPicture() const;
    QImage picture() const;

    // Persistent drawing is always on; this makes the current image the
    // background picture, so drawings become part of it.
    void makeImageThePicture();

    // The persistent image (inner area, Format_RGB32).
    QImage image() const;

    // Paints a picture into the image at (x, y) twips at its natural size.
    void paintPicture(const QImage &picture, float xTwips = 0, float yTwips = 0);

    DrawMode drawMode() const;
    void setDrawMode(DrawMode mode);
    int drawWidth() const;
    void setDrawWidth(int pixels);
    QColor foreColor() const;
    void setForeColor(const QColor &colour);
    FillStyle fillStyle() const;
    void setFillStyle(FillStyle style);
    QColor fillColor() const;
    void setFillColor(const QColor &colour);

    // A segment in the pen colour (foreColor) or in an explicit colour. In
    // invert mode every pixel the pen passes is inverted whatever the colour,
    // so drawing the same segment twice restores the image exactly; a segment
    // of zero length is one pen-sized dot. Ends of any size are taken, however
    // far off the image (a segment is cut to a million pixels around it first);
    // one that is not a finite number draws nothing.
    void drawLine(float x1, float y1, float x2, float y2);
    void drawLine(float x1, float y1, float x2, float y2, const QColor &colour);

    // Many segments at once, each in its own colour and pen width, as
    // drawLine would draw them one after another in copy mode (in invert
    // mode they are drawn one after another). What the drawing of a whole map
    // uses: the image and the view are each painted in one pass.
    struct Segment {
        float x1, y1, x2, y2;
        QColor colour;
        int penWidth;
    };
    void drawSegments(std::span<const Segment> segments);

    // A circle of radius r twips, outlined in the given colour with the pen
    // width, filled by the fill style and colour. One that cannot touch the
    // image, or lies more than a million pixels out, is left out.
    void drawCircle(float cx, float cy, float r, const QColor &outline);
    // Many circles at once with the same outline, pen width and fill, as
    // drawCircle would draw them one after another (in invert mode they are
    // drawn one after another): the junction marks of a whole map in one pass.
    struct Circle {
        float cx, cy, r;
    };
    void drawCircles(std::span<const Circle> circles, const QColor &outline);

    // The view: zoom about a widget point (inner pixels), the whole map
    // (the inner area at 1:1 and everything drawn: 1:1 while it fits, else
    // fitted into the box within a frame of a few pixels), or a view given
    // outright. Scroll bars show while the map reaches beyond the
    // box; a middle-button drag pans (with Ctrl held, unless middleButtonPans).
    const ViewTransform &view() const { return m_view; }
    void setView(const ViewTransform &view);
    void zoomBy(double factor);
    void zoomAbout(const QPointF &innerPixel, double factor);
    void showWholeMap();
    void setMiddleButtonPans(bool pans) { m_middleButtonPans = pans; }
    // The map pixels of the inner area at 1:1 together with all drawn.
    QRectF mapBounds() const;

    // Draws the background, the picture and every stroke at the view into a
    // painter of the given size; a vector painter leaves out inverted marks.
    // A print may ask for a page colour of its own instead of the background:
    // on a box without a picture, strokes of that colour are then drawn in the
    // other of black and white, so that they still show.
    void renderMap(QPainter &painter, const ViewTransform &view, const QSize &size, bool raster,
                   const std::optional<QColor> &pageColour = std::nullopt) const;
    // What the box shows now: the image at the identity view, else the
    // drawing at the view, at the inner size.
    QImage shownImage() const;

    // Something drawn over the map but not part of it (a legend, a mark), at
    // the inner area's size in pixels and the view it is drawn over; on
    // screen, in shownImage() and in imageWithOverlay() (at 1:1). An empty
    // function removes it.
    using Overlay = std::function<void(QPainter &painter, const QSize &size, const ViewTransform &view)>;
    void setOverlay(Overlay overlay);
    // The persistent image with the overlay over it, as a saved picture.
    QImage imageWithOverlay() const;
    // Marks shown over the map and its overlay on screen only, never in a
    // saved or copied picture (a selection, a line being dragged). An empty
    // function removes them.
    void setScreenMarks(Overlay marks);
    // Draws the overlay, if any, through painter at the given size.
    void paintOverlay(QPainter &painter, const QSize &size) const;

signals:
    // Mouse events in twips from the inner top-left corner, unrounded and
    // unclipped; button and shift as bit masks (left 1, right 2, middle 4).
    void mouseDown(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);
    void mouseUp(int button, int shift, float x, float y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QRect innerRect() const;
    void ensureImageSize();
    QPointF twipsAt(const QPointF &widgetPosition) const;
    // A disc of the current pen and fill, centre and radius in map pixels.
    DrawingRecord::Stroke discStroke(const QPointF &centre, double radius, const QColor &outline) const;
    // The pixels of the image a disc may change; empty when it cannot touch
    // the image or lies too far out for the raster engine.
    QRect discBounds(const QPointF &centre, double radius) const;
    // Keeps a stroke and, away from the identity view, draws it into the view.
    void record(DrawingRecord::Stroke stroke);
    void renderView();
    void updateScrollBars();
    void scrollBarMoved();

    DrawingRecord m_pictureStrokes; // drawn into the picture since it was assigned
    DrawingRecord m_strokes; // drawn since the picture
    QImage m_pictureBase; // the picture as assigned, before strokes
    ViewTransform m_view;
    QImage m_viewImage;
    bool m_middleButtonPans = false;
    bool m_panning = false;
    QPointF m_panFrom;
    QScrollBar *m_horizontal = nullptr;
    QScrollBar *m_vertical = nullptr;
    bool m_settingScrollBars = false;
    QPoint m_scrolledTo;
    Overlay m_overlay;
    Overlay m_screenMarks;

    QImage m_image;
    QImage m_picture;
    QColor m_backColor;
    QColor m_foreColor = Qt::black;
    QColor m_fillColor = Qt::black;
    DrawMode m_drawMode = DrawMode::Copy;
    FillStyle m_fillStyle = FillStyle::Transparent;
    int m_drawWidth = 1;
    int m_border = 2;
};

} // namespace vesk
