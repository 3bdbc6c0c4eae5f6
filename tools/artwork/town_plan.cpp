/*
 * Draws the town plan used as the base map, as layers painted from the bottom up: minor streets,
 * park, river, main streets, square. The main curves do double duty, since sideOf also cuts the
 * picture along them into the regions that bound the districts. Each district fills its region
 * with a random grid from a fixed seed, so a run repeats the same town. The layer order matters,
 * because later layers cover the loose ends of earlier ones.
 */
#include "town_plan.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace vesk::artwork {

namespace {

constexpr int Size = 593;
constexpr double Margin = 40; // curves and regions run this far past the edges

// Muted plan colours: light enough that a one-pixel black line reads on all.
const QColor BlockColour(220, 208, 189);
const QColor StreetColour(250, 247, 240);
const QColor StreetCasing(178, 165, 142);
const QColor MainColour(244, 227, 170);
const QColor MainCasing(172, 151, 104);
const QColor ParkColour(200, 217, 174);
const QColor ParkCasing(150, 174, 128);
const QColor TreeColour(174, 198, 148);
const QColor WaterColour(175, 199, 216);
const QColor WaterEdge(138, 166, 188);
const QColor SquareColour(236, 227, 207);

// A smooth curve through the points (Catmull-Rom turned into cubic pieces).
QPainterPath smoothCurve(const std::vector<QPointF> &points)
{
    // Needs at least one point; front() on an empty vector is undefined.
    QPainterPath path(points.front());
    // Clamping the index repeats the first and last points, so the end pieces need no special
    // case.
    const auto at = [&](int i) { return points[std::clamp<int>(i, 0, int(points.size()) - 1)]; };
    for (int i = 0; i + 1 < int(points.size()); ++i) {
        // Each control point lies a sixth of the way along the line joining the neighbours on
        // either side. For (0, 0), (6, 0), (12, 6) the first piece gets c1 = (1, 0) and c2 = (4,
        // -1). The next piece leaves (6, 0) in the same direction, so the curve has no corner
        // there.
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) / 6.0;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) / 6.0;
        path.cubicTo(c1, c2, at(i + 1));
    }
    return path;
}

QPolygonF flattened(const QPainterPath &curve)
{
    // Only the first subpath is kept, which is enough for smoothCurve because it makes a single
    // one.
    const QList<QPolygonF> parts = curve.toSubpathPolygons();
    return parts.isEmpty() ? QPolygonF() : parts.front();
}

// The region on one side of a curve that crosses the whole picture: an
// east-west curve (drawn west to east) splits north from south, a north-south
// curve (drawn north to south) west from east.
enum class Side { North, South, West, East };

// Closes the curve into an area by adding two corners far outside the picture. The corner beside
// the curve's last point must come first, or the outline would cross itself. For the high street,
// Side::North adds (633, -160) and then (-40, -160). The curve must not be empty, since its end
// points are read.
QPainterPath sideOf(const QPainterPath &curve, Side side)
{
    QPolygonF polygon = flattened(curve);
    const double far = Size + 4 * Margin;
    const double near = -4 * Margin;
    const QPointF last = polygon.back();
    const QPointF first = polygon.front();
    switch (side) {
    case Side::North:
        polygon << QPointF(last.x(), near) << QPointF(first.x(), near);
        break;
    case Side::South:
        polygon << QPointF(last.x(), far) << QPointF(first.x(), far);
        break;
    case Side::West:
        polygon << QPointF(near, last.y()) << QPointF(near, first.y());
        break;
    case Side::East:
        polygon << QPointF(far, last.y()) << QPointF(far, first.y());
        break;
    }
    QPainterPath region;
    region.addPolygon(polygon);
    region.closeSubpath();
    return region;
}

// A district of minor streets: a jittered, turned grid (optionally bent by a
// gentle wave) clipped to its region. Dropping some street pieces merges
// neighbouring blocks, so blocks come in several sizes.
struct District {
    // Sets the extent of the grid and later serves as the clip when the streets are painted.
    QPainterPath region;
    double spacingAlong; // distance between the streets that run "across"
    double spacingAcross; // distance between the streets that run "along"
    double angleDegrees;
    // Chance from 0 to 1, tried for each piece between two crossings rather than for a whole
    // street.
    double dropChance;
    double waveAmplitude = 0;
    // Must not be zero even when the amplitude is: the division would produce a NaN that spreads
    // to every point.
    double waveLength = 1;
    unsigned seed = 1;
};

