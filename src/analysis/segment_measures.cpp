#include "segment_measures.h"

#include "analysis/batch_runner.h"
#include "analysis/fixed_point.h"
#include "analysis/segment_depth_sets.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace vesk {
namespace {

constexpr int NoState = -1;

// Radii are kept as the bits of one 32-bit word.
constexpr std::size_t MostRadii = 32;

// A segment walked one way: state 2s walks segment s from its start to its end, state
// 2s + 1 from its end to its start (the first segment of a search, walked both ways,
// takes state 2s + 1 as well).
constexpr int stateOf(int segment, bool forward)
{
    return segment * 2 + (forward ? 0 : 1);
}

// One way of reaching a segment, waiting in its class of angular depth.
struct Step {
    int state = 0;
    int previous = NoState; // the state it was reached from; none for the first segment (both ways)
    int steps = 0;
    float metres = 0; // walked from the middle of the first segment to the far end of this one
    std::uint32_t radii = 0; // the radii this way still keeps within
};

// Steps join a later class in any order and are put in order once, when the search
// reaches that class: farthest first, so the nearest in metres is taken from the back,
// and of equals the one queued last (a stable sort keeps the order they came in).
// Steps that join the class being worked through wait in a heap beside it, taken when
// they are as near as the nearest of the class: they were all queued after it.
struct Queued {
    Step step;
    std::uint32_t order = 0;
};
struct NearestLastQueued {
    bool operator()(const Queued &a, const Queued &b) const
    {
        return a.step.metres > b.step.metres || (a.step.metres == b.step.metres && a.order < b.order);
    }
};

// A short class is put in order by insertion, which is stable; a long one by one
// 64-bit key per step (metres falling, then the order queued), as a stable sort
// would, without its buffer.
constexpr std::size_t ShortClass = 16;

void putInOrder(std::vector<Step> &cls, std::vector<std::uint64_t> &keys, std::vector<Step> &sorted)
{
    if (cls.size() < 2)
        return;
    if (cls.size() <= ShortClass) {
        Step *const first = cls.data();
        for (std::size_t i = 1; i < cls.size(); ++i) {
            const Step step = first[i];
            std::size_t at = i;
            for (; at > 0 && first[at - 1].metres < step.metres; --at)
                first[at] = first[at - 1];
            first[at] = step;
        }
        return;
    }
    keys.clear();
    for (std::size_t i = 0; i < cls.size(); ++i) {
        // Metres are never negative: their bits order as they do.
        const auto bits = std::bit_cast<std::uint32_t>(cls[i].metres);
        keys.push_back((static_cast<std::uint64_t>(~bits) << 32) | static_cast<std::uint32_t>(i));
    }
    std::sort(keys.begin(), keys.end());
    sorted.clear();
    for (const std::uint64_t key : keys)
        sorted.push_back(cls[static_cast<std::uint32_t>(key)]);
    cls.swap(sorted);
}

// What a search knows of a state, in one record as a way on reads both: the radii
// it is not yet reached in, and the way to it that the search will take first of
// those queued so far (none while its radii are none). A later way that comes after
// the waiting one, within no other radius, is not queued at all.
struct StateMark {
    std::uint32_t uncovered = 0;
    std::uint32_t waitingRadii = 0;
    int waitingDepth = 0;
    float waitingMetres = 0;
};

// A way on from a state: the state entered, the classes of turn it costs and the
// length of its segment.
struct WayOn {
    int next = 0;
    int turnClasses = 0;
    float length = 0;
};

// Where a search reached a state in one radius. Set when the state is reached, so
// nothing needs clearing between searches but which states were reached.
struct Trail {
    int depth = 0;
    int place = -1; // with choice, its place in the radius's order reached; none for the first segment
};

// What the walk back through a radius's order knows of each place: the search sets
// whether the state is its segment's nearer way (of two as near, the backward one),
// the walk whether any state was reached from it and whether a route passes it.
enum PlaceFlag : std::uint8_t { NearerWay = 1, ReachesOn = 2, OnRoute = 4 };

// Weighted routes summed over every search in whole multiples of one small unit
// (a power of two that leaves room for the largest sum the weights allow), so
// that a total is the same whichever worker ran which search and in what order:
// sums of doubles would differ in their last digits from run to run.
class RouteSum
{
public:
    __extension__ typedef __int128 Wide;

