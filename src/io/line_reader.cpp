#include "io/line_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::array<std::string_view, 4> CoordinateNames = {"x1", "y1", "x2", "y2"};

// Blanks around a field: spaces and tabs, but only spaces when tabs part the fields.
bool isBlank(char c, char separator = ',')
{
    return c == ' ' || (c == '\t' && separator != '\t');
}

std::string_view trimmed(std::string_view s, char separator = ',')
{
    while (!s.empty() && isBlank(s.front(), separator))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back(), separator))
        s.remove_suffix(1);
    return s;
}

// Splits one line of text at its separators (commas, or tabs); a field in double
// quotes may hold separators and doubled quotes. Returns what is wrong, or nullptr.
const char *splitFields(std::string_view line, std::vector<std::string_view> &fields, char separator)
{
    fields.clear();
    std::size_t pos = 0;
    for (;;) {
        while (pos < line.size() && isBlank(line[pos], separator))
            ++pos;
        if (pos < line.size() && line[pos] == '"') {
            const std::size_t start = pos + 1;
            std::size_t close = start;
            for (;;) {
                close = line.find('"', close);
                if (close == std::string_view::npos)
                    return "a quoted field has no closing quote";
                if (close + 1 < line.size() && line[close + 1] == '"') {
                    close += 2;
                    continue;
                }
                break;
            }
            fields.push_back(trimmed(line.substr(start, close - start), separator));
            pos = close + 1;
            while (pos < line.size() && isBlank(line[pos], separator))
                ++pos;
            if (pos == line.size())
                return nullptr;
            if (line[pos] != separator)
                return "text follows a closing quote";
            ++pos;
            continue;
        }
        const std::size_t comma = line.find(separator, pos);
        if (comma == std::string_view::npos) {
            fields.push_back(trimmed(line.substr(pos), separator));
            return nullptr;
        }
        fields.push_back(trimmed(line.substr(pos, comma - pos), separator));
        pos = comma + 1;
    }
}

bool parseWhole(std::string_view field, long long &value)
{
    const char *end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && !field.empty();
}

// Whether a decimal number that from_chars found out of range is too small for a
// double rather than too large: its first significant digit stands below the
// units. The exponent may have any number of digits; only its sign and size matter.
bool tooSmallForADouble(std::string_view field)
{
    std::size_t pos = 0;
    if (pos < field.size() && (field[pos] == '-' || field[pos] == '+'))
        ++pos;
    long long wholeDigits = 0, leadingZeros = 0;
    bool afterPoint = false, significant = false;
    for (; pos < field.size() && field[pos] != 'e' && field[pos] != 'E'; ++pos) {
        if (field[pos] == '.') {
            afterPoint = true;
            continue;
        }
        if (!afterPoint)
            ++wholeDigits;
        if (!significant && field[pos] == '0')
            ++leadingZeros;
        else
            significant = true;
    }
    long long exponent = 0;
    if (pos < field.size()) {
        ++pos;
        const bool negative = pos < field.size() && field[pos] == '-';
        if (pos < field.size() && (field[pos] == '-' || field[pos] == '+'))
            ++pos;
        for (; pos < field.size(); ++pos)
            exponent = std::min<long long>(exponent * 10 + (field[pos] - '0'), 1LL << 40);
        if (negative)
            exponent = -exponent;
    }
    // The first significant digit stands at 10^(wholeDigits - 1 - leadingZeros).
    return wholeDigits - 1 - leadingZeros + exponent < 0;
}

// What is wrong with a coordinate field, or nullptr with value set. A number too
// small for a double is the zero it rounds to, as one too small for a float is.
const char *parseCoordinate(std::string_view field, double &value)
{
    if (field.empty())
        return "is empty";
    const char *end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    if (result.ptr != end)
        return "is not a number";
    if (result.ec == std::errc::result_out_of_range && tooSmallForADouble(field)) {
        value = field.front() == '-' ? -0.0 : 0.0;
        return nullptr;
    }
    if (result.ec == std::errc::result_out_of_range)
        return "is out of range";
    if (result.ec != std::errc())
        return "is not a number";
    if (!std::isfinite(value))
        return "is not finite";
    if (std::isinf(static_cast<float>(value)))
        return "is out of range";
    return nullptr;
}

