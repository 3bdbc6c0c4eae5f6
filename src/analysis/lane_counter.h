#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace vesk {

// Counts, for each of the 64 bit positions ("lanes") separately, how many of the
// added words have that bit set: how many items each of a batch's 64 sources
// reached at one depth. Words are summed sixteen at a time by a carry-save adder
// tree (after Harley and Seal) into bit-sliced counters, so adding a word costs a
// few logic operations and no branch that depends on the data. Counts up to 2^40
// per lane; nothing fails.
class LaneCounter
{
public:
    void add(std::uint64_t word)
    {
        m_pending[m_pendingCount] = word;
        m_pendingCount += static_cast<unsigned>(word != 0);
        if (m_pendingCount == Chunk)
            addSixteen();
    }

    // Adds weight x (count of lane b) to totals[b] for every lane, then starts
    // counting afresh.
    template <class Totals> void drainInto(Totals &totals, std::int64_t weight)
    {
        for (unsigned i = 0; i < m_pendingCount; ++i)
            addAt(0, m_pending[i]);
        m_pendingCount = 0;
        addAt(0, m_ones);
        addAt(1, m_twos);
        addAt(2, m_fours);
        addAt(3, m_eights);
        m_ones = m_twos = m_fours = m_eights = 0;
        for (unsigned i = 0; i < m_slicesUsed; ++i) {
            for (std::uint64_t s = m_slices[i]; s != 0; s &= s - 1)
                totals[static_cast<unsigned>(std::countr_zero(s))] += weight << i;
            m_slices[i] = 0;
        }
        m_slicesUsed = 0;
    }

private:
    static void carrySave(std::uint64_t &high, std::uint64_t &low, std::uint64_t a, std::uint64_t b, std::uint64_t c)
    {
        const std::uint64_t u = a ^ b;
        high = (a & b) | (u & c);
        low = u ^ c;
    }

    // Adds word x 2^slice to the bit-sliced counters.
    void addAt(unsigned slice, std::uint64_t word)
    {
        for (unsigned i = slice; word != 0; ++i) {
            const std::uint64_t carry = m_slices[i] & word;
            m_slices[i] ^= word;
            word = carry;
            if (i >= m_slicesUsed)
                m_slicesUsed = i + 1;
        }
    }

    void addSixteen()
    {
        const auto &d = m_pending;
        std::uint64_t twosA, twosB, foursA, foursB, eightsA, eightsB, sixteens;
        carrySave(twosA, m_ones, m_ones, d[0], d[1]);
        carrySave(twosB, m_ones, m_ones, d[2], d[3]);
        carrySave(foursA, m_twos, m_twos, twosA, twosB);
        carrySave(twosA, m_ones, m_ones, d[4], d[5]);
        carrySave(twosB, m_ones, m_ones, d[6], d[7]);
        carrySave(foursB, m_twos, m_twos, twosA, twosB);
        carrySave(eightsA, m_fours, m_fours, foursA, foursB);
        carrySave(twosA, m_ones, m_ones, d[8], d[9]);
        carrySave(twosB, m_ones, m_ones, d[10], d[11]);
        carrySave(foursA, m_twos, m_twos, twosA, twosB);
        carrySave(twosA, m_ones, m_ones, d[12], d[13]);
        carrySave(twosB, m_ones, m_ones, d[14], d[15]);
        carrySave(foursB, m_twos, m_twos, twosA, twosB);
        carrySave(eightsB, m_fours, m_fours, foursA, foursB);
        carrySave(sixteens, m_eights, m_eights, eightsA, eightsB);
        addAt(4, sixteens);
        m_pendingCount = 0;
    }

    static constexpr unsigned Chunk = 16;
    // One spare entry: add() stores before it decides whether the word counts.
    std::array<std::uint64_t, Chunk + 1> m_pending{};
    unsigned m_pendingCount = 0;
    std::uint64_t m_ones = 0, m_twos = 0, m_fours = 0, m_eights = 0;
    std::array<std::uint64_t, 44> m_slices{};
    unsigned m_slicesUsed = 0;
};

} // namespace vesk
