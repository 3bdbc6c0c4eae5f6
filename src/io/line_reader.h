#pragma once

#include "state/project_state.h"
#include "state/result.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The lines with their coordinates as read, in file order, or "FILE:LINE: what is wrong".
using LineReadResult = Result<std::vector<PreciseLine>>;

// The other columns of the header CSV form, besides x1, y1, x2 and y2: their names
// in the header's order and, per line read, the text of each (empty when empty),
// with the line of text it stood on. separator is what parts the fields: ',' or
// '\t' (then only spaces are blanks around a field).
struct LineTable {
    char separator = ',';
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<long long> textLines;
};

// Reads the AxialLines form ("i,x1,y1,x2,y2", CR LF or LF, numbering 1..n in order) or the
// header CSV form other space syntax tools exchange (a header row naming x1,y1,x2,y2 in
// any order, other columns ignored, a Ref column allowed). Empty text gives no lines.
//
// The form is told by the first record: digits in its first field mean the
// AxialLines form, anything else a header. Blank lines are skipped, a leading UTF-8 byte
// order mark is ignored, blanks and tabs around fields are allowed, a field may be in
// double quotes, header names match in any case. Every coordinate must be a finite
// decimal number within the range of a 32-bit float (a drawing holds floats); 1e30 is
// accepted; a number too small for a double (1e-400) is the zero it rounds to, like
// one too small for a float (1e-320). The first fault fails the whole read with a
// message naming fileName, the 1-based line of text and what is wrong; the text itself
// is never echoed, so the message stays short whatever the input holds. Text this
// reader cannot take is named as such: "the file is UTF-16; save it as UTF-8", "lines
// end in CR only"; a line of more than 64 MiB is refused.
LineReadResult parseLines(std::string_view text, const std::string &fileName);

// Which files readLinesFile takes: a command-line tool reads pipes as well; the
// program refuses them, since opening a named pipe that no one writes would wait
// for ever.
enum class LineSources { RegularFilesAndPipes, RegularFilesOnly };

// The file read in blocks and parsed as above, with the path as the file name: a
// fault is reported as soon as its line is read, and memory follows the lines kept,
// not the bytes read. A file that cannot be read gives "PATH: reason" ("No such file
// or directory", "Is a directory", "not a regular file (a named pipe)"); a device
// such as /dev/zero is always refused, a named pipe only with RegularFilesOnly, and
// then without waiting for a writer.
LineReadResult readLinesFile(const std::string &path, LineSources sources = LineSources::RegularFilesAndPipes);
// The same, the other columns of a header form (and its separator) in table.
LineReadResult readLinesFile(const std::string &path, LineSources sources, LineTable *table);

// The same from an open descriptor (standard input), read in blocks up to its end or
// the first fault; the descriptor stays open. A read error gives "FILENAME: reason".
LineReadResult readLinesFrom(int fd, const std::string &fileName, LineTable *table = nullptr);

// The lines as a drawing holds them: every coordinate rounded to the nearest float.
std::vector<AxialLine> toAxialLines(std::span<const PreciseLine> lines);

} // namespace vesk
