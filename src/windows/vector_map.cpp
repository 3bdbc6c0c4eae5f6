/*
 * Lays a picture box's map out on a page and writes it as an SVG or PDF file. save asks for the
 * settings and the name, draw opens the matching Qt writer over a byte buffer, and paintPage draws
 * everything in millimetres under one painter scale, so both formats share a layout. The page
 * geometry comes from pageSize and mapFrame. The drawing is complete in memory before the target
 * file is written.
 */
#include "windows/vector_map.h"

#include "export/file_writer.h"
#include "platform/dialogs.h"
#include "platform/file_messages.h"
#include "platform/picture_box.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace vesk::vector_map {

namespace {

constexpr double MarginMm = 10;
constexpr double TitleMm = 12; // the band above the map that holds the title
constexpr double TitleFontMm = 5;
constexpr double FooterMm = 14; // the band below the map for the scale bar and north arrow
constexpr double FooterFontMm = 3.5;
// Ten units to the millimetre: a page of whole units, so its size is exact.
constexpr double SvgDotsPerMm = 10;
constexpr int PdfResolution = 1200; // dots per inch

// A text with its baseline starting at a point in millimetres, in outlines for
// SVG (which would otherwise lean on the reader's fonts).
void drawText(QPainter &painter, const QPointF &at, const QString &text, double sizeMm, const QColor &ink, bool outline)
{
    QFont font(QStringLiteral("Arial"));
    // Pixel sizes are whole numbers, so the font is set at 100 and the painter scaled down: 3.5 mm
    // text gives a scale of 0.035.
    font.setPixelSize(100);
    const double fontScale = sizeMm / 100;
    painter.save();
    painter.translate(at);
    painter.scale(fontScale, fontScale);
    if (outline) {
        QPainterPath path;
        path.addText(0, 0, font, text);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(path, ink);
    } else {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QPointF(0, 0), text);
    }
    painter.restore();
}

QString groundLength(double metres)
{
    // 2000 gives "2 km", 500 gives "500 m".
    return metres >= 1000 ? QStringLiteral("%1 km").arg(metres / 1000) : QStringLiteral("%1 m").arg(metres);
}

