/*
 * Turns a text of coordinate pairs into a list of Unlink points. readUnlinksFile loads the whole
 * file into memory and passes it to parseUnlinks with the path, which the messages name.
 * parseUnlinks cuts off one line at a time, splits it at the first separator and lets readNumber
 * judge each half.
 */
#include "io/unlinks_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vesk {

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '"'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '"'))
        s.remove_suffix(1);
    return s;
}

bool readNumber(std::string_view field, double &value)
{
    field = trimmed(field);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    // from_chars takes no leading plus, hence the strip above, and stops at the first character it
    // cannot use, so end must reach the field's end: "12abc" is refused. It also reads "inf" and
    // "nan", which isfinite turns away.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return !field.empty() && error == std::errc() && end == field.data() + field.size() && std::isfinite(value);
}

} // namespace

UnlinksReadResult parseUnlinks(std::string_view text, const std::string &fileName)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<Unlink> unlinks;
    std::size_t lineNumber = 0;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (trimmed(line).empty())
            continue;
        // Only the first separator splits, so a third column stays in the second field and fails
        // it: "1,2,3" gives "1" and "2,3".
        const std::size_t split = line.find_first_of(",;\t");
        double x = 0, y = 0;
        const bool numbers = split != std::string_view::npos && readNumber(line.substr(0, split), x)
                             && readNumber(line.substr(split + 1), y);
        if (!numbers) {
            if (first) {
                first = false;
                continue; // a header
            }
            return UnlinksReadResult::failure(fileName + ":" + std::to_string(lineNumber)
                                              + ": expected an unlink as two numbers x,y");
        }
        first = false;
        unlinks.push_back({x, y});
    }
    return unlinks;
}

UnlinksReadResult readUnlinksFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return UnlinksReadResult::failure(path + ": " + std::strerror(errno));
    // An empty file sets failbit on content, not on in, so it gives an empty list rather than a
    // failure.
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return UnlinksReadResult::failure(path + ": " + std::strerror(errno));
    return parseUnlinks(content.str(), path);
}

} // namespace vesk
