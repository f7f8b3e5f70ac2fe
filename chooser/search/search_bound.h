// What the deeper kinds of a class can still add to a partial combination:
// the quiet search's reason to leave a count out without running a statement.
//
// Built once per search from the class stock, in ascending denomination; the
// kinds with none on hand take no part, as the levels step over them.
//
// Two measures of a combination. The levels add up the search's own cents of
// each stamp (its denomination + 0.009, times 100, truncated: 0.125 counts as
// 13, 0.005 as 1), and a combination is complete once those reach the postage.
// The database's Total is the exact value, in ten-thousandths, divided by 100
// and rounded halves to even (0.125 + 9.30 is 942 cents). Where every kind is
// whole cents the two agree; elsewhere a stamp is worth between 0.9 cents less
// and 0.1 cent more than it counts.
//
// The exact bound. A kind is small when its cents are below the postage, big
// otherwise. For a level, and the small kinds deeper than it, each within its
// number on hand, a table holds for every cents sum T up to the postage plus
// the largest small kind:
//   f(T)  the fewest stamps that make T,
//   lo(T) and hi(T), the least and the greatest exact value that makes T, less
//         100 T (in ten-thousandths; 0 where every kind is whole cents).
// Each comes from the table of the level below and one more kind by a
// sliding-window minimum (or maximum) along each residue class of its cents.
// Where the kinds of fractional cents make few sums between them (a few
// stamps of 0.125 or 0.005, say), they stay out of the tables, whose values
// are then exact, and are kept beside them as a short list of parts: for each
// sum of cents they make, the fewest stamps and the least and greatest exact
// value. A small completion is then one part and one sum of the table.
//
// Why a count that the bound leaves out holds no combination that would add a
// line. A level's count gives the partial combination of S stamps, C cents
// (below the postage P) and exact value V. Every combination its subtree
// completes takes the deeper kinds' stamps in ascending order and stops at
// the level whose count first brings the cents to P; that count, like every
// count before it, passed the cut test. So the completion is either
//   (small) of small kinds only, T cents of them with P - C <= T < P - C + the
//   cents of the last kind, which is at most the largest small kind: m stamps
//   with m >= f(T), exact value V + 100 T + o with lo(T) <= o <= hi(T) (with
//   parts: the same for the table's sum, plus the part's); or
//   (big) one big kind, the deepest one used (one of it already reaches P),
//   after any small ones: at least S + 1 stamps, exact value at least V plus
//   the cheapest big kind deeper than the level.
// ConsiderSolution adds a line only for a Total of at least P that improves
// the fewest-stamps best (fewer stamps, or as many for a smaller Total) or the
// least-total best (a smaller Total, or as small with fewer stamps). Total
// never falls as the exact value rises, so each of the four is a range of
// exact values and a limit on the stamps; the cut test adds that a completion
// with more stamps than the fewest-stamps best has at most the least total in
// cents, C + T, and once an exact payment is known, fewer stamps than it. For
// each of the four the bound asks whether some T of the window, with f(T)
// within the limit and [lo(T), hi(T)] meeting the range, exists (the sums
// that lie inside the range whatever their offsets answer by f(T) alone, a
// range minimum; those in doubt at its ends one by one or, more than 64 of
// them, as if they met it). Every combination of the subtree is counted by
// some T with its stamps and value inside those bounds, so when no T
// answers, no combination of the subtree improves a best as the bests stand;
// then none changes while the subtree would run, and it would add no line. A
// complete combination's Total is known exactly (V rounded), and it is left out
// only when ConsiderSolution would add nothing for it. The tables hold more
// than the search reaches (the rounded-up counts only take combinations away),
// and a level may read the table of a shallower level, which holds more kinds
// and so only smaller f and lo and larger hi: either only lets more counts
// through.
//
// Stepping over levels. The first level deeper than a count at which some
// count other than 0 may improve a best is where the count's subtree goes
// on: the levels above that one hold 0 in the trial combination already
// (each level puts its row back to 0 before it returns, and the search
// starts from 0), their count 0 passes the cut test (it gives the partial
// combination that the count itself gave, the bests unchanged), and it adds
// nothing but the level below. Every combination of the subtree has a first
// level whose count is not 0; at each level asked, that count was left out,
// so none of these combinations improves a best as the bests stood when the
// count was taken. Bests only ever improve, and a combination that improves
// the later bests improves the earlier ones, while the cut test only cuts
// more: what was left out then holds no line later either. Where no deeper
// level has such a count, the subtree holds no line at all.
//
// The tables take at most kMemoryBudget: where the tables of every level would
// not fit, one table serves several consecutive levels (the shallowest of
// them, whose table holds the most kinds), grouped so that the kinds a level
// then counts as deeper reach as little as may be: the deepest levels, among
// the dearest kinds, share least. Where not even one table fits (a postage of
// tens of thousands of dollars), the bound falls back to what the stock can
// reach at all.
//
// The household's choice. A cap of N stamps is one more limit on the stamps
// of every improvement (the cut test ends a level past it): each of the four
// takes at most N less the partial's stamps, the big completion needs one
// stamp to spare, and what the stock can reach must fit in it too.
// In the order of merit (spend first) a completion improves when its Total is
// smaller than the best's, or as small with a better pair (marked stamps,
// stamps). Where some kind is marked, each table also holds m(T), the least
// merit cost of a sum, stamps less 2^31 per marked stamp: one number that
// orders the pairs as the order of merit does, since no count of stamps
// reaches 2^31. A completion's cost is at least m(T), so a window none of
// whose sums gives a smaller Total, nor that Total with a cost below the
// best's, holds no improvement. The sums that can give the best's Total are
// the few whose values reach it, asked one by one. The order of merit tries a
// marked kind's counts from the most down, where the cut test passes over a
// count instead of ending the level; what the bound says of a count does not
// depend on the order its level tries them in.
#pragma once