    explicit RouteSum(const std::vector<double> &weights)
    {
        double all = 0;
        for (const double w : weights)
            all += std::fabs(w);
        // No total passes all^2 (each ordered pair once): in units, below 2^120.
        int exponent = 0;
        std::frexp(all * all + 1.0, &exponent);
        m_scale = std::ldexp(1.0, 56 - exponent);
    }

    Wide of(double value) const
    {
        const auto units = static_cast<Wide>(toFixedPoint(std::fabs(value) * m_scale));
        return value < 0 ? -units : units;
    }

    double value(Wide sum) const { return static_cast<double>(sum) / FixedPointOne / m_scale; }

private:
    double m_scale = 1; // the fixed point's one, in weight squared
};

// What one worker keeps between searches: the trails, reset only where a search went.
struct Worker {
    std::vector<StateMark> marks; // per state
    std::vector<Trail> trail; // per state and radius
    std::vector<std::int64_t> choice; // per state and radius, summed over searches
    std::vector<RouteSum::Wide> weightedChoice; // likewise, in the units of the search's RouteSum
    // The segments the search reached: the first touchedCount of room for every
    // segment and one spare, made once, as a search that reaches a few segments of a
    // large map must not pay for room for all of them.
    std::vector<int> touched;
    std::size_t touchedCount = 0;
    // With choice, per radius: the states in the order reached, the place in it of
    // the state each was reached from (-1: the first segment) and the places'
    // flags, room for every state, and how many the search reached.
    std::vector<std::vector<int>> reachedInOrder, parentPlace;
    std::vector<std::vector<std::uint8_t>> placeFlags;
    std::vector<std::size_t> placed;
    // By place, for the radius being gathered: the routes of the states after it on
    // the tree, and their weights.
    std::vector<int> routesBelow;
    std::vector<double> weightBelow;
    std::vector<std::vector<Step>> classes;
    std::vector<Queued> joining; // steps that joined the class being worked through
    std::vector<std::uint64_t> sortKeys;
    std::vector<Step> sorted;
};

struct Totals {
    double count = 0, depth = 0, weight = 0, weightedDepth = 0;
};

class TulipSearch
{
public:
    TulipSearch(const SegmentMap &map, const SegmentMeasureOptions &options, std::vector<double> radii)
        : m_map(map)
        , m_options(options)
        , m_radii(std::move(radii))
        , m_classes(options.tulipBins / 2 + 1)
        , m_weighted(!options.weights.empty())
        , m_routeSum(options.weights)
    {
        m_lengths.reserve(map.size());
        for (const PreciseLine &s : map.segments) {
            const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
            m_lengths.push_back(static_cast<float>(std::sqrt(dx * dx + dy * dy)));
        }
        // The ways on from each state, each with the length of the segment it enters
        // beside it, as the search reads both at once.
        SegmentWays ways = segmentWays(map, m_classes);
        m_firstWay = std::move(ways.first);
        m_ways.reserve(ways.ways.size());
        for (const SegmentWays::Way &way : ways.ways)
            m_ways.push_back({static_cast<int>(way.next), static_cast<int>(way.turnClasses), m_lengths[way.next / 2]});
        for (std::size_t r = 0; r < m_radii.size(); ++r)
            m_allRadii |= 1u << r;
        // An angular radius in classes of turn.
        if (options.radiusKind == SegmentRadiusKind::Angular)
            for (double &r : m_radii)
                if (r != SegmentRadiusN)
                    r = std::floor(r * m_classes * 0.5);
        for (const double r : m_radii)
            m_limits.push_back(r == SegmentRadiusN ? std::numeric_limits<double>::infinity() : r);
        m_limits.push_back(std::numeric_limits<double>::infinity());
        m_bounded =
            static_cast<std::size_t>(std::find(m_radii.begin(), m_radii.end(), SegmentRadiusN) - m_radii.begin());
    }

