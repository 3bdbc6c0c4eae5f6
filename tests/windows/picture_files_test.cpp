/*
 * Tests the saving and loading of picture files against real files in a temporary folder. Pictures
 * are either saved through writePictureFile and loaded again with readPictureFile, or laid down as
 * prepared bytes, good or broken, and then read. A read gives a PictureRead whose ok() must be
 * checked before value() is used; a failed read or write is judged by its error text, which has to
 * name the file. The save tests also look at what is left on disk after a failure. One setting
 * reaches beyond a single test: Qt's image allocation limit, which is shared by the whole process.
 */
#include "platform/picture_files.h"

#include "file_size_limit.h"
#include "picture_fixtures.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace vesk {
namespace {

using test::bmpHeaderOnly;
using test::encoded;
using test::smallGif;

// Red on the left, blue on the right, a black bar across: enough to tell a
// mirrored, shifted or recoloured picture from the original.
QImage samplePicture()
{
    QImage image(48, 32, QImage::Format_RGB32);
    // The bar is tested first, so rows 14 to 17 are black across the full width; elsewhere column
    // 23 is the last red one and column 24 the first blue one.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, y >= 14 && y < 18 ? qRgb(0, 0, 0) : x < 24 ? qRgb(220, 30, 40) : qRgb(20, 40, 230));
    return image;
}

// Builds a chunk as length, type, data and CRC. The checksum has to be right even in a lying
// header, or a decoder could reject the file for its CRC before the claimed size matters.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray typed = type + data;
    quint32 crc = 0xffffffffu;
    for (const char byte : typed) {
        // The CRC runs over the type and the data but not the length. For each bit, 0u - (crc &
        // 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is mixed
        // in just for set bits, without a branch.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    QByteArray chunk(4, '\0');
    // The length counts the data alone: the 13 bytes of an IHDR give 13 here, though the finished
    // chunk takes 4 + 4 + 13 + 4 = 25 bytes.
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += typed;
    chunk.append(4, '\0');
    // PNG stores the inverted CRC, big-endian, in the four bytes just appended.
    qToBigEndian(crc ^ 0xffffffffu, chunk.data() + chunk.size() - 4);
    return chunk;
}

// A PNG that claims the given size and holds an empty pixel data chunk.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header(8, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    // The explicit length 5 is needed because the literal holds zero bytes; without it the append
    // would stop after the second byte and IHDR would be shorter than its 13 bytes.
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", QByteArray())
           + pngChunk("IEND", QByteArray());
}

class PictureFilesTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns the full path, ready to pass to a read. The file is closed when the local QFile is
    // destroyed, so the bytes are on disk before the caller goes on. The check is an EXPECT
    // because ASSERT macros work only in functions returning void.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(name);
        file.write(bytes);
        return file.fileName();
    }

    // GoogleTest makes a new fixture object for every test, so each starts with an empty folder,
    // which is removed with its contents when the object goes.
    QTemporaryDir m_dir;
};

// One save and reload: the name picks the format to write, and the other two fields say what must
// come out.
struct RoundTrip {
    const char *name;
    const char *format; // what the content must be, whatever the name
    bool exact; // lossless formats give back every pixel
};

// ctest names the cases by their names, not by their bytes.
void PrintTo(const RoundTrip &c, std::ostream *os)
{
    *os << c.name;
}

class PictureRoundTripTest : public PictureFilesTest, public ::testing::WithParamInterface<RoundTrip>
{
};

