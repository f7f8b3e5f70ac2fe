// The search state record: the postage needed, the two bests and whether a
// line has been added. Made at the start of a run, dropped at its end.
//
// The household's choice changes what a best is. A cap (AtMost) leaves out
// every combination of more stamps: a count past it ends its level like the
// cut test. With SpendFirst the two bests give way to one order of merit:
// the least Total, then the most stamps of the marked kinds, then the fewest
// stamps; a combination improves when it comes before the best so far. The
// search may start BestTotal at the least Total the stock can pay, known
// beforehand: a combination that pays more is then no line.
#pragma once

#include <cstdint>

namespace chooser {

struct SearchState {
    std::int32_t PostageNeeded = 0;
    std::int32_t FewestStamps = 2147483647;
    std::int32_t FewestStampsTotal = 2147483647;
    std::int32_t LeastTotal = 2147483647;
    std::int32_t LeastTotalStamps = 2147483647;
    bool Found = false;

    std::int32_t AtMost = 0; // 0: any number of stamps
    bool SpendFirst = false;
    std::int32_t BestTotal = 2147483647;
    std::int32_t BestMarked = -1;
    std::int32_t BestStamps = 2147483647;

    // The database's Total of an exact value in ten-thousandths: cents,
    // halves to even, as the totals statement reads back.
    static std::int64_t RoundedTotal(std::int64_t value) {
        const std::int64_t q = value / 100, r = value % 100;
        return r > 50 || (r == 50 && (q & 1) != 0) ? q + 1 : q;
    }

    bool OverCap(std::int64_t NewStamps) const { return AtMost > 0 && NewStamps > AtMost; }

    // The least Total listed so far, in either order.
    std::int32_t LeastPaid() const { return SpendFirst ? BestTotal : LeastTotal; }

    // The cut test of a level: the count that gives NewStamps and NewCents,
    // and every larger one, can give no combination that improves a best.
    bool EndsLevel(std::int32_t NewStamps, std::int32_t NewCents) const {
        return (NewStamps > FewestStamps && NewCents > LeastTotal) ||
               (LeastTotal == PostageNeeded && NewStamps >= LeastTotalStamps);
    }

    // The cut test with the household's choice, for a count whose partial
    // combination is worth NewValue ten-thousandths: past the cap, and in the
    // order of merit once that value alone rounds to more than the best Total,
    // no larger count of the level can give a line either.
    bool EndsLevel(std::int32_t NewStamps, std::int32_t NewCents, std::int64_t NewValue) const {
        if (OverCap(NewStamps))
            return true;
        if (SpendFirst)
            return NewValue >= 0 && RoundedTotal(NewValue) > BestTotal;
        return EndsLevel(NewStamps, NewCents);
    }

    bool ImprovesMerit(std::int32_t Total, std::int32_t NMarked, std::int32_t NStamps) const {
        if (Total != BestTotal)
            return Total < BestTotal;
        return NMarked > BestMarked || (NMarked == BestMarked && NStamps < BestStamps);
    }

    bool ImprovesFewest(std::int32_t NStamps, std::int32_t Total) const {
        return NStamps < FewestStamps || (NStamps == FewestStamps && Total < FewestStampsTotal);
    }
    bool ImprovesLeast(std::int32_t NStamps, std::int32_t Total) const {
        return Total < LeastTotal || (Total == LeastTotal && NStamps < LeastTotalStamps);
    }

    // Takes a complete combination that pays the postage into the bests;
    // true when it improves the fewest-stamps or the least-total one.
    bool Improve(std::int32_t NStamps, std::int32_t Total, std::int32_t NMarked = 0) {
        if (SpendFirst) {
            if (!ImprovesMerit(Total, NMarked, NStamps))
                return false;
            BestTotal = Total;
            BestMarked = NMarked;
            BestStamps = NStamps;
            return true;
        }
        bool Improved = false;
        if (ImprovesFewest(NStamps, Total)) {
            FewestStamps = NStamps;
            FewestStampsTotal = Total;
            Improved = true;
        }
        if (ImprovesLeast(NStamps, Total)) {
            LeastTotal = Total;
            LeastTotalStamps = NStamps;
            Improved = true;
        }
        return Improved;
    }
};

} // namespace chooser
