#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// The graph that the depth engine searches: items (lines, or junctions) step to
// items through the connectors they share (junctions, or lines). A connector that
// joins only a few items becomes direct item-to-item steps; a larger one stays a
// hub, which a search passes at most once per source, so a line carrying many
// junctions costs memory and time linear in its junctions, never their pairs.
//
// Items are renumbered in breadth-first order (one component after another, each
// started from its lowest original item) so that items close in the map are close
// in memory and the 64 sources of one search batch lie near each other.
//
// The graph owns all its tables; building it cannot fail short of memory.
struct ItemGraph {
    // A connector with at most this many items becomes direct steps: up to three
    // items give no more direct steps (6) than hub steps (2 x 3).
    static constexpr std::size_t MaxDirectConnector = 3;

    std::uint32_t itemCount = 0;
    std::uint32_t hubCount = 0;

    // Compressed rows, in search numbering: the direct neighbours of item v are
    // neighbours[neighbourStart[v] .. neighbourStart[v + 1]), sorted, no repeats;
    // likewise the hubs of item v and the items of hub h.
    std::vector<std::uint32_t> neighbourStart, neighbours;
    std::vector<std::uint32_t> itemHubStart, itemHubs;
    std::vector<std::uint32_t> hubItemStart, hubItems;

    // Search number -> the caller's 0-based item.
    std::vector<std::uint32_t> originalItem;
    // By the caller's item: 1 when the item lies on at least one connector.
    std::vector<std::uint8_t> hasConnector;

    std::span<const std::uint32_t> neighboursOf(std::uint32_t v) const
    {
        return {neighbours.data() + neighbourStart[v], neighbours.data() + neighbourStart[v + 1]};
    }
    std::span<const std::uint32_t> hubsOf(std::uint32_t v) const
    {
        return {itemHubs.data() + itemHubStart[v], itemHubs.data() + itemHubStart[v + 1]};
    }
    std::span<const std::uint32_t> itemsOfHub(std::uint32_t h) const
    {
        return {hubItems.data() + hubItemStart[h], hubItems.data() + hubItemStart[h + 1]};
    }
};

// Builds the graph of itemCount items from connectors given as compressed rows:
// connector c joins the items connectorItems[connectorStart[c] .. connectorStart[c + 1]),
// each a distinct item below itemCount. connectorStart holds one entry more than
// there are connectors (an empty span means no connectors).
ItemGraph buildItemGraph(std::uint32_t itemCount, std::span<const std::uint32_t> connectorStart,
                         std::span<const std::uint32_t> connectorItems);

} // namespace vesk
