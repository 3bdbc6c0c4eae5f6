#include "windows/text_file_name.h"

#include <QFileInfo>

namespace vesk {

QString textFileName(const QString &chosen)
{
    if (!QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen.endsWith(QLatin1Char('.')) ? chosen + QStringLiteral("txt") : chosen + QStringLiteral(".txt");
}

} // namespace vesk
