#pragma once

#include <span>
#include <vector>

namespace vesk {

// 1-based item numbers by rising value; among equals the higher number first, so the
// most accessible is drawn last and of equals the lower number lies on top.
// A value that is not a number is drawn first, as if it were the lowest.
std::vector<int> drawingOrder(std::span<const float> values);

} // namespace vesk
