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

namespace vesk::vector_map {

namespace {

constexpr double MarginMm = 10;
constexpr double TitleMm = 12;        // the band above the map that holds the title
constexpr double TitleFontMm = 5;
// Ten units to the millimetre: a page of whole units, so its size is exact.
constexpr double SvgDotsPerMm = 10;
constexpr int PdfResolution = 1200;   // dots per inch

QSizeF uprightSize(Page page)
{
    return page == Page::A3 ? QSizeF(297, 420) : QSizeF(210, 297);
}

// Everything on the page, in millimetres scaled by dotsPerMm.
void paintPage(QPainter &painter, const PictureBox &box, const QString &title, Page page, double dotsPerMm,
               bool outlineText)
{
    const QSizeF map(box.shownImage().size());
    const QRectF place = mapPlace(page, map);
    painter.save();
    painter.scale(dotsPerMm, dotsPerMm);

    // The map: window pixels onto its place, clipped to it.
    painter.translate(place.topLeft());
    painter.scale(place.width() / map.width(), place.height() / map.height());
    painter.setClipRect(QRectF(QPointF(0, 0), map));
    box.renderMap(painter, box.view(), map.toSize(), false);
    box.paintOverlay(painter, map.toSize());
    painter.restore();

    painter.save();
    painter.scale(dotsPerMm, dotsPerMm);
    if (outlineText) {
        // Qt's SVG writer leaves the clip out, so what reaches past the map's
        // place (the round end of a wide line, a disc at the edge) is covered
        // with the page's white, as the window cuts it off.
        const QSizeF sheet = pageSize(page, map);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(0, 0, sheet.width(), place.top()));
        painter.drawRect(QRectF(0, place.bottom(), sheet.width(), sheet.height() - place.bottom()));
        painter.drawRect(QRectF(0, place.top(), place.left(), place.height()));
        painter.drawRect(QRectF(place.right(), place.top(), sheet.width() - place.right(), place.height()));
    }

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(100);
    const double fontScale = TitleFontMm / 100;
    painter.save();
    painter.translate(MarginMm, MarginMm + TitleMm * 0.6);
    painter.scale(fontScale, fontScale);
    if (outlineText) {
        QPainterPath text;
        text.addText(0, 0, font, title);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(text, Qt::black);
    } else {
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0, 0), title);
    }
    painter.restore();

    painter.restore();
}

} // namespace

QSizeF pageSize(Page page, const QSizeF &mapPixels)
{
    const QSizeF upright = uprightSize(page);
    return mapPixels.width() > mapPixels.height() ? upright.transposed() : upright;
}

QRectF mapPlace(Page page, const QSizeF &mapPixels)
{
    const QSizeF sheet = pageSize(page, mapPixels);
    const QRectF room(MarginMm, MarginMm + TitleMm, sheet.width() - 2 * MarginMm,
                      sheet.height() - 2 * MarginMm - TitleMm);
    if (mapPixels.isEmpty())
        return QRectF(room.topLeft(), QSizeF());
    const double scale = std::min(room.width() / mapPixels.width(), room.height() / mapPixels.height());
    const QSizeF size = mapPixels * scale;
    return QRectF(room.left() + (room.width() - size.width()) / 2, room.top(), size.width(), size.height());
}

QByteArray draw(const PictureBox &box, const QString &title, Page page, Format format)
{
    const QSizeF sheet = pageSize(page, QSizeF(box.shownImage().size()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == Format::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setResolution(254);
        const QSize dots = (sheet * SvgDotsPerMm).toSize();
        svg.setSize(dots);
        svg.setViewBox(QRect(QPoint(0, 0), dots));
        svg.setTitle(title);
        svg.setDescription(QStringLiteral("Map drawn by VESK"));
        QPainter painter(&svg);
        paintPage(painter, box, title, page, SvgDotsPerMm, true);
    } else {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(PdfResolution);
        pdf.setPageSize(QPageSize(sheet, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("VESK"));
        QPainter painter(&pdf);
        paintPage(painter, box, title, page, PdfResolution / 25.4, false);
    }
    return bytes;
}

QString fileNameFor(const QString &chosenName)
{
    const QString suffix = QFileInfo(chosenName).suffix().toLower();
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("pdf"))
        return chosenName;
    return chosenName.endsWith(QLatin1Char('.')) ? chosenName + QStringLiteral("svg")
                                                  : chosenName + QStringLiteral(".svg");
}

QString save(QWidget *window, Dialogs &dialogs, CommonDialog &dialog, const PictureBox &box, const QString &title)
{
    const QString boxTitle = QStringLiteral("Saving the Map as a Drawing");
    dialog.filter = QStringLiteral("SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf");
    const std::optional<QString> chosen = dialogs.chooseSaveTarget(window, dialog, fileNameFor);
    if (!chosen)
        return QString();
    const QString target = *chosen;
    const Page page = dialogs.askYesNo(window, boxTitle,
                                       QStringLiteral("Size the drawing for an A3 page? (No sizes it for A4.)"))
                          ? Page::A3
                          : Page::A4;
    const Format format = QFileInfo(target).suffix().toLower() == QLatin1String("pdf") ? Format::Pdf : Format::Svg;
    const QByteArray bytes = draw(box, title, page, format);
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
