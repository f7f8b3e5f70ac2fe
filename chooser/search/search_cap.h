// What a cap on stamps costs a search: the line after its lines that says
// the cap forced an overpayment, or left the amount unpaid, and by how much.
#pragma once

#include "search_bound.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace chooser {

struct ClassRow;

// The kinds of a class's rows as the bound takes them: those worth more than
// 0, in ascending denomination, a count below 0 or none as none.
std::vector<SearchBound::Kind> kindsOfRows(const std::vector<ClassRow>& rows);

// The class's kinds in ascending denomination (all above 0), the postage in
// the search's cents, the cap, and the least Total the capped search listed
// (none where it listed nothing). Empty where the cap cost nothing, where
// the stock cannot pay the postage even without it (then the search's own
// "(need more stamps)" says all there is), and where the answer is not
// known within a bounded amount of work (a class that holds a denomination
// twice, a postage of tens of thousands of dollars).
QString capNote(const std::vector<SearchBound::Kind>& kinds, std::int32_t postageNeeded,
                std::int32_t atMost, std::optional<std::int32_t> cappedLeastTotal);

// The most cents (the search's own) that at most `atMost` stamps of the
// kinds make below `postageNeeded`; none where that is not worked out.
std::optional<std::int32_t> mostBelow(const std::vector<SearchBound::Kind>& kinds,
                                      std::int32_t postageNeeded, std::int32_t atMost);

} // namespace chooser
