/*
 * Builds the search graph in four stages that each rest on the one before. A first pass over the
 * connectors counts row lengths and picks which connectors become hubs; a second fills the rows in
 * the caller's numbering. A breadth-first walk over those rows then hands out new numbers, and
 * finally all rows are rewritten under them.
 */
#include "analysis/item_graph.h"

#include <algorithm>
#include <numeric>

namespace vesk {

namespace {

// Marks a connector without a hub, and an item or hub that the walk has not met yet.
constexpr std::uint32_t Unnumbered = UINT32_MAX;

// Turns per-row counts into row starts (one entry more than rows).
std::vector<std::uint32_t> rowStarts(const std::vector<std::uint32_t> &counts)
{
    std::vector<std::uint32_t> start(counts.size() + 1, 0);
    // Counts 2, 0, 3 give starts 0, 2, 2, 5: an empty row starts where it ends, and the last entry
    // is the total length.
    std::partial_sum(counts.begin(), counts.end(), start.begin() + 1);
    return start;
}

// The same rows under new row and entry numbers, each row sorted and without repeats.
void renumberRows(const std::vector<std::uint32_t> &start, const std::vector<std::uint32_t> &entries,
                  const std::vector<std::uint32_t> &oldRowOf, const std::vector<std::uint32_t> &newEntryOf,
                  std::vector<std::uint32_t> &newStart, std::vector<std::uint32_t> &newEntries)
{
    // The two maps run in opposite directions: oldRowOf goes from new to old, newEntryOf from old
    // to new.
    const std::size_t rows = oldRowOf.size();
    newStart.assign(rows + 1, 0);
    newEntries.clear();
    newEntries.reserve(entries.size());
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint32_t old = oldRowOf[r];
        const auto first = newEntries.size();
        for (std::uint32_t e = start[old]; e < start[old + 1]; ++e)
            newEntries.push_back(newEntryOf[entries[e]]);
        // Sorting and removing repeats touch only the tail from first on, so finished rows stay
        // intact. Direct steps repeat when two items share several small connectors.
        std::sort(newEntries.begin() + static_cast<std::ptrdiff_t>(first), newEntries.end());
        newEntries.erase(std::unique(newEntries.begin() + static_cast<std::ptrdiff_t>(first), newEntries.end()),
                         newEntries.end());
        newStart[r + 1] = static_cast<std::uint32_t>(newEntries.size());
    }
    newEntries.shrink_to_fit();
}

} // namespace

