#pragma once

namespace vesk {

// The program's analyses, and everything that comes in their kinds: of the axial
// lines (the axial result window), of the junctions (the junction result window),
// and of the segments the lines are cut into (the segment result window).
enum class AnalysisKind { Axial, Junctions, Segments };

} // namespace vesk
