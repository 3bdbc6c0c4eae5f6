#pragma once

#include "state/result.h"

#include <QImage>
#include <QString>

namespace vesk {

// Picture files on disk: JPEG, GIF, BMP and PNG read; BMP, JPEG and PNG written.
// Failure is a value: a read gives a null image and a message, a write gives a
// message; every message names the file and says why. Nothing here shows a box.

// The largest picture that is read: bigger ones are refused before decoding,
// from their header, so a hostile header cannot make the program allocate
// gigabytes. One screen pixel per picture pixel makes these far larger than
// any usable map.
inline constexpr int MaxPictureSide = 16384;
inline constexpr qint64 MaxPicturePixels = 25'000'000;
// Qt's own ceiling on any one image decode, in megabytes (set on every read).
inline constexpr int PictureAllocationLimitMB = 256;

// The picture read, or the message that says why it could not be.
using PictureRead = Result<QImage, QString>;

// Reads a JPEG, GIF, BMP or PNG picture, decided by its content rather than its
// name (a PNG named .jpg loads; a text file named .jpg does not). Missing,
// empty, truncated, unreadable, over-large files and other formats fail with
// their message.
PictureRead readPictureFile(const QString &path);

// The name a picture is saved under: a name ending in .bmp, .jpg, .jpeg or .png
// (any case) is kept; any other name, ".gif" included, gets ".bmp" added.
QString pictureSaveName(const QString &chosenName);

// Writes the image in the format its extension names (.jpg/.jpeg JPEG, .png
// PNG, anything else BMP of 24 bits per pixel). The file goes through the same
// writer as the text exports (file_writer.h): written under a temporary name in
// the same folder and renamed over the target only when complete, so an existing
// file survives a failed write; a read-only file is refused and a replaced file
// keeps its mode. Fails with the message.
Result<void, QString> writePictureFile(const QImage &image, const QString &path);

} // namespace vesk
