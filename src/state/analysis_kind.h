#pragma once

namespace vesk {

// The program's two analyses, and everything that comes in their two kinds:
// of the axial lines (the axial result window) and of the junctions (the
// junction result window).
enum class AnalysisKind { Axial, Junctions };

} // namespace vesk
