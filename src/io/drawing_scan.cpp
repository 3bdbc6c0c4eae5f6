#include "drawing_scan.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vesk {
namespace {

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// One group of a drawing: its code, its value, and where its pair starts.
struct Group {
    int code = 0;
    std::string_view value;
    std::size_t start = 0;
};

// Walks a drawing's text one pair of lines at a time.
class GroupReader
{
public:
    explicit GroupReader(std::string_view text)
        : m_text(text)
    {
    }

    // The next group; false at the end, or where a code is not a number.
    bool next(Group &group)
    {
        group.start = m_at;
        std::string_view code;
        if (!line(code) || !line(group.value))
            return false;
        code = trimmed(code);
        const auto [end, failed] = std::from_chars(code.data(), code.data() + code.size(), group.code);
        if (failed != std::errc() || end != code.data() + code.size()) {
            m_brokenLine = m_line - 1;
            m_brokenCode = code;
            return false;
        }
        group.value = trimmed(group.value);
        return true;
    }

    std::size_t position() const { return m_at; }
    // Where a code was not a number: its line (from 1), or 0; and its text.
    std::size_t brokenLine() const { return m_brokenLine; }
    std::string_view brokenCode() const { return m_brokenCode; }

private:
    bool line(std::string_view &out)
    {
        if (m_at >= m_text.size())
            return false;
        const std::size_t end = std::min(m_text.find('\n', m_at), m_text.size());
        out = m_text.substr(m_at, end - m_at);
        m_at = end + 1;
        ++m_line;
        return true;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::size_t m_line = 0; // lines read
    std::size_t m_brokenLine = 0;
    std::string_view m_brokenCode;
};

bool isCurve(std::string_view type)
{
    return type == "CIRCLE" || type == "ARC" || type == "ELLIPSE";
}

// Pairs that belong to the entity before them rather than being drawn themselves.
bool isPartOfAnEntity(std::string_view type)
{
    return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB";
}

double positiveCount(std::string_view value)
{
    long long count = 1;
    const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), count);
    return failed == std::errc() && count > 1 ? static_cast<double>(count) : 1.0;
}

// For each entity of the ENTITIES and BLOCKS sections: `begin` with its type and
// the block it belongs to ("" for the drawing itself), `group` with each of its
// groups, and `end` with the byte range of all its groups.
struct DrawingWalk {
    std::function<void(std::string_view type, const std::string &block)> begin;
    std::function<void(const Group &group)> group;
    std::function<void(std::string_view type, std::size_t begin, std::size_t end)> end;
};

// Returns the reader as it stopped, to tell where a code was broken.
GroupReader walkDrawing(std::string_view text, const DrawingWalk &walk)
{
    GroupReader reader(text);
    Group group;
    std::string section;
    std::string block;
    bool inBlock = false;
    bool blockNamed = false;
    bool expectSectionName = false;
    std::string_view entityType;
    std::size_t entityStart = 0;
    bool inEntity = false;
    const auto endEntity = [&](std::size_t end) {
        if (inEntity && walk.end)
            walk.end(entityType, entityStart, end);
        inEntity = false;
    };
    while (reader.next(group)) {
        if (group.code == 0) {
            endEntity(group.start);
            const std::string_view type = group.value;
            if (type == "SECTION") {
                expectSectionName = true;
            } else if (type == "ENDSEC") {
                section.clear();
            } else if (section == "BLOCKS" && type == "BLOCK") {
                inBlock = true;
                blockNamed = false;
                block.clear();
            } else if (section == "BLOCKS" && type == "ENDBLK") {
                inBlock = false;
            } else if ((section == "ENTITIES" || (section == "BLOCKS" && inBlock)) && !isPartOfAnEntity(type)) {
                inEntity = true;
                entityType = type;
                entityStart = group.start;
                if (walk.begin)
                    walk.begin(type, inBlock ? block : std::string());
            }
            continue;
        }
        if (expectSectionName && group.code == 2) {
            section = group.value;
            expectSectionName = false;
            continue;
        }
        if (inBlock && !inEntity && !blockNamed && group.code == 2) {
            block = group.value;
            blockNamed = true;
            continue;
        }
        if (inEntity && walk.group)
            walk.group(group);
    }
    endEntity(std::min(reader.position(), text.size()));
    return reader;
}

} // namespace

std::optional<DrawingScan> scanDrawing(std::string_view text)
{
    if (text.starts_with(BinaryDrawingSentinel))
        return std::nullopt;

    DrawingScan scan;
    // Per block ("" is the drawing): its own entities, and its references with
    // how many times each is drawn.
    struct Container {
        double own = 0;
        std::vector<std::pair<std::string, double>> references;
    };
    std::map<std::string, Container> containers;
    std::string referenced;
    double columns = 1, rows = 1;
    bool insert = false;
    std::string insertBlock;
    // A reference is known whole when its entity ends.
    const auto closeInsert = [&] {
        if (insert)
            containers[insertBlock].references.emplace_back(referenced, columns * rows);
        insert = false;
    };
    DrawingWalk walk;
    walk.begin = [&](std::string_view type, const std::string &block) {
        closeInsert();
        if (isCurve(type))
            ++scan.curves;
        if (type == "INSERT") {
            insert = true;
            insertBlock = block;
            referenced.clear();
            columns = rows = 1;
        } else {
            containers[block].own += 1;
        }
    };
    walk.group = [&](const Group &group) {
        if (group.code == 100)
            scan.subclassMarkers = true;
        if (!insert)
            return;
        if (group.code == 2)
            referenced = group.value;
        else if (group.code == 70)
            columns = positiveCount(group.value);
        else if (group.code == 71)
            rows = positiveCount(group.value);
    };
    // A drawing broken part way is scanned as far as it reads.
    const GroupReader stopped = walkDrawing(text, walk);
    scan.brokenLine = stopped.brokenLine();
    scan.brokenCode = stopped.brokenCode();
    closeInsert();

    std::map<std::string, double> expanded;
    std::map<std::string, bool> visiting;
    const std::function<double(const std::string &)> drawn = [&](const std::string &name) -> double {
        if (const auto known = expanded.find(name); known != expanded.end())
            return known->second;
        const auto found = containers.find(name);
        if (found == containers.end() || visiting[name])
            return 0;
        visiting[name] = true;
        double total = found->second.own;
        for (const auto &[inner, times] : found->second.references)
            total = std::min(total + times * drawn(inner), 1e300);
        visiting[name] = false;
        return expanded[name] = total;
    };
    scan.expandedEntities = drawn("");
    return scan;
}

std::string drawingWithoutCurves(std::string_view text)
{
    std::string kept;
    kept.reserve(text.size());
    std::size_t from = 0;
    DrawingWalk walk;
    walk.end = [&](std::string_view type, std::size_t begin, std::size_t end) {
        if (!isCurve(type))
            return;
        kept.append(text.substr(from, begin - from));
        from = end;
    };
    walkDrawing(text, walk);
    kept.append(text.substr(std::min(from, text.size())));
    return kept;
}

} // namespace vesk
