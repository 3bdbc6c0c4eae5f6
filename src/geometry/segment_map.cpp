/*
 * Turns lines into a segment map: pieces of street with links from their starts and ends to other
 * pieces, and the turn each link takes. One entry cuts long lines at their junctions and links the
 * pieces around a meeting; the other takes lines that are pieces already, drops slivers and
 * copies, and links ends that lie together. Both work on BoxLine and write through SegmentBuilder,
 * which keeps the map's arrays in step: add the pieces, link them, then call finish, which sorts
 * the links. Links are entered in pairs, there and back with the same turn.
 */
#include "segment_map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <unordered_map>
#include <utility>

namespace vesk {
namespace {

enum Axis { AlongX = 0, AlongY = 1 };

struct Point {
    double x = 0, y = 0;
    double operator[](int axis) const { return axis == AlongX ? x : y; }
};

Point minus(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}

Point unit(Point p)
{
    const double scale = 1.0 / std::sqrt(p.x * p.x + p.y * p.y);
    return {p.x * scale, p.y * scale};
}

// The turn from walking along `alpha` to walking along `beta`, in quarter turns, where
// both point away from the shared end: straight on is a turn of 0.
float turnBetween(Point alpha, Point beta)
{
    // opposite is the cosine of the turn: vectors pointing apart give 1 and a turn of 0, vectors
    // at right angles give 0 and a turn of 1, and vectors pointing the same way give -1 and a turn
    // of 2. Rounding can push it just past 1, where acos has no value, hence the limits.
    const Point a = unit(alpha), b = unit(beta);
    const double opposite = -(a.x * b.x + a.y * b.y);
    return static_cast<float>(2.0 * std::acos(std::min(std::max(opposite, -1.0), 1.0)) / std::numbers::pi);
}

// A line held by its bounding box and which corner pair it joins, as the field's tools
// hold it: its start is the end with the lower x (the lower y when it is vertical), and
// the way it was drawn is remembered beside that. Every cut point and turn is worked out
// from this form so that they come out as those tools compute them.
struct BoxLine {
    double left = 0, bottom = 0, right = 0, top = 0;
    bool rising = true; // start at the bottom
    bool drawnRightward = true;

    // Sorts the ends into the box form and notes how the line was drawn. From (10, 0) to (0, 5)
    // this gives left 0, right 10, bottom 0, top 5, falling and drawn leftward, so start is (0, 5)
    // and drawnStart is (10, 0).
    static BoxLine between(Point a, Point b)
    {
        BoxLine l;
        // A vertical line has no left or right to go by: its start is the bottom, and
        // drawnRightward stands for drawn upwards.
        if (a.x == b.x) {
            l.left = a.x;
            l.right = b.x;
            l.rising = true;
            l.drawnRightward = a.y <= b.y;
            l.bottom = std::min(a.y, b.y);
            l.top = std::max(a.y, b.y);
        } else if (a.x < b.x) {
            l.left = a.x;
            l.right = b.x;
            l.rising = a.y <= b.y;
            l.drawnRightward = true;
            l.bottom = l.rising ? a.y : b.y;
            l.top = l.rising ? b.y : a.y;
        } else {
            l.left = b.x;
            l.right = a.x;
            l.rising = b.y <= a.y;
            l.drawnRightward = false;
            l.bottom = l.rising ? b.y : a.y;
            l.top = l.rising ? a.y : b.y;
        }
        return l;
    }
    static BoxLine of(const PreciseLine &p) { return between({p.x1, p.y1}, {p.x2, p.y2}); }

