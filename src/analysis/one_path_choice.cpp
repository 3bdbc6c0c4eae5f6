#include "analysis/one_path_choice.h"

#include "analysis/batch_runner.h"
#include "analysis/level_lists.h"
#include "analysis/line_index.h"

#include <algorithm>
#include <bit>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vesk {

namespace {

// depthmapX's generator: x <- a x + c (mod 2^64); the number drawn is bits 32..59.
constexpr std::uint64_t Multiplier = 0x71A7FA85u;
constexpr std::uint64_t Increment = 0xF5E958B9u;
constexpr std::uint64_t Seed = 1;

std::uint32_t numberOf(std::uint64_t state)
{
    return static_cast<std::uint32_t>((state >> 32) & 0x0FFFFFFFu);
}

std::uint32_t draw(std::uint64_t &state)
{
    state = Multiplier * state + Increment;
    return numberOf(state);
}

// Four steps of the generator at once: x -> a4 x + c4.
constexpr std::uint64_t Multiplier2 = Multiplier * Multiplier, Increment2 = Multiplier * Increment + Increment;
constexpr std::uint64_t Multiplier3 = Multiplier * Multiplier2, Increment3 = Multiplier * Increment2 + Increment;
constexpr std::uint64_t Multiplier4 = Multiplier * Multiplier3, Increment4 = Multiplier * Increment3 + Increment;

// The numbers of `count` draws, each passed to `keep` with its take. Four draws
// are made from four states one step apart, each moved on four steps at a time,
// so a multiplication waits for the one four draws back rather than the one before.
template <typename Keep> void drawFour(std::uint64_t &state, std::size_t count, const Keep &keep)
{
    std::size_t t = 0;
    if (count >= 4) {
        std::uint64_t s1 = Multiplier * state + Increment, s2 = Multiplier2 * state + Increment2;
        std::uint64_t s3 = Multiplier3 * state + Increment3, s4 = Multiplier4 * state + Increment4;
        for (;;) {
            keep(t, numberOf(s1));
            keep(t + 1, numberOf(s2));
            keep(t + 2, numberOf(s3));
            keep(t + 3, numberOf(s4));
            state = s4;
            t += 4;
            if (t + 4 > count)
                break;
            s1 = Multiplier4 * s1 + Increment4;
            s2 = Multiplier4 * s2 + Increment4;
            s3 = Multiplier4 * s3 + Increment4;
            s4 = Multiplier4 * s4 + Increment4;
        }
    }
    for (; t < count; ++t)
        keep(t, draw(state));
}

// The state after `steps` draws from `state`, by squaring the affine step.
std::uint64_t skip(std::uint64_t state, std::uint64_t steps)
{
    std::uint64_t a = Multiplier, c = Increment; // one step: x -> a x + c
    while (steps != 0) {
        if (steps & 1)
            state = a * state + c;
        c = a * c + c;
        a = a * a;
        steps >>= 1;
    }
    return state;
}

// The lines next to each line, in rising number, without repeats.
NeighbourRows neighboursOf(std::uint32_t lineCount, std::span<const Junction> junctions)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    pairs.reserve(junctions.size() * 2);
    for (const Junction &j : junctions) {
        const int a = lineIndexOf(j.firstLine, static_cast<int>(lineCount));
        const int b = lineIndexOf(j.secondLine, static_cast<int>(lineCount));
        if (a < 0 || b < 0 || a == b)
            continue;
        pairs.emplace_back(a, b);
        pairs.emplace_back(b, a);
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::vector<std::uint32_t> start(std::size_t{lineCount} + 1, 0), next;
    next.reserve(pairs.size());
    for (const auto &[from, to] : pairs) {
        ++start[from + 1];
        next.push_back(to);
    }
    for (std::uint32_t v = 0; v < lineCount; ++v)
        start[v + 1] += start[v];
    return neighbourRows(lineCount, start, next);
}

// place[b][r]: the place of the r-th set bit of byte b.
struct ByteTable {
    std::uint8_t place[256][8];
};

constexpr ByteTable makeByteTable()
{
    ByteTable t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0, r = 0; i < 8; ++i)
            if (b & (1u << i))
                t.place[b][r++] = static_cast<std::uint8_t>(i);
    return t;
}

constexpr ByteTable InByte = makeByteTable();

