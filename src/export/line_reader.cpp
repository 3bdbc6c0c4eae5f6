/*
 * Turns comma-separated text into PreciseLine values and stops at the first fault. readLinesFile
 * gathers a file's bytes in one string and hands it to parseLines, which runs a Parser over it
 * once. For each line that is not blank, run() has splitFields fill m_fields; the first such
 * record fixes m_form, and later ones go to readLineRecord or readHeaderRow. The fields are views
 * into the text, so the text must stay alive and unchanged until the run ends.
 */
#include "line_reader.h"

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

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits one line of text at its commas; a field in double quotes may hold commas
// and doubled quotes. Returns what is wrong, or nullptr.
const char *splitFields(std::string_view line, std::vector<std::string_view> &fields)
{
    fields.clear();
    std::size_t pos = 0;
    // Each pass takes one field. A comma at the end leaves pos at the end of the line, and the
    // next pass adds an empty field, so "1,2," gives three. Success therefore means at least one
    // field.
    for (;;) {
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        if (pos < line.size() && line[pos] == '"') {
            const std::size_t start = pos + 1;
            std::size_t close = start;
            for (;;) {
                close = line.find('"', close);
                if (close == std::string_view::npos)
                    return "a quoted field has no closing quote";
                // Two quotes in a row belong to the field, so the search goes on behind them. The
                // field is a view of the text and keeps both characters.
                if (close + 1 < line.size() && line[close + 1] == '"') {
                    close += 2;
                    continue;
                }
                break;
            }
            fields.push_back(trimmed(line.substr(start, close - start)));
            pos = close + 1;
            while (pos < line.size() && isBlank(line[pos]))
                ++pos;
            // Ending here keeps a quoted last field from being followed by an extra empty one.
            if (pos == line.size())
                return nullptr;
            if (line[pos] != ',')
                return "text follows a closing quote";
            ++pos;
            continue;
        }
        const std::size_t comma = line.find(',', pos);
        if (comma == std::string_view::npos) {
            fields.push_back(trimmed(line.substr(pos)));
            return nullptr;
        }
        fields.push_back(trimmed(line.substr(pos, comma - pos)));
        pos = comma + 1;
    }
}

bool parseWhole(std::string_view field, long long &value)
{
    const char *end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    // The end check refuses "12x", where from_chars stops early, and the error code refuses a
    // number too large for long long.
    return result.ec == std::errc() && result.ptr == end && !field.empty();
}

// What is wrong with a coordinate field, or nullptr with value set.
const char *parseCoordinate(std::string_view field, double &value)
{
    const char *end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    // Tested before the range, so "1e999x" is reported as not a number and "1e999" as out of
    // range.
    if (field.empty() || result.ptr != end)
        return "is not a number";
    if (result.ec == std::errc::result_out_of_range)
        return "is out of range";
    if (result.ec != std::errc())
        return "is not a number";
    // from_chars also accepts "inf" and "nan" as text, so a successful read can still give a value
    // no drawing can hold.
    if (!std::isfinite(value))
        return "is not finite";
    // 1e39 fits a double but becomes infinite as a float, so it is refused here; 1e30 passes.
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
    return !field.empty()
           && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                  // tolower is undefined for negative values, which a plain char may hold for
                  // bytes above 127.
                  return std::tolower(static_cast<unsigned char>(x))
                         == std::tolower(static_cast<unsigned char>(y));
              });
}

// Serves one run() only, since that moves m_result out. It refers to the caller's text and file
// name without copying them, so both must outlive it.
class Parser
{
public:
    Parser(std::string_view text, const std::string &fileName) : m_text(text), m_fileName(fileName) {}

    LineReadResult run();

private:
    // Records the message with the current line number and returns false, so a caller can stop
    // with "return fail(...)".
    bool fail(const std::string &what);
    bool readLineRecord();
    bool readHeader();
    bool readHeaderRow();
    bool readCoordinates(const std::array<std::size_t, 4> &columns, PreciseLine &line);

    std::string_view m_text;
    const std::string &m_fileName;
    LineReadResult m_result;
    std::vector<std::string_view> m_fields;
    long long m_lineNumber = 0;
    enum class Form { Unknown, AxialLines, Header } m_form = Form::Unknown;
    std::array<std::size_t, 4> m_columns{};   // where x1, y1, x2, y2 stand in a row
    // A row must have exactly this many fields, which keeps the indexes in m_columns valid for it.
    std::size_t m_headerFieldCount = 0;
};

LineReadResult Parser::run()
{
    std::string_view text = m_text;
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    // At most one line per record of nine characters ("1,0,0,0,0"), however many
    // blank lines the text holds.
    const std::size_t newlines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // Two upper estimates, of which the smaller counts: a million bare newlines reserve 111,112
    // entries, not 1,000,001.
    m_result.lines.reserve(std::min(newlines + 1, text.size() / 9 + 1));

    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        // The last line may lack a newline and then ends with the text.
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank lines are skipped, so that messages give the line's place in the
        // text.
        ++m_lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (trimmed(line).empty())
            continue;
        if (const char *fault = splitFields(line, m_fields)) {
            fail(fault);
            break;
        }
        if (m_form == Form::Unknown) {
            // Decided once, by the first record that is not blank. "1" chooses AxialLines, while
            // "1.5" or "Ref" chooses Header.
            m_form = looksWhole(m_fields.front()) ? Form::AxialLines : Form::Header;
            if (m_form == Form::Header) {
                if (!readHeader())
                    break;
                continue;
            }
        }
        const bool ok = m_form == Form::AxialLines ? readLineRecord() : readHeaderRow();
        if (!ok)
            break;
    }
    // Lines read before the fault are dropped, so a caller cannot mistake part of a map for the
    // whole.
    if (!m_result.error.empty())
        m_result.lines = {};
    return std::move(m_result);
}