    double width() const { return std::fabs(right - left); }
    double height() const { return std::fabs(top - bottom); }
    double sign() const { return rising ? 1.0 : -1.0; }
    double startY() const { return rising ? bottom : top; }
    Point start() const { return {left, startY()}; }
    Point end() const { return {right, rising ? top : bottom}; }
    // As drawn: first point, second point.
    Point drawnStart() const
    {
        const bool upward = drawnRightward == rising;
        return {drawnRightward ? left : right, upward ? bottom : top};
    }
    Point drawnEnd() const
    {
        const bool upward = drawnRightward == rising;
        return {drawnRightward ? right : left, upward ? top : bottom};
    }
    double length() const { return std::sqrt((right - left) * (right - left) + (top - bottom) * (top - bottom)); }
    // y = slope * x + offset along x; x = slope * y + offset along y.
    double slope(Axis along) const
    {
        // Divides by the extent along the chosen axis, which must not be 0: crossingPlace deals
        // with such a line before asking for its slope, and the line being cut uses its longer
        // axis.
        return along == AlongX ? sign() * height() / width() : sign() * width() / height();
    }
    double offset(Axis along) const
    {
        return along == AlongX ? startY() - slope(AlongX) * left : left - slope(AlongY) * startY();
    }
    Point at(double place, Axis along) const
    {
        return along == AlongX ? Point{place, slope(AlongX) * place + offset(AlongX)}
                               : Point{slope(AlongY) * place + offset(AlongY), place};
    }
    // Where `other` crosses this line, as a place along the axis; lines of nearly one
    // slope are taken to meet at the middle of `other`, kept within this line.
    double crossingPlace(const BoxLine &other, Axis along) const
    {
        constexpr double sameSlope = 1e-9;
        if (along == AlongX) {
            if (other.width() == 0.0)
                return other.left;
            const double theirs = other.slope(AlongX), ours = slope(AlongX);
            if (std::fabs(theirs - ours) <= sameSlope) {
                const double middle = (other.start().x + other.end().x) / 2;
                return middle > right ? right : (middle < left ? left : middle);
            }
            // Both lines are written as y = slope * x + offset, set equal and solved for x. For
            // this line from (0, 0) to (10, 0) and another from (4, -2) to (6, 2) that is (0 -
            // (-10)) / (2 - 0) = 5. Unlike the middle above, the result is not held within the
            // line.
            return ((startY() - ours * left) - (other.startY() - theirs * other.left)) / (theirs - ours);
        }
        if (other.height() == 0.0)
            return other.bottom;
        const double theirs = other.slope(AlongY), ours = slope(AlongY);
        if (std::fabs(theirs - ours) <= sameSlope) {
            const double middle = (other.start().y + other.end().y) / 2;
            return middle > top ? top : (middle < bottom ? bottom : middle);
        }
        return ((left - ours * startY()) - (other.left - theirs * other.startY())) / (theirs - ours);
    }
};

// The index that add returns is good for m_pieces and for the map's arrays alike, so segments have
// to be added through here. The builder writes into the caller's map, which must outlive it.
class SegmentBuilder
{
public:
    explicit SegmentBuilder(SegmentMap &map)
        : m_map(map)
    {
    }
    int add(const BoxLine &piece, int source)
    {
        m_pieces.push_back(piece);
        const Point s = piece.start(), e = piece.end();
        m_map.segments.push_back({s.x, s.y, e.x, e.y});
        m_map.sourceLine.push_back(source);
        m_map.atEnd.emplace_back();
        m_map.atStart.emplace_back();
        return static_cast<int>(m_pieces.size()) - 1;
    }
    const BoxLine &piece(int i) const { return m_pieces[static_cast<std::size_t>(i)]; }
    // The first link to a segment stands; a second way to it is not a second link.
    void link(int from, bool fromEnd, int to, bool entersAtStart, float turn)
    {
        // The rule holds for each end by itself: one segment may be linked once from the start and
        // once from the end.
        std::vector<SegmentLink> &links = (fromEnd ? m_map.atEnd : m_map.atStart)[static_cast<std::size_t>(from)];
        for (const SegmentLink &l : links)
            if (l.to == to)
                return;
        links.push_back({to, entersAtStart, turn});
    }
    void finish()
    {
        const auto byTarget = [](const SegmentLink &a, const SegmentLink &b) { return a.to < b.to; };
        for (auto &links : m_map.atEnd)
            std::sort(links.begin(), links.end(), byTarget);
        for (auto &links : m_map.atStart)
            std::sort(links.begin(), links.end(), byTarget);
    }

private:
    SegmentMap &m_map;
    std::vector<BoxLine> m_pieces;
};

} // namespace

// Works line by line. A meeting is linked when the later of its two lines is cut, since only then
// do the pieces of both exist; the earlier line leaves its own in piecesAtMeeting. A piece before
// the first or after the last meeting is left out when it is shorter than stubShare of its line,
// measured along the longer axis.
SegmentMap segmentsOfAxialMap(std::span<const PreciseLine> lines, std::span<const Junction> junctions, double stubShare)
{
    constexpr double sliver = 1e-6;
    std::vector<std::vector<int>> meets(lines.size());
    for (const Junction &j : junctions) {
        const int a = j.firstLine - 1, b = j.secondLine - 1;
        if (a == b || a < 0 || b < 0 || static_cast<std::size_t>(a) >= lines.size()
            || static_cast<std::size_t>(b) >= lines.size())
            continue;
        meets[static_cast<std::size_t>(a)].push_back(b);
        meets[static_cast<std::size_t>(b)].push_back(a);
    }

    SegmentMap map;
    SegmentBuilder build(map);
    // The pieces of an earlier line on either side of where it met a later one.
    std::map<std::pair<int, int>, std::pair<int, int>> piecesAtMeeting;
    const double stub = stubShare > 0 ? stubShare : sliver;

    for (std::size_t li = 0; li < lines.size(); ++li) {
        const int i = static_cast<int>(li);
        std::vector<int> &others = meets[li];
        // A pair may be named by several junctions. One cut for it is enough, because the place is
        // worked out from the two lines and not taken from the junction.
        std::sort(others.begin(), others.end());
        others.erase(std::unique(others.begin(), others.end()), others.end());

        const BoxLine line = BoxLine::of(lines[li]);
        const Axis axis = line.width() >= line.height() ? AlongX : AlongY;
        // Cuts in order from the start: along y a falling line runs downwards.
        const double parity = axis == AlongX ? 1.0 : line.sign();
        // For a falling line cut along y the places are negated, so that rising order runs from
        // the start: on a line from y = 10 down to 0, cuts at 3 and 7 are stored as -3 and -7, and
        // 7 comes first. Multiplying by parity again gives the place back.
        std::vector<std::pair<double, int>> cuts;
        cuts.reserve(others.size());
        for (const int j : others)
            cuts.emplace_back(parity * line.crossingPlace(BoxLine::of(lines[static_cast<std::size_t>(j)]), axis), j);
        std::sort(cuts.begin(), cuts.end());

        const double extent = axis == AlongX ? line.width() : line.height();
        // With an extent of 100 and a stubShare of 0.25, end pieces under 25 are dropped and cuts
        // less than 0.0001 apart count as one.
        const double nearEnd = extent * stub, samePlace = extent * sliver;
        Point last = line.start();
        int before = -1, after = -1;
        // A pass handles one place: the piece that leads to it (before), the meetings there, and
        // the piece that leads away (after), which becomes the next pass's before. A line that
        // meets nothing has no pass and gives no segment.
        for (auto cut = cuts.begin(); cut != cuts.end();) {
            // This holds only at the first place. If the opening piece is dropped, last still
            // moves to the cut, so that the next piece does not take the stub in.
            if (before == -1) {
                const Point here = line.at(parity * cut->first, axis);
                if (!(std::fabs(parity * cut->first - line.start()[axis]) < nearEnd))
                    before = build.add(BoxLine::between(line.start(), here), i);
                last = here;
            }
            const double here = parity * cut->first;
            std::vector<int> metHere;
            // Lines that cross at practically one point share one cut. The distance is taken from
            // the group's first cut, so a row of close cuts cannot stretch the group.
            while (cut != cuts.end() && std::fabs(parity * cut->first - here) < samePlace) {
                metHere.push_back(cut->second);
                ++cut;
            }
            if (cut == cuts.end() && std::fabs(line.end()[axis] - parity * cuts.back().first) < nearEnd) {
                after = -1;
            } else {
                const Point next = cut != cuts.end() ? line.at(parity * cut->first, axis) : line.end();
                after = build.add(BoxLine::between(last, next), i);
                last = next;
            }

            for (const int k : metHere) {
                if (k > i) {
                    piecesAtMeeting.emplace(std::make_pair(i, k), std::make_pair(before, after));
                    continue;
                }
                const auto found = piecesAtMeeting.find({k, i});
                if (found == piecesAtMeeting.end())
                    continue;
                const auto [theirBefore, theirAfter] = found->second;
                // before touches the meeting with its end and after with its start, on both lines,
                // which fixes the flags of the four cases. The vectors point away from the
                // meeting, as turnBetween needs them: start minus end for a before, end minus
                // start for an after.
                if (before != -1) {
                    const BoxLine &a = build.piece(before);
                    const Point alpha = minus(a.start(), a.end());
                    if (theirBefore != -1) {
                        const BoxLine &b = build.piece(theirBefore);
                        const float turn = turnBetween(alpha, minus(b.start(), b.end()));
                        build.link(before, true, theirBefore, false, turn);
                        build.link(theirBefore, true, before, false, turn);
                    }
                    if (theirAfter != -1) {
                        const BoxLine &b = build.piece(theirAfter);
                        const float turn = turnBetween(alpha, minus(b.end(), b.start()));
                        build.link(before, true, theirAfter, true, turn);
                        build.link(theirAfter, false, before, false, turn);
                    }
                }
                if (after != -1) {
                    const BoxLine &a = build.piece(after);
                    const Point alpha = minus(a.end(), a.start());
                    if (theirBefore != -1) {
                        const BoxLine &b = build.piece(theirBefore);
                        const float turn = turnBetween(alpha, minus(b.start(), b.end()));
                        build.link(after, false, theirBefore, false, turn);
                        build.link(theirBefore, true, after, true, turn);
                    }
                    if (theirAfter != -1) {
                        const BoxLine &b = build.piece(theirAfter);
                        const float turn = turnBetween(alpha, minus(b.end(), b.start()));
                        build.link(after, false, theirAfter, true, turn);
                        build.link(theirAfter, false, after, true, turn);
                    }
                }
            }
            if (before != -1 && after != -1) {
                build.link(before, true, after, true, 0.0f);
                build.link(after, false, before, false, 0.0f);
            }
            before = after;
        }
    }
    build.finish();
    return map;
}

// Each line is one segment already, so the work is to drop slivers and copies, enter what is left,
// and link the ends that lie within snap of each other. sourceLine keeps the index in lines, which
// stays right when earlier lines are dropped.
SegmentMap segmentsOfRoadCentreLines(std::span<const PreciseLine> lines, double snap)
{
    SegmentMap map;
    if (lines.empty())
        return map;

    // Slivers and copies first, measured against the mean length.
    double meanLength = 0;
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (const PreciseLine &l : lines) {
        meanLength += BoxLine::of(l).length();
        minX = std::min({minX, l.x1, l.x2});
        maxX = std::max({maxX, l.x1, l.x2});
        minY = std::min({minY, l.y1, l.y2});
        maxY = std::max({maxY, l.y1, l.y2});
    }
    meanLength /= static_cast<double>(lines.size());
    const double slight = meanLength * 10e-6;
    const auto near = [](Point a, Point b, double within) {
        return std::fabs(a.x - b.x) <= within && std::fabs(a.y - b.y) <= within;
    };
    const auto cellOf = [](Point p, double size) {
        return std::make_pair(static_cast<long long>(std::floor(p.x / size)),
                              static_cast<long long>(std::floor(p.y / size)));
    };
    struct CellHash {
        std::size_t operator()(const std::pair<long long, long long> &c) const
        {
            return std::hash<long long>()(c.first * 73856093LL ^ c.second * 19349663LL);
        }
    };
    using Grid = std::unordered_map<std::pair<long long, long long>, std::vector<int>, CellHash>;

    std::vector<BoxLine> kept;
    std::vector<int> keptSource;
    {
        std::vector<int> candidates;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!(BoxLine::of(lines[i]).length() < slight))
                candidates.push_back(static_cast<int>(i));
        // The cell is at least slight wide, so starts that near to each other lie in the same cell
        // or in neighbouring ones, and 3 x 3 cells are enough.
        const double cell = std::max(slight, meanLength);
        Grid starts;
        // Entered by the box start and not the drawn one, so that a copy drawn the other way round
        // is found at the same place.
        for (std::size_t c = 0; c < candidates.size(); ++c)
            starts[cellOf(BoxLine::of(lines[static_cast<std::size_t>(candidates[c])]).start(), cell)].push_back(
                static_cast<int>(c));
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const BoxLine l = BoxLine::of(lines[static_cast<std::size_t>(candidates[c])]);
            bool copied = false;
            const auto [cx, cy] = cellOf(l.start(), cell);
            for (long long dx = -1; dx <= 1 && !copied; ++dx)
                for (long long dy = -1; dy <= 1 && !copied; ++dy) {
                    const auto found = starts.find({cx + dx, cy + dy});
                    if (found == starts.end())
                        continue;
                    for (const int k : found->second) {
                        // Only later candidates count, so the last of several copies stays: of
                        // candidates 0, 3 and 7 all alike, 7 is kept.
                        if (k <= static_cast<int>(c))
                            continue;
                        const BoxLine o =
                            BoxLine::of(lines[static_cast<std::size_t>(candidates[static_cast<std::size_t>(k)])]);
                        if (near(l.start(), o.start(), slight) && near(l.end(), o.end(), slight)) {
                            copied = true;
                            break;
                        }
                    }
                }
            if (!copied) {
                kept.push_back(l);
                keptSource.push_back(candidates[c]);
            }
        }
    }

    SegmentBuilder build(map);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Kept as drawn, so that its first point is its start.
        const BoxLine &l = kept[i];
        const Point s = l.drawnStart(), e = l.drawnEnd();
        build.add(l, keptSource[i]);
        map.segments.back() = {s.x, s.y, e.x, e.y};
    }

    const double extent = std::max(maxX - minX, maxY - minY);
    // The floor lets ends that differ only by rounding join when snap is 0; on a map 10000 wide it
    // is 1e-8.
    const double within = std::max(snap, extent * 1e-12);
    // At least twice the reach, so that the neighbouring cells are again enough. Without any reach
    // the size only has to be above 0.
    const double cell = within > 0 ? std::max(within * 2, meanLength) : 1.0;
    Grid ends;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ends[cellOf(kept[i].drawnStart(), cell)].push_back(static_cast<int>(i));
        ends[cellOf(kept[i].drawnEnd(), cell)].push_back(static_cast<int>(i));
    }
    for (std::size_t ia = 0; ia < kept.size(); ++ia) {
        const int a = static_cast<int>(ia);
        const BoxLine &la = kept[ia];
        const Point alpha = minus(la.drawnEnd(), la.drawnStart());
        for (const bool atEnd : {false, true}) {
            const Point mine = atEnd ? la.drawnEnd() : la.drawnStart();
            // A pair is handled from its lower number, with the links entered both ways. A line is
            // not linked to itself, even where its two ends lie together.
            std::vector<int> others;
            const auto [cx, cy] = cellOf(mine, cell);
            for (long long dx = -1; dx <= 1; ++dx)
                for (long long dy = -1; dy <= 1; ++dy)
                    if (const auto found = ends.find({cx + dx, cy + dy}); found != ends.end())
                        for (const int b : found->second)
                            if (b > a)
                                others.push_back(b);
            std::sort(others.begin(), others.end());
            others.erase(std::unique(others.begin(), others.end()), others.end());
            for (const int b : others) {
                const BoxLine &lb = kept[static_cast<std::size_t>(b)];
                const Point beta = minus(lb.drawnEnd(), lb.drawnStart());
                // alpha and beta run as drawn, while turnBetween wants both to point away from the
                // shared end, so a line met at its end is reversed. With a from (0, 0) to (10, 0)
                // and b from there to (20, 0), away is (-10, 0), beta is (10, 0) and the turn is
                // 0.
                const Point away = atEnd ? Point{-alpha.x, -alpha.y} : alpha;
                // Nearness is not passed on: with a snap of 1, ends at 0, 1 and 2 link the first
                // to the second and the second to the third, but not the first to the third.
                if (near(mine, lb.drawnStart(), within)) {
                    const float turn = turnBetween(away, beta);
                    build.link(a, atEnd, b, true, turn);
                    build.link(b, false, a, !atEnd, turn);
                }
                // Tested as well and not instead, because both ends of b may be near. The link
                // from a to the start of b then stands and link refuses the second, while b gets a
                // link back from each of its ends.
                if (near(mine, lb.drawnEnd(), within)) {
                    const float turn = turnBetween(away, Point{-beta.x, -beta.y});
                    build.link(a, atEnd, b, false, turn);
                    build.link(b, true, a, !atEnd, turn);
                }
            }
        }
    }
    build.finish();
    return map;
}

} // namespace vesk