    std::size_t radiusCount() const { return m_radii.size(); }
    int classes() const { return m_classes; } // of turn: half the tulip bins, and one
    const RouteSum &routeSum() const { return m_routeSum; }
    // Per radius, how far it reaches (infinite for n; an angular one in classes of turn).
    std::span<const double> limits() const { return std::span(m_limits).first(m_radii.size()); }
    const std::vector<float> &lengths() const { return m_lengths; }

    void prepare(Worker &w) const
    {
        const std::size_t states = m_map.size() * 2, cells = states * m_radii.size();
        w.marks.assign(states, StateMark{m_allRadii});
        w.trail.assign(cells, Trail{});
        w.choice.assign(m_options.choice ? cells : 0, 0);
        w.weightedChoice.assign(m_options.choice && m_weighted ? cells : 0, 0);
        w.classes.assign(static_cast<std::size_t>(m_classes), {});
        w.reachedInOrder.assign(m_radii.size(), std::vector<int>(m_options.choice ? states : 0));
        w.parentPlace.assign(m_radii.size(), std::vector<int>(m_options.choice ? states : 0));
        w.placeFlags.assign(m_radii.size(), std::vector<std::uint8_t>(m_options.choice ? states : 0));
        w.placed.assign(m_radii.size(), 0);
        w.touched.assign(m_map.size() + 1, 0);
        w.touchedCount = 0;
    }