// Builds the grid in turned coordinates u and v around the region's centre and maps it into the
// picture piece by piece. The result runs past the region; the caller clips it. Random numbers are
// drawn in a fixed sequence, so adding or reordering a draw changes the rest of the district.
QPainterPath districtStreets(const District &district)
{
    std::mt19937 random(district.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    const QRectF bounds = district.region.boundingRect();
    const QPointF centre = bounds.center();
    // Half the diagonal, plus a little, covers the bounds whatever the angle.
    const double reach = std::hypot(bounds.width(), bounds.height()) / 2 + 10;
    const double angle = district.angleDegrees * M_PI / 180.0;
    const double ca = std::cos(angle), sa = std::sin(angle);

    const auto positions = [&](double spacing) {
        std::vector<double> result;
        // Gaps vary from 0.7 to 1.3 times the spacing: 46 gives 32.2 to 59.8. The spacing must be
        // positive or the loop would not end.
        for (double p = -reach + spacing * unit(random); p < reach; p += spacing * (0.7 + 0.6 * unit(random)))
            result.push_back(p);
        return result;
    };
    const std::vector<double> us = positions(district.spacingAlong);
    const std::vector<double> vs = positions(district.spacingAcross);

    const auto place = [&](double u, double v) {
        // The shift depends on u alone, so both sets of streets move together and still meet at
        // their crossings. With amplitude 9 and length 150, a point at u = 37.5 moves by the full
        // 9.
        const double bend = district.waveAmplitude * std::sin(u / district.waveLength * 2 * M_PI);
        v += bend;
        return centre + QPointF(u * ca - v * sa, u * sa + v * ca);
    };
    QPainterPath streets;
    const auto piece = [&](double u1, double v1, double u2, double v2) {
        constexpr int Steps = 8;
        streets.moveTo(place(u1, v1));
        // Eight short steps let a piece follow the wave, which a single straight line would miss.
        for (int s = 1; s <= Steps; ++s) {
            const double t = double(s) / Steps;
            streets.lineTo(place(u1 + (u2 - u1) * t, v1 + (v2 - v1) * t));
        }
    };
    // Pieces run only between neighbouring cross streets. A dropped one leaves a gap, since each
    // piece starts its own subpath.
    for (double v : vs)
        for (std::size_t i = 0; i + 1 < us.size(); ++i)
            if (unit(random) >= district.dropChance)
                piece(us[i], v, us[i + 1], v);
    for (double u : us)
        for (std::size_t j = 0; j + 1 < vs.size(); ++j)
            if (unit(random) >= district.dropChance)
                piece(u, vs[j], u, vs[j + 1]);
    return streets;
}

// The old town around the square: short bending streets that leave the square
// like spokes, crossed by pieces of an inner ring.
QPainterPath oldTownStreets(QPointF square, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QPainterPath streets;
    // Steps of 0.55 to 0.9 radians give between 7 and 11 spokes.
    for (double a = 0.3; a < 2 * M_PI; a += 0.55 + 0.35 * unit(random)) {
        const double bend = (unit(random) - 0.5) * 0.5;
        std::vector<QPointF> spoke;
        // The inner ends at 22 are hidden by the square painted later, and the outer ends at 110
        // pass the 96 x 80 oval that clips them, so neither end shows.
        for (double r : {22.0, 50.0, 80.0, 110.0}) {
            // The turn grows with distance: a fifth of the bend at radius 22, all of it at 110.
            const double t = a + bend * r / 110.0;
            spoke.push_back(square + QPointF(std::cos(t) * r, std::sin(t) * r * 0.82));
        }
        streets.addPath(smoothCurve(spoke));
    }
    for (double r : {44.0, 68.0}) {
        // Arcs start 1.1 to 2.1 radians apart and span 0.6 to 1.2, so the ring is usually broken
        // by gaps.
        for (double a = unit(random); a < 2 * M_PI - 0.3; a += 1.1 + unit(random)) {
            const double span = 0.6 + 0.6 * unit(random);
            std::vector<QPointF> arc;
            for (int s = 0; s <= 6; ++s) {
                const double t = a + span * s / 6.0;
                arc.push_back(square + QPointF(std::cos(t) * r, std::sin(t) * r * 0.82));
            }
            streets.addPath(smoothCurve(arc));
        }
    }
    return streets;
}

void drawPark(QPainter &painter, const QRectF &area)
{
    QPainterPath park;
    park.addRoundedRect(area, 14, 14);
    painter.setPen(QPen(ParkCasing, 2));
    painter.setBrush(ParkColour);
    painter.drawPath(park);

    // Footpaths, a pond and clumps of trees.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(StreetColour, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The inner points are fixed offsets that suit the 150 x 112 area passed in; only the path
    // ends follow the area's size.
    const QPointF tl = area.topLeft();
    painter.drawPath(smoothCurve({tl + QPointF(0, 30), tl + QPointF(40, 42), tl + QPointF(80, 70),
                                  tl + QPointF(118, 84), tl + QPointF(area.width(), 96)}));
    painter.drawPath(smoothCurve(
        {tl + QPointF(56, 0), tl + QPointF(64, 40), tl + QPointF(54, 78), tl + QPointF(70, area.height())}));
    painter.setPen(QPen(WaterEdge, 1.2));
    painter.setBrush(WaterColour);
    painter.drawEllipse(QRectF(tl + QPointF(88, 22), QSizeF(36, 22)));

    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    painter.setPen(QPen(ParkCasing, 1));
    painter.setBrush(TreeColour);
    for (int i = 0; i < 34; ++i) {
        // Centres keep 10 units from the edges and radii stay below 6, so no tree crosses the
        // park's border.
        const QPointF p =
            tl + QPointF(10 + unit(random) * (area.width() - 20), 10 + unit(random) * (area.height() - 20));
        const double r = 3 + 3 * unit(random);
        painter.drawEllipse(p, r, r);
    }
}

void drawSquare(QPainter &painter, QPointF centre)
{
    QPainterPath square;
    square.addRoundedRect(QRectF(centre - QPointF(26, 20), QSizeF(52, 40)), 4, 4);
    painter.setPen(QPen(StreetCasing, 1.5));
    painter.setBrush(SquareColour);
    painter.drawPath(square);
    painter.setPen(QPen(StreetCasing, 1));
    painter.setBrush(TreeColour);
    painter.drawEllipse(centre, 5, 5);
    for (const QPointF corner : {QPointF(-18, -12), QPointF(18, -12), QPointF(-18, 12), QPointF(18, 12)})
        painter.drawEllipse(centre + corner, 2.5, 2.5);
}

} // namespace