// The place of the rank-th set bit of a word (rank below its bit count),
// without a loop over the bits: byte counts summed by one multiplication pick
// the byte, a table the bit within it.
inline unsigned selectBit(std::uint64_t word, std::uint32_t rank)
{
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    std::uint64_t s = word - ((word >> 1) & 0x5555555555555555u);
    s = (s & 0x3333333333333333u) + ((s >> 2) & 0x3333333333333333u);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    const std::uint64_t upTo = s * Ones; // byte i: the bits in bytes 0..i
    // The bytes whose running count is at most rank come before the one wanted;
    // their high bits are counted by one more multiplication.
    const std::uint64_t before = (((rank * Ones) | Highs) - upTo) & Highs;
    const auto byte = static_cast<unsigned>(((before >> 7) * Ones) >> 56);
    const auto passed = static_cast<std::uint32_t>(((upTo << 8) >> (8 * byte)) & 0xFF);
    const auto bits = static_cast<unsigned>((word >> (8 * byte)) & 0xFF);
    return 8 * byte + InByte.place[bits][rank - passed];
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same by the processor's bit-deposit instruction, where it has a fast one:
// the one bit of 1 << rank is put down at the rank-th set bit of the word.
inline unsigned selectBitByDeposit(std::uint64_t word, std::uint32_t rank)
{
    std::uint64_t deposited;
    asm("pdepq %2, %1, %0" : "=r"(deposited) : "r"(std::uint64_t{1} << rank), "r"(word));
    return static_cast<unsigned>(__builtin_ctzll(deposited));
}

// Older AMD processors run the instruction as a long microcode loop.
bool depositIsFast()
{
    static const bool fast = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
    }();
    return fast;
}
#else
inline unsigned selectBitByDeposit(std::uint64_t word, std::uint32_t rank)
{
    return selectBit(word, rank);
}
bool depositIsFast()
{
    return false;
}
#endif

// The places 0..width-1 of one level not yet taken, as depthmapX's list from
// which it erases the line it takes: one bit per place, and a Fenwick tree of the
// bits left in each 64-place word, so the r-th remaining place is found in a few
// steps over a tree 64 times smaller than the level and one step inside a word.
class RemainingPlaces
{
public:
    void reset(std::size_t width)
    {
        m_words = (width + 63) / 64;
        m_top = std::bit_floor(m_words);
        m_bits.assign(m_words, ~std::uint64_t{0});
        const std::size_t tail = width % 64;
        if (tail != 0)
            m_bits.back() = (std::uint64_t{1} << tail) - 1;
        // Entries past the last word are never taken: the descent may read them
        // without a bounds test.
        m_tree.assign(2 * m_top + 1, UINT32_MAX);
        for (std::size_t i = 1; i <= m_words; ++i)
            m_tree[i] = 0;
        for (std::size_t i = 1; i <= m_words; ++i) {
            m_tree[i] += (i == m_words && tail != 0) ? static_cast<std::uint32_t>(tail) : 64u;
            if (const std::size_t up = i + (i & (~i + 1)); up <= m_words)
                m_tree[up] += m_tree[i];
        }
    }

    // Takes the rank-th (from 0) of the places still there; returns it.
    std::size_t take(std::uint32_t rank)
    {
        const std::uint32_t *const tree = m_tree.data();
        std::size_t word = 0;
        // Which way the descent goes is a coin toss: no branch on it.
        for (std::size_t step = m_top; step != 0; step >>= 1) {
            const std::uint32_t below = tree[word + step];
            const std::size_t go = below <= rank ? ~std::size_t{0} : 0;
            word += step & go;
            rank -= below & static_cast<std::uint32_t>(go);
        }
        for (std::size_t i = word + 1; i <= m_words; i += i & (~i + 1))
            m_tree[i] -= 1;
        const unsigned bit = m_deposit ? selectBitByDeposit(m_bits[word], rank) : selectBit(m_bits[word], rank);
        m_bits[word] &= ~(std::uint64_t{1} << bit);
        return word * 64 + bit;
    }

private:
    const bool m_deposit = depositIsFast();
    std::size_t m_words = 0, m_top = 0;
    std::vector<std::uint64_t> m_bits;
    std::vector<std::uint32_t> m_tree;
};

// x % d for 32-bit numbers by two multiplications with a factor made once per d
// (Lemire, Kaser and Kurz, "Faster remainder by direct computation", 2019): the
// level's countdown divides by a new number at every draw.
class Remainders
{
public:
    explicit Remainders(std::uint32_t largest)
        : m_factor(std::size_t{largest} + 1, 0)
    {
        for (std::uint32_t d = 1; d <= largest; ++d)
            m_factor[d] = UINT64_MAX / d + 1;
    }