    // One search from `root`; its totals per radius go to `totals`.
    void run(Worker &w, int root, Totals *totals) const
    {
        switch (m_options.radiusKind) {
        case SegmentRadiusKind::Angular:
            search<SegmentRadiusKind::Angular>(w, root, totals);
            break;
        case SegmentRadiusKind::Metric:
            search<SegmentRadiusKind::Metric>(w, root, totals);
            break;
        case SegmentRadiusKind::Steps:
            search<SegmentRadiusKind::Steps>(w, root, totals);
            break;
        }
        if (m_weighted)
            weighTotals(w, totals);
        if (m_options.choice)
            for (std::size_t r = 0; r < m_radii.size(); ++r)
                gatherRoutes(w, r, root);
        for (const int s : std::span(w.touched).first(w.touchedCount)) {
            w.marks[static_cast<std::size_t>(stateOf(s, true))] = StateMark{m_allRadii};
            w.marks[static_cast<std::size_t>(stateOf(s, false))] = StateMark{m_allRadii};
        }
        w.touchedCount = 0;
    }

private:
    // Counts each segment, and the depth of its nearer way, in the radii where it is
    // reached: whole numbers, so their sums are the same in any order.
    template <SegmentRadiusKind Kind> void search(Worker &w, int root, Totals *totals) const
    {
        const std::size_t radiusCount = m_radii.size();
        const std::size_t classes = static_cast<std::size_t>(m_classes);
        // The worker's arrays through plain pointers: the search writes records of
        // its own kinds, which would otherwise make the compiler load every
        // array's place again after each write.
        Trail *const trail = w.trail.data();
        StateMark *const marks = w.marks.data();
        std::vector<Step> *const bins = w.classes.data();
        const WayOn *const ways = m_ways.data();
        const std::uint32_t *const firstWay = m_firstWay.data();
        const double *const limits = m_limits.data();
        const std::size_t bounded = m_bounded;
        const bool choice = m_options.choice;

        // The orders reached through plain pointers and counts of its own, which the
        // search's other writes cannot change.
        std::array<int *, MostRadii> inOrder{}, parentOf{};
        std::array<std::uint8_t *, MostRadii> flagsOf{};
        std::array<std::size_t, MostRadii> placed{};
        std::array<std::int64_t, MostRadii> count{}, depthSum{};
        if (choice)
            for (std::size_t r = 0; r < radiusCount; ++r) {
                inOrder[r] = w.reachedInOrder[r].data();
                parentOf[r] = w.parentPlace[r].data();
                flagsOf[r] = w.placeFlags[r].data();
            }
        Step first;
        first.state = stateOf(root, false);
        first.metres = static_cast<float>(0.5 * static_cast<double>(m_lengths[static_cast<std::size_t>(root)]));
        first.radii = m_allRadii;
        bins[0].push_back(first);
        int *const touched = w.touched.data(); // with a spare for the write that does not count
        std::size_t touchedCount = 0;
        touched[touchedCount++] = root;

        int depth = 0;
        std::size_t open = 1, current = 0;
        std::uint32_t order = 0;
        std::vector<Step> *here = &bins[0];
        putInOrder(*here, w.sortKeys, w.sorted);
        while (open) {
            if (here->empty() && w.joining.empty()) {
                do {
                    ++depth;
                    if (++current == classes)
                        current = 0;
                } while (bins[current].empty());
                here = &bins[current];
                putInOrder(*here, w.sortKeys, w.sorted);
            }
            Step step;
            if (!w.joining.empty() && (here->empty() || w.joining.front().step.metres <= here->back().metres)) {
                std::pop_heap(w.joining.begin(), w.joining.end(), NearestLastQueued{});
                step = w.joining.back().step;
                w.joining.pop_back();
            } else {
                step = here->back();
                here->pop_back();
            }
            --open;
            const int state = step.state;
            const std::uint32_t reached = step.radii & marks[state].uncovered;
            if (!reached)
                continue;
            int lowest = 0;
            if (step.previous != NoState) {
                const int twin = state ^ 1; // the segment walked the other way
                const std::uint32_t twinUncovered = marks[twin].uncovered;
                // (Without a branch: a segment is first reached at random.)
                touched[touchedCount] = state / 2;
                touchedCount += (marks[state].uncovered & twinUncovered) == m_allRadii;
                marks[state].uncovered &= ~reached;
                lowest = std::countr_zero(reached);
                Trail *const at = trail + static_cast<std::size_t>(state) * radiusCount;
                const Trail *const from = trail + static_cast<std::size_t>(step.previous) * radiusCount;
                const Trail *const other = trail + static_cast<std::size_t>(twin) * radiusCount;
                for (std::uint32_t left = reached; left != 0; left &= left - 1) {
                    const auto r = static_cast<std::size_t>(std::countr_zero(left));
                    at[r].depth = depth;
                    // The segment's first way in this radius is its nearer.
                    // (Without branches: which way comes first is as good as random.)
                    const unsigned firstWay = (twinUncovered >> r) & 1u;
                    count[r] += firstWay;
                    depthSum[r] += depth & -static_cast<int>(firstWay);
                    if (choice) {
                        const std::size_t place = placed[r]++;
                        at[r].place = static_cast<int>(place);
                        inOrder[r][place] = state;
                        parentOf[r][place] = from[r].place;
                        // Of two ways as deep, the backward one (this) is the nearer, and
                        // the other is not. (The other's record is read even when it is
                        // not reached this search, but then not used.)
                        const unsigned tie = (firstWay ^ 1u) & static_cast<unsigned>(state & 1)
                                             & static_cast<unsigned>(other[r].depth == depth);
                        const std::size_t notNearer = tie ? static_cast<std::size_t>(other[r].place) : place;
                        flagsOf[r][notNearer] = 0;
                        flagsOf[r][place] = static_cast<std::uint8_t>((firstWay | tie) * NearerWay);
                    }
                }
            } else {
                marks[state - 1].uncovered &= ~reached;
                marks[state].uncovered &= ~reached;
                for (std::size_t r = 0; r < radiusCount; ++r) {
                    trail[static_cast<std::size_t>(state - 1) * radiusCount + r] =
                        trail[static_cast<std::size_t>(state) * radiusCount + r] = Trail{};
                    count[r] = 1;
                }
            }

            // The first segment is left both ways, by its end first.
            const int fromState = step.previous == NoState ? state - 1 : state;
            const double halfWayFrom = static_cast<double>(step.metres);
            for (int leaving = fromState; leaving <= state; ++leaving) {
                const WayOn *const last = ways + firstWay[leaving + 1];
                for (const WayOn *way = ways + firstWay[leaving]; way != last; ++way) {
                    StateMark &next = marks[way->next];
                    // Leave the radii this way goes beyond. The limits rise, so they are
                    // the first so many of those still kept: counted, not searched, as
                    // how many is as good as random. Radius n goes beyond nothing.
                    std::size_t beyond = static_cast<std::size_t>(lowest);
                    for (std::size_t i = beyond; i < bounded; ++i) {
                        if constexpr (Kind == SegmentRadiusKind::Angular)
                            beyond += static_cast<double>(depth + way->turnClasses) > limits[i];
                        else if constexpr (Kind == SegmentRadiusKind::Metric)
                            beyond += halfWayFrom + static_cast<double>(way->length) * 0.5 > limits[i];
                        else
                            // Every radius the walk has outgrown, so that each radius gives
                            // what it gives alone, whatever other radii run beside it.
                            beyond += static_cast<double>(step.steps) >= limits[i];
                    }
                    // The radii kept (fewer than 32): a way that reaches its state in none
                    // of them would be taken off the queue only to be dropped.
                    const std::uint32_t radii = (reached >> beyond) << beyond;
                    if ((radii & next.uncovered) == 0)
                        continue;
                    const Step onward{way->next, leaving, step.steps + 1, step.metres + way->length, radii};
                    // So would a way that its state's waiting way comes before, in the
                    // same radii. Of two equal, the later comes first.
                    const int onwardDepth = depth + way->turnClasses;
                    const bool waits = next.waitingRadii != 0;
                    const bool after = waits
                                       && (next.waitingDepth < onwardDepth
                                           || (next.waitingDepth == onwardDepth && next.waitingMetres < onward.metres));
                    if (after && (radii & ~next.waitingRadii) == 0)
                        continue;
                    const bool first = !waits || (!after && (next.waitingRadii & ~radii) == 0);
                    next = first ? StateMark{next.uncovered, radii, onwardDepth, onward.metres} : next;
                    // A turn is at most a whole ring of classes (straight back), so the
                    // class it joins wraps round at most once.
                    std::size_t into = current + static_cast<std::size_t>(way->turnClasses);
                    if (into >= classes)
                        into -= classes;
                    if (into == current) {
                        w.joining.push_back({onward, ++order});
                        std::push_heap(w.joining.begin(), w.joining.end(), NearestLastQueued{});
                    } else {
                        bins[into].push_back(onward);
                    }
                    ++open;
                }
            }
        }
        w.touchedCount = touchedCount;
        for (std::size_t r = 0; r < radiusCount; ++r) {
            w.placed[r] = placed[r];
            totals[r] = Totals{static_cast<double>(count[r]), static_cast<double>(depthSum[r])};
        }
    }

