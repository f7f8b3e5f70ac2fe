// The search state record: the postage needed, the two bests and whether a
// line has been added. Made at the start of a run, dropped at its end.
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

    // The cut test of a level: the count that gives NewStamps and NewCents,
    // and every larger one, can give no combination that improves a best.
    bool EndsLevel(std::int32_t NewStamps, std::int32_t NewCents) const {
        return (NewStamps > FewestStamps && NewCents > LeastTotal) ||
               (LeastTotal == PostageNeeded && NewStamps >= LeastTotalStamps);
    }

    bool ImprovesFewest(std::int32_t NStamps, std::int32_t Total) const {
        return NStamps < FewestStamps || (NStamps == FewestStamps && Total < FewestStampsTotal);
    }
    bool ImprovesLeast(std::int32_t NStamps, std::int32_t Total) const {
        return Total < LeastTotal || (Total == LeastTotal && NStamps < LeastTotalStamps);
    }

    // Takes a complete combination that pays the postage into the bests;
    // true when it improves the fewest-stamps or the least-total one.
    bool Improve(std::int32_t NStamps, std::int32_t Total) {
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
