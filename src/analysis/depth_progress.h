#pragma once

#include <cstddef>
#include <functional>

namespace vesk {

// Called now and then with the number of sources done and the total; may be empty.
// It is always called on the thread that started the analysis, so a window may
// update its progress bar from it; the last call reports done == total.
using DepthProgress = std::function<void(std::size_t done, std::size_t total)>;

} // namespace vesk
