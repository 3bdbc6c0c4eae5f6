#pragma once

#include <QString>

#include <span>

namespace vesk {

// The title of every box that warns about the user's drawing.
inline const QString DataInputWarning = QStringLiteral("Data Input Warning");

// The one "Data Input Warning" text of an axial analysis whose listed lines
// (1-based, in order, at least one) cross no other line. One line gets the
// program's own sentence; more get one text that counts them and names the
// first 20, then how many more, so a map with hundreds of such lines asks for
// one answer, not one per line.
QString disconnectedLinesWarning(std::span<const int> lines);

} // namespace vesk
