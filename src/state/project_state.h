#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// One axial line in map-window twips, as the drag (or a loaded file) gave it.
struct AxialLine {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const AxialLine &) const = default;
};

// An axial line with its coordinates kept in double precision, as read from a
// file by the batch tool; the drawing itself always holds 32-bit floats.
struct PreciseLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const PreciseLine &) const = default;
};

// One street junction: the numbers of its two lines (1-based, the lower first)
// and the crossing point in twips. The numbers are whole numbers, exact for any
// number of lines; the records show them as such.
struct Junction {
    int firstLine = 0, secondLine = 0;
    float x = 0, y = 0;
    bool operator==(const Junction &) const = default;
};

// A crossing marked as no junction (a bridge or a tunnel): the junction of the
// drawing nearest this point is left out of every analysis. In the drawing's
// coordinates.
struct Unlink {
    double x = 0, y = 0;
    bool operator==(const Unlink &) const = default;
};

// The one project of a running program, owned by the main window. Tables grow
// with the drawing; there is no limit at 500 entries. Line i is Lines[i - 1]
// and junction k is Junctions[k - 1], so the counts are the table sizes.
//
// After the line check deletes lines, Junctions may still name the old line
// numbers (even numbers above LineCount()) until junctions are found again; every
// reader treats a line number outside 1..LineCount() as "no such line".
struct ProjectState {
    std::vector<AxialLine> Lines;
    std::vector<Junction> Junctions;
    // Crossings that are not junctions; Street Intersections leaves them out.
    std::vector<Unlink> Unlinks;

    // Normalised values of the last axial and junction analysis, and the working
    // array of whichever ran last. Entries beyond the current count keep what
    // they held (a later, larger drawing reads them); only reset() empties them.
    std::vector<float> LineAccess;
    std::vector<float> JunctionAccess;
    std::vector<float> Access;

    int JunctionsFound = 0;

    // The line being dragged.
    std::int16_t Drawing = 0;
    int SavedDrawMode = 0;
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

    // Layout.
    float PreviewScale = 0;
    float SideMargin = 0;
    float ControlIndent = 0;
    float RowPitch = 0;

    int LineCount() const { return static_cast<int>(Lines.size()); }
    int JunctionCount() const { return static_cast<int>(Junctions.size()); }

    // Element (line, junction) of the incidence matrix, both 1-based: 1 when the
    // junction lies on the line. It follows from each junction's two lines.
    std::int16_t LineJunction(int line, int junction) const;

    // Clear and Reload: every table, value array, count and flag back to empty;
    // the drag variables, the preview scale and the layout constants stay.
    void reset();
};

// values[i - 1], or 0 when the array never held an entry i.
float valueAt(const std::vector<float> &values, int i);

// Writes values into the first entries of target, growing it when needed and
// leaving any entries beyond them as they were.
void storeValues(std::vector<float> &target, std::span<const float> values);

} // namespace vesk
