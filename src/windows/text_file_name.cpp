/*
 * Gives a chosen export name its default extension, and leaves a name that already has one as it
 * is.
 */
#include "windows/text_file_name.h"

#include <QFileInfo>

namespace vesk {

namespace {
QString withExtension(const QString &chosen, const QString &extension)
{
    if (!QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    // A name ending in a dot has an empty suffix too: "plan." becomes "plan.txt", not "plan..txt".
    return chosen.endsWith(QLatin1Char('.')) ? chosen + extension : chosen + QLatin1Char('.') + extension;
}
} // namespace

QString textFileName(const QString &chosen)
{
    return withExtension(chosen, QStringLiteral("txt"));
}

QString csvFileName(const QString &chosen)
{
    return withExtension(chosen, QStringLiteral("csv"));
}

} // namespace vesk