// Everything on the page, in millimetres scaled by dotsPerMm.
void paintPage(QPainter &painter, const PictureBox &box, const Extras &extras, const PrintSettings &settings,
               double dotsPerMm, bool outlineText)
{
    const QSizeF sheet = pageSize(settings);
    const bool scaleBar = extras.metresPerPixel.has_value();
    const QRectF frame = mapFrame(settings, scaleBar);
    const QSizeF shown(box.shownImage().size());
    const QColor page = settings.blackBackground ? QColor(Qt::black) : QColor(Qt::white);
    const QColor ink = settings.blackBackground ? QColor(Qt::white) : QColor(Qt::black);

    painter.save();
    painter.scale(dotsPerMm, dotsPerMm);
    painter.setPen(Qt::NoPen);
    // A millimetre past the page's edges, so no hairline of paper shows there.
    painter.fillRect(QRectF(QPointF(-1, -1), sheet + QSizeF(2, 2)), page);

    // The window's view, as large as the frame allows and centred in it, with
    // the map around it filling the rest of the frame.
    const double mmPerPixel =
        shown.isEmpty() ? 1.0 : std::min(frame.width() / shown.width(), frame.height() / shown.height());
    // The frame's size in window pixels. An 800 by 600 view in a frame of 190 by 277 mm gets
    // 0.2375 mm per pixel, so the frame is 800 pixels wide and about 1166 high.
    const QSizeF framePixels = frame.size() / mmPerPixel;
    // Rounded up so that the area covers the frame's last part of a pixel; the clip cuts off the
    // excess.
    const QSize area(static_cast<int>(std::ceil(framePixels.width())),
                     static_cast<int>(std::ceil(framePixels.height())));
    ViewTransform view = box.view();
    // Half the spare room goes on each side: in the example above the view moves (1166 - 600) / 2
    // = 283 pixels down.
    view.offset += QPointF((framePixels.width() - shown.width()) / 2, (framePixels.height() - shown.height()) / 2);
    painter.save();
    painter.translate(frame.topLeft());
    painter.scale(mmPerPixel, mmPerPixel);
    painter.setClipRect(QRectF(QPointF(0, 0), framePixels));
    box.renderMap(painter, view, area, false, page);
    if (extras.legend) {
        // Where the window shows it: over the window's part of the map.
        painter.translate((framePixels.width() - shown.width()) / 2, (framePixels.height() - shown.height()) / 2);
        // The painter already carries the centring shift, so the legend gets the box's own view;
        // the shifted one would count it twice.
        extras.legend(painter, shown.toSize(), box.view());
    }
    // Ends the clip and the pixel scale, as the bands below lie outside the frame and are measured
    // in millimetres. It also brings back the empty pen, without which their outlines would reach
    // into the frame.
    painter.restore();

    {
        // Neither writer keeps every stroke inside the clip (Qt's SVG writer
        // leaves it out), so what reaches past the frame (the round end of a
        // wide line, a disc at the edge) is covered with the page's colour.
        painter.setBrush(page);
        // The title, scale bar and arrow have to be drawn after these four bands, which would
        // otherwise cover them.
        painter.drawRect(QRectF(0, 0, sheet.width(), frame.top()));
        painter.drawRect(QRectF(0, frame.bottom(), sheet.width(), sheet.height() - frame.bottom()));
        painter.drawRect(QRectF(0, frame.top(), frame.left(), frame.height()));
        painter.drawRect(QRectF(frame.right(), frame.top(), sheet.width() - frame.right(), frame.height()));
    }

    if (!settings.title.isEmpty())
        drawText(painter, QPointF(MarginMm, MarginMm + TitleMm * 0.6), settings.title, TitleFontMm, ink, outlineText);

    if (scaleBar && view.scale > 0) {
        // One map pixel is drawn view.scale * mmPerPixel millimetres wide. With 0.5 m to the
        // pixel, a scale of 2 and 0.25 mm per pixel, it fills 0.5 mm, so a millimetre is 1 m of
        // ground.
        const double metresPerMm = *extras.metresPerPixel / (view.scale * mmPerPixel);
        const double metres = scaleBarMetres(metresPerMm, frame.width());
        const double lengthMm = metres / metresPerMm;
        const double y = frame.bottom() + 7;
        QPen pen(ink, 0.4);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QLineF(frame.left(), y, frame.left() + lengthMm, y));
        // The ticks go 0.2 mm below the line's middle, half the pen's 0.4 mm, so they end flush
        // with its lower edge; flat caps add nothing to that.
        painter.drawLine(QLineF(frame.left(), y - 1.5, frame.left(), y + 0.2));
        painter.drawLine(QLineF(frame.left() + lengthMm, y - 1.5, frame.left() + lengthMm, y + 0.2));
        drawText(painter, QPointF(frame.left() + lengthMm + 2, y + 1.2), groundLength(metres), FooterFontMm, ink,
                 outlineText);

        // North: up the page, as the map's ground lies.
        const double x = frame.right() - 4;
        QPainterPath arrow;
        arrow.moveTo(x, frame.bottom() + 2.5);
        arrow.lineTo(x + 2.2, frame.bottom() + 9);
        // This point lies 1.5 mm above the two feet and notches the arrow's base.
        arrow.lineTo(x, frame.bottom() + 7.5);
        arrow.lineTo(x - 2.2, frame.bottom() + 9);
        arrow.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPath(arrow);
        drawText(painter, QPointF(x - 1.3, frame.bottom() + 13), QStringLiteral("N"), FooterFontMm, ink, outlineText);
    }
    painter.restore();
}

} // namespace

QSizeF pageSize(const PrintSettings &settings)
{
    const QSizeF upright = settings.paper == PrintSettings::Paper::A3 ? QSizeF(297, 420) : QSizeF(210, 297);
    return settings.landscape ? upright.transposed() : upright;
}

QRectF mapFrame(const PrintSettings &settings, bool scaleBar)
{
    const QSizeF sheet = pageSize(settings);
    const double top = MarginMm + (settings.title.isEmpty() ? 0 : TitleMm);
    // Upright A4 with a title and a scale bar runs from 10 + 12 = 22 mm to 297 - 10 - 14 = 273 mm,
    // a frame of 190 by 251 mm.
    const double bottom = sheet.height() - MarginMm - (scaleBar ? FooterMm : 0);
    return QRectF(MarginMm, top, sheet.width() - 2 * MarginMm, bottom - top);
}

// Uses the same fit and centring as paintPage. Change the two together, or this no longer tells
// where the window's part is drawn.
QRectF mapPlace(const PrintSettings &settings, bool scaleBar, const QSizeF &mapPixels)
{
    const QRectF frame = mapFrame(settings, scaleBar);
    // An empty map has no shape to fit and would divide by zero; it gets an empty rectangle at the
    // frame's centre.
    if (mapPixels.isEmpty())
        return QRectF(frame.center(), QSizeF());
    const double scale = std::min(frame.width() / mapPixels.width(), frame.height() / mapPixels.height());
    const QSizeF size = mapPixels * scale;
    return QRectF(frame.left() + (frame.width() - size.width()) / 2, frame.top() + (frame.height() - size.height()) / 2,
                  size.width(), size.height());
}