// Digits with an optional minus sign: the first field of a line record, whether or
// not the number fits.
bool looksWhole(std::string_view field)
{
    if (field.starts_with('-'))
        field.remove_prefix(1);
    return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A field's text with the doubled quotes of a quoted field made single.
std::string unquoted(std::string_view field)
{
    std::string text(field);
    for (std::size_t at = text.find("\"\""); at != std::string::npos; at = text.find("\"\"", at + 1))
        text.erase(at, 1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Reads the records one line of text at a time, so that a file need never be
// held whole and the first fault ends the reading at once.
class Parser
{
public:
    // table, when given, sets the separator and receives the other columns.
    Parser(const std::string &fileName, LineTable *table)
        : m_fileName(fileName)
        , m_table(table)
        , m_separator(table ? table->separator : ',')
    {
    }

    // The next line of text, without its line feed. False once a fault is found.
    bool line(std::string_view text);
    // A fault of the line now being read, before its line feed has come.
    bool failAhead(const std::string &what);
    LineReadResult finish();

private:
    bool fail(const std::string &what);
    bool readLineRecord();
    bool readHeader();
    bool readHeaderRow();
    bool readCoordinates(const std::array<std::size_t, 4> &columns, PreciseLine &line);

    const std::string &m_fileName;
    LineTable *m_table;
    char m_separator;
    std::vector<std::size_t> m_otherColumns; // the header's fields that are no coordinate
    std::vector<PreciseLine> m_lines;
    std::string m_error;
    std::vector<std::string_view> m_fields;
    long long m_lineNumber = 0;
    enum class Form { Unknown, AxialLines, Header } m_form = Form::Unknown;
    std::array<std::size_t, 4> m_columns{}; // where x1, y1, x2, y2 stand in a row
    std::size_t m_headerFieldCount = 0;
};

bool Parser::line(std::string_view text)
{
    ++m_lineNumber;
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (trimmed(text).empty())
        return true;
    if (const char *fault = splitFields(text, m_fields, m_separator))
        return fail(fault);
    if (m_form == Form::Unknown) {
        m_form = looksWhole(m_fields.front()) ? Form::AxialLines : Form::Header;
        if (m_form == Form::Header)
            return readHeader();
    }
    return m_form == Form::AxialLines ? readLineRecord() : readHeaderRow();
}

bool Parser::failAhead(const std::string &what)
{
    ++m_lineNumber;
    return fail(what);
}

LineReadResult Parser::finish()
{
    if (!m_error.empty())
        return LineReadResult::failure(std::move(m_error));
    return std::move(m_lines);
}

bool Parser::fail(const std::string &what)
{
    m_error = m_fileName + ':' + std::to_string(m_lineNumber) + ": " + what;
    return false;
}

bool Parser::readCoordinates(const std::array<std::size_t, 4> &columns, PreciseLine &line)
{
    double *targets[4] = {&line.x1, &line.y1, &line.x2, &line.y2};
    for (std::size_t c = 0; c < 4; ++c) {
        if (const char *fault = parseCoordinate(m_fields[columns[c]], *targets[c]))
            return fail(std::string(CoordinateNames[c]) + ' ' + fault);
    }
    return true;
}

bool Parser::readLineRecord()
{
    if (m_fields.size() != 5)
        return fail("expected 5 fields (i,x1,y1,x2,y2), found " + std::to_string(m_fields.size()));
    long long number = 0;
    if (!parseWhole(m_fields[0], number))
        return fail("the line number is not a whole number");
    const long long expected = static_cast<long long>(m_lines.size()) + 1;
    if (number != expected)
        return fail("line number " + std::to_string(number) + " where " + std::to_string(expected) + " was expected");
    PreciseLine line;
    if (!readCoordinates({1, 2, 3, 4}, line))
        return false;
    m_lines.push_back(line);
    return true;
}

bool Parser::readHeader()
{
    constexpr std::size_t Missing = static_cast<std::size_t>(-1);
    m_columns.fill(Missing);
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        for (std::size_t c = 0; c < 4; ++c) {
            if (!equalsIgnoringCase(m_fields[f], CoordinateNames[c]))
                continue;
            if (m_columns[c] != Missing)
                return fail("the header names " + std::string(CoordinateNames[c]) + " twice");
            m_columns[c] = f;
        }
    }
    if (std::all_of(m_columns.begin(), m_columns.end(), [](std::size_t c) { return c == Missing; }))
        return fail("expected a line record i,x1,y1,x2,y2 or a header row naming x1, y1, x2 and y2");
    for (std::size_t c = 0; c < 4; ++c) {
        if (m_columns[c] == Missing)
            return fail("the header has no " + std::string(CoordinateNames[c]) + " column");
    }
    m_headerFieldCount = m_fields.size();
    if (m_table) {
        for (std::size_t f = 0; f < m_fields.size(); ++f) {
            if (std::find(m_columns.begin(), m_columns.end(), f) == m_columns.end()) {
                m_otherColumns.push_back(f);
                m_table->columns.emplace_back(unquoted(m_fields[f]));
            }
        }
    }
    return true;
}

bool Parser::readHeaderRow()
{
    if (m_fields.size() != m_headerFieldCount)
        return fail("expected " + std::to_string(m_headerFieldCount) + " fields as in the header, found "
                    + std::to_string(m_fields.size()));
    PreciseLine line;
    if (!readCoordinates(m_columns, line))
        return false;
    m_lines.push_back(line);
    if (m_table) {
        std::vector<std::string> row;
        row.reserve(m_otherColumns.size());
        for (const std::size_t f : m_otherColumns)
            row.emplace_back(unquoted(m_fields[f]));
        m_table->rows.push_back(std::move(row));
        m_table->textLines.push_back(m_lineNumber);
    }
    return true;
}

// The longest line of text taken: far beyond any record, and a bound on the
// memory that a file without line feeds can make the reader hold.
constexpr std::size_t MaxLineBytes = std::size_t(64) << 20;

// Cuts text, given in blocks of any size, into lines for the parser. It also
// tells the text forms this reader cannot take (UTF-16, lines ended by CR only)
// from the first bytes that show them, rather than by a puzzling record fault.
class TextLines
{
public:
    explicit TextLines(const std::string &fileName, LineTable *table = nullptr)
        : m_parser(fileName, table)
    {
    }

    // False once a fault is found: reading further is pointless.
    bool feed(std::string_view block);
    LineReadResult finish();

private:
    bool begin(std::string_view &text);
    bool split(std::string_view block);
    bool take(std::string_view line);
    bool fail(const std::string &what)
    {
        m_failed = true;
        return m_parser.failAhead(what);
    }

    Parser m_parser;
    std::string m_pending; // the start of a line whose line feed has not come yet
    bool m_started = false;
    bool m_sawLineFeed = false;
    bool m_failed = false;
};

bool TextLines::feed(std::string_view block)
{
    if (m_failed)
        return false;
    if (m_started)
        return split(block);
    // The first bytes tell the encoding: gather enough of them.
    m_pending.append(block);
    if (m_pending.size() < ByteOrderMark.size())
        return true;
    const std::string first = std::move(m_pending);
    m_pending.clear();
    std::string_view text = first;
    return begin(text) && split(text);
}

bool TextLines::begin(std::string_view &text)
{
    m_started = true;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // A byte order mark of UTF-16, or ASCII text with a NUL beside each character.
    if (text.size() >= 2
        && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF)
            || ((byte(0) == 0) != (byte(1) == 0))))
        return fail("the file is UTF-16; save it as UTF-8");
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    return true;
}

