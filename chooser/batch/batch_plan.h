// A batch of letters paid together from the stock: which stamps go on which
// letter, chosen for the batch as a whole rather than letter by letter.
//
// Pure planning: no database and no widget. The caller reads the class's kinds
// (rate stamps already valued at the rate in force on the day) and the
// letters' postage, and takes the plan off the stock itself.
//
// The order of merit, compared over the whole batch: most letters paid, then
// least total overpayment, then (with spendFirst) most marked stamps spent,
// then fewest stamps. No letter carries more than atMost stamps.
//
// Letters of one postage are interchangeable, so the plan is an integer
// program over "how many letters of postage p carry pattern k", solved with
// GLPK one step of the order at a time, each step held while the next is
// solved. A pattern is a multiset of kinds that pays p and from which no
// stamp can be taken off: any other pattern loses to one of its own
// sub-multisets on overpayment. Without a cap the patterns of a postage can
// be countless (five dollars in stamps of 1 to 30 cents); the planner offers
// at most a fixed number of them, and a plan cut there is proven only where
// its own bounds say so: every letter paid and nothing overpaid, and then
// each letter at its fewest exact stamps, or those bounds limiting the
// patterns a better plan could use to few enough to offer them all, or the
// relaxation over every exact pattern (priced, not listed) reaching the
// plan's stamps.
//
// Lines of one postage are one pool: the paid letters fill them in order and
// the unpaid are the last.
//
// Error contract: planBatch() throws std::invalid_argument for input outside
// its preconditions (a count below 1 or over maxLettersPerLine, a postage or
// a value not above zero, a negative stock, a negative cap); the caller
// refuses such input with its own message first. Nothing else throws but
// std::bad_alloc.
#pragma once

#include "currency.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace chooser {

// One kind of the class's stock.
struct BatchKind {
    std::int64_t id = 0;      // Stamps.ID, carried for the caller
    platform::Currency value; // the denomination, or a rate stamp's value on the day
    std::int32_t onHand = 0;
    bool spendFirst = false; // marked: the household wants these spent first
};

// One line of the batch: `count` letters of one postage.
struct BatchLetter {
    platform::Currency postage;
    std::int32_t count = 1;
    QString note;
};

constexpr std::int32_t maxLettersPerLine = 10000;

struct BatchOptions {
    std::int32_t atMost = 0;  // at most this many stamps on a letter; 0 for no cap
    bool spendFirst = false;  // marked stamps count in the order of merit
    double secondsLimit = 60; // for the whole plan; a plan cut short is not proven
};

// The stamps on one letter: (index into the kinds, stamps of it), by index,
// each count at least 1.
struct BatchPattern {
    std::vector<std::pair<int, std::int32_t>> stamps;

    std::int32_t stampCount() const;
    platform::Currency value(const std::vector<BatchKind>& kinds) const;
    std::int32_t markedCount(const std::vector<BatchKind>& kinds) const;
    friend bool operator==(const BatchPattern&, const BatchPattern&) = default;
};

struct BatchPlan {
    // `copies` letters of line `letter` (an index into the letters) each carry `pattern`.
    struct Paid {
        int letter = 0;
        std::int32_t copies = 0;
        BatchPattern pattern;
    };
    std::vector<Paid> paid; // by line, then as the plan found them
    // Letters the stock cannot pay: (line, letters of it left unpaid), by line.
    std::vector<std::pair<int, std::int32_t>> unpaid;

    // No plan is better: each step of the order reached a bound no plan
    // passes, or GLPK proved it over every pattern a better plan could use.
    // False when the time limit or the number of patterns cut the plan
    // short; it is then the best found, and as valid as a proven one.
    bool proven = false;

    // Totals over the paid letters.
    platform::Currency overpayment;
    std::int64_t stamps = 0;
    std::int64_t markedStamps = 0;
    std::int64_t lettersPaid = 0;

    std::int64_t lettersUnpaid() const;
    // Stamps of each kind the plan takes, by kind index.
    std::vector<std::int64_t> stampsOfKind(std::size_t kinds) const;
};

BatchPlan planBatch(const std::vector<BatchKind>& kinds, const std::vector<BatchLetter>& letters,
                    const BatchOptions& options = {});

} // namespace chooser
