// A batch of letters against the stock: its kinds, its plan as text, what to
// buy for the rest, and taking it.
#include "batch_use.h"

#include "error.h"
#include "format.h"
#include "household_choice.h"
#include "money_text.h"
#include "pluralize.h"
#include "purchase_suggestion.h"
#include "rate_kinds.h"
#include "search_bound.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>

namespace chooser {

using platform::Connection;
using platform::Currency;

// Carries a batch from the stock to the planner and back. The kinds are read first and planned
// over by the caller; the plan is then shown as text, with a purchase for the letters it leaves,
// and turned into uses that are taken together. The plan names kinds and letters by index alone,
// so every step after planning needs the same vectors in the same order. Texts and uses add stamps
// up by value, so kinds of equal value merge there.
QString letterCount(std::int64_t n) {
    return myutils::CountPhrase(std::int32_t(n), QT_TRANSLATE_N_NOOP("CountPhrase", "%n letter(s)"),
                                QStringLiteral("letter"));
}

namespace {

QString letters(std::int64_t n) {
    return letterCount(n);
}
QString stamps(std::int64_t n) {
    return myutils::CountPhrase(std::int32_t(n), QT_TRANSLATE_N_NOOP("CountPhrase", "%n stamp(s)"),
                                QStringLiteral("stamp"));
}

// Stamps by value as "2 x $0.50, 1 x $0.24", largest first, as the search
// writes a line (so that the ledger names a use's rate stamps).
QString valuesText(const std::map<Currency, std::int64_t>& byValue) {
    QStringList parts;
    // The map is sorted by value, so the walk runs backwards. Values with no stamps are left out,
    // and if none has any the text is empty.
    for (auto it = byValue.rbegin(); it != byValue.rend(); ++it)
        if (it->second > 0)
            parts << QStringLiteral("%1 x %2").arg(it->second).arg(money(it->first));
    return parts.join(QStringLiteral(", "));
}

// Multiplies raw units, so nothing is rounded: $0.50 is 5,000 raw, and three of them are 15,000.
Currency times(Currency value, std::int64_t n) {
    return Currency::fromRaw(value.raw() * n);
}

} // namespace

// A kind's position in the returned vector is the index by which patterns and the plan refer to
// it, so the vector must not be sorted or filtered once planned over. An invalid `on` means the
// current date.
std::vector<BatchKind> batchKinds(Connection& connection, const QString& country, bool deductible,
                                  QDate on) {
    const std::set<std::int64_t> marked = spendFirstMarks(connection);
    std::vector<BatchKind> kinds;
    OperationRates rates(connection);
    for (const ClassRow& row : searchedClassRows(connection, rates, country, deductible,
                                                 on.isValid() ? on : QDate::currentDate())) {
        // A kind worth nothing pays nothing, and the planner takes none.
        if (row.Denomination <= Currency())
            continue;
        BatchKind kind;
        kind.id = row.ID;
        kind.value = row.Denomination;
        // A missing or negative count becomes 0. planBatch() throws on a negative stock, so one
        // such row would otherwise stop the whole batch.
        kind.onHand = row.OnHand ? std::max(*row.OnHand, 0) : 0;
        kind.spendFirst = marked.count(row.ID) > 0;
        kinds.push_back(kind);
    }
    return kinds;
}

std::set<std::int64_t> spendFirstMarks(Connection& connection) {
    std::set<std::int64_t> marks;
    for (const int id : SpendFirstKinds(connection))
        marks.insert(id);
    return marks;
}

// A stored value of zero or less means no cap and comes back as nullopt. BatchOptions writes "no
// cap" as 0, so a caller has to translate between the two.
std::optional<std::int32_t> householdAtMost(Connection& connection) {
    if (const int atMost = HouseholdAtMost(connection); atMost > 0)
        return atMost;
    return std::nullopt;
}

// Two different kinds worth $0.50, one stamp of each, read as "2 x $0.50".
QString patternText(const BatchPattern& pattern, const std::vector<BatchKind>& kinds) {
    std::map<Currency, std::int64_t> byValue;
    for (const auto& [kind, n] : pattern.stamps)
        byValue[kinds[std::size_t(kind)].value] += n;
    return valuesText(byValue);
}

QStringList planText(const BatchPlan& plan, const std::vector<BatchKind>& kinds,
                     const std::vector<BatchLetter>& batch, const QList<BatchLine>& lines) {
    QStringList text;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const BatchLetter& letter = batch[i];
        const BatchLine& line = lines.at(qsizetype(i));
        text << QCoreApplication::translate("Batch", "line %1, %2: %3 a letter, %4")
                    .arg(line.line)
                    .arg(batchLineText(line), money(letter.postage), letters(letter.count));
        for (const BatchPlan::Paid& paid : plan.paid)
            if (paid.letter == int(i))
                text << QCoreApplication::translate("Batch", "  %1: %2")
                            .arg(letters(paid.copies), patternText(paid.pattern, kinds));
        for (const auto& [at, left] : plan.unpaid)
            if (at == int(i))
                text << QCoreApplication::translate("Batch", "  %1 left unpaid").arg(letters(left));
    }
    text << QCoreApplication::translate("Batch", "Totals: %1, overpayment %2, %3 marked; %4")
                .arg(stamps(plan.stamps), money(plan.overpayment), stamps(plan.markedStamps),
                     plan.proven ? QCoreApplication::translate("Batch", "proven optimal")
                                 : QCoreApplication::translate("Batch", "not proven optimal"));
    if (!plan.unpaid.empty()) {
        QStringList left;
        for (const auto& [line, n] : plan.unpaid)
            left << QCoreApplication::translate("Batch", "line %1 (%2)")
                        .arg(lines.at(line).line)
                        .arg(letters(n));
        text << QCoreApplication::translate("Batch", "The stock cannot pay %1: %2")
                    .arg(letters(plan.lettersUnpaid()), left.join(QStringLiteral(", ")));
        if (const QString buy = batchPurchase(plan, kinds, batch); !buy.isEmpty())
            text << buy;
    }
    return text;
}