    // The weights reached and their depths, summed in the map's order of segments as
    // sums of doubles depend on their order.
    void weighTotals(Worker &w, Totals *totals) const
    {
        const std::size_t radiusCount = m_radii.size();
        const std::span<int> touched = std::span(w.touched).first(w.touchedCount);
        std::sort(touched.begin(), touched.end());
        for (std::size_t r = 0; r < radiusCount; ++r) {
            Totals &t = totals[r];
            for (const int s : touched) {
                const std::size_t forward = static_cast<std::size_t>(stateOf(s, true)), backward = forward + 1;
                const bool forwardIn = ((w.marks[forward].uncovered >> r) & 1u) == 0;
                const bool backwardIn = ((w.marks[backward].uncovered >> r) & 1u) == 0;
                if (!forwardIn && !backwardIn)
                    continue;
                int depth = w.trail[(forwardIn ? forward : backward) * radiusCount + r].depth;
                if (forwardIn && backwardIn)
                    depth = std::min(depth, w.trail[backward * radiusCount + r].depth);
                const double weight = m_options.weights[static_cast<std::size_t>(s)];
                t.weight += weight;
                t.weightedDepth += depth * weight;
            }
        }
    }

    // Choice of each state: the states on routes after it on the tree (each the far end
    // of a route that passes it). The order reached has every state after the one it was
    // reached from, so going back through it gathers each subtree before its root; what
    // a state gathers is kept by its place in that order, so the walk back reads its
    // records one after another. With weights, a route counts the weights of both ends,
    // half to each end.
    void gatherRoutes(Worker &w, std::size_t r, int root) const
    {
        const std::size_t radiusCount = m_radii.size();
        const int *const order = w.reachedInOrder[r].data();
        const int *const parentPlace = w.parentPlace[r].data();
        std::uint8_t *const flags = w.placeFlags[r].data();
        const std::size_t placed = w.placed[r];
        w.routesBelow.assign(placed, 0);
        int *const routesBelow = w.routesBelow.data();
        std::int64_t *const choice = w.choice.data();
        // Every state after this one has been walked, so whether it is on a route is
        // known: a state that no other was reached from is the far end of a route
        // when it is its segment's nearer way; any other, when a route passes on
        // through it.
        // (Without a branch: which of the two is as good as random.)
        static_assert(OnRoute == ReachesOn << 1 && ReachesOn == NearerWay << 1);
        const auto onRoute = [](std::uint8_t f) -> int { return (f >> (f & ReachesOn)) & 1; };
        // Without weights the walk back is one short loop over four lists.
        if (!m_weighted) {
            for (std::size_t place = placed; place-- > 0;) {
                const int routes = routesBelow[place];
                choice[static_cast<std::size_t>(order[place]) * radiusCount + r] += routes;
                if (const int up = parentPlace[place]; up >= 0) {
                    const int on = onRoute(flags[place]);
                    flags[up] |= static_cast<std::uint8_t>(ReachesOn | (on ? OnRoute : 0));
                    routesBelow[up] += routes + on;
                }
            }
            return;
        }
        const double rootWeight = m_options.weights[static_cast<std::size_t>(root)];
        w.weightBelow.assign(placed, 0.0);
        for (std::size_t place = placed; place-- > 0;) {
            const int state = order[place];
            const std::size_t c = static_cast<std::size_t>(state) * radiusCount + r;
            int routes = routesBelow[place];
            double weight = w.weightBelow[place];
            choice[c] += routes;
            w.weightedChoice[c] += m_routeSum.of(weight);
            const int on = onRoute(flags[place]);
            if (on) {
                routes += 1;
                const double ends = m_options.weights[static_cast<std::size_t>(state / 2)] * rootWeight;
                weight += ends;
                w.weightedChoice[c] += m_routeSum.of(ends / 2.0);
            }
            if (const int up = parentPlace[place]; up >= 0) {
                flags[up] |= static_cast<std::uint8_t>(ReachesOn | (on ? OnRoute : 0));
                routesBelow[up] += routes;
                w.weightBelow[static_cast<std::size_t>(up)] += weight;
            } else {
                // The first segment's share, on either of its ways: a segment's
                // choice is the sum of both.
                const std::size_t first = static_cast<std::size_t>(stateOf(root, false)) * radiusCount + r;
                w.weightedChoice[first] += m_routeSum.of(weight / 2.0);
            }
        }
    }

