// What the deeper kinds of a class can still add to a partial combination:
// the quiet search's reason to leave a count out without running a statement.
//
// Built once per search from the class stock, in ascending denomination. Where
// every usable denomination is a whole number of cents the bound is exact: for
// each level it knows the fewest stamps with which the deeper kinds, each within
// its number on hand, make every exact sum, so it can tell when a subtree holds
// no combination that would improve a best. Elsewhere it falls back to what the
// stock can reach at all, or stands aside.
#pragma once

#include "currency.h"
#include "search_state.h"

#include <cstdint>
#include <vector>

namespace chooser {

class SearchBound {
public:
    struct Kind {
        platform::Currency denomination;
        std::int32_t onHand = 0;
    };

    enum class Mode {
        None,  // no bound: every count is tried
        Reach, // what the deeper stock can reach, and the fewest stamps it needs at best
        Exact, // the fewest stamps for every exact sum
    };

    // Tables larger than this are not built; the reach bound serves instead.
    static constexpr std::size_t kMemoryBudget = 8u << 20;

    // The class's kinds in ascending denomination, all above 0; those with
    // none on hand take no part, as the levels step over them.
    void build(const std::vector<Kind>& kinds, std::int32_t postageNeeded, bool exact = true);

    Mode mode() const { return m_mode; }
    // Bytes held by the exact tables.
    std::size_t memoryBytes() const { return m_tables.capacity() * sizeof(std::uint16_t); }

    // The level of the kind the search read at this depth, or -1 when it is
    // not the kind the bound was built for (the table changed meanwhile).
    int levelOf(platform::Currency denomination, std::int32_t onHand) const;

    // Whether the count at `level` that gives the partial combination
    // (newStamps, newCents) may lead to a combination that improves a best of
    // `state`. False only when provably none does.
    bool mayImprove(int level, std::int32_t newStamps, std::int32_t newCents,
                    const SearchState& state) const;

private:
    bool buildExact();
    std::uint16_t rangeMin(int table, std::int64_t from, std::int64_t to) const;
    std::uint16_t at(int table, std::int64_t sum) const;

    Mode m_mode = Mode::None;
    std::int32_t m_postage = 0;
    std::vector<platform::Currency> m_denominations; // the kinds the levels meet
    std::vector<std::int32_t> m_onHand;
    std::vector<std::int32_t> m_cents;
    std::size_t m_usable = 0; // all of them

    // Reach bound: the value of the usable kinds from i on.
    std::vector<std::int64_t> m_reachFrom;

    // Exact bound: for the deeper kinds of level i (i + 1 up to the last usable
    // one), the fewest stamps that make each sum from 0 to m_width - 1, held as
    // a bottom-up range-minimum tree of 2 * m_width entries (the sums are its
    // leaves). kUnreachable marks a sum they cannot make.
    static constexpr std::uint16_t kUnreachable = 0xFFFF;
    std::int64_t m_width = 0;
    std::vector<std::uint16_t> m_tables;
};

} // namespace chooser
