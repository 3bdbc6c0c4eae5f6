#pragma once

#include "platform/dialogs.h"
#include "platform/picture_box.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QWidget;

namespace vesk {

// The map of a window as a vector drawing for print, laid out as the print
// settings ask: A4 or A3, either way up, on a white or black page, a title
// above the map, and the map's frame filling the rest of the page between
// 10 mm margins. The frame shows what the window shows, at its view, as
// large as fits and centred, with as much of the map around it as the frame
// holds; a map on real ground gets a scale bar and a north arrow below it.
// SVG through Qt's SVG generator with the texts as outlines, PDF through
// Qt's PDF writer with its fonts embedded.
namespace vector_map {

enum class Format { Svg, Pdf };

// What goes on the page besides the window's picture.
struct Extras {
    // Drawn over the map at the frame's size (the legend); never the marks
    // of the screen. Empty: nothing.
    PictureBox::Overlay legend;
    // Metres of ground to one map pixel at 1:1, when the map has real
    // coordinates: the scale bar and the north arrow.
    std::optional<double> metresPerPixel;
};

// The page in millimetres.
QSizeF pageSize(const PrintSettings &settings);
// The map's frame on the page, in millimetres: below the title (when there is
// one) and above the scale bar's band (when there is one).
QRectF mapFrame(const PrintSettings &settings, bool scaleBar);
// Where the window's shown area lies inside that frame, in millimetres.
QRectF mapPlace(const PrintSettings &settings, bool scaleBar, const QSizeF &mapPixels);
// The scale bar's length in metres for a page on which one millimetre is
// metresPerMm of ground: 1, 2 or 5 times a power of ten, at most a fifth of
// widthMm.
double scaleBarMetres(double metresPerMm, double widthMm);

// The drawing's bytes.
QByteArray draw(const PictureBox &box, const Extras &extras, const PrintSettings &settings, Format format);

// The name written for a chosen one: ".svg" added unless it ends in .svg or .pdf.
QString fileNameFor(const QString &chosenName);

// File, Save, "Map as SVG/PDF...": the print settings (proposed: A4, turned to
// suit the window's shape, a white page, the title given), the save dialog,
// then the drawing written; a file that cannot be written shows one box naming
// it and the reason, and Cancel is silent. Returns the name written, or an
// empty string.
QString save(QWidget *window, Dialogs &dialogs, CommonDialog &dialog, const PictureBox &box, const Extras &extras,
             const QString &title);

} // namespace vector_map
} // namespace vesk