TEST_P(PictureRoundTripTest, WritesTheFormatItsNameSaysAndReadsItBack)
{
    const RoundTrip c = GetParam();
    const QString target = path(QString::fromUtf8(c.name));
    const QImage original = samplePicture();

    ASSERT_EQ(writePictureFile(original, target).error(), QString());

    QImageReader probe(target);
    // Makes the probe go by the bytes and ignore the extension; otherwise a file with the wrong
    // content could pass on its name.
    probe.setDecideFormatFromContent(true);
    EXPECT_EQ(probe.format(), QByteArray(c.format));

    const PictureRead read = readPictureFile(target);
    ASSERT_TRUE(read.ok()) << qPrintable(read.error());
    // Stops the test on a wrong size, since the pixel checks below would then read outside the
    // picture.
    ASSERT_EQ(read.value().size(), original.size());
    if (c.exact) {
        // QImage's comparison also fails on differing pixel formats, and a decoder may pick
        // another one than RGB32, hence the conversion.
        EXPECT_EQ(read.value().convertToFormat(QImage::Format_RGB32), original);
        return;
    }
    // JPEG blurs edges; the middle of each area keeps its colour.
    for (const QPoint p : {QPoint(6, 6), QPoint(40, 26), QPoint(24, 15)}) {
        // The differences of the three channels are added up: (200, 40, 50) against the red (220,
        // 30, 40) gives 20 + 10 + 10 = 40, which is within 60.
        const QRgb got = read.value().pixel(p), want = original.pixel(p);
        EXPECT_LE(std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want))
                      + std::abs(qBlue(got) - qBlue(want)),
                  60)
            << "at " << p.x() << "," << p.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureRoundTripTest,
                         ::testing::Values(RoundTrip{"map.bmp", "bmp", true}, RoundTrip{"map.PNG", "png", true},
                                           RoundTrip{"map.jpg", "jpeg", false}, RoundTrip{"map.jpeg", "jpeg", false},
                                           RoundTrip{"Straßen plan é 中.png", "png", true},
                                           RoundTrip{"-leading dash.bmp", "bmp", true}),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores, so other
                             // bytes become underscores: "map.PNG" at index 1 turns into
                             // "map_PNG1". The index keeps names apart that become equal this way.
                             // The cast matters because isalnum is undefined for negative values,
                             // which bytes of UTF-8 text can be.
                             std::string name;
                             for (const char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name + std::to_string(info.index);
                         });