// Pays the unpaid letters one after another on paper, from the stock the plan leaves plus what has
// to be bought, and adds up the purchases. What one letter takes is gone for the next, so the
// result can depend on the order of the lines. If any letter has no exact purchase, that message
// replaces the whole suggestion. Empty text means nothing needs buying.
QString batchPurchase(const BatchPlan& plan, const std::vector<BatchKind>& kinds,
                      const std::vector<BatchLetter>& batch) {
    if (plan.unpaid.empty())
        return QString();
    // What the plan leaves, by value, as the suggestion reads a class's stock.
    std::map<Currency, std::int64_t> left;
    const std::vector<std::int64_t> taken = plan.stampsOfKind(kinds.size());
    // A value with no stamps left stays in the map at 0, so suggestPurchase() still receives it as
    // one of the class's kinds.
    for (std::size_t k = 0; k < kinds.size(); ++k)
        left[kinds[k].value] += kinds[k].onHand - taken[k];
    std::map<Currency, std::int64_t> bought;
    std::int64_t lettersLeft = 0;
    for (const auto& [line, unpaid] : plan.unpaid) {
        const std::int32_t cents = batch[std::size_t(line)].postage.cents();
        for (std::int32_t copy = 0; copy < unpaid;) {
            // Rebuilt on each pass because the last payment may have changed `left`. Counts are
            // summed in 64 bits and capped to fit the 32-bit field.
            std::vector<SearchBound::Kind> stock;
            for (const auto& [value, n] : left)
                stock.push_back({value, std::int32_t(std::min<std::int64_t>(n, INT32_MAX))});
            const std::optional<Purchase> purchase = suggestPurchase(stock, cents);
            if (!purchase)
                return QCoreApplication::translate(
                           "Batch", "No purchase of the class's kinds pays %1 exactly: a smaller "
                                    "denomination is needed")
                    .arg(money(batch[std::size_t(line)].postage));
            // A payment of bought stamps alone leaves the stock as it was: the
            // letters left of this line each take the same.
            std::int64_t fromStock = 0;
            for (const auto& [value, n] : purchase->Pays)
                fromStock += n;
            // Stamps used less stamps bought: a payment of 5 stamps with 2 bought takes 3 from the
            // stock.
            fromStock -= purchase->Bought;
            // With 12 letters unpaid and 4 done, a payment of bought stamps alone covers the other
            // 8 at once. If it draws on the stock, it covers one letter and the search runs again.
            const std::int32_t repeat = fromStock == 0 ? unpaid - copy : 1;
            for (const auto& [value, n] : purchase->Buy)
                bought[value] += std::int64_t(n) * repeat;
            // Pays includes the bought stamps, so they are added before the payment is deducted.
            // With 10 left of a value, 1 bought and 3 used, 8 remain: only the 2 from the stock
            // are gone.
            if (fromStock > 0) {
                for (const auto& [value, n] : purchase->Buy)
                    left[value] += n;
                for (const auto& [value, n] : purchase->Pays)
                    left[value] -= n;
            }
            copy += repeat;
            lettersLeft += repeat;
        }
    }
    // The stock left pays them all.
    if (bought.empty())
        return QString();
    Currency cost;
    for (const auto& [value, n] : bought)
        cost = Currency::fromRaw(cost.raw() + times(value, n).raw());
    return QCoreApplication::translate("Batch", "Buy %1 (%2) to pay the %3 left")
        .arg(valuesText(bought), money(cost), letters(lettersLeft));
}

