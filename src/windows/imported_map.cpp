/*
 * Finds the imported line behind a drawn one by its four exact coordinates; index() must run again
 * after mapLines changes.
 */
#include "windows/imported_map.h"

namespace vesk {

void ImportedMap::index()
{
    m_byDrawnLine.clear();
    for (std::size_t i = 0; i < mapLines.size(); ++i) {
        const AxialLine &l = mapLines[i];
        // Of two identical lines the first keeps the entry, since emplace() leaves an existing key
        // alone.
        m_byDrawnLine.emplace(std::make_tuple(l.x1, l.y1, l.x2, l.y2), i);
    }
}

std::ptrdiff_t ImportedMap::importedIndexOf(const AxialLine &drawn) const
{
    const auto found = m_byDrawnLine.find(std::make_tuple(drawn.x1, drawn.y1, drawn.x2, drawn.y2));
    return found == m_byDrawnLine.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
}

} // namespace vesk
