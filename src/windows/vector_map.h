#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QWidget;

namespace vesk {

class Dialogs;
class PictureBox;
struct CommonDialog;

// The map of a window as a vector drawing for print: the window's title, then
// what its picture box shows at its view (picture, lines, discs and any
// legend), fitted between 10 mm margins on an A4 or A3 page turned to suit the
// map. SVG through Qt's SVG generator with the texts as outlines, PDF through
// Qt's PDF writer with its fonts embedded.
namespace vector_map {

enum class Page { A4, A3 };
enum class Format { Svg, Pdf };

// The page in millimetres, upright or turned to landscape for a wide map.
QSizeF pageSize(Page page, const QSizeF &mapPixels);
// Where the map lies on the page, in millimetres.
QRectF mapPlace(Page page, const QSizeF &mapPixels);

// The drawing's bytes.
QByteArray draw(const PictureBox &box, const QString &title, Page page, Format format);

// The name written for a chosen one: ".svg" added unless it ends in .svg or .pdf.
QString fileNameFor(const QString &chosenName);

// File, Save, "Map as SVG/PDF...": the save dialog, the page size asked
// (Yes A3, No A4), then the drawing written; a file that cannot be written
// shows one box naming it and the reason, and Cancel is silent. Returns the
// name written, or an empty string.
QString save(QWidget *window, Dialogs &dialogs, CommonDialog &dialog, const PictureBox &box, const QString &title);

} // namespace vector_map
} // namespace vesk
