#pragma once

#include <QImage>

namespace vesk::artwork {

// The program's banner: the name VESK beside an axial map coloured from red
// (most accessible) to blue. Drawn at 600 x 289 for the splash window and at
// the given smaller size (the about window's 459 x 221) from the same drawing.
QImage drawBanner(int width, int height);

} // namespace vesk::artwork
