#pragma once

#include <QString>

namespace vesk {

// What a message names when a save fails.
enum class SavedThing { File, Picture };

// The one message of a save that failed, for every window: 'The file "PATH" could not
// be written: REASON.' ('The picture ...' for pictures), the path in the platform's
// own separators, the reason as given.
QString notWrittenMessage(SavedThing thing, const QString &path, const QString &reason);

} // namespace vesk
