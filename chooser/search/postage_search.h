// The postage search: depth first through the class's denominations, keeping
// the trial combination in the NUsed column and reporting each combination
// that improves the fewest-stamps or the least-total best.
#pragma once

#include "currency.h"
#include "error.h"
#include "search_bound.h"
#include "search_host.h"
#include "search_record.h"
#include "search_state.h"
#include "stamp_store.h"

#include <cstdint>

namespace chooser {

class OperationRates;

// The amount field's dollars as cents: (value + 0.009) * 100 in extended
// precision, truncated toward zero; the low 32 bits of the result.
std::int32_t PostageNeededCents(double dollars);

struct SearchOptions {
    // With verbose clear, leave out the counts whose subtree provably holds no
    // combination that would be reported: the lines stay exactly the same.
    // With verbose ticked every count is tried, since the trace shows each one.
    bool cuts = true;
    // The exact bound where the class allows it; without it only the stock's
    // reach bounds the quiet search (how the benchmarks show what it gains).
    bool exactBound = true;
    // What the exact bound's tables may take.
    std::size_t boundMemory = SearchBound::kMemoryBudget;
    // Where to say which bound the quiet search used and what its tables held.
    struct Figures {
        SearchBound::Mode bound = SearchBound::Mode::None;
        std::size_t boundBytes = 0;
        std::size_t levelsPerTable = 1;
        // The search's copy of its class: its rows, and the statements that
        // made it (none of them the search's own).
        std::size_t copyRows = 0;
        std::uint64_t copyStatements = 0;
    }* figures = nullptr;
    // The rates of the operation the search is part of (a letter's postage
    // and the use that follows); without them the search reads its own.
    OperationRates* rates = nullptr;
};

// How a search ends when its host asks it to stop: not a failure, so callers
// catch it apart from every other error and report nothing.
class SearchStopped : public platform::Error {
public:
    SearchStopped()
        : Error(QStringLiteral("The search was stopped"), QStringLiteral("ESearchStopped")) {}
};

// Runs one whole search and leaves its lines in the host's solutions list,
// and in `record` what it searched for and the kinds of each result line (a
// run that ends early keeps those of the lines it listed).
// The search runs on a copy of its class that only its session sees (see
// SearchCopy), under no lock: the shared table's NUsed is never written, and
// other searches and uses go on meanwhile. A failing statement ends the run
// with its error and the copy is dropped. A host that asks to stop ends it
// the same way, with SearchStopped.
void FindSolutions(StampStore& store, SearchHost& host, SearchRecord& record,
                   const SearchOptions& options = {});
// The same for a caller that wants the lines only.
void FindSolutions(StampStore& store, SearchHost& host, const SearchOptions& options = {});

} // namespace chooser