TEST_F(PictureFilesTest, BmpIs24BitsPerPixelEvenFromAPictureWithAlpha)
{
    QImage withAlpha = samplePicture().convertToFormat(QImage::Format_ARGB32);
    // One fully transparent pixel, so that the alpha channel is really in use and not just present
    // in the format.
    withAlpha.setPixel(0, 0, qRgba(255, 255, 255, 0));
    ASSERT_EQ(writePictureFile(withAlpha, path("alpha.bmp")).error(), QString());

    QFile file(path("alpha.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 54 bytes are the 14-byte file header and the 40-byte info header. Width is at offset 18,
    // height at 22 and bits per pixel at 28, all little-endian.
    const QByteArray header = file.read(54);
    EXPECT_TRUE(header.startsWith("BM"));
    EXPECT_EQ(qFromLittleEndian<quint16>(header.constData() + 28), 24);
    EXPECT_EQ(qFromLittleEndian<qint32>(header.constData() + 18), 48);
    EXPECT_EQ(qFromLittleEndian<qint32>(header.constData() + 22), 32);
}

TEST_F(PictureFilesTest, ReadsGif)
{
    const PictureRead read = readPictureFile(write("small.gif", smallGif()));
    ASSERT_TRUE(read.ok()) << qPrintable(read.error());
    ASSERT_EQ(read.value().size(), QSize(4, 3));
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(read.value().pixel(0, 0) & 0xffffffu, qRgb(200, 30, 40) & 0xffffffu);
    EXPECT_EQ(read.value().pixel(1, 1) & 0xffffffu, qRgb(10, 20, 250) & 0xffffffu);
}

TEST_F(PictureFilesTest, ContentDecidesTheFormatNotTheName)
{
    // PNG bytes under a JPEG name: the exact comparison below also shows that no lossy step came
    // in between.
    const PictureRead read = readPictureFile(write("really a png.jpg", encoded(samplePicture(), "PNG")));
    ASSERT_TRUE(read.ok()) << qPrintable(read.error());
    EXPECT_EQ(read.value().convertToFormat(QImage::Format_RGB32), samplePicture());
}

// A file that must be refused, and the words its message must contain.
struct BrokenPicture {
    const char *name;
    std::function<QByteArray()> bytes; // no function: the file is not made
    const char *reason; // a part of the message that says why
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// BrokenPicture.
void PrintTo(const BrokenPicture &c, std::ostream *os)
{
    *os << c.name;
}

class BrokenPictureTest : public PictureFilesTest, public ::testing::WithParamInterface<BrokenPicture>
{
};

TEST_P(BrokenPictureTest, FailsWithAMessageNamingTheFileAndWhy)
{
    const BrokenPicture c = GetParam();
    // An empty function makes the condition false: the path is then built but no file is written,
    // which is how the missing file case works.
    const QString target = c.bytes ? write(QString::fromUtf8(c.name), c.bytes()) : path(QString::fromUtf8(c.name));
    const PictureRead read = readPictureFile(target);
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.error().contains(QDir::toNativeSeparators(target))) << qPrintable(read.error());
    EXPECT_TRUE(read.error().contains(QString::fromUtf8(c.reason))) << qPrintable(read.error());
}

QByteArray truncated(const QByteArray &bytes, qsizetype keep)
{
    return bytes.left(keep);
}

// The claimed sizes must show up in the message even where the pixel data is missing too.
// "tall.bmp" claims just 60000 pixels, so its refusal cannot rest on a large area. The cut BMP's
// numbers: 48 pixels of 3 bytes make 144 per row, already a multiple of 4, times 32 rows plus 54
// is 4662, of which 54 + 100 = 154 are kept.
INSTANTIATE_TEST_SUITE_P(
    Hostile, BrokenPictureTest,
    ::testing::Values(BrokenPicture{"empty.bmp", [] { return QByteArray(); }, "the file is empty"},
                      BrokenPicture{"text.jpg", [] { return QByteArray("street,map\r\n1,2,3,4\r\n"); },
                                    "not a JPEG, GIF, BMP or PNG picture"},
                      BrokenPicture{"huge.bmp", [] { return bmpHeaderOnly(60000, 60000); }, "60000 x 60000"},
                      BrokenPicture{"tall.bmp", [] { return bmpHeaderOnly(3, 20000); }, "3 x 20000"},
                      BrokenPicture{"huge.png", [] { return pngHeaderOnly(60000, 60000); }, "60000 x 60000"},
                      BrokenPicture{"wide.png", [] { return pngHeaderOnly(5001, 5000); }, "5001 x 5000"},
                      BrokenPicture{"truncated.jpg", [] { return truncated(encoded(samplePicture(), "JPEG"), 20); },
                                    "cannot be opened"},
                      BrokenPicture{"truncated.gif", [] { return truncated(smallGif(), 20); }, "cannot be opened"},
                      BrokenPicture{"truncated.bmp",
                                    [] { return truncated(encoded(samplePicture(), "BMP"), 54 + 100); },
                                    "the file is cut short (154 of its 4662 bytes)"},
                      BrokenPicture{"no_pixels.bmp", [] { return bmpHeaderOnly(3000, 2000); }, "cut short"},
                      BrokenPicture{"missing.png", nullptr, "the file does not exist"}),
    [](const auto &info) {
        // No index is added here, so names must stay distinct after dots become underscores.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST_F(PictureFilesTest, AJpegCutInItsPixelDataLoadsWithTheMissingPartGrey)
{
    // The decoder fills what is missing with mid grey: the picture keeps its
    // size and no byte of it is left undefined.
    QImage gradient(200, 150, QImage::Format_RGB32);
    // x and y stay below 200 and fit a channel, while the product needs the mask. The last corner
    // is (199, 149, 211), well away from the grey expected there after the cut.
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x, y, (x * y) & 255));
    const QByteArray jpeg = encoded(gradient, "JPEG");
    // Multiplying before dividing keeps the integer arithmetic from rounding the share down to
    // zero.
    const PictureRead read = readPictureFile(write("cut.jpg", jpeg.left(jpeg.size() * 6 / 10)));
    ASSERT_TRUE(read.ok()) << qPrintable(read.error());
    EXPECT_EQ(read.value().size(), gradient.size());
    // The bottom right corner is the last part of the scan, so it is surely behind the cut.
    EXPECT_EQ(read.value().pixel(199, 149) & 0xffffffu, 0x808080u);
}

TEST_F(PictureFilesTest, AGifCutInItsPixelDataLoadsWithTheMissingPartBlack)
{
    // The decoder clears the picture before decoding into it.
    const PictureRead read = readPictureFile(write("cut.gif", smallGif().left(40)));
    ASSERT_TRUE(read.ok()) << qPrintable(read.error());
    ASSERT_EQ(read.value().size(), QSize(4, 3));
    // The first pixel lies before the cut and keeps its colour; the last one lies behind it.
    EXPECT_EQ(read.value().pixel(0, 0) & 0xffffffu, qRgb(200, 30, 40) & 0xffffffu);
    EXPECT_EQ(read.value().pixel(3, 2) & 0xffffffu, 0u);
}

TEST_F(PictureFilesTest, EveryReadPutsQtsImageAllocationCeilingInPlace)
{
    // Whatever else may have lifted it (0 is no ceiling at all), a read sets
    // it again before it looks at the file, including a read that fails.
    const QString readable = write("small.gif", smallGif());
    for (const QString &file : {readable, path("missing.png")}) {
        // Lifted anew in each pass, so the failing read cannot pass on the limit that the good
        // read left behind.
        QImageReader::setAllocationLimit(0);
        [[maybe_unused]] const PictureRead read = readPictureFile(file);
        EXPECT_EQ(QImageReader::allocationLimit(), PictureAllocationLimitMB) << qPrintable(file);
    }
}

TEST_F(PictureFilesTest, AFolderIsNotAPicture)
{
    // The folder carries a picture extension, so the refusal has to come from what it is and not
    // from its name.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("maps.bmp"));
    const PictureRead read = readPictureFile(path("maps.bmp"));
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.error().contains("folder")) << qPrintable(read.error());
}

TEST(PictureSaveNameTest, KeepsTheFourWrittenExtensionsAndAddsBmpToAnyOther)
{
    // The extension is matched in any case and kept as typed. A lone final dot is not doubled, and
    // a dot in a folder name, as in "v1.2", does not count as an extension. GIF can be read but is
    // not a format for saving, so it gets ".bmp" added.
    const std::pair<const char *, const char *> cases[] = {
        {"map.bmp", "map.bmp"},
        {"map.BMP", "map.BMP"},
        {"map.jpg", "map.jpg"},
        {"map.Jpeg", "map.Jpeg"},
        {"map.png", "map.png"},
        {"map", "map.bmp"},
        {"map.gif", "map.gif.bmp"},
        {"map.txt", "map.txt.bmp"},
        {"map.", "map.bmp"},
        {"/tmp/v1.2/map", "/tmp/v1.2/map.bmp"},
        {"/tmp/plan é.jpg", "/tmp/plan é.jpg"},
    };
    for (const auto &[chosen, saved] : cases)
        EXPECT_EQ(pictureSaveName(QString::fromUtf8(chosen)), QString::fromUtf8(saved)) << chosen;
}

TEST_F(PictureFilesTest, AMissingFolderIsReportedAndNothingIsMade)
{
    const QString target = path("no such folder/map.bmp");
    const QString error = writePictureFile(samplePicture(), target).error();
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target))) << qPrintable(error);
    EXPECT_TRUE(error.contains("does not exist")) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(PictureFilesTest, AnExistingFileSurvivesAFailedWrite)
{
    // JPEG cannot hold a picture wider than 65500 pixels: the encoder fails
    // part way, after the temporary file was opened.
    const QString target = write("keep.jpg", QByteArray("the old content"));
    const QString error = writePictureFile(QImage(70000, 1, QImage::Format_RGB32), target).error();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target))) << qPrintable(error);

    // The old content is plain text and no picture, so it is compared as raw bytes.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the old content"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"keep.jpg"}) << "a temporary file was left behind";
}

