#pragma once

#include "state/project_state.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vesk {

// The comma-separated record form of the exports: one record per item, single
// commas without blanks, CR LF after every record including the last, no header,
// numbers as in number_format.h. No items give an empty text. Nothing here can fail.

// "i,x1,y1,x2,y2" for every line, i from 1, the coordinates as formatCoordinate
// writes them, so the file reads back to the same drawing.
std::string axialLineRecords(std::span<const AxialLine> lines);

// "k,first,second,x,y" for every junction, k from 1.
std::string junctionRecords(std::span<const Junction> junctions);

// "i,k,e" for every line i in 1..lineCount and, within it, every junction k: e is 1
// when junction k names line i as one of its two lines, else 0. Zeros included, so
// lineCount x junctions.size() records; empty when either is 0.
std::string incidenceRecords(int lineCount, std::span<const Junction> junctions);

// Takes one piece of a file being written; false when it could not be written,
// which ends the writing.
using RecordSink = std::function<bool(std::string_view piece)>;

// Pieces handed to a RecordSink hold about this many bytes (a whole number of records).
inline constexpr std::size_t IncidencePieceBytes = std::size_t{1} << 20;

// The records of incidenceRecords(), handed to sink piece by piece as they are made,
// so that a file of billions of records takes no more memory than one piece. True
// when the sink took every piece; nothing is sent when there are no records.
bool writeIncidenceRecords(int lineCount, std::span<const Junction> junctions, const RecordSink &sink);

// "i,value" for every value, i from 1.
std::string scoreRecords(std::span<const float> values);

} // namespace vesk