#include "currency.h"
#include "search_state.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace chooser {

class SearchBound {
public:
    struct Kind {
        platform::Currency denomination;
        std::int32_t onHand = 0;
        bool marked = false; // to be spent first
    };

    enum class Mode {
        None,  // no bound: every count is tried
        Reach, // what the deeper stock can reach, and the fewest stamps it needs at best
        Exact, // the fewest stamps and the exact values for every sum of cents
    };

    // What the tables may take, in bytes.
    static constexpr std::size_t kMemoryBudget = 32'000'000;

    // The class's kinds in ascending denomination, all above 0; those with
    // none on hand take no part, as the levels step over them.
    void build(const std::vector<Kind>& kinds, std::int32_t postageNeeded, bool exact = true,
               std::size_t memoryBudget = kMemoryBudget);

    Mode mode() const { return m_mode; }
    // The most levels that share one table (1: each level has its own).
    std::size_t levelsPerTable() const { return m_stride; }
    // Bytes held by the exact tables.
    std::size_t memoryBytes() const {
        return m_stamps.capacity() * sizeof(std::uint16_t) +
               m_offsets.capacity() * sizeof(std::int16_t) + m_parts.capacity() * sizeof(Part) +
               (m_merit.capacity() + m_partCosts.capacity()) * sizeof(std::int64_t);
    }

    // The level of the kind the search read at this depth, or -1 when it is
    // not the kind the bound was built for (the table changed meanwhile).
    int levelOf(platform::Currency denomination, std::int32_t onHand) const;

    // Whether the count at `level` that gives the partial combination of
    // newStamps stamps, newCents of the search's cents and the exact value
    // newValue (ten-thousandths) may lead to a combination that improves a
    // best of `state`. False only when provably none does.
    // In the order of merit, newMarked is the marked stamps among them.
    bool mayImprove(int level, std::int32_t newStamps, std::int32_t newCents, std::int64_t newValue,
                    const SearchState& state, std::int32_t newMarked = 0) const;

    // Where the count at `level` that gives this partial combination goes
    // on: the first deeper level at which a count other than 0 may improve a
    // best (the levels above it have only their 0 to try, which the trial
    // combination already holds), or -1 when no deeper level has one. One
    // level down where the bound does not know the level.
    int nextLevel(int level, std::int32_t newStamps, std::int32_t newCents, std::int64_t newValue,
                  const SearchState& state, std::int32_t newMarked = 0) const;
    platform::Currency denominationOf(int level) const {
        return m_denominations[std::size_t(level)];
    }
    bool markedAt(int level) const { return m_marked[std::size_t(level)]; }

    // The least Total that the whole search, in the usual order and with at
    // most `atMost` stamps (0: any number), would list for the postage the
    // bound was built for: worked out in memory with the bound's own cuts.
    // None where no combination pays it, and none either where the bound
    // knows too little to answer within `nodes` steps.
    std::optional<std::int64_t> leastTotalPaid(std::int32_t atMost = 0,
                                               std::uint64_t nodes = 2'000'000) const;

