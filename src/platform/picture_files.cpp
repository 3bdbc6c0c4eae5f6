/*
 * Turns picture files into images and images back into files, with every failure returned as a
 * ready-made message. Reading runs its checks from cheap to costly: the path, the format found in
 * the content, the size announced in the header, then the decoded image. A BMP gets an extra look
 * at its raw header before Qt decodes it. Writing checks the target folder, encodes the whole
 * picture in memory and only then passes the bytes to the shared file writer. The helpers at the
 * top build the messages, hold the size limits and pick the output format.
 */
#include "platform/picture_files.h"

#include "export/file_writer.h"
#include "platform/file_messages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <climits>

namespace vesk {

namespace {

QString readFailure(const QString &path, const QString &reason)
{
    // Both values go into one arg() call, which fills them in a single pass; with chained calls, a
    // path holding "%2" would have the reason put inside it.
    return QStringLiteral("The picture \"%1\" cannot be opened: %2.").arg(QDir::toNativeSeparators(path), reason);
}

Result<void, QString> writeFailure(const QString &path, const QString &reason)
{
    return Result<void, QString>::failure(notWrittenMessage(SavedThing::Picture, path, reason));
}

// Qt's reasons come capitalised and sometimes with a full stop; the messages
// put them mid-sentence.
QString asClause(QString reason)
{
    // "Unable to read image data." becomes "unable to read image data", while "JPEG data is
    // damaged" keeps its capitals because its second letter is a capital too. Text with nothing
    // left after trimming gets a stock reason, so the sentence never ends in a bare colon.
    reason = reason.trimmed();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    if (reason.isEmpty())
        return QStringLiteral("the reason is unknown");
    if (reason.size() > 1 && reason.at(0).isUpper() && !reason.at(1).isUpper())
        reason[0] = reason.at(0).toLower();
    return reason;
}

// Qt may have plugins for further formats, so being readable by Qt is not enough: the format must
// also be on this list.
bool isReadFormat(const QByteArray &format)
{
    return format == "jpeg" || format == "jpg" || format == "gif" || format == "bmp" || format == "png";
}

PictureRead readRefused(const QString &path, const QString &reason)
{
    return PictureRead::failure(readFailure(path, reason));
}

QString tooLarge(const QString &path, const QSize &size)
{
    return readFailure(path, QStringLiteral("it is %1 x %2 pixels, more than the %3 pixels "
                                            "(at most %4 on a side) that a map can hold")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(MaxPicturePixels)
                                 .arg(MaxPictureSide));
}

// Both limits are needed: 16384 x 16384 passes on each side but has about 268 million pixels and
// is refused, while 5000 x 5000 is exactly 25 million and passes.
bool withinBounds(const QSize &size)
{
    return size.width() <= MaxPictureSide && size.height() <= MaxPictureSide
           && qint64(size.width()) * size.height() <= MaxPicturePixels;
}

// Qt's BMP reader refuses a huge header without saying why, and reads a file
// cut short into an image whose missing rows hold whatever memory held. The
// header tells both the size and, for uncompressed pixels, the bytes needed.
QString bmpProblem(const QString &path, qint64 fileSize)
{
    // An empty string means that no problem was found or that the header could not be judged;
    // either way the caller goes on and leaves the verdict to Qt's reader.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // 54 bytes are the 14-byte file header and a 40-byte info header; 26 suffice for the older
    // 12-byte info header handled below.
    const QByteArray head = file.read(54);
    if (head.size() < 26 || !head.startsWith("BM"))
        return QString();
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(head.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(head.constData() + at); };
    const quint32 infoSize = u32(14);
    qint64 width = 0, height = 0;
    int bitsPerPixel = 0;
    quint32 compression = 0;
    if (infoSize == 12) {
        width = u16(18);
        height = u16(20);
        bitsPerPixel = u16(24);
    } else if (infoSize >= 40 && head.size() >= 54) {
        width = qint32(u32(18));
        height = qint32(u32(22));
        bitsPerPixel = u16(28);
        compression = u32(30);
    } else {
        return QString();
    }
    // A negative height marks rows stored from the top down; only the row count matters here.
    height = qAbs(height);
    if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels)
        return tooLarge(path, QSize(int(qMin<qint64>(width, INT_MAX)), int(height)));

    const bool uncompressed = compression == 0 || compression == 3;
    const bool knownDepth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16
                            || bitsPerPixel == 24 || bitsPerPixel == 32;
    if (!uncompressed || !knownDepth || width <= 0)
        return QString();
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes for 15 bytes of colour.
    const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    // The header's own offset to the pixels is added, so a palette or a longer header before them
    // is counted as well.
    const qint64 needed = qint64(u32(10)) + rowBytes * height;
    if (fileSize < needed)
        return readFailure(path,
                           QStringLiteral("the file is cut short (%1 of its %2 bytes)").arg(fileSize).arg(needed));
    return QString();
}

// Goes by the suffix alone, in any case. BMP as the fallback matches pictureSaveName(), which adds
// ".bmp" to names it does not keep.
QByteArray writeFormatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "JPEG";
    if (suffix == QLatin1String("png"))
        return "PNG";
    return "BMP";
}

} // namespace

