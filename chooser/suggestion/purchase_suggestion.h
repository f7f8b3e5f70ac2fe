// What to buy when the stock cannot pay a postage exactly: the fewest stamps
// of the denominations the household buys (the kinds its class keeps, run
// out or not) that, with the stock on hand, pay the postage exactly.
//
// Worked out in memory from the class stock the quiet search reads at its
// start (SearchRecord::Stock), so that it adds no statement to the search.
// "Exactly" is the stamps' exact value: the purchase and the stamps on hand
// it goes with add up to the postage to the ten-thousandth.
//
// A run-out kind is one to buy like any other (the search steps over it
// until it is bought); a kind worth less than 0.0010, no cents to the
// search, is none to buy.
//
// Among purchases of as many stamps, the one of the least face value is
// taken, and then the one whose payment takes the fewest stamps; a payment
// never takes more than kLetterStampLimit stamps.
//
// Error contract: nothing throws.
#pragma once

#include "currency.h"
#include "search_bound.h"
#include "search_host.h"
#include "search_record.h"
#include "stamp_store.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace chooser {

// The most stamps a suggested payment puts on one letter, while the household
// sets no cap of its own: more would not fit beside the address.
constexpr std::int32_t kLetterStampLimit = 10;

// What a purchase may be made of: never more stamps on the letter than the
// household's cap (kLetterStampLimit while it sets none), and never a kind
// it marks "spend first" (it keeps those to use them up, not to buy more).
struct PurchaseRules {
    std::int32_t letterStamps = kLetterStampLimit;
    std::vector<platform::Currency> notToBuy;
};
// The rules of a search's class: its marked kinds' denominations, and the cap
// the search ran with (0 for none).
PurchaseRules purchaseRules(platform::Connection& connection, const SearchRecord& record,
                            int atMost);

struct Purchase {
    Combination Buy;  // the stamps to buy, largest denomination first
    Combination Pays; // the stamps that then pay the postage, largest first
    std::int32_t Bought = 0;
    platform::Currency Cost; // the face value of what is bought
};

// The purchase for a postage in cents on a class's stock in ascending
// denomination (as qGetClassStock reads it); none where no purchase of its
// kinds pays it exactly, where the class holds a denomination twice (which
// of the two the search takes is not known), or where the postage is not
// above 0.
std::optional<Purchase> suggestPurchase(const std::vector<SearchBound::Kind>& stock,
                                        std::int32_t postageNeeded,
                                        const PurchaseRules& rules = {});

// Whether one of the search's result lines pays the postage exactly (its
// total, as the line gives it, is the postage needed).
bool paysExactly(const SearchRecord& record);

// The line that says what to buy after a search that ended with "(need more
// stamps)" or pays only by overpaying; empty after a search that paid
// exactly, for a postage not above 0, and where nothing needs buying.
//   Buy 1 x $0.10 ($0.10) to pay $1.05 exactly: 1 x $0.85, 2 x $0.10
//   No stamps of the kinds kept pay $0.05 exactly (tried $0.25, $0.50): a
//   smaller denomination is needed
QString purchaseSuggestion(const SearchRecord& record, const std::vector<SearchBound::Kind>& stock,
                           const PurchaseRules& rules = {});

// The same after a search of the store: from the stock the search read, or
// where it read none (a verbose search), from qGetClassStock run after it.
// Throws platform::Error when that statement fails.
QString purchaseSuggestion(StampStore& store, const SearchRecord& record,
                           const PurchaseRules& rules = {});

} // namespace chooser