    std::uint32_t of(std::uint32_t x, std::uint32_t d) const
    {
        __extension__ typedef unsigned __int128 Wide;
        const std::uint64_t low = m_factor[d] * x;
        return static_cast<std::uint32_t>((static_cast<Wide>(low) * d) >> 64);
    }

private:
    std::vector<std::uint64_t> m_factor;
};

// The order in which the places of a level of at most 4,096 lines are taken,
// given the rank drawn at each take among the places still there. All ranks are
// known before the first take, so the takes run back to back with nothing else
// between them, and each take waits only on the one before: the places left are
// one bit per place, and the running count of places left up to each 64-place
// word is kept in registers, eight words to a register. The word holding the
// rank-th place is the number of running counts not above the rank; taking a
// place lowers the running counts from its word on. Nothing branches on a rank.
constexpr std::size_t MostShortLevel = 4096;

#if defined(__SSE2__)
template <std::size_t Blocks, bool Deposit>
void takeShortLevel(const std::uint16_t *ranks, std::size_t width, std::uint32_t *places)
{
    std::uint64_t bits[Blocks * 8];
    __m128i running[Blocks];
    std::int16_t start[Blocks * 8];
    for (std::size_t w = 0; w < Blocks * 8; ++w) {
        const std::size_t upTo = std::min(width, 64 * (w + 1));
        // A word past the level counts every place, which is more than any rank.
        start[w] = static_cast<std::int16_t>(upTo);
        bits[w] = upTo >= 64 * (w + 1) ? ~std::uint64_t{0}
                  : upTo > 64 * w      ? (std::uint64_t{1} << (upTo - 64 * w)) - 1
                                       : 0;
    }
    for (std::size_t b = 0; b < Blocks; ++b)
        running[b] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(start + 8 * b));
    for (std::size_t t = 0; t < width; ++t) {
        const std::uint16_t rank = ranks[t];
        const __m128i rankOf = _mm_set1_epi16(static_cast<std::int16_t>(rank));
        __m128i count = _mm_setzero_si128(), passed = _mm_setzero_si128();
        for (std::size_t b = 0; b < Blocks; ++b) {
            // The running counts rise word by word: the words whose count is above
            // the rank are the word taken from and those after it, which lose one.
            const __m128i above = _mm_cmpgt_epi16(running[b], rankOf);
            count = _mm_add_epi16(count, above);
            passed = _mm_max_epi16(passed, _mm_andnot_si128(above, running[b]));
            running[b] = _mm_add_epi16(running[b], above);
        }
        count = _mm_add_epi16(count, _mm_srli_si128(count, 8));
        passed = _mm_max_epi16(passed, _mm_srli_si128(passed, 8));
        count = _mm_add_epi16(count, _mm_srli_si128(count, 4));
        passed = _mm_max_epi16(passed, _mm_srli_si128(passed, 4));
        count = _mm_add_epi16(count, _mm_srli_si128(count, 2));
        passed = _mm_max_epi16(passed, _mm_srli_si128(passed, 2));
        // count is minus the number of words at and after the one taken from.
        const auto word = static_cast<unsigned>(Blocks * 8 - (static_cast<std::uint16_t>(-_mm_cvtsi128_si32(count))));
        const auto inWord = rank - static_cast<std::uint32_t>(_mm_cvtsi128_si32(passed) & 0xFFFF);
        const unsigned bit = Deposit ? selectBitByDeposit(bits[word], inWord) : selectBit(bits[word], inWord);
        bits[word] &= ~(std::uint64_t{1} << bit);
        places[t] = static_cast<std::uint32_t>(64 * word + bit);
    }
}

