/*
 * Packs a graph's neighbour lists into compressed rows and copies the lists of a few lines of a
 * search level into one flat array of records. The copies move whole blocks, so they run past a
 * list's end: neighbourRows leaves spare entries for the reads, and room() allows for the overhang
 * of the writes. LevelLists settles on one copy routine when built, from the list lengths and the
 * instruction set, and copy() then calls it through a pointer.
 */
#include "analysis/level_lists.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vesk {

namespace {

// The list of neighbours of the line taken at the given place of a level.
struct TakenList {
    const std::uint32_t *lines;
    std::uint32_t size;
    std::uint32_t place; // in the order reached
};

inline TakenList takenList(const NeighbourRows &rows, const Reached *order, std::size_t levelBegin,
                           std::uint32_t placeInLevel)
{
    const auto place = static_cast<std::uint32_t>(levelBegin + placeInLevel);
    const std::uint32_t v = lineAt(order[place]);
    return {rows.next.data() + rows.start[v], rows.start[v + 1] - rows.start[v], place};
}

template <std::uint32_t Block>
std::size_t copyLists(const NeighbourRows &rows, const Reached *order, std::size_t levelBegin,
                      const std::uint32_t *places, std::size_t takes, Reached *tried)
{
    // The vector loop steps by four, and a block longer than LongestBlock could read beyond the
    // spare entries after the last list.
    static_assert(Block % 4 == 0 && Block <= LongestBlock);
    std::size_t count = 0;
    for (std::size_t t = 0; t < takes; ++t) {
        const auto [list, size, place] = takenList(rows, order, levelBegin, places[t]);
        Reached *const out = tried + count;
        std::uint32_t k = 0;
#if defined(__SSE2__)
        const __m128i from = _mm_set1_epi32(static_cast<int>(place));
        // Runs at least once, so an empty list needs no test: its block is written, count stays
        // put and the next list overwrites it. With Block 8, a list of 18 takes three rounds and
        // writes 24 records, of which 18 are counted.
        do {
            for (std::uint32_t q = k; q < k + Block; q += 4) {
                const __m128i lines = _mm_loadu_si128(reinterpret_cast<const __m128i *>(list + q));
                // Interleaving puts the line in the low half of each record and the place in the
                // high half, as x86 stores the low half first.
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + q), _mm_unpacklo_epi32(lines, from));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + q + 2), _mm_unpackhi_epi32(lines, from));
            }
            k += Block;
        } while (k < size);
#else
        const Reached from = static_cast<Reached>(place) << 32;
        do {
            for (std::uint32_t q = k; q < k + Block; ++q)
                out[q] = from | list[q];
            k += Block;
        } while (k < size);
#endif
        count += size;
    }
    return count;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same, four records to a write.
template <std::uint32_t Block>
__attribute__((target("avx2"))) std::size_t copyListsWide(const NeighbourRows &rows, const Reached *order,
                                                          std::size_t levelBegin, const std::uint32_t *places,
                                                          std::size_t takes, Reached *tried)
{
    static_assert(Block % 4 == 0 && Block <= LongestBlock);
    std::size_t count = 0;
    for (std::size_t t = 0; t < takes; ++t) {
        const auto [list, size, place] = takenList(rows, order, levelBegin, places[t]);
        Reached *const out = tried + count;
        const Reached placeHigh = static_cast<Reached>(place) << 32;
        const __m256i from = _mm256_set1_epi64x(static_cast<long long>(placeHigh));
        std::uint32_t k = 0;
        do {
            for (std::uint32_t q = k; q < k + Block; q += 4) {
                const __m128i lines = _mm_loadu_si128(reinterpret_cast<const __m128i *>(list + q));
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + q),
                                    _mm256_or_si256(_mm256_cvtepu32_epi64(lines), from));
            }
            k += Block;
        } while (k < size);
        count += size;
    }
    return count;
}
#endif

// A block of 16 copies most lists at once on most maps; 8, on maps where nearly
// every line meets at most 8 others, copies less.
std::uint32_t copyBlockFor(const NeighbourRows &rows)
{
    const auto lineCount = static_cast<std::uint32_t>(rows.start.size() - 1);
    std::uint32_t short8 = 0;
    for (std::uint32_t v = 0; v < lineCount; ++v)
        short8 += rows.start[v + 1] - rows.start[v] <= 8 ? 1 : 0;
    // Of 100 lines, at least 95 must have short lists for a block of 8. Below 20 lines the
    // division gives 0, so a single longer list is enough to choose LongestBlock.
    return short8 >= lineCount - lineCount / 20 ? 8 : LongestBlock;
}

} // namespace

NeighbourRows neighbourRows(std::uint32_t lineCount, std::span<const std::uint32_t> start,
                            std::span<const std::uint32_t> next)
{
    NeighbourRows rows;
    rows.start.assign(start.begin(), start.begin() + lineCount + 1);
    rows.next.reserve(next.size() + LongestBlock);
    rows.next.assign(next.begin(), next.end());
    // An empty last list still has a whole block read from its start, so all LongestBlock entries
    // are needed; the zeros may be copied but are not counted.
    rows.next.resize(next.size() + LongestBlock, 0);
    for (std::uint32_t v = 0; v < lineCount; ++v)
        rows.longest = std::max(rows.longest, start[v + 1] - start[v]);
    return rows;
}

std::vector<std::uint64_t> partSizes(const NeighbourRows &rows)
{
    const auto lineCount = static_cast<std::uint32_t>(rows.start.size() - 1);
    std::vector<std::uint64_t> size(lineCount, 0);
    std::vector<std::uint32_t> part(lineCount, UINT32_MAX), queue;
    queue.reserve(lineCount);
    for (std::uint32_t root = 0; root < lineCount; ++root) {
        if (part[root] != UINT32_MAX)
            continue;
        queue.clear();
        queue.push_back(root);
        part[root] = root;
        // The queue grows while it is read, and ends up holding exactly the part. Neighbours must
        // be listed both ways, or one part could be split between two roots.
        for (std::size_t head = 0; head < queue.size(); ++head)
            for (std::uint32_t e = rows.start[queue[head]]; e < rows.start[queue[head] + 1]; ++e)
                if (part[rows.next[e]] == UINT32_MAX) {
                    part[rows.next[e]] = root;
                    queue.push_back(rows.next[e]);
                }
        for (const std::uint32_t v : queue)
            size[v] = queue.size();
    }
    return size;
}

#if defined(__x86_64__) && defined(__GNUC__)
bool wideInstructionsThere()
{
    static const bool there = [] {
        __builtin_cpu_init();
        // popcnt is asked for as well because the wide takes of one-path choice are compiled for
        // both.
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    }();
    return there;
}
#else
bool wideInstructionsThere()
{
    return false;
}
#endif

// Keeps a reference to rows, which must outlive this object.
LevelLists::LevelLists(const NeighbourRows &rows, bool wide)
    : m_rows(rows)
{
    const bool eight = copyBlockFor(rows) == 8;
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide) {
        m_copy = eight ? copyListsWide<8> : copyListsWide<LongestBlock>;
        return;
    }
#else
    (void)wide;
#endif
    m_copy = eight ? copyLists<8> : copyLists<LongestBlock>;
}

std::size_t LevelLists::room() const
{
    // Enough for up to TakesAtOnce lists: each moves the write position on by at most longest, and
    // a block's overhang fits in LongestBlock. With longest 20 this gives 32 * 36 = 1152 records.
    return TakesAtOnce * (std::size_t{m_rows.longest} + LongestBlock);
}

} // namespace vesk