QImage drawTownPlan()
{
    QImage image(Size, Size, QImage::Format_RGB32);
    // The blocks are never drawn themselves: they are whatever this fill shows between the
    // streets.
    image.fill(BlockColour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const double m = Margin;
    // The high street, the avenue and the diagonal all pass through or end at this point, which
    // makes them meet.
    const QPointF square(305, 216);
    const QPainterPath highStreet =
        smoothCurve({{-m, 198}, {120, 186}, {240, 205}, square, {420, 238}, {520, 228}, {Size + m, 214}});
    const QPainterPath avenue =
        smoothCurve({{318, -m}, {314, 90}, square, {296, 330}, {286, 440}, {292, 520}, {300, Size + m}});
    const QPainterPath ringRoad =
        smoothCurve({{-m, 352}, {90, 338}, {180, 352}, {250, 372}, {330, 366}, {470, 330}, {Size + m, 356}});
    const QPainterPath diagonal = smoothCurve({{Size + m, 52}, {510, 112}, {410, 168}, square});
    // Ends at (180, 352), a point the ring road also passes through, so the two join.
    const QPainterPath southRoad = smoothCurve({{110, Size + m}, {130, 540}, {150, 470}, {170, 410}, {180, 352}});
    const QPainterPath river = smoothCurve(
        {{-m, 470}, {80, 458}, {170, 478}, {250, 515}, {330, 520}, {420, 492}, {510, 470}, {Size + m, 488}});

    QPainterPath oldTown;
    oldTown.addEllipse(square, 96, 80);

    const QPainterPath north = sideOf(highStreet, Side::North);
    const QPainterPath south = sideOf(highStreet, Side::South);
    const QPainterPath west = sideOf(avenue, Side::West);
    const QPainterPath east = sideOf(avenue, Side::East);
    const QPainterPath aboveRing = sideOf(ringRoad, Side::North);
    const QPainterPath belowRing = sideOf(ringRoad, Side::South);
    const QPainterPath aboveRiver = sideOf(river, Side::North);
    const QPainterPath belowRiver = sideOf(river, Side::South);

    // The regions follow the main curves, and the four nearest the square leave out the old town's
    // oval, which has its own streets. The seeds differ so that no two grids share a random
    // sequence.
    const std::vector<District> districts = {
        {north.intersected(west).subtracted(oldTown), 46, 36, -4, 0.10, 0, 1, 11},
        {north.intersected(east).subtracted(oldTown), 34, 50, 10, 0.08, 0, 1, 12},
        {south.intersected(aboveRing).intersected(west).subtracted(oldTown), 62, 42, 3, 0.12, 0, 1, 13},
        {south.intersected(aboveRing).intersected(east).subtracted(oldTown), 58, 34, -6, 0.10, 9, 150, 14},
        {belowRing.intersected(aboveRiver), 52, 32, -8, 0.10, 4, 220, 15},
        {belowRiver, 92, 66, 12, 0.15, 0, 1, 16},
    };

    // Minor streets, the old town's lanes and its boulevard: every casing
    // first, then every fill, so that crossings join cleanly.
    std::vector<QPainterPath> streets;
    // Runs parallel to streets: clips[i] bounds streets[i]. The old town must be added last,
    // because the loop below treats the last entry as the narrower lanes.
    std::vector<QPainterPath> clips;
    for (const District &district : districts) {
        streets.push_back(districtStreets(district));
        clips.push_back(district.region);
    }
    streets.push_back(oldTownStreets(square, 21));
    clips.push_back(oldTown);
    QPainterPath boulevard;
    boulevard.addEllipse(square, 96, 80);
    for (int pass = 0; pass < 2; ++pass) {
        const QColor colour = pass == 0 ? StreetCasing : StreetColour;
        for (std::size_t i = 0; i < streets.size(); ++i) {
            const bool lane = i + 1 == streets.size();
            // The casing is 2.5 wider than the fill, so 1.25 shows on each side.
            const double width = (lane ? 4.0 : 5.0) + (pass == 0 ? 2.5 : 0.0);
            // Without the save and restore, the last clip would stay in force for the boulevard
            // and everything painted after it.
            painter.save();
            painter.setClipPath(clips[i]);
            painter.strokePath(streets[i],
                               QPen(colour, width, Qt::SolidLine, lane ? Qt::RoundCap : Qt::SquareCap, Qt::RoundJoin));
            painter.restore();
        }
        // Painted without a clip, the boulevard covers the seam where the district streets and the
        // lanes are cut off.
        painter.strokePath(boulevard, QPen(colour, 7 + (pass == 0 ? 2.5 : 0.0)));
    }

    // Comes after the minor streets so that the park hides those running beneath it.
    drawPark(painter, QRectF(52, 40, 150, 112));

    // The wider stroke underneath leaves a 2-unit bank on each side of the water.
    painter.strokePath(river, QPen(WaterEdge, 30, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.strokePath(river, QPen(WaterColour, 26, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));

    // Main streets last: they cross the river on bridges.
    const QPainterPath roads[] = {ringRoad, southRoad, diagonal, highStreet, avenue};
    // All casings go down before any fill, so no edge line cuts across a junction.
    for (int pass = 0; pass < 2; ++pass)
        for (const QPainterPath &road : roads)
            painter.strokePath(road, QPen(pass == 0 ? MainCasing : MainColour, pass == 0 ? 12.5 : 10, Qt::SolidLine,
                                          Qt::RoundCap, Qt::RoundJoin));

    // Covers the place where the main streets run together, so it has to follow them.
    drawSquare(painter, square);
    painter.end();
    return image;
}

} // namespace vesk::artwork