template <bool Deposit> void takeShortLevel(const std::uint16_t *ranks, std::size_t width, std::uint32_t *places)
{
    switch ((width + 511) / 512) {
    case 0:
    case 1:
        return takeShortLevel<1, Deposit>(ranks, width, places);
    case 2:
        return takeShortLevel<2, Deposit>(ranks, width, places);
    case 3:
        return takeShortLevel<3, Deposit>(ranks, width, places);
    case 4:
        return takeShortLevel<4, Deposit>(ranks, width, places);
    case 5:
        return takeShortLevel<5, Deposit>(ranks, width, places);
    case 6:
        return takeShortLevel<6, Deposit>(ranks, width, places);
    case 7:
        return takeShortLevel<7, Deposit>(ranks, width, places);
    default:
        return takeShortLevel<8, Deposit>(ranks, width, places);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with sixteen words to a register, where the processor has the
// instructions for it: the word taken from is counted from the comparisons'
// mask, and the places before it are the largest running count not above the
// rank, found as the least of their complements by one instruction.
template <std::size_t Registers, bool Deposit>
__attribute__((target("avx2,popcnt"))) void takeShortLevelWide(const std::uint16_t *ranks, std::size_t width,
                                                               std::uint32_t *places)
{
    constexpr std::size_t Words = Registers * 16;
    std::uint64_t bits[Words];
    alignas(32) std::int16_t start[Words];
    for (std::size_t w = 0; w < Words; ++w) {
        const std::size_t upTo = std::min(width, 64 * (w + 1));
        start[w] = static_cast<std::int16_t>(upTo);
        bits[w] = upTo >= 64 * (w + 1) ? ~std::uint64_t{0}
                  : upTo > 64 * w      ? (std::uint64_t{1} << (upTo - 64 * w)) - 1
                                       : 0;
    }
    __m256i running[Registers];
    for (std::size_t r = 0; r < Registers; ++r)
        running[r] = _mm256_load_si256(reinterpret_cast<const __m256i *>(start + 16 * r));
    for (std::size_t t = 0; t < width; ++t) {
        const std::uint16_t rank = ranks[t];
        const __m256i rankOf = _mm256_set1_epi16(static_cast<std::int16_t>(rank));
        unsigned notAbove = 0; // two mask bits per word
        __m256i least = _mm256_set1_epi16(-1); // of the complements of the counts not above
        for (std::size_t r = 0; r < Registers; ++r) {
            const __m256i above = _mm256_cmpgt_epi16(running[r], rankOf);
            notAbove += static_cast<unsigned>(std::popcount(~static_cast<std::uint32_t>(_mm256_movemask_epi8(above))));
            least =
                _mm256_min_epu16(least, _mm256_or_si256(_mm256_xor_si256(running[r], _mm256_set1_epi16(-1)), above));
            running[r] = _mm256_add_epi16(running[r], above);
        }
        const __m128i halves = _mm_min_epu16(_mm256_castsi256_si128(least), _mm256_extracti128_si256(least, 1));
        const unsigned word = notAbove / 2;
        const auto passed = static_cast<std::uint32_t>(~_mm_cvtsi128_si32(_mm_minpos_epu16(halves)) & 0xFFFF);
        const std::uint32_t inWord = rank - passed;
        const unsigned bit = Deposit ? selectBitByDeposit(bits[word], inWord) : selectBit(bits[word], inWord);
        bits[word] &= ~(std::uint64_t{1} << bit);
        places[t] = static_cast<std::uint32_t>(64 * word + bit);
    }
}

template <bool Deposit> void takeShortLevelWide(const std::uint16_t *ranks, std::size_t width, std::uint32_t *places)
{
    switch ((width + 1023) / 1024) {
    case 0:
    case 1:
        return takeShortLevelWide<1, Deposit>(ranks, width, places);
    case 2:
        return takeShortLevelWide<2, Deposit>(ranks, width, places);
    case 3:
        return takeShortLevelWide<3, Deposit>(ranks, width, places);
    default:
        return takeShortLevelWide<4, Deposit>(ranks, width, places);
    }
}
#endif

void takeShortLevel(const std::uint16_t *ranks, std::size_t width, std::uint32_t *places, bool wide)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide) {
        if (depositIsFast())
            takeShortLevelWide<true>(ranks, width, places);
        else
            takeShortLevelWide<false>(ranks, width, places);
        return;
    }
#endif
    if (depositIsFast())
        takeShortLevel<true>(ranks, width, places);
    else
        takeShortLevel<false>(ranks, width, places);
}
#else
void takeShortLevel(const std::uint16_t *ranks, std::size_t width, std::uint32_t *places, bool)
{
    std::uint64_t bits[MostShortLevel / 64];
    std::uint16_t left[MostShortLevel / 64];
    const std::size_t words = (width + 63) / 64;
    for (std::size_t w = 0; w < words; ++w) {
        left[w] = static_cast<std::uint16_t>(std::min<std::size_t>(64, width - 64 * w));
        bits[w] = left[w] == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left[w]) - 1;
    }
    for (std::size_t t = 0; t < width; ++t) {
        std::uint32_t rank = ranks[t];
        std::size_t word = 0;
        while (rank >= left[word])
            rank -= left[word++];
        const unsigned bit = selectBit(bits[word], rank);
        bits[word] &= ~(std::uint64_t{1} << bit);
        --left[word];
        places[t] = static_cast<std::uint32_t>(64 * word + bit);
    }
}
#endif

