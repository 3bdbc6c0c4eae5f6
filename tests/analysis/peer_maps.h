#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::test {

// The real maps beside the repository (../shared/peers), or where VESK_PEERS_DIR
// points; they are not part of the repository, so tests skip without them.
inline std::filesystem::path peersFolder()
{
    if (const char *set = std::getenv("VESK_PEERS_DIR"); set && *set)
        return set;
    return VESK_DEFAULT_PEERS_DIR;
}

// The comma-separated fields of one row of a peer's CSV (no quoting in them).
inline std::vector<std::string> fields(const std::string &row)
{
    std::vector<std::string> out;
    std::stringstream in(row);
    for (std::string field; std::getline(in, field, ',');)
        out.push_back(field);
    return out;
}

} // namespace vesk::test