PictureRead readPictureFile(const QString &path)
{
    // This limit is static in Qt, so it also governs image readers elsewhere in the program.
    QImageReader::setAllocationLimit(PictureAllocationLimitMB);

    const QFileInfo info(path);
    if (path.isEmpty())
        return readRefused(path, QStringLiteral("no file name was given"));
    if (!info.exists())
        return readRefused(path, QStringLiteral("the file does not exist"));
    if (info.isDir())
        return readRefused(path, QStringLiteral("it is a folder, not a file"));
    if (info.size() == 0)
        return readRefused(path, QStringLiteral("the file is empty"));

    QImageReader reader(path);
    // Without this the file's suffix would help choose the decoder, and a PNG named .jpg could
    // fail.
    reader.setDecideFormatFromContent(true);
    // A file whose content names no picture format that this program reads.
    if (!reader.canRead() || !isReadFormat(reader.format())) {
        // A file that cannot be opened also fails canRead(), so its own reason is reported instead
        // of blaming the format.
        if (reader.error() == QImageReader::FileNotFoundError || reader.error() == QImageReader::DeviceError)
            return readRefused(path, asClause(reader.errorString()));
        return readRefused(path, QStringLiteral("it is not a JPEG, GIF, BMP or PNG picture"));
    }
    if (reader.format() == "bmp") {
        const QString problem = bmpProblem(path, info.size());
        if (!problem.isEmpty())
            return PictureRead::failure(problem);
    }
    const QSize announced = reader.size();
    // A format that does not announce its size gives an invalid one here and is let through to the
    // check after decoding.
    if (announced.isValid() && !withinBounds(announced))
        return PictureRead::failure(tooLarge(path, announced));

    QImage image;
    if (!reader.read(&image) || image.isNull())
        return readRefused(path, asClause(reader.errorString()));
    // Catches pictures whose size was not known beforehand or differs from the one announced.
    if (!withinBounds(image.size()))
        return PictureRead::failure(tooLarge(path, image.size()));
    return image;
}

QString pictureSaveName(const QString &chosenName)
{
    // "Map.JPG" comes back unchanged, "map" and "map." both become "map.bmp", and "map.gif"
    // becomes "map.gif.bmp".
    const QString suffix = QFileInfo(chosenName).suffix().toLower();
    for (const char *kept : {"bmp", "jpg", "jpeg", "png"})
        if (suffix == QLatin1String(kept))
            return chosenName;
    return chosenName.endsWith(QLatin1Char('.')) ? chosenName + QStringLiteral("bmp")
                                                 : chosenName + QStringLiteral(".bmp");
}

Result<void, QString> writePictureFile(const QImage &image, const QString &path)
{
    if (path.isEmpty())
        return writeFailure(path, QStringLiteral("no file name was given"));
    if (image.isNull())
        return writeFailure(path, QStringLiteral("there is no picture to write"));
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    // Tested before the missing-folder case, because a directory check on a path that is a file
    // also says it does not exist.
    if (folder.exists() && !folder.isDir())
        return writeFailure(
            path, QStringLiteral("\"%1\" is a file, not a folder").arg(QDir::toNativeSeparators(info.absolutePath())));
    if (!info.absoluteDir().exists())
        return writeFailure(
            path,
            QStringLiteral("the folder \"%1\" does not exist").arg(QDir::toNativeSeparators(info.absolutePath())));
    if (info.isDir())
        return writeFailure(path, QStringLiteral("it is a folder"));

    const QByteArray format = writeFormatOf(path);
    // RGB32 gives 24-bit BMP and JPEG files and opaque PNG files.
    const QImage opaque = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);

    // The picture is made whole in memory first, so that an encoder's failure
    // never reaches the disk.
    QByteArray bytes;
    {
        // The inner block ends the writer and the buffer before the bytes are used below.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (format == "JPEG")
            writer.setQuality(90);
        if (!writer.write(opaque))
            return writeFailure(path, asClause(writer.errorString()));
    }

    // The view only borrows the bytes, which stay alive and unchanged until the call returns.
    const Result<> written = writeFileReplacing(QFile::encodeName(path).toStdString(),
                                                std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!written)
        return writeFailure(path, asClause(QString::fromLocal8Bit(written.error().c_str())));
    return {};
}

} // namespace vesk
