/*
 * Scans the settings in order, so the first of duplicate keys wins.
 */
#include "io/project_file.h"

namespace vesk {

std::string ProjectFile::setting(const std::string &key, const std::string &fallback) const
{
    for (const auto &[k, v] : settings) {
        if (k == key)
            return v;
    }
    return fallback;
}

} // namespace vesk
