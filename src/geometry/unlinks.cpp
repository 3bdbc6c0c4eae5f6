/*
 * Takes out junctions by pairing unlinks with them greedily, in the order the unlinks come, and
 * works out the distance allowed for such a pairing from the extent of the lines.
 */
#include "geometry/unlinks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk {

std::vector<Junction> withoutUnlinked(std::vector<Junction> junctions, std::span<const Unlink> unlinks, double reach,
                                      std::vector<int> *unmatched)
{
    if (unlinks.empty())
        return junctions;
    // Marking instead of erasing keeps indices steady while pairing. With junctions at 0 and 10 on
    // an axis and reach 20, unlinks at 4 and then 1 take 0 and then 10.
    std::vector<bool> taken(junctions.size(), false);
    for (std::size_t u = 0; u < unlinks.size(); ++u) {
        const Unlink &at = unlinks[u];
        double best = std::numeric_limits<double>::infinity();
        std::size_t nearest = junctions.size();
        for (std::size_t k = 0; k < junctions.size(); ++k) {
            if (taken[k])
                continue;
            const double d = std::hypot(junctions[k].x - at.x, junctions[k].y - at.y);
            if (d < best) {
                best = d;
                nearest = k;
            }
        }
        if (nearest < junctions.size() && best <= reach)
            taken[nearest] = true;
        else if (unmatched)
            unmatched->push_back(static_cast<int>(u));
    }
    std::size_t kept = 0;
    // Moves the survivors forward in place; kept never passes k, so no unread junction is
    // overwritten.
    for (std::size_t k = 0; k < junctions.size(); ++k) {
        if (!taken[k])
            junctions[kept++] = junctions[k];
    }
    junctions.resize(kept);
    return junctions;
}

double unlinkReach(std::span<const PreciseLine> lines)
{
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const PreciseLine &l : lines) {
        minX = std::min({minX, l.x1, l.x2});
        minY = std::min({minY, l.y1, l.y2});
        maxX = std::max({maxX, l.x1, l.x2});
        maxY = std::max({maxY, l.y1, l.y2});
    }
    // Without lines the bounds are still infinite and would give an infinite reach.
    if (lines.empty())
        return 0;
    // An extent of 3000 by 4000 gives 5000 * 1e-4 = 0.5; the floor keeps the reach above zero when
    // all points coincide.
    return std::max(std::hypot(maxX - minX, maxY - minY) * 1e-4, 1e-9);
}

} // namespace vesk
