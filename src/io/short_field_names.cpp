/*
 * Shortens a measure's column name to at most 10 characters, and compares names while ignoring
 * what formats change in them. shortFieldName peels the name from the outside in: a leading T and
 * number, a trailing radius, then a trailing weight. What remains must be a known measure, and the
 * pieces are joined again as prefix, base, weight and radius. A name that doesn't fit this scheme
 * gives an empty string, which callers must expect.
 */
#include "io/short_field_names.h"

#include <cctype>
#include <string_view>

namespace vesk {
namespace {

struct ShortName {
    std::string_view name;
    std::string_view shortName;
};

// Longest names first where one begins another ("Control" / "Controllability").
constexpr ShortName ShortNames[] = {
    {"Angular Connectivity", "ACONN"},
    {"Connectivity", "CONN"},
    {"Line Length", "LEN"},
    {"Segment Length", "SLEN"},
    {"Controllability", "CTRB"},
    {"Control", "CTRL"},
    {"Node Count", "NC"},
    {"Total Depth", "TD"},
    {"Mean Depth", "MD"},
    {"Harmonic Mean Depth", "HMD"},
    {"RRA", "RRA"},
    {"RA [Penn]", "RApn"},
    {"RA", "RA"},
    {"Integration [HH]", "INThh"},
    {"Integration [P-value]", "INTpv"},
    {"Integration [Tekl]", "INTtk"},
    {"Integration", "INT"},
    {"Relativised Entropy", "RENT"},
    {"Entropy", "ENT"},
    {"Intensity", "INTS"},
    {"Choice [Norm]", "CHn"},
    {"Choice", "CH"},
    {"NACH", "NACH"},
    {"NAIN", "NAIN"},
    {"Axial Line Ref", "AXREF"},
    {"Line Ref", "LREF"},
};

// On success length covers the digits and the space after them, 6 for "T1024 Choice"; otherwise it
// is left untouched.
bool startsWithTulip(std::string_view name, std::size_t &length)
{
    if (name.size() < 3 || name[0] != 'T' || !std::isdigit(static_cast<unsigned char>(name[1])))
        return false;
    std::size_t i = 1;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
        ++i;
    if (i >= name.size() || name[i] != ' ')
        return false;
    length = i + 1;
    return true;
}

} // namespace

std::string shortFieldName(const std::string &name)
{
    std::string_view rest = name;
    std::string prefix;
    if (std::size_t tulip = 0; startsWithTulip(rest, tulip)) {
        prefix = "T";
        rest.remove_prefix(tulip);
    }
    // " R400 metric", " R3 step", " R1.50" (angular) or " R3" (steps of lines).
    std::string radius;
    // The digit test keeps "Axial Line Ref" from being read as a radius.
    if (const std::size_t at = rest.rfind(" R"); at != std::string_view::npos && at + 2 < rest.size()
                                                 && std::isdigit(static_cast<unsigned char>(rest[at + 2]))) {
        std::string_view text = rest.substr(at + 2);
        std::string_view unit;
        if (const std::size_t space = text.find(' '); space != std::string_view::npos) {
            unit = text.substr(space + 1);
            text = text.substr(0, space);
        }
        if (!unit.empty() && unit != "metric" && unit != "step")
            return {};
        radius = "R";
        for (const char c : text)
            radius += c == '.' ? '_' : c;
        // The suffix keeps kinds of radius apart: "T1024 Choice R3 step" gives "TCHR3s", without a
        // unit "TCHR3a", and metric adds nothing.
        if (unit == "step")
            radius += 's';
        else if (unit.empty() && !prefix.empty())
            radius += 'a'; // a segment radius in turns
        rest = rest.substr(0, at);
    }
    // " [Segment Length Wgt]": weighted by an attribute.
    std::string weighted;
    // Tested after the radius is cut off, because the weight is at the end only then.
    if (rest.ends_with(" Wgt]")) {
        const std::size_t open = rest.rfind(" [");
        if (open == std::string_view::npos)
            return {};
        rest = rest.substr(0, open);
        weighted = "w";
    }
    std::string base;
    for (const ShortName &known : ShortNames) {
        if (rest == known.name) {
            base = known.shortName;
            break;
        }
    }
    // Comes after the table, so "Total Depth" stays "TD" even with a prefix.
    if (base.empty() && !prefix.empty() && rest.starts_with("Total "))
        base = "TW"; // the total of the weight reached
    if (base.empty())
        return {};
    std::string result = prefix + base + weighted + radius;
    // Too long a name is refused, not cut, as a cut could drop digits of the radius: "T", "INTtk",
    // "w" and "R400" make 11.
    return result.size() <= 10 ? result : std::string();
}

bool sameStoredName(const std::string &a, const std::string &b)
{
    std::size_t i = 0, j = 0;
    const auto skip = [](const std::string &text, std::size_t &at) {
        while (at < text.size() && !std::isalnum(static_cast<unsigned char>(text[at])))
            ++at;
    };
    for (;;) {
        skip(a, i);
        skip(b, j);
        // Both names must run out together; skipping first lets a trailing bracket or space count
        // for nothing.
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[j])))
            return false;
        ++i;
        ++j;
    }
}

} // namespace vesk