// One whole line. A carriage return inside the first line is taken for a line end
// of its own: the file's lines end in CR only, and it would otherwise read as one line.
bool TextLines::take(std::string_view line)
{
    const std::size_t cr = line.find('\r');
    if (!m_sawLineFeed && cr != std::string_view::npos && cr + 1 < line.size())
        return fail("lines end in CR only");
    if (!m_parser.line(line)) {
        m_failed = true;
        return false;
    }
    return true;
}

bool TextLines::split(std::string_view block)
{
    std::size_t pos = 0;
    while (pos < block.size()) {
        const std::size_t newline = block.find('\n', pos);
        if (newline == std::string_view::npos) {
            // Only the new bytes (and the one before them) can show a lone CR.
            const std::size_t before = m_pending.size();
            m_pending.append(block.substr(pos));
            const std::size_t cr = m_pending.find('\r', before > 0 ? before - 1 : 0);
            if (!m_sawLineFeed && cr != std::string::npos && cr + 1 < m_pending.size())
                return fail("lines end in CR only");
            if (m_pending.size() > MaxLineBytes)
                return fail("the line is longer than " + std::to_string(MaxLineBytes) + " bytes");
            return true;
        }
        std::string_view line = block.substr(pos, newline - pos);
        if (!m_pending.empty()) {
            m_pending.append(line);
            line = m_pending;
        }
        if (line.size() > MaxLineBytes)
            return fail("the line is longer than " + std::to_string(MaxLineBytes) + " bytes");
        if (!take(line))
            return false;
        m_sawLineFeed = true;
        m_pending.clear();
        pos = newline + 1;
    }
    return true;
}

