#pragma once

#include "platform/twips.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace vesk {

// A drawing surface in twips, 15 to the pixel, in the manner of the map window:
// it owns a persistent image that keeps everything drawn into it, under which
// lies an optional background picture and a background colour. Sizes are outer
// sizes in twips, the border included (a 3D border of 2 pixels each side by
// default). Pen widths are in pixels. The widget repaints only what changed.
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

    // A circle of radius r twips, outlined in the given colour with the pen
    // width, filled by the fill style and colour. One that cannot touch the
    // image, or lies more than a million pixels out, is left out.
    void drawCircle(float cx, float cy, float r, const QColor &outline);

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

private:
    QRect innerRect() const;
    void ensureImageSize();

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