TEST_F(PictureFilesTest, AnExistingFileSurvivesADiskThatRefusesTheBytes)
{
    // The encoders themselves succeed here; the disk fails under them.
    for (const char *name : {"keep.bmp", "keep.png", "keep.jpg"}) {
        const QString target = write(QString::fromLatin1(name), QByteArray("old"));
        // Declared outside the block because it is checked after the limit object is gone; the
        // block keeps that object alive for the save alone.
        QString error;
        {
            test::TinyFileSizeLimit limit;
            ASSERT_TRUE(limit.isSet());
            error = writePictureFile(samplePicture(), target).error();
        }
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target))) << qPrintable(error);
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old")) << name;
        // Hidden files are counted too, so a temporary file with a leading dot would be noticed.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file was left";
        // Empties the folder for the next name; otherwise the count of 1 would fail in the second
        // pass.
        QFile::remove(target);
    }
}

TEST_F(PictureFilesTest, AnExistingFileIsReplacedWhole)
{
    // The old bytes are no picture, so a good read can only come from the new content. They also
    // outnumber it: the sample has just 48 * 32 * 3 = 4608 bytes of colour before compression.
    const QString target = write("map.png", QByteArray(100000, 'x'));
    ASSERT_EQ(writePictureFile(samplePicture(), target).error(), QString());
    const PictureRead read = readPictureFile(target);
    ASSERT_TRUE(read.ok()) << qPrintable(read.error());
    EXPECT_EQ(read.value().convertToFormat(QImage::Format_RGB32), samplePicture());
}

} // namespace
} // namespace vesk