    // A merit cost: stamps less 2^31 per marked stamp.
    static std::int64_t meritCost(std::int64_t stamps, std::int64_t marked) {
        return stamps - (marked << 31);
    }

private:
    bool buildExact(std::size_t memoryBudget);
    // Which table each of `levels` levels reads, at most `fit` tables: their number.
    std::size_t shareTables(std::size_t levels, std::size_t fit);
    std::uint16_t rangeMin(std::size_t table, std::int64_t from, std::int64_t to) const;
    // Whether the table's kinds may complete a partial combination of
    // `stamps` stamps, `cents` of the search's cents and an exact value from
    // valueLo to valueHi, adding cents T in [from, to), so that it improves a best.
    bool completes(std::size_t table, std::int64_t from, std::int64_t to, std::int64_t stamps,
                   std::int64_t cents, std::int64_t valueLo, std::int64_t valueHi,
                   const SearchState& s) const;
    // The same for one of the four improvements: at most maxStamps stamps
    // more, and a completed exact value within [low, high].
    bool completesWithin(std::size_t table, std::int64_t from, std::int64_t to,
                         std::int64_t maxStamps, std::int64_t valueLo, std::int64_t valueHi,
                         std::int64_t low, std::int64_t high) const;
    // Whether a combination of at least `stamps` stamps and an exact value of
    // at least `value` (and otherwise any) may improve a best.
    static bool mayImproveFrom(std::int64_t stamps, std::int64_t value, const SearchState& s);
    // The order of merit's completion of a partial combination of `stamps`
    // stamps of merit cost `cost`, as completes() does for the two bests.
    bool completesMerit(std::size_t table, std::int64_t from, std::int64_t to, std::int64_t stamps,
                        std::int64_t cost, std::int64_t valueLo, std::int64_t valueHi,
                        const SearchState& s) const;

    Mode m_mode = Mode::None;
    std::int32_t m_postage = 0;
    std::vector<platform::Currency> m_denominations; // the kinds the levels meet
    std::vector<std::int32_t> m_onHand;
    std::vector<std::int32_t> m_cents;
    std::vector<bool> m_marked;
    bool m_anyMarked = false;
    std::size_t m_small = 0; // kinds whose cents are below the postage (they come first)

    // Reach bound: the cents of the kinds from i on.
    std::vector<std::int64_t> m_reachFrom;

    // Exact bound: table m_tableOf[level] serves the level and holds the
    // small kinds deeper than the shallowest level it serves. m_stamps holds,
    // per table, f as the leaves of a bottom-up range-minimum tree of
    // 2 * m_width entries; m_offsets holds lo then hi (m_width entries each)
    // for the tables that hold a kind of fractional cents (m_offsetOf[t], or -1).
    static constexpr std::uint16_t kUnreachable = 0xFFFF;
    static constexpr std::uint16_t kManyStamps = 0xFFFE; // this many or more
    std::int64_t m_width = 0;
    std::size_t m_stride = 1;
    std::vector<std::size_t> m_tableOf;
    std::int32_t m_largestSmall = 0;
    std::vector<std::uint16_t> m_stamps;
    std::vector<std::int16_t> m_offsets;
    std::vector<std::ptrdiff_t> m_offsetOf;
    // Where a kind is marked, per table m(T) (m_width entries each).
    std::vector<std::int64_t> m_merit;
    // Per table, the least lo and the greatest hi over the sums it makes.
    std::vector<std::int64_t> m_leastOffset, m_greatestOffset;

    // Where the kinds of fractional cents allow few enough sums of their own,
    // the tables hold the whole-cent kinds only (their values are then exact:
    // lo and hi are 0), and beside each table the sums the fractional kinds
    // deeper than its first level make: for each of their sums of cents, the
    // fewest stamps and the least and greatest exact value. A completion is
    // one of these and a sum of the table.
    struct Part {
        std::int64_t cents, stamps, least, greatest;
    };
    // A part as it is built: with the least merit cost of its sum, kept
    // beside the parts (m_partCosts) only where some kind is marked.
    struct CostedPart {
        std::int64_t cents, stamps, least, greatest, cost;
    };
    static constexpr std::size_t kMaxParts = 64;
    bool m_split = false;
    std::vector<Part> m_parts;
    std::vector<std::int64_t> m_partCosts;
    std::vector<std::size_t> m_partsFrom; // per table, and one past the last
};

} // namespace chooser