LineReadResult TextLines::finish()
{
    if (!m_failed && !m_started) {
        const std::string first = std::move(m_pending);
        m_pending.clear();
        std::string_view text = first;
        if (begin(text))
            split(text);
    }
    if (!m_failed && !m_pending.empty()) {
        const std::string last = std::move(m_pending);
        take(last);
    }
    return m_parser.finish();
}

std::string readFailure(const std::string &path, const std::string &reason)
{
    return path + ": " + reason;
}

std::string notRegular(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "not a regular file (a named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "not a regular file (a device)";
    if (S_ISSOCK(mode))
        return "not a regular file (a socket)";
    return "not a regular file";
}

} // namespace

LineReadResult parseLines(std::string_view text, const std::string &fileName)
{
    TextLines lines(fileName);
    lines.feed(text);
    return lines.finish();
}

LineReadResult readLinesFile(const std::string &path, LineSources sources)
{
    return readLinesFile(path, sources, nullptr);
}

LineReadResult readLinesFile(const std::string &path, LineSources sources, LineTable *table)
{
    // A pipe, socket or device is refused before it is opened: opening a pipe
    // would release a writer waiting at its other end. A file swapped in after
    // this look is still caught below.
    if (sources == LineSources::RegularFilesOnly) {
        struct stat before {
        };
        if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode))
            return LineReadResult::failure(readFailure(path, notRegular(before.st_mode)));
    }
    // Opening a named pipe that no one writes waits for ever; with O_NONBLOCK the
    // open returns at once and the kind of file is known before any read.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (sources == LineSources::RegularFilesOnly ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return LineReadResult::failure(readFailure(path, std::strerror(errno)));
    struct stat info {
    };
    std::string refusal;
    if (::fstat(fd, &info) != 0)
        refusal = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        refusal = std::strerror(EISDIR);
    else if (!S_ISREG(info.st_mode) && (sources == LineSources::RegularFilesOnly || !S_ISFIFO(info.st_mode)))
        refusal = notRegular(info.st_mode);
    if (!refusal.empty()) {
        ::close(fd);
        return LineReadResult::failure(readFailure(path, refusal));
    }

    if (sources == LineSources::RegularFilesOnly)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    LineReadResult result = readLinesFrom(fd, path, table);
    ::close(fd);
    return result;
}

LineReadResult readLinesFrom(int fd, const std::string &fileName, LineTable *table)
{
    TextLines lines(fileName, table);
    std::vector<char> block(1 << 16);
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return LineReadResult::failure(readFailure(fileName, std::strerror(errno)));
        if (got == 0 || !lines.feed(std::string_view(block.data(), static_cast<std::size_t>(got))))
            break;
    }
    return lines.finish();
}

std::vector<AxialLine> toAxialLines(std::span<const PreciseLine> lines)
{
    std::vector<AxialLine> out;
    out.reserve(lines.size());
    for (const PreciseLine &line : lines) {
        out.push_back({static_cast<float>(line.x1), static_cast<float>(line.y1), static_cast<float>(line.x2),
                       static_cast<float>(line.y2)});
    }
    return out;
}

} // namespace vesk
