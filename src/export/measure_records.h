#pragma once

#include "analysis/measure_table.h"
#include "state/project_state.h"

#include <span>
#include <string>

namespace vesk {

// The measure table as comma-separated text that sheets and scripts made for the
// field's other tools read: a header row "Ref,x1,y1,x2,y2" (junctions "Ref,x,y")
// and the column names, then one row per item, Ref its number from 1. CR LF
// after every row.
//
// Numbers: whole-number columns in plain digits; the others are 32-bit floats
// written with the fewest digits that read back as the same float (at most 9
// significant), in plain decimal without exponent. So a value equals what the
// field's tools store to the last bit, and no digits are written that the float
// does not hold. Coordinates as the caller holds them: doubles as read by the
// batch tool, floats as the drawing holds them, both with the fewest digits that
// read back the same. -1 marks an undefined value. Nothing here fails.
std::string measureRecords(std::span<const PreciseLine> lines, const MeasureTable &table);
std::string measureRecords(std::span<const AxialLine> lines, const MeasureTable &table);
std::string measureRecords(std::span<const Junction> junctions, const MeasureTable &table);

// The summary as "Measure,Value" rows: Intelligibility and Synergy R<radius>,
// each only when defined.
std::string measureSummaryRecords(const MeasureSummary &summary);

} // namespace vesk