bool Parser::fail(const std::string &what)
{
    m_result.error = m_fileName + ':' + std::to_string(m_lineNumber) + ": " + what;
    return false;
}

// Each entry of columns must be a valid index into m_fields; both callers check the field count
// first.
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
    // With two lines stored the next number must be 3, so a gap, a repeat or a start at 0 is a
    // fault.
    const long long expected = static_cast<long long>(m_result.lines.size()) + 1;
    if (number != expected)
        return fail("line number " + std::to_string(number) + " where " + std::to_string(expected)
                    + " was expected");
    PreciseLine line;
    if (!readCoordinates({1, 2, 3, 4}, line))
        return false;
    m_result.lines.push_back(line);
    return true;
}

bool Parser::readHeader()
{
    // The largest size_t, which cannot be the index of a field.
    constexpr std::size_t Missing = static_cast<std::size_t>(-1);
    m_columns.fill(Missing);
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        // For the header "y2,Ref,x1,y1,x2" m_columns becomes {2, 3, 4, 0}. Only the four
        // coordinate names are checked for repeats; other names may occur twice.
        for (std::size_t c = 0; c < 4; ++c) {
            if (!equalsIgnoringCase(m_fields[f], CoordinateNames[c]))
                continue;
            if (m_columns[c] != Missing)
                return fail("the header names " + std::string(CoordinateNames[c]) + " twice");
            m_columns[c] = f;
        }
    }
    // With none of the names present, the text may have been meant for either form, so the message
    // describes both.
    if (std::all_of(m_columns.begin(), m_columns.end(), [](std::size_t c) { return c == Missing; }))
        return fail("expected a line record i,x1,y1,x2,y2 or a header row naming x1, y1, x2 and y2");
    for (std::size_t c = 0; c < 4; ++c) {
        if (m_columns[c] == Missing)
            return fail("the header has no " + std::string(CoordinateNames[c]) + " column");
    }
    m_headerFieldCount = m_fields.size();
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
    m_result.lines.push_back(line);
    return true;
}

std::string readFailure(const std::string &path, const char *reason)
{
    return path + ": " + reason;
}

} // namespace

LineReadResult parseLines(std::string_view text, const std::string &fileName)
{
    return Parser(text, fileName).run();
}

LineReadResult readLinesFile(const std::string &path)
{
    LineReadResult result;
    // O_NOCTTY keeps a terminal opened by mistake from becoming the controlling terminal. The type
    // is then checked on the open descriptor, so the file examined is the one that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.error = readFailure(path, std::strerror(errno));
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = readFailure(path, std::strerror(errno));
        ::close(fd);
        return result;
    }
    if (S_ISDIR(info.st_mode) || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
        result.error = readFailure(path, S_ISDIR(info.st_mode) ? std::strerror(EISDIR)
                                                                : "not a regular file");
        ::close(fd);
        return result;
    }

    std::string text;
    if (S_ISREG(info.st_mode))
        text.reserve(static_cast<std::size_t>(info.st_size) + 1);   // + 1: room to see the end
    constexpr std::size_t Chunk = 1 << 16;
    for (;;) {
        const std::size_t size = text.size();
        // Offers read() all the spare capacity, or 64 KiB more when there is none. A regular file
        // of 100 bytes has room for at least 101, so the read that returns 0 needs no further
        // growth.
        text.resize(size + (text.capacity() > size ? text.capacity() - size : Chunk));
        const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
        // A signal arrived before any data did. The unfilled bytes are cut off again before the
        // retry, or they would count as file content.
        if (got < 0 && errno == EINTR) {
            text.resize(size);
            continue;
        }
        if (got < 0) {
            result.error = readFailure(path, std::strerror(errno));
            ::close(fd);
            return result;
        }
        // A read may return less than asked for, as pipes often do, so only a count of 0 ends the
        // loop.
        text.resize(size + static_cast<std::size_t>(got));
        if (got == 0)
            break;
    }
    ::close(fd);
    return parseLines(text, path);
}

std::vector<AxialLine> toAxialLines(std::span<const PreciseLine> lines)
{
    std::vector<AxialLine> out;
    out.reserve(lines.size());
    for (const PreciseLine &line : lines) {
        // Coordinates that passed parseCoordinate cannot become infinite here, though they may
        // lose digits.
        out.push_back({static_cast<float>(line.x1), static_cast<float>(line.y1),
                       static_cast<float>(line.x2), static_cast<float>(line.y2)});
    }
    return out;
}

} // namespace vesk