ItemGraph buildItemGraph(std::uint32_t itemCount, std::span<const std::uint32_t> connectorStart,
                         std::span<const std::uint32_t> connectorItems)
{
    ItemGraph g;
    g.itemCount = itemCount;
    g.hasConnector.assign(itemCount, 0);
    // Without the test, an empty span would wrap 0 - 1 to a huge count.
    const std::size_t connectors = connectorStart.empty() ? 0 : connectorStart.size() - 1;

    // Rows in the caller's numbering first: direct steps and hubs per item.
    std::vector<std::uint32_t> directCount(itemCount, 0), hubCount(itemCount, 0);
    std::vector<std::uint32_t> hubOfConnector(connectors, Unnumbered);
    std::uint32_t hubs = 0;
    for (std::size_t c = 0; c < connectors; ++c) {
        const auto items = connectorItems.subspan(connectorStart[c], connectorStart[c + 1] - connectorStart[c]);
        for (const std::uint32_t v : items)
            g.hasConnector[v] = 1;
        // A lone item has nowhere to step, yet it is already marked as lying on a connector.
        if (items.size() < 2)
            continue;
        // Four items would need 12 direct entries but only 8 through a hub, 4 in each direction.
        if (items.size() <= ItemGraph::MaxDirectConnector) {
            for (const std::uint32_t v : items)
                directCount[v] += static_cast<std::uint32_t>(items.size() - 1);
        } else {
            hubOfConnector[c] = hubs++;
            for (const std::uint32_t v : items)
                ++hubCount[v];
        }
    }

    std::vector<std::uint32_t> directStart = rowStarts(directCount);
    std::vector<std::uint32_t> itemHubStart = rowStarts(hubCount);
    std::vector<std::uint32_t> direct(directStart.back()), itemHubs(itemHubStart.back());
    std::vector<std::uint32_t> hubSize(hubs, 0);
    // The counts now serve as write positions within each row, so they must restart from zero.
    std::fill(directCount.begin(), directCount.end(), 0);
    std::fill(hubCount.begin(), hubCount.end(), 0);
    for (std::size_t c = 0; c < connectors; ++c) {
        const auto items = connectorItems.subspan(connectorStart[c], connectorStart[c + 1] - connectorStart[c]);
        if (items.size() < 2)
            continue;
        // Connectors below two items were skipped above, so having no hub here means direct steps.
        if (hubOfConnector[c] == Unnumbered) {
            for (const std::uint32_t v : items)
                for (const std::uint32_t w : items)
                    if (w != v)
                        direct[directStart[v] + directCount[v]++] = w;
        } else {
            const std::uint32_t h = hubOfConnector[c];
            hubSize[h] = static_cast<std::uint32_t>(items.size());
            for (const std::uint32_t v : items)
                itemHubs[itemHubStart[v] + hubCount[v]++] = h;
        }
    }
    std::vector<std::uint32_t> hubItemStart = rowStarts(hubSize);
    std::vector<std::uint32_t> hubItems(hubItemStart.back());
    for (std::size_t c = 0; c < connectors; ++c) {
        if (hubOfConnector[c] == Unnumbered)
            continue;
        std::copy(connectorItems.begin() + connectorStart[c], connectorItems.begin() + connectorStart[c + 1],
                  hubItems.begin() + hubItemStart[hubOfConnector[c]]);
    }

    // Breadth-first numbering: the order in which a search from each component's
    // lowest item meets the items (and the hubs).
    std::vector<std::uint32_t> newItemOf(itemCount, Unnumbered), newHubOf(hubs, Unnumbered);
    g.originalItem.clear();
    g.originalItem.reserve(itemCount);
    std::vector<std::uint32_t> oldHubOf;
    oldHubOf.reserve(hubs);
    // With items 0 and 2 joined and 1 alone, the order becomes 0, 2, 1.
    for (std::uint32_t root = 0; root < itemCount; ++root) {
        if (newItemOf[root] != Unnumbered)
            continue;
        std::size_t head = g.originalItem.size();
        newItemOf[root] = static_cast<std::uint32_t>(g.originalItem.size());
        g.originalItem.push_back(root);
        const auto meet = [&](std::uint32_t w) {
            if (newItemOf[w] == Unnumbered) {
                newItemOf[w] = static_cast<std::uint32_t>(g.originalItem.size());
                g.originalItem.push_back(w);
            }
        };
        // originalItem doubles as the queue: entries from head on are numbered but not yet
        // expanded, and the size is read anew because meet appends.
        for (; head < g.originalItem.size(); ++head) {
            const std::uint32_t v = g.originalItem[head];
            for (std::uint32_t e = directStart[v]; e < directStart[v + 1]; ++e)
                meet(direct[e]);
            for (std::uint32_t e = itemHubStart[v]; e < itemHubStart[v + 1]; ++e) {
                const std::uint32_t h = itemHubs[e];
                // The first item to reach a hub meets all its items, so expanding it again would
                // only cost time.
                if (newHubOf[h] != Unnumbered)
                    continue;
                newHubOf[h] = static_cast<std::uint32_t>(oldHubOf.size());
                oldHubOf.push_back(h);
                for (std::uint32_t f = hubItemStart[h]; f < hubItemStart[h + 1]; ++f)
                    meet(hubItems[f]);
            }
        }
    }

    g.hubCount = hubs;
    // By now every item has a number, as a root or by being met, and so does every hub, since each
    // has items.
    renumberRows(directStart, direct, g.originalItem, newItemOf, g.neighbourStart, g.neighbours);
    renumberRows(itemHubStart, itemHubs, g.originalItem, newHubOf, g.itemHubStart, g.itemHubs);
    renumberRows(hubItemStart, hubItems, oldHubOf, newItemOf, g.hubItemStart, g.hubItems);
    return g;
}

} // namespace vesk