// How many places ahead the walk back fetches a line's counts.
constexpr std::size_t FetchAhead = 16;

// One worker's search. The lines are kept in the order they were reached; a
// level is taken in random order by places in that order, short levels through
// takeShortLevel, longer ones through RemainingPlaces. Everything the search
// writes per line reached is written by place, so the walk back runs over
// consecutive memory.
class OnePathSearch
{
public:
    OnePathSearch(const NeighbourRows &graph, const Remainders &remainders, std::uint32_t lineCount, std::size_t slots,
                  std::size_t shortLevel, bool wide)
        : m_shortLevel(std::min(shortLevel, MostShortLevel))
        , m_wide(wide)
        , m_lists(graph, wide)
        , m_remainders(remainders)
        , m_seen(lineCount, 0)
        , m_reached(std::size_t{lineCount} + 1)
        , m_below(std::size_t{lineCount} + 1, 0)
        , m_lineCount(lineCount)
        , m_counts(lineCount * slots, 0)
    {
        m_tried.resize(m_lists.room());
    }

    void run(std::uint32_t source, std::uint64_t partSize, std::uint64_t &random, std::span<const int> radii)
    {
        Reached *const order = m_reached.data();
        // A line is seen when its mark is this search's; the marks are bytes, so
        // they stay in the nearest cache, and are cleared once every 255 searches.
        if (++m_mark == 0) {
            std::fill(m_seen.begin(), m_seen.end(), std::uint8_t{0});
            m_mark = 1;
        }
        const std::uint8_t mark = m_mark;
        std::uint8_t *const seen = m_seen.data();
        seen[source] = mark;
        order[0] = source;
        std::size_t reached = 1;
        std::size_t levelBegin = 0;
        std::uint64_t drawn = 0;
        m_levelEnd.clear();
        // Once every line of the part is reached, the order in which the rest are
        // taken changes nothing: their numbers are drawn without taking them.
        while (levelBegin < reached && reached < partSize) {
            const std::size_t levelEnd = reached;
            m_levelEnd.push_back(levelEnd); // m_levelEnd[d]: the end of depth d
            const std::size_t width = levelEnd - levelBegin;
            // Every take of the level is worked out first, from the numbers drawn
            // for it, and then the lines are searched from in that order.
            m_places.resize(width);
            std::uint32_t *const places = m_places.data();
            if (width <= m_shortLevel) {
                m_ranks.resize(width);
                std::uint16_t *const ranks = m_ranks.data();
                const Remainders &remainders = m_remainders;
                drawFour(random, width, [ranks, &remainders, width](std::size_t t, std::uint32_t drawn) {
                    ranks[t] = static_cast<std::uint16_t>(remainders.of(drawn, static_cast<std::uint32_t>(width - t)));
                });
                takeShortLevel(m_ranks.data(), width, places, m_wide);
            } else {
                m_remaining.reset(width);
                for (std::size_t t = 0; t < width; ++t)
                    places[t] = static_cast<std::uint32_t>(
                        m_remaining.take(m_remainders.of(draw(random), static_cast<std::uint32_t>(width - t))));
            }
            drawn += width;
            for (std::size_t t = 0; t < width && reached < partSize; t += TakesAtOnce) {
                const std::size_t takes = std::min(width - t, TakesAtOnce);
                Reached *const tried = m_tried.data();
                const std::size_t count = m_lists.copy(order, levelBegin, places + t, takes, tried);
                // Whether a neighbour is new is a coin toss, so nothing branches on it:
                // it is written at the end of the order either way, and kept only when new.
                for (std::size_t i = 0; i < count; ++i) {
                    const Reached c = tried[i];
                    const std::uint32_t w = lineAt(c);
                    order[reached] = c;
                    reached += seen[w] != mark ? 1 : 0;
                    seen[w] = mark;
                }
            }
            levelBegin = levelEnd;
        }
        if (m_levelEnd.empty() || reached > m_levelEnd.back())
            m_levelEnd.push_back(reached);
        random = skip(random, partSize - drawn);

        // A line gains one for every line beyond it on the tree of paths: the pairs
        // that run through it. At radius R only pairs within R steps count: the
        // lines up to R steps away come first in the order, and only they pass
        // anything on. A place's sum is complete once every place after it has been
        // walked, since a line is always reached after the line it came from.
        std::int64_t *const below = m_below.data();
        for (std::size_t s = 0; s < radii.size(); ++s) {
            std::size_t end = reached;
            if (radii[s] > 0 && static_cast<std::size_t>(radii[s]) < m_levelEnd.size())
                end = m_levelEnd[static_cast<std::size_t>(radii[s])];
            std::fill(below, below + end, std::int64_t{0});
            std::int64_t *const counts = m_counts.data() + std::size_t{m_lineCount} * s;
            for (std::size_t i = end; i-- > 1;) {
                __builtin_prefetch(counts + lineAt(order[i > FetchAhead ? i - FetchAhead : 0]));
                const std::int64_t beyond = below[i];
                const Reached entry = order[i];
                counts[lineAt(entry)] += beyond;
                below[parentPlaceOf(entry)] += beyond + 1;
            }
        }
    }

