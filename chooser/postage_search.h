// The postage search: depth first through the class's denominations, keeping
// the trial combination in the NUsed column and reporting each combination
// that improves the fewest-stamps or the least-total best.
#pragma once

#include "currency.h"
#include "search_host.h"
#include "stamp_store.h"

#include <cstdint>

namespace chooser {

// The search state record: made at the start of a run, dropped at its end.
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

    // Takes a complete combination that pays the postage into the bests;
    // true when it improves the fewest-stamps or the least-total one.
    bool Improve(std::int32_t NStamps, std::int32_t Total) {
        bool Improved = false;
        if (NStamps < FewestStamps || (NStamps == FewestStamps && Total < FewestStampsTotal)) {
            FewestStamps = NStamps;
            FewestStampsTotal = Total;
            Improved = true;
        }
        if (Total < LeastTotal || (Total == LeastTotal && NStamps < LeastTotalStamps)) {
            LeastTotal = Total;
            LeastTotalStamps = NStamps;
            Improved = true;
        }
        return Improved;
    }
};

// The amount field's dollars as cents: (value + 0.009) * 100 in extended
// precision, truncated toward zero; the low 32 bits of the result.
std::int32_t PostageNeededCents(double dollars);

struct SearchOptions {
    // With verbose clear, leave out the counts whose subtree provably holds no
    // combination that would be reported: the lines stay exactly the same.
    // With verbose ticked every count is tried, since the trace shows each one.
    bool cuts = true;
};

// Runs one whole search and leaves its lines in the host's solutions list.
// A failing statement ends the run with its error; the search lock is then
// released (on SQLite the run's changes to NUsed are undone with it).
void FindSolutions(StampStore& store, SearchHost& host, const SearchOptions& options = {});

// Sets NUsed of the current class's row of one denomination.
void SetNUsed(StampStore& store, const SearchHost& host, std::int32_t NUsed,
              platform::Currency Denomination);

} // namespace chooser