// Makes one use per line, merging its patterns, not one per letter. Amount is the postage due and
// the total in the text is what the stamps are worth: 3 letters at $1.24, each with 5 x $0.25,
// give an Amount of $3.72 and 15 stamps totalling $3.75.
std::vector<StampUse> batchUses(const BatchPlan& plan, const std::vector<BatchKind>& kinds,
                                const std::vector<BatchLetter>& batch, const QString& country,
                                bool deductible) {
    std::vector<StampUse> uses;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        std::int64_t copies = 0;
        std::map<Currency, std::int64_t> byValue;
        for (const BatchPlan::Paid& paid : plan.paid) {
            if (paid.letter != int(i))
                continue;
            copies += paid.copies;
            for (const auto& [kind, n] : paid.pattern.stamps) {
                byValue[kinds[std::size_t(kind)].value] += std::int64_t(n) * paid.copies;
            }
        }
        // A line left wholly unpaid makes no use, so positions in `uses` need not match those in
        // `batch`.
        if (copies == 0)
            continue;
        StampUse use;
        use.Country = country;
        use.Deductible = deductible;
        use.Amount = times(batch[i].postage, copies);
        use.Note = batch[i].note;
        std::int64_t count = 0;
        Currency total;
        // Largest value first, the same order valuesText() gives the text. A use records values
        // and counts, not the ids of the kinds.
        for (auto it = byValue.rbegin(); it != byValue.rend(); ++it) {
            use.Kinds.emplace_back(it->first, std::int32_t(it->second));
            count += it->second;
            total = Currency::fromRaw(total.raw() + times(it->first, it->second).raw());
        }
        use.Line = QCoreApplication::translate("Batch", "%1 at %2, %3 totalling %4: %5")
                       .arg(letters(copies), money(batch[i].postage), stamps(count), money(total),
                            valuesText(byValue));
        uses.push_back(use);
    }
    return uses;
}

// Hands all the uses over in a single call instead of taking them line by line. A plan that pays
// no letter gives no uses and is refused before the stock is touched.
std::vector<StampUse> takeBatch(Connection& connection, const std::vector<StampUse>& uses,
                                QDate on) {
    if (uses.empty())
        throw platform::Error(
            QCoreApplication::translate("Batch", "Nothing to take: the plan pays no letter"));
    return useStampsTogether(connection, uses, on);
}

} // namespace chooser
