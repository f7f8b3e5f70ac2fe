// What a cap on stamps costs a search.
#include "search_cap.h"

#include "currency.h"
#include "money_text.h"
#include "pluralize.h"
#include "rate_kinds.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace chooser {

using platform::Currency;

namespace {

// Past this a table of every sum below the postage takes more than it is worth.
constexpr std::int32_t kMostCents = 4'000'000;

Currency cents(std::int64_t n) {
    // A raw Currency counts ten-thousandths, so one cent is 100 of them: 942 becomes 94200, or
    // 9.42.
    return Currency::fromRaw(n * 100);
}

QString stampsPhrase(std::int32_t n) {
    return myutils::CountPhrase(n, QT_TRANSLATE_N_NOOP("CountPhrase", "%n stamp(s)"),
                                QStringLiteral("stamp"));
}

} // namespace

std::vector<SearchBound::Kind> kindsOfRows(const std::vector<ClassRow>& rows) {
    std::vector<SearchBound::Kind> kinds;
    for (const ClassRow& row : rows)
        if (row.Denomination > Currency())
            kinds.push_back({row.Denomination, std::max(0, row.OnHand.value_or(0))});
    // SearchBound::build needs ascending denominations, and the rows may come in another order.
    std::sort(kinds.begin(), kinds.end(),
              [](const SearchBound::Kind& a, const SearchBound::Kind& b) {
                  return a.denomination < b.denomination;
              });
    return kinds;
}

std::optional<std::int32_t> mostBelow(const std::vector<SearchBound::Kind>& kinds,
                                      std::int32_t postageNeeded, std::int32_t atMost) {
    // Besides bounding the table, this keeps fewest[0] below within range. On none, capNote still
    // reports the cap, but without an unpaid amount.
    if (postageNeeded <= 0 || postageNeeded > kMostCents)
        return std::nullopt;
    // The fewest stamps that make each sum of cents below the postage: a
    // bounded knapsack, each kind's stamps taken in lots of 1, 2, 4...
    constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();
    std::vector<std::int32_t> fewest(std::size_t(postageNeeded), kNone);
    fewest[0] = 0;
    for (const SearchBound::Kind& kind : kinds) {
        const std::int64_t c = kind.denomination.cents();
        if (c <= 0)
            return std::nullopt;
        // One stamp more than fits below the postage is already enough, so a huge count on hand
        // adds no lots. A kind with none on hand skips the loop.
        std::int64_t left = std::min<std::int64_t>(kind.onHand, postageNeeded / c + 1);
        // The last lot is whatever remains, so the lots add up to exactly the number available: 10
        // stamps go as 1, 2, 4 and 3, which between them make every count from 0 to 10.
        for (std::int64_t lot = 1; left > 0; lot *= 2) {
            const std::int64_t take = std::min(lot, left);
            left -= take;
            const std::int64_t step = take * c;
            // Sums run downwards so that fewest[s - step] does not yet include this lot; upwards,
            // the same lot could be taken twice and exceed the stock.
            for (std::int64_t s = postageNeeded - 1; s >= step; --s)
                if (const std::int32_t from = fewest[std::size_t(s - step)]; from != kNone)
                    fewest[std::size_t(s)] =
                        std::min(fewest[std::size_t(s)], std::int32_t(from + take));
        }
    }
    // The first sum found from the top is the greatest. A cap of 0 means no stamps here and gives
    // 0, whereas leastTotalPaid takes 0 as no limit.
    for (std::int32_t s = postageNeeded - 1; s > 0; --s)
        if (fewest[std::size_t(s)] <= atMost)
            return s;
    return 0;
}

QString capNote(const std::vector<SearchBound::Kind>& kinds, std::int32_t postageNeeded,
                std::int32_t atMost, std::optional<std::int32_t> cappedLeastTotal) {
    SearchBound bound;
    bound.build(kinds, postageNeeded);
    // Called without a cap, this is the baseline that both kinds of message compare with.
    const std::optional<std::int64_t> least = bound.leastTotalPaid();
    if (!least)
        return QString();
    if (cappedLeastTotal) {
        if (*cappedLeastTotal <= *least)
            return QString();
        return QCoreApplication::translate(
                   "Search", "At most %1 pay %2 more than the stock can: %3 in place of %4")
            .arg(stampsPhrase(atMost), money(cents(*cappedLeastTotal - *least)),
                 money(cents(*cappedLeastTotal)), money(cents(*least)));
    }
    // The capped search listed nothing, so the note tells how near the cap comes to the postage.
    const std::optional<std::int32_t> most = mostBelow(kinds, postageNeeded, atMost);
    if (!most)
        return QCoreApplication::translate(
                   "Search", "At most %1 cannot pay this: without the limit the stock pays %2")
            .arg(stampsPhrase(atMost), money(cents(*least)));
    // With five 30-cent stamps, a postage of 100 and a cap of 2, mostBelow gives 60: 40 cents stay
    // unpaid, while four stamps would pay 120.
    return QCoreApplication::translate(
               "Search", "At most %1 leave %2 unpaid: without the limit the stock pays %3")
        .arg(stampsPhrase(atMost), money(cents(postageNeeded - *most)), money(cents(*least)));
}

} // namespace chooser
