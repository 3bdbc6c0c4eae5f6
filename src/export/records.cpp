/*
 * Turns lines, junctions and scores into comma-separated text. Each record is built in a stack
 * buffer by number writers that return the position after their output, and endRecord then closes
 * it and appends it to a string. Incidence records come from one shared loop, whose callback after
 * each record decides whether the text simply collects or leaves in pieces.
 */
#include "records.h"

#include "number_format.h"

namespace vesk {
namespace {

// Room for one record of up to five numbers, commas and CR LF.
constexpr std::size_t MaxRecordLength = 5 * MaxFormattedFloatLength + 8;

// Writes two bytes at end, so the buffer needs room for them: four commas and CR LF take 6 of the
// 8 bytes that MaxRecordLength adds to its five numbers.
void endRecord(std::string &out, char *buffer, char *end)
{
    *end++ = '\r';
    *end++ = '\n';
    out.append(buffer, end);
}

// Every incidence record into out; after each one, afterRecord() may take what out
// holds, and ends the writing by answering false.
template <class AfterRecord>
bool incidenceRows(std::string &out, int lineCount, std::span<const Junction> junctions, AfterRecord &&afterRecord)
{
    if (lineCount < 1 || junctions.empty())
        return true;

    // Every record of a row shares the "i," prefix; only "k,e" changes.
    char buffer[MaxRecordLength];
    for (int i = 1; i <= lineCount; ++i) {
        char *prefixEnd = writeInteger(buffer, i);
        *prefixEnd++ = ',';
        for (std::size_t k = 0; k < junctions.size(); ++k) {
            // Starts again at prefixEnd, which leaves the row number in place: for i = 12 the
            // buffer keeps "12," and the first junction adds "1,0" or "1,1".
            char *p = writeInteger(prefixEnd, static_cast<long long>(k) + 1);
            *p++ = ',';
            *p++ = (junctions[k].firstLine == i || junctions[k].secondLine == i) ? '1' : '0';
            endRecord(out, buffer, p);
            if (!afterRecord())
                return false;
        }
    }
    return true;
}

} // namespace

std::string axialLineRecords(std::span<const AxialLine> lines)
{
    std::string out;
    out.reserve(lines.size() * 40);
    char buffer[MaxRecordLength];
    long long i = 0;
    for (const AxialLine &line : lines) {
        char *p = writeInteger(buffer, ++i);
        for (float v : {line.x1, line.y1, line.x2, line.y2}) {
            *p++ = ',';
            p = writeCoordinate(p, v);
        }
        endRecord(out, buffer, p);
    }
    return out;
}

std::string junctionRecords(std::span<const Junction> junctions)
{
    std::string out;
    out.reserve(junctions.size() * 36);
    char buffer[MaxRecordLength];
    long long k = 0;
    for (const Junction &junction : junctions) {
        char *p = writeInteger(buffer, ++k);
        *p++ = ',';
        p = writeInteger(p, junction.firstLine);
        *p++ = ',';
        p = writeInteger(p, junction.secondLine);
        *p++ = ',';
        p = writeFloat(p, junction.x);
        *p++ = ',';
        p = writeFloat(p, junction.y);
        endRecord(out, buffer, p);
    }
    return out;
}

bool writeIncidenceRecords(int lineCount, std::span<const Junction> junctions, const RecordSink &sink)
{
    std::string piece;
    // The size is checked only after a record is added, so a piece can pass the limit by up to one
    // record; the extra room avoids a reallocation then.
    piece.reserve(IncidencePieceBytes + MaxRecordLength);
    const bool whole = incidenceRows(piece, lineCount, junctions, [&] {
        if (piece.size() < IncidencePieceBytes)
            return true;
        const bool taken = sink(piece);
        // Clearing keeps the capacity, so the next piece reuses the same memory.
        piece.clear();
        return taken;
    });
    // After a refusal whole is false and the sink is not called again. Otherwise the last, shorter
    // piece goes out here, unless the final record had just completed a piece and left nothing.
    return whole && (piece.empty() || sink(piece));
}

std::string incidenceRecords(int lineCount, std::span<const Junction> junctions)
{
    std::string out;
    // A negative count would turn into a huge size in the cast, so it must not reach the reserve.
    if (lineCount > 0)
        out.reserve(static_cast<std::size_t>(lineCount) * junctions.size() * 12);
    // This callback takes nothing and never stops the loop, so the whole text stays in out and the
    // result needs no check.
    incidenceRows(out, lineCount, junctions, [] { return true; });
    return out;
}

std::string scoreRecords(std::span<const float> values)
{
    std::string out;
    out.reserve(values.size() * 16);
    char buffer[MaxRecordLength];
    long long i = 0;
    for (float value : values) {
        char *p = writeInteger(buffer, ++i);
        *p++ = ',';
        p = writeFloat(p, value);
        endRecord(out, buffer, p);
    }
    return out;
}

} // namespace vesk
