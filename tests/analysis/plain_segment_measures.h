/*
 * Works out angular segment measures directly, as expected values for a faster search. For each
 * radius and each root segment it runs a search over states, a state being a segment with the
 * direction it is travelled in. Waiting items sit in a ring of turn classes, and the one with the
 * least turn, then the least metres, is taken first. The depths and previous states left by the
 * search give the root's counts and totals, and the walks back add choice to the segments between.
 * Once all roots are done, the sums of that radius become named columns.
 */
#pragma once

// Segment measures the plain way, for the tests and the benchmarks to hold the search
// to: one search per segment and radius, each class of turn a list kept sorted, choice
// by walking back from every far end, as the measures are defined.

#include "analysis/segment_measures.h"
#include "geometry/segment_map.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vesk {

// The columns of the measures the search makes, by name.
struct PlainSegmentValues {
    std::map<std::string, std::vector<double>> columns;
};

inline PlainSegmentValues plainSegmentMeasures(const SegmentMap &map, const SegmentMeasureOptions &options)
{
    const int n = static_cast<int>(map.size());
    // With 1024 tulip bins this gives 513 classes and a unit of 256. A turn of 1 is floor(513 *
    // 0.5) = 256 classes, so dividing a depth by unit brings it back to 1.
    const int bins = options.tulipBins / 2 + 1;
    const double unit = (bins - 1.0) * 0.5;
    const bool weighted = !options.weights.empty();
    std::vector<float> length;
    for (const PreciseLine &s : map.segments)
        length.push_back(static_cast<float>(std::sqrt((s.x2 - s.x1) * (s.x2 - s.x1) + (s.y2 - s.y1) * (s.y2 - s.y1))));

    PlainSegmentValues out;
    std::vector<double> radii = options.radii;
    // Ascending, with the unlimited radius last whatever its numeric value.
    std::sort(radii.begin(), radii.end(),
              [](double a, double b) { return a != SegmentRadiusN && (b == SegmentRadiusN || a < b); });
    for (const double radius : radii) {
        const std::string tag = segmentRadiusText(options.radiusKind, radius);
        std::vector<double> nc(n), td(n), choice(2 * n), wchoice(2 * n), tw(n), twd(n);
        for (int root = 0; root < n; ++root) {
            // metres runs to the far end of seg, from half the root's length on. dir is 1 when seg
            // was entered at its start, -1 at its end and 0 for the root, which is left at both
            // ends.
            struct Item {
                int seg, dir, prev, steps;
                float metres;
            };
            std::vector<std::vector<Item>> cls(static_cast<std::size_t>(bins));
            // State 2 * seg is travel from start to end, 2 * seg + 1 the opposite way, so here / 2
            // gives back the segment.
            std::vector<int> depth(2 * n, 0), prev(2 * n, -1);
            std::vector<char> covered(2 * n, 0), leaf(2 * n, 1), counted(2 * n, 0);
            // Keeps each class in descending metres, so the shortest item is at the back and cheap
            // to take. Among equals the newest goes last and is taken first.
            const auto push = [&](int c, Item item) {
                auto &v = cls[static_cast<std::size_t>(c)];
                v.insert(std::upper_bound(v.begin(), v.end(), item,
                                          [](const Item &a, const Item &b) { return a.metres > b.metres; }),
                         item);
            };
            push(0, {root, 0, -1, 0, static_cast<float>(0.5 * length[root])});
            int level = 0, current = 0, open = 1;
            while (open) {
                // current is level modulo bins. The loop ends because open counts the items in all
                // classes, covered ones included, and is above zero here.
                while (cls[current].empty()) {
                    ++level;
                    current = (current + 1) % bins;
                }
                const Item it = cls[current].back();
                cls[current].pop_back();
                --open;
                const int st = it.dir == 1 ? 2 * it.seg : 2 * it.seg + 1;
                // A state can wait several times before it is covered; the first item taken
                // settles its depth and previous state, and the later ones are dropped here.
                if (covered[st])
                    continue;
                if (it.prev != -1) {
                    covered[st] = 1;
                    depth[st] = level;
                    prev[st] = it.prev;
                    leaf[it.prev] = 0;
                } else {
                    // Covering both directions keeps the search from entering the root again.
                    covered[2 * it.seg] = covered[2 * it.seg + 1] = 1;
                }
                for (const bool atEnd : {true, false}) {
                    if ((atEnd && it.dir == -1) || (!atEnd && it.dir == 1))
                        continue;
                    for (const SegmentLink &l : (atEnd ? map.atEnd : map.atStart)[it.seg]) {
                        const int next = l.entersAtStart ? 2 * l.to : 2 * l.to + 1;
                        if (covered[next])
                            continue;
                        // Class steps added by the turn: 0.5 with 513 classes gives floor(128.25)
                        // = 128. The ring tells levels apart only while this stays below bins,
                        // that is for turns under 2.
                        const int extra = static_cast<int>(std::floor(double(l.turn * float(bins)) * 0.5));
                        bool within = radius == SegmentRadiusN;
                        // The metric limit is measured between midpoints: from a root of 10 to a
                        // neighbour of 4 it is 5 + 2 = 7, while the item pushed carries 5 + 4 = 9
                        // to the far end.
                        if (!within && options.radiusKind == SegmentRadiusKind::Metric)
                            within = double(it.metres) + double(length[l.to]) * 0.5 <= radius;
                        if (!within && options.radiusKind == SegmentRadiusKind::Angular)
                            within = level + extra <= static_cast<int>(std::floor(radius * bins * 0.5));
                        if (!within && options.radiusKind == SegmentRadiusKind::Steps)
                            within = it.steps < static_cast<int>(radius);
                        if (!within)
                            continue;
                        push((current + extra) % bins,
                             {l.to, l.entersAtStart ? 1 : -1, atEnd ? 2 * it.seg : 2 * it.seg + 1, it.steps + 1,
                              it.metres + length[l.to]});
                        ++open;
                    }
                }
            }
            const double rootWeight = weighted ? options.weights[root] : 0.0;
            for (int s = 0; s < n; ++s) {
                if (!covered[2 * s] && !covered[2 * s + 1])
                    continue;
                // A segment reached both ways counts once in the totals, at its smaller depth;
                // equal depths take the odd state.
                const int st = covered[2 * s] && covered[2 * s + 1]
                                   ? (depth[2 * s] < depth[2 * s + 1] ? 2 * s : 2 * s + 1)
                                   : (covered[2 * s] ? 2 * s : 2 * s + 1);
                const double w = weighted ? options.weights[s] : 1.0;
                nc[root] += 1;
                td[root] += depth[st];
                tw[root] += w;
                twd[root] += depth[st] * w;
                if (!leaf[st] || s == root)
                    continue;
                // count is the number of ends met so far on this walk. It is added before here
                // counts itself, so an end is not between. With root-A-B-C, B gets 1 and A gets 2.
                // A second leaf D on B adds 1 to each, because counted stops B from being an end
                // twice.
                double count = 0, cw = 0;
                int here = st;
                while (here / 2 != root) {
                    choice[here] += count;
                    wchoice[here] += cw;
                    if (!counted[here]) {
                        counted[here] = 1;
                        count += 1;
                        if (weighted) {
                            cw += options.weights[here / 2] * rootWeight;
                            wchoice[here] += options.weights[here / 2] * rootWeight / 2;
                        }
                    }
                    here = prev[here];
                }
                // An end gets half the product of the two weights and a state between gets all of
                // it. For weights 2 and 3, each end gets 3 and each state between gets 6. The walk
                // stopped at a root state, which collects the root's halves here.
                wchoice[here] += cw / 2;
            }
        }
        auto &col = out.columns;
        const std::string t = "T" + std::to_string(options.tulipBins);
        col[t + " Node Count" + tag] = nc;
        std::vector<double> total(n, -1), integ(n, -1), ch(n), wch(n), wtd(n, -1), totw(n, -1);
        for (int s = 0; s < n; ++s) {
            // The root counts itself, so a count of 1 means nothing else was reached and the
            // totals stay -1.
            if (nc[s] > 1) {
                total[s] = td[s] / unit;
                wtd[s] = twd[s] / unit;
                totw[s] = tw[s];
            }
            // Integration stays -1 when the total turn is zero, as on a straight run of segments.
            // Otherwise, 10 segments with a depth of 1280 classes and a unit of 256 give 100 / 5 =
            // 20.
            if (td[s] / unit > 1e-9)
                integ[s] = nc[s] * nc[s] / (td[s] / unit);
            ch[s] = choice[2 * s] + choice[2 * s + 1];
            wch[s] = wchoice[2 * s] + wchoice[2 * s + 1];
        }
        col[t + " Total Depth" + tag] = total;
        col[t + " Integration" + tag] = integ;
        if (options.choice)
            col[t + " Choice" + tag] = ch;
        if (weighted) {
            col[t + " Total Depth [" + options.weightName + " Wgt]" + tag] = wtd;
            col[t + " Total " + options.weightName + tag] = totw;
            if (options.choice)
                col[t + " Choice [" + options.weightName + " Wgt]" + tag] = wch;
        }
    }
    return out;
}

} // namespace vesk