    const SegmentMap &m_map;
    const SegmentMeasureOptions &m_options;
    std::vector<double> m_radii;
    int m_classes;
    bool m_weighted;
    RouteSum m_routeSum;
    std::vector<float> m_lengths;
    std::vector<std::uint32_t> m_firstWay; // per state, its first way on in m_ways; one more at the end
    std::vector<WayOn> m_ways;
    std::vector<double> m_limits; // per radius, how far it reaches (infinite for n), then one more infinite
    std::size_t m_bounded = 0; // the radii before n (n comes last)
    std::uint32_t m_allRadii = 0;
};

std::string tulipName(int bins)
{
    std::string name = std::to_string(bins);
    name.insert(name.begin(), 'T');
    return name;
}

} // namespace

std::string segmentRadiusText(SegmentRadiusKind kind, double radius)
{
    if (radius == SegmentRadiusN)
        return {};
    char text[64];
    if (kind == SegmentRadiusKind::Steps) {
        std::snprintf(text, sizeof text, " R%d step", static_cast<int>(radius));
        return text;
    }
    const char *form = radius > 100.0 ? "%.f" : (radius < 0.1 ? "%.4f" : "%.2f");
    std::string number(32, '\0');
    number.resize(static_cast<std::size_t>(std::snprintf(number.data(), number.size(), form, radius)));
    return " R" + number + (kind == SegmentRadiusKind::Metric ? " metric" : "");
}