double scaleBarMetres(double metresPerMm, double widthMm)
{
    const double most = metresPerMm * widthMm / 5;
    // Written as a negated comparison so that NaN is caught here too, before the logarithm.
    if (!(most > 0) || !std::isfinite(most))
        return 0;
    // The power of ten at or below the limit. One metre to the millimetre over 190 mm allows 38 m:
    // the power is 10, 50 is too long, and 20 is returned.
    double power = std::pow(10.0, std::floor(std::log10(most)));
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= most)
            return step * power;
    // Reached when rounding leaves power slightly above the limit. Half of it is 5 times the next
    // lower power of ten, so the result is still a 1, 2 or 5 step.
    return power / 2;
}

QByteArray draw(const PictureBox &box, const Extras &extras, const PrintSettings &settings, Format format)
{
    const QSizeF sheet = pageSize(settings);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QString title = settings.title.isEmpty() ? QStringLiteral("Map") : settings.title;
    if (format == Format::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        // 254 dots per inch are 10 to the millimetre. This has to match SvgDotsPerMm, or the
        // page's stated size no longer agrees with what is drawn on it.
        svg.setResolution(254);
        const QSize dots = (sheet * SvgDotsPerMm).toSize();
        svg.setSize(dots);
        svg.setViewBox(QRect(QPoint(0, 0), dots));
        svg.setTitle(title);
        svg.setDescription(QStringLiteral("Map drawn by VESK"));
        // Declared after the generator, so it is destroyed first and finishes the drawing while
        // generator and buffer still exist. The bytes are complete only after this block.
        QPainter painter(&svg);
        paintPage(painter, box, extras, settings, SvgDotsPerMm, true);
    } else {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(PdfResolution);
        pdf.setPageSize(QPageSize(sheet, QPageSize::Millimeter));
        // The layout has its own margins, and paintPage counts from the corner of the sheet.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("VESK"));
        QPainter painter(&pdf);
        // 1200 dots per inch over 25.4 mm is about 47.2 dots to the millimetre.
        paintPage(painter, box, extras, settings, PdfResolution / 25.4, false);
    }
    return bytes;
}

QString fileNameFor(const QString &chosenName)
{
    // Compared in lower case, so "MAP.PDF" is kept. Another suffix is treated as part of the name:
    // "plan.v2" becomes "plan.v2.svg".
    const QString suffix = QFileInfo(chosenName).suffix().toLower();
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("pdf"))
        return chosenName;
    return chosenName.endsWith(QLatin1Char('.')) ? chosenName + QStringLiteral("svg")
                                                 : chosenName + QStringLiteral(".svg");
}

QString save(QWidget *window, Dialogs &dialogs, CommonDialog &dialog, const PictureBox &box, const Extras &extras,
             const QString &title)
{
    const QString boxTitle = QStringLiteral("Saving the Map as a Drawing");
    PrintSettings proposed;
    const QSize shown = box.shownImage().size();
    // A square view stays upright.
    proposed.landscape = shown.width() > shown.height();
    proposed.title = title;
    const std::optional<PrintSettings> settings = dialogs.askPrintSettings(window, proposed);
    if (!settings)
        return QString();
    dialog.filter = QStringLiteral("SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf");
    const std::optional<QString> chosen = dialogs.chooseSaveTarget(window, dialog, fileNameFor);
    if (!chosen)
        return QString();
    const QString target = *chosen;
    // The name decides the format, not the filter picked in the dialog; a name that does not end
    // in .pdf is written as SVG.
    const Format format = QFileInfo(target).suffix().toLower() == QLatin1String("pdf") ? Format::Pdf : Format::Svg;
    const QByteArray bytes = draw(box, extras, *settings, format);
    // The string view only borrows the drawing's bytes, so the array has to outlive this call.
    const Result<> written =
        writeFileReplacing(QFile::encodeName(target).toStdString(), std::string_view(bytes.constData(), bytes.size()));
    if (!written) {
        dialogs.fileError(window, boxTitle,
                          notWrittenMessage(SavedThing::File, target, QString::fromLocal8Bit(written.error().c_str())));
        return QString();
    }
    return target;
}

} // namespace vesk::vector_map