    // Count of line v at slot s: counts()[s * lineCount + v].
    const std::vector<std::int64_t> &counts() const { return m_counts; }

private:
    std::size_t m_shortLevel;
    bool m_wide;

    LevelLists m_lists;
    const Remainders &m_remainders;
    std::vector<std::uint16_t> m_ranks; // of a short level, take by take
    std::vector<std::uint32_t> m_places; // of the level, take by take
    std::vector<Reached> m_tried; // of a few takes: their neighbours, each with its place
    RemainingPlaces m_remaining;
    std::vector<std::uint8_t> m_seen;
    std::uint8_t m_mark = 0;
    std::vector<Reached> m_reached; // the lines in the order reached, one spare
    std::vector<std::int64_t> m_below; // by place: the lines beyond it
    std::vector<std::size_t> m_levelEnd; // where each depth's lines end in the order
    std::uint32_t m_lineCount;
    std::vector<std::int64_t> m_counts;
};

} // namespace

std::vector<std::int64_t> onePathChoice(int lineCount, std::span<const Junction> junctions, std::span<const int> radii,
                                        const DepthEngineOptions &options, const DepthProgress &progress,
                                        std::size_t shortLevel, bool wideInstructions)
{
    const auto n = static_cast<std::uint32_t>(std::max(lineCount, 0));
    const NeighbourRows graph = neighboursOf(n, junctions);
    // Each search draws one number per line it takes: every line of its part.
    const std::vector<std::uint64_t> sizes = partSizes(graph);
    std::vector<std::uint64_t> drawsBefore(std::size_t{n} + 1, 0);
    for (std::uint32_t v = 0; v < n; ++v)
        drawsBefore[v + 1] = drawsBefore[v] + sizes[v];

    BatchPlan plan;
    plan.sourceCount = n;
    plan.sourcesPerBatch = options.sourcesPerBatch;
    plan.threads = options.threads;
    plan.batchSize = (std::size_t{n} + graph.next.size()) * plan.sourcesPerBatch;
    std::vector<std::unique_ptr<OnePathSearch>> searches(plan.workerCount());
    const Remainders remainders(n);
    const BatchRunEnd end = runBatches(
        plan,
        [&](unsigned worker, std::uint32_t first, unsigned count) {
            if (!searches[worker])
                searches[worker] = std::make_unique<OnePathSearch>(graph, remainders, n, radii.size(), shortLevel,
                                                                   wideInstructions && wideInstructionsThere());
            std::uint64_t random = skip(Seed, drawsBefore[first]);
            for (std::uint32_t s = first; s < first + count; ++s)
                searches[worker]->run(s, sizes[s], random, radii);
        },
        progress);
    if (end == BatchRunEnd::Stopped)
        return {};

    const std::size_t slots = radii.size();
    std::vector<std::int64_t> counts(std::size_t{n} * slots, 0);
    for (const auto &search : searches)
        if (search)
            for (std::size_t s = 0; s < slots; ++s)
                for (std::uint32_t v = 0; v < n; ++v)
                    counts[std::size_t{v} * slots + s] += search->counts()[s * n + v];
    return counts;
}

} // namespace vesk