void addSourceLineColumn(MeasureTable &table, const SegmentMap &map, const std::string &name)
{
    MeasureColumn from{name, MeasureColumn::Kind::Count, {}};
    from.values.reserve(map.size());
    for (const int line : map.sourceLine)
        from.values.push_back(line + 1);
    table.columns.insert(table.columns.begin(), std::move(from));
}

std::optional<std::vector<double>> parseSegmentRadii(const std::string &text)
{
    std::vector<double> radii;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        std::string word = text.substr(from, comma - from);
        word.erase(0, std::min(word.find_first_not_of(' '), word.size()));
        word.erase(std::min(word.find_last_not_of(' ') + 1, word.size()));
        if (word == "n" || word == "N") {
            radii.push_back(SegmentRadiusN);
        } else {
            char *end = nullptr;
            const double r = std::strtod(word.c_str(), &end);
            if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(r) || r < 0)
                return std::nullopt;
            radii.push_back(r);
        }
        from = comma + 1;
    }
    if (radii.empty() || radii.size() > 30)
        return std::nullopt;
    return radii;
}

MeasureTable segmentMeasures(const SegmentMap &map, const SegmentMeasureOptions &options, const DepthProgress &progress)
{
    // Radii in rising order with n last: a step that leaves one radius leaves every
    // smaller one too.
    std::vector<double> radii;
    bool whole = false;
    for (const double r : options.radii) {
        if (r == SegmentRadiusN)
            whole = true;
        else
            radii.push_back(std::trunc(r));
    }
    std::sort(radii.begin(), radii.end());
    radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
    if (whole)
        radii.push_back(SegmentRadiusN);

    const std::size_t n = map.size(), radiusCount = radii.size();
    const TulipSearch search(map, options, radii);
    std::vector<Totals> totals(n * radiusCount);
    std::vector<std::unique_ptr<Worker>> workers;
    // Where depths alone decide every measure (no choice, no weights, radii n or in
    // classes of turn), the searches of many segments go on at once.
    const bool byDepthsAlone =
        !options.choice && options.weights.empty()
        && (options.radiusKind == SegmentRadiusKind::Angular
            || std::all_of(radii.begin(), radii.end(), [](double r) { return r == SegmentRadiusN; }));
    if (byDepthsAlone) {
        const std::vector<SegmentDepthTotals> depths =
            segmentDepthTotals(map, search.classes(), search.limits(), options.threads, progress);
        if (depths.size() != totals.size())
            return {};
        for (std::size_t i = 0; i < totals.size(); ++i)
            totals[i] = Totals{static_cast<double>(depths[i].count), static_cast<double>(depths[i].depth)};
    } else {
        BatchPlan plan;
        plan.sourceCount = n;
        plan.sourcesPerBatch = 16;
        plan.threads = options.threads;
        plan.batchSize = 16 * std::max<std::size_t>(n, 1) * 8;
        workers.resize(plan.workerCount());
        const BatchRunEnd end = runBatches(
            plan,
            [&](unsigned worker, std::uint32_t first, unsigned count) {
                std::unique_ptr<Worker> &w = workers[worker];
                if (!w) {
                    w = std::make_unique<Worker>();
                    search.prepare(*w);
                }
                for (std::uint32_t root = first; root < first + count; ++root)
                    search.run(*w, static_cast<int>(root), &totals[root * radiusCount]);
            },
            progress);
        if (end == BatchRunEnd::Stopped)
            return {};
    }

    const std::string tulip = tulipName(options.tulipBins);
    // Depths are counted in classes of turn; a quarter turn is (classes - 1) / 2 of them.
    const int classes = search.classes();
    const double depthUnit = (classes - 1.0) * 0.5;
    const bool weighted = !options.weights.empty();
    std::string weightTag = " [";
    weightTag += options.weightName;
    weightTag += " Wgt]";
    MeasureTable table;
    // Columns are filled through references, so their vector must not move.
    table.columns.reserve(3 + radiusCount * 12);
    const auto add = [&](std::string name, MeasureColumn::Kind kind) -> std::vector<double> & {
        table.columns.push_back({std::move(name), kind, std::vector<double>(n, -1.0)});
        return table.columns.back().values;
    };
    {
        std::vector<double> &links = add("Connectivity", MeasureColumn::Kind::Count);
        std::vector<double> &turns = add("Angular Connectivity", MeasureColumn::Kind::Real);
        std::vector<double> &lengths = add("Segment Length", MeasureColumn::Kind::Real);
        for (std::size_t s = 0; s < n; ++s) {
            float turn = 0;
            for (const SegmentLink &l : map.atEnd[s])
                turn += l.turn;
            for (const SegmentLink &l : map.atStart[s])
                turn += l.turn;
            turns[s] = turn;
            links[s] = static_cast<double>(map.atEnd[s].size() + map.atStart[s].size());
            lengths[s] = search.lengths()[s];
        }
    }
    for (std::size_t r = 0; r < radiusCount; ++r) {
        const std::string radius = segmentRadiusText(options.radiusKind, radii[r]);
        // "T1024 Choice [Segment Length Wgt] R400 metric".
        const auto named = [&](std::string_view measure, std::string_view tag = {}) {
            std::string name = tulip;
            name += ' ';
            name += measure;
            name += tag;
            name += radius;
            return name;
        };
        std::vector<double> *choice = nullptr, *nach = nullptr, *weightedChoice = nullptr;
        if (options.choice) {
            choice = &add(named("Choice"), MeasureColumn::Kind::Count);
            nach = &add(named("NACH"), MeasureColumn::Kind::Precise);
            if (weighted)
                weightedChoice = &add(named("Choice", weightTag), MeasureColumn::Kind::Precise);
        }
        std::vector<double> &integration = add(named("Integration"), MeasureColumn::Kind::Precise);
        std::vector<double> &meanDepth = add(named("Mean Depth"), MeasureColumn::Kind::Precise);
        std::vector<double> &nain = add(named("NAIN"), MeasureColumn::Kind::Precise);
        std::vector<double> &nodeCount = add(named("Node Count"), MeasureColumn::Kind::Count);
        std::vector<double> &totalDepth = add(named("Total Depth"), MeasureColumn::Kind::Precise);
        std::vector<double> *weightedIntegration = nullptr, *weightedDepth = nullptr, *totalWeight = nullptr;
        if (weighted) {
            weightedIntegration = &add(named("Integration", weightTag), MeasureColumn::Kind::Precise);
            weightedDepth = &add(named("Total Depth", weightTag), MeasureColumn::Kind::Precise);
            totalWeight = &add(named("Total " + options.weightName), MeasureColumn::Kind::Precise);
        }
        for (std::size_t s = 0; s < n; ++s) {
            const Totals &t = totals[s * radiusCount + r];
            const double depth = t.depth / depthUnit, wDepth = t.weightedDepth / depthUnit;
            nodeCount[s] = t.count;
            if (t.count > 1) {
                totalDepth[s] = depth;
                meanDepth[s] = depth / (t.count - 1);
                nain[s] = std::pow(t.count, 1.2) / (depth + 2);
                if (weighted) {
                    (*totalWeight)[s] = t.weight;
                    (*weightedDepth)[s] = wDepth;
                }
            }
            if (depth > 1e-9) {
                integration[s] = t.count * t.count / depth;
                if (weighted && wDepth > 0)
                    (*weightedIntegration)[s] = t.weight * t.weight / wDepth;
            }
            if (choice) {
                std::int64_t routes = 0;
                RouteSum::Wide weightedRoutes = 0;
                for (const auto &w : workers)
                    if (w)
                        for (const bool forward : {true, false}) {
                            const std::size_t c =
                                static_cast<std::size_t>(stateOf(static_cast<int>(s), forward)) * radiusCount + r;
                            routes += w->choice[c];
                            if (weighted)
                                weightedRoutes += w->weightedChoice[c];
                        }
                (*choice)[s] = static_cast<double>(routes);
                if (weightedChoice)
                    (*weightedChoice)[s] = search.routeSum().value(weightedRoutes);
                if (t.count > 1)
                    (*nach)[s] = std::log(static_cast<double>(routes) + 1) / std::log(depth + 3);
            }
        }
    }
    std::sort(table.columns.begin(), table.columns.end(),
              [](const MeasureColumn &a, const MeasureColumn &b) { return a.name < b.name; });
    return table;
}

} // namespace vesk
