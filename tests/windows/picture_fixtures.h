#pragma once

// Picture files made in memory for the tests of reading pictures: good ones,
// cut ones and ones whose header lies. Qt cannot write GIF, so the GIF is
// spelled out byte by byte.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

namespace vesk::test {

// The image encoded in one of the formats Qt writes ("BMP", "JPEG", "PNG").
inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 4 x 3 GIF: reddish everywhere but a blue pixel at (1, 1).
inline QByteArray smallGif()
{
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x03, 0x00, 0xf0, 0x00,
                                          0x00, 0xc8, 0x1e, 0x28, 0x0a, 0x14, 0xfa, 0x21, 0xf9, 0x04, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x03, 0x00,
                                          0x00, 0x02, 0x04, 0x84, 0x1d, 0x77, 0x05, 0x00, 0x3b};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// The 54-byte header of a 24-bit BMP that claims the given size and carries
// no pixel data at all.
inline QByteArray bmpHeaderOnly(qint32 width, qint32 height)
{
    QByteArray header(54, '\0');
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, header.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, header.data() + at); };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54); // file size as claimed
    put32(10, 54); // pixel data offset
    put32(14, 40); // info header size
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1); // planes
    put16(28, 24); // bits per pixel
    put32(34, quint32(width) * 3 * quint32(height)); // image size as claimed
    return header;
}

} // namespace vesk::test
