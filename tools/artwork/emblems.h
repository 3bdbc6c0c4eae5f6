#pragma once

#include <QImage>

namespace vesk::artwork {

// The square logo of the main window's command column (any size serves: the
// window stretches it).
QImage drawLogo(int size);

// The help window's icon, a question mark on a round blue badge.
QImage drawHelpIcon(int size);

} // namespace vesk::artwork
