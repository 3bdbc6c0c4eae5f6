// Draws the program's built-in pictures into the folder given on the command
// line. Run with QT_QPA_PLATFORM=offscreen where there is no display. Exits
// with status 1, naming the file, when a picture cannot be written.

#include "banner.h"
#include "emblems.h"
#include "town_plan.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {

bool save(const QDir &folder, const QString &name, const QImage &image, const char *format, int quality = -1)
{
    const QString path = folder.filePath(name);
    if (image.save(path, format, quality))
        return true;
    std::fprintf(stderr, "vesk-artwork: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vesk-artwork OUTPUT_FOLDER\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "vesk-artwork: cannot make %s\n", argv[1]);
        return 1;
    }
    using namespace vesk::artwork;
    const bool ok = save(folder, "basemap.png", drawTownPlan(), "PNG") && save(folder, "logo.png", drawLogo(256), "PNG")
                    && save(folder, "splash.jpg", drawBanner(600, 289), "JPEG", 92)
                    && save(folder, "about.jpg", drawBanner(459, 221), "JPEG", 92)
                    && save(folder, "help.png", drawHelpIcon(76), "PNG");
    return ok ? 0 : 1;
}
