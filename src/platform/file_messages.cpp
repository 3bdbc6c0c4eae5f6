/*
 * Builds the one-sentence text of a failed save.
 */
#include "platform/file_messages.h"

#include <QDir>

namespace vesk {

QString notWrittenMessage(SavedThing thing, const QString &path, const QString &reason)
{
    const QString noun = thing == SavedThing::Picture ? QStringLiteral("picture") : QStringLiteral("file");
    // One arg call fills all three places together, so a "%3" inside a path stays as it is.
    return QStringLiteral("The %1 \"%2\" could not be written: %3.").arg(noun, QDir::toNativeSeparators(path), reason);
}

} // namespace vesk
