#pragma once

#include <QImage>

namespace vesk::artwork {

// The built-in base map: a 593 x 593 town plan in muted map colours (street
// blocks of several sizes, main streets, bending streets, a square, a park and
// a river) over which black and coloured lines stay easy to see. Deterministic:
// the same picture on every run.
QImage drawTownPlan();

} // namespace vesk::artwork
