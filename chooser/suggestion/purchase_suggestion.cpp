// What to buy when the stock cannot pay exactly.
//
// A table over every sum from 0 to the postage, in the largest unit that
// divides the postage and every denomination (a cent for a stock of whole
// cents), holds the cheapest way to make each sum from the kinds so far;
// each kind adds its stamps on hand at no cost (a sliding-window minimum
// along each residue class of its denomination) and then any number bought.
// The cost of a way is one number that orders (stamps bought, their face
// value, stamps paid) as words of a tuple would: with at most 2^20 units in
// the table none of the three can reach the next one's weight.
//
// A payment never puts more stamps on the letter than it carries. Where the
// cheapest way takes more, a second table, over the count of stamps paid as
// well (up to that limit), finds the cheapest way that fits, or that none
// does: each kind adds from 0 to that many of its stamps, those beyond its
// stock bought. It is slower, and wanted only then.
#include "purchase_suggestion.h"

#include "format.h"
#include "household_choice.h"
#include "money_text.h"
#include "stock_levels.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

namespace chooser {

using platform::Currency;

namespace {

constexpr std::int64_t kMaxUnits = (1 << 20) - 1;
// The choices the reconstruction reads: a kind, a count of stamps and a sum each.
constexpr std::int64_t kMaxChoices = 64'000'000;
constexpr std::int64_t kStampWeight = 1;
constexpr std::int64_t kValueWeight = std::int64_t(1) << 20;
constexpr std::int64_t kBoughtWeight = std::int64_t(1) << 41;
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max() / 4;

QString kindsText(const Combination& kinds) {
    QStringList parts;
    for (const auto& [denomination, count] : kinds)
        parts << QStringLiteral("%1 x %2").arg(count).arg(money(denomination));
    return parts.join(QStringLiteral(", "));
}

QString denominationsText(const std::vector<Currency>& denominations) {
    QStringList parts;
    for (const Currency& denomination : denominations)
        parts << money(denomination);
    return parts.join(QStringLiteral(", "));
}

QString postageText(std::int32_t cents) {
    return platform::Format(QStringLiteral("$%.2f"), {static_cast<long double>(cents) * 0.01L},
                            platform::FormatSettings::current());
}

// The total the database gives a combination: its value in cents, halves to even.
std::int64_t totalCents(const Combination& kinds) {
    std::int64_t value = 0;
    for (const auto& [denomination, count] : kinds)
        value += denomination.raw() * count;
    const std::int64_t whole = value / 100, rest = value % 100;
    if (rest > 50 || (rest == 50 && whole % 2 != 0))
        return whole + 1;
    return whole;
}

enum class Outcome { Found, Impossible, TooManyStamps, Unknown };

// n stamps of the kind in the payment, those beyond its stock bought.
void pay(Purchase& purchase, const SearchBound::Kind& kind, std::int64_t n) {
    const std::int64_t buy = std::max<std::int64_t>(n - std::max(0, kind.onHand), 0);
    if (buy > 0) {
        purchase.Buy.emplace_back(kind.denomination, std::int32_t(buy));
        purchase.Bought += std::int32_t(buy);
        purchase.Cost = Currency::fromRaw(purchase.Cost.raw() + buy * kind.denomination.raw());
    }
    if (n > 0)
        purchase.Pays.emplace_back(kind.denomination, std::int32_t(n));
}

// The kinds a purchase is made of, and the table's unit and size.
struct Table {
    std::vector<SearchBound::Kind> kinds;
    std::int64_t target = 0, unit = 0, units = 0;
    // Whether more of each kind may be bought, beside those on hand.
    std::vector<bool> buyable;
    std::int64_t letterStamps = kLetterStampLimit;
};

// The kinds the search can take; one worth no cents to it (below 0.0010) is
// none to buy. None where the class holds a denomination twice.
std::optional<Table> tableOf(const std::vector<SearchBound::Kind>& stock,
                             std::int32_t postageNeeded, const PurchaseRules& rules) {
    Table table;
    table.letterStamps = rules.letterStamps;
    for (const SearchBound::Kind& kind : stock) {
        if (kind.denomination.raw() <= 0 || kind.denomination.cents() == 0)
            continue;
        if (!table.kinds.empty() && table.kinds.back().denomination == kind.denomination)
            return std::nullopt;
        table.kinds.push_back(kind);
        table.buyable.push_back(std::find(rules.notToBuy.begin(), rules.notToBuy.end(),
                                          kind.denomination) == rules.notToBuy.end());
    }
    table.target = std::int64_t(postageNeeded) * 100;
    table.unit = table.target;
    for (const auto& kind : table.kinds)
        table.unit = std::gcd(table.unit, kind.denomination.raw());
    table.units = table.target / table.unit;
    return table;
}

// The purchase with any number of stamps paid.
Outcome solveAnyCount(const Table& table, Purchase& purchase) {
    const auto& [kinds, target, unit, units, buyable, letterStamps] = table;
    if (kinds.empty())
        return Outcome::Impossible;
    const auto K = std::int64_t(kinds.size());
    if (units > kMaxUnits || K * (units + 1) > kMaxChoices)
        return Outcome::Unknown;

    const auto width = std::size_t(units + 1);
    std::vector<std::int64_t> ways(width, kNone), next(width), free(width);
    std::vector<std::uint32_t> freeCount(width);
    // Each entry is written before it is read: left as the allocator gives it.
    const std::unique_ptr<std::uint32_t[]> choices(new std::uint32_t[std::size_t(K) * width]);
    ways[0] = 0;
    // The sliding window's counts, ascending, from `head` to `tail`.
    std::vector<std::int64_t> window(width);
    for (std::int64_t k = 0; k < K; ++k) {
        const std::int64_t d = kinds[std::size_t(k)].denomination.raw() / unit;
        const std::int64_t bought = kBoughtWeight + d * kValueWeight;
        const std::int64_t onHand =
            std::min<std::int64_t>(std::max(0, kinds[std::size_t(k)].onHand), units / d);
        std::uint32_t* chosen = choices.get() + std::size_t(k) * width;
        // Up to onHand stamps of it at no cost but the stamps paid: the
        // least of ways[r + i d] - i over the window j - onHand <= i <= j.
        for (std::int64_t r = 0; r < d && r <= units; ++r) {
            std::size_t head = 0, tail = 0;
            for (std::int64_t j = 0, v = r; v <= units; ++j, v += d) {
                if (ways[std::size_t(v)] < kNone) {
                    const std::int64_t value = ways[std::size_t(v)] - j;
                    while (tail > head &&
                           ways[std::size_t(r + window[tail - 1] * d)] - window[tail - 1] >= value)
                        --tail;
                    window[tail++] = j;
                }
                while (tail > head && window[head] < j - onHand)
                    ++head;
                if (tail == head) {
                    free[std::size_t(v)] = kNone;
                    continue;
                }
                const std::int64_t i = window[head];
                free[std::size_t(v)] = ways[std::size_t(r + i * d)] - i + j;
                freeCount[std::size_t(v)] = std::uint32_t(j - i);
            }
        }
        // Then any number bought on top.
        for (std::int64_t v = 0; v <= units; ++v) {
            std::int64_t cost = free[std::size_t(v)];
            std::uint32_t n = freeCount[std::size_t(v)];
            if (buyable[std::size_t(k)] && v >= d && next[std::size_t(v - d)] < kNone &&
                next[std::size_t(v - d)] + bought + kStampWeight < cost) {
                cost = next[std::size_t(v - d)] + bought + kStampWeight;
                n = chosen[std::size_t(v - d)] + 1;
            }
            next[std::size_t(v)] = cost;
            chosen[std::size_t(v)] = n;
        }
        ways.swap(next);
    }
    if (ways[std::size_t(units)] >= kNone)
        return Outcome::Impossible;

    purchase = Purchase{};
    std::int64_t v = units;
    for (std::int64_t k = K - 1; k >= 0; --k) {
        const SearchBound::Kind& kind = kinds[std::size_t(k)];
        const auto n = std::int64_t(choices[std::size_t(k) * width + std::size_t(v)]);
        v -= n * (kind.denomination.raw() / unit);
        pay(purchase, kind, n);
    }
    return Outcome::Found;
}

// The purchase whose payment puts no more stamps on the letter than it
// carries, where one with any number of stamps pays: found again with the
// count of stamps paid as a dimension of the table, each kind adding from 0
// to that many stamps.
Outcome solveOnALetter(const Table& table, Purchase& purchase) {
    const auto& [kinds, target, unit, units, buyable, letterStamps] = table;
    const std::int64_t C = letterStamps;
    const auto K = std::int64_t(kinds.size());
    // Even the largest kind on every stamp pays less.
    if (target > C * kinds.back().denomination.raw())
        return Outcome::TooManyStamps;
    if (K * (C + 1) * (units + 1) > kMaxChoices)
        return Outcome::Unknown;

    // ways[c * width + v]: the cheapest way to make v with c stamps paid.
    const auto width = std::size_t(units + 1);
    const std::size_t layer = std::size_t(C + 1) * width;
    std::vector<std::int64_t> ways(layer, kNone), next(layer);
    // Each entry is written before it is read: left as the allocator gives it.
    const std::unique_ptr<std::uint8_t[]> choices(new std::uint8_t[std::size_t(K) * layer]);
    ways[0] = 0;
    for (std::int64_t k = 0; k < K; ++k) {
        const std::int64_t d = kinds[std::size_t(k)].denomination.raw() / unit;
        const std::int64_t bought = kBoughtWeight + d * kValueWeight;
        const std::int64_t onHand = std::max(0, kinds[std::size_t(k)].onHand);
        std::uint8_t* chosen = choices.get() + std::size_t(k) * layer;
        for (std::int64_t c = 0; c <= C; ++c) {
            // c stamps of the kinds so far, the largest this one, make no more.
            const std::int64_t most = std::min(units, c * d);
            std::fill(next.begin() + std::ptrdiff_t(std::size_t(c) * width + std::size_t(most) + 1),
                      next.begin() + std::ptrdiff_t(std::size_t(c + 1) * width), kNone);
            for (std::int64_t v = 0; v <= most; ++v) {
                const std::size_t at = std::size_t(c) * width + std::size_t(v);
                std::int64_t cost = ways[at];
                std::uint8_t n = 0;
                // n of this kind on top of c - n stamps of the kinds before it.
                const std::int64_t most = buyable[std::size_t(k)] ? c : std::min(c, onHand);
                for (std::int64_t i = 1; i <= most && i * d <= v; ++i) {
                    const std::int64_t before =
                        ways[std::size_t(c - i) * width + std::size_t(v - i * d)];
                    if (before >= kNone)
                        continue;
                    const std::int64_t with =
                        before + std::max<std::int64_t>(i - onHand, 0) * bought;
                    if (with < cost) {
                        cost = with;
                        n = std::uint8_t(i);
                    }
                }
                next[at] = cost;
                chosen[at] = n;
            }
        }
        ways.swap(next);
    }
    std::int64_t paid = -1, best = kNone;
    for (std::int64_t c = 0; c <= C; ++c) {
        const std::int64_t cost = ways[std::size_t(c) * width + std::size_t(units)];
        if (cost < kNone && cost + c * kStampWeight < best) {
            best = cost + c * kStampWeight;
            paid = c;
        }
    }
    if (paid < 0)
        return Outcome::TooManyStamps;

    purchase = Purchase{};
    std::int64_t v = units;
    for (std::int64_t k = K - 1; k >= 0; --k) {
        const SearchBound::Kind& kind = kinds[std::size_t(k)];
        const auto n = std::int64_t(
            choices[std::size_t(k) * layer + std::size_t(paid) * width + std::size_t(v)]);
        v -= n * (kind.denomination.raw() / unit);
        paid -= n;
        pay(purchase, kind, n);
    }
    return Outcome::Found;
}

// `tried` gets the denominations the purchase was looked for among. The
// table without the letter's limit is the quick one, and its answer stands
// wherever it fits on the letter.
Outcome solve(const std::vector<SearchBound::Kind>& stock, std::int32_t postageNeeded,
              const PurchaseRules& rules, Purchase& purchase,
              std::vector<Currency>* tried = nullptr) {
    if (postageNeeded <= 0)
        return Outcome::Unknown;
    const std::optional<Table> table = tableOf(stock, postageNeeded, rules);
    if (!table)
        return Outcome::Unknown;
    if (tried)
        for (const SearchBound::Kind& kind : table->kinds)
            tried->push_back(kind.denomination);
    const Outcome any = solveAnyCount(*table, purchase);
    if (any != Outcome::Found)
        return any;
    std::int64_t paid = 0;
    for (const auto& [denomination, count] : purchase.Pays)
        paid += count;
    if (paid <= table->letterStamps)
        return any;
    return solveOnALetter(*table, purchase);
}

} // namespace

std::optional<Purchase> suggestPurchase(const std::vector<SearchBound::Kind>& stock,
                                        std::int32_t postageNeeded, const PurchaseRules& rules) {
    Purchase purchase;
    if (solve(stock, postageNeeded, rules, purchase) != Outcome::Found)
        return std::nullopt;
    return purchase;
}

bool paysExactly(const SearchRecord& record) {
    return std::any_of(record.Lines.begin(), record.Lines.end(), [&](const auto& line) {
        return totalCents(line.second.Kinds) == record.PostageNeeded;
    });
}

QString purchaseSuggestion(const SearchRecord& record, const std::vector<SearchBound::Kind>& stock,
                           const PurchaseRules& rules) {
    if (record.PostageNeeded <= 0 || paysExactly(record))
        return QString();
    Purchase purchase;
    std::vector<Currency> tried;
    switch (solve(stock, record.PostageNeeded, rules, purchase, &tried)) {
    case Outcome::Impossible:
        if (tried.empty())
            return QCoreApplication::translate("suggestion", "No stamps of the kinds kept pay %1 "
                                                             "exactly: the class keeps no kinds")
                .arg(postageText(record.PostageNeeded));
        return QCoreApplication::translate("suggestion", "No stamps of the kinds kept pay %1 "
                                                         "exactly (tried %2): a smaller "
                                                         "denomination is needed")
            .arg(postageText(record.PostageNeeded), denominationsText(tried));
    case Outcome::TooManyStamps:
        return QCoreApplication::translate("suggestion",
                                           "No stamps of the kinds kept pay %1 exactly with at "
                                           "most %2 stamps, as many as a letter carries (tried "
                                           "%3): a larger denomination is needed")
            .arg(postageText(record.PostageNeeded))
            .arg(rules.letterStamps)
            .arg(denominationsText(tried));
    case Outcome::Unknown:
        return QString();
    case Outcome::Found:
        break;
    }
    // The stock pays it as it is, by a combination the search's cents miss.
    if (purchase.Bought == 0)
        return QString();
    return QCoreApplication::translate("suggestion", "Buy %1 (%2) to pay %3 exactly: %4")
        .arg(kindsText(purchase.Buy), money(purchase.Cost), postageText(record.PostageNeeded),
             kindsText(purchase.Pays));
}

PurchaseRules purchaseRules(platform::Connection& connection, const SearchRecord& record,
                            int atMost) {
    PurchaseRules rules;
    if (atMost > 0)
        rules.letterStamps = atMost;
    const QSet<int> marked = SpendFirstKinds(connection);
    if (marked.isEmpty())
        return rules;
    for (const StockKind& kind : classStock(connection, record.Country, record.Deductible))
        if (marked.contains(int(kind.ID)))
            rules.notToBuy.push_back(kind.Denomination);
    return rules;
}

QString purchaseSuggestion(StampStore& store, const SearchRecord& record,
                           const PurchaseRules& rules) {
    if (record.PostageNeeded <= 0 || paysExactly(record))
        return QString();
    if (record.StockRead)
        return purchaseSuggestion(record, record.Stock, rules);
    platform::Query& q = store.qGetClassStock;
    q.Close();
    q.ParamByName(QStringLiteral("Country")).setAsString(record.Country);
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(record.Deductible);
    q.Open();
    std::vector<SearchBound::Kind> stock;
    for (; !q.Eof(); q.Next())
        stock.push_back({q.FieldByName(QStringLiteral("Denomination")).AsCurrency(),
                         q.FieldByName(QStringLiteral("OnHand")).AsInteger()});
    q.Close();
    return purchaseSuggestion(record, stock, rules);
}

} // namespace chooser
