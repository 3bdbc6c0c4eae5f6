#pragma once

#include <QString>

namespace vesk {

// The name a text export is written under: the chosen name, with ".txt" added when
// it has no extension ("txt" after a trailing dot).
QString textFileName(const QString &chosen);

// The same for a CSV export: ".csv" added when the name has none.
QString csvFileName(const QString &chosen);

} // namespace vesk
