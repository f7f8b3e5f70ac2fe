// The shopping list of a stamp class.
#include "shopping_list.h"

#include "format.h"
#include "household_choice.h"
#include "ledger.h"
#include "money_text.h"
#include "pluralize.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "stamp_use.h"

#include <QCoreApplication>
#include <algorithm>

namespace chooser {

using platform::Connection;
using platform::Currency;

namespace {

std::optional<rates::RateStampRule> ruleOf(rates::RateStamp kind) {
    for (const rates::RateStampRule& rule : rates::rateStampRules())
        if (rule.kind == kind)
            return rule;
    return std::nullopt;
}

Currency times(Currency value, std::int64_t count) {
    return Currency::fromRaw(value.raw() * count);
}

} // namespace

rates::RateValue faceValue(const StockKind& kind, QDate on, const rates::RateTable& rates) {
    if (kind.RateStamp)
        return rates.stampValue(*kind.RateStamp, on);
    rates::RateValue fixed;
    fixed.value = kind.Denomination;
    return fixed;
}

QString kindName(const StockKind& kind) {
    if (kind.RateStamp)
        if (const auto rule = ruleOf(*kind.RateStamp))
            return rule->name;
    return money(kind.Denomination);
}

QMap<Currency, std::int32_t> usedSince(Connection& connection, const QString& country,
                                       bool deductible, const QDateTime& since) {
    QMap<Currency, std::int32_t> used;
    // A use in a class with rate stamps records which kind gave each stamp;
    // those count for the kind as it is kept now (a rate stamp's row moves
    // with its value), the rest by the denomination it names.
    std::optional<QMap<std::int64_t, Currency>> kept;
    // Only the class's uses of those days are read; the kinds each took are
    // asked after, the session being the stream's while it lasts.
    QList<StampUse> uses;
    LedgerFilter filter;
    filter.country = country;
    filter.deductible = deductible;
    filter.since = since;
    forEachUse(connection, filter, LedgerOrder::OldestFirst, [&](const StampUse& use) {
        if (!use.Undone)
            uses << use;
    });
    for (const StampUse& use : std::as_const(uses)) {
        const std::vector<KindTaken> taken = kindsTaken(connection, use.ID);
        if (taken.empty()) {
            for (const auto& [denomination, count] : use.Kinds)
                used[denomination] += count;
            continue;
        }
        if (!kept) {
            kept.emplace();
            for (const StockKind& kind : classStock(connection, country, deductible))
                kept->insert(kind.ID, kind.Denomination);
        }
        for (const KindTaken& t : taken)
            used[kept->value(t.StampID, t.Denomination)] += t.Taken;
    }
    return used;
}

ShoppingList shoppingList(const QString& country, bool deductible, const QList<StockKind>& kinds,
                          const QMap<Currency, std::int32_t>& used, QDate on,
                          const rates::RateTable& rates) {
    ShoppingList list;
    list.Country = country;
    list.Deductible = deductible;
    list.On = on;
    std::int64_t cost = 0;
    QMap<QDate, std::int64_t> saves;
    for (const StockKind& kind : kinds) {
        if (!kind.belowMinimum())
            continue;
        ShoppingItem item;
        item.Kind = kind;
        item.Buy = *kind.Wanted - kind.OnHand;
        item.Value = faceValue(kind, on, rates);
        item.Cost = times(item.Value.value, item.Buy);
        item.Used = used.value(kind.Denomination, 0);
        list.Stamps += item.Buy;
        cost += item.Cost.raw();
        if (kind.RateStamp && item.Value.ok())
            if (const auto change = rates.nextStampChange(*kind.RateStamp, on);
                change && change->second > item.Value.value)
                saves[change->first] += (change->second.raw() - item.Value.value.raw()) * item.Buy;
        list.Items << item;
    }
    list.Cost = Currency::fromRaw(cost);
    for (auto it = saves.cbegin(); it != saves.cend(); ++it)
        list.Increases << RateIncrease{it.key(), Currency::fromRaw(it.value())};
    return list;
}

ShoppingList shoppingList(Connection& connection, const QString& country, bool deductible,
                          const QDateTime& now) {
    OperationRates rates(connection);
    return shoppingList(connection, rates, country, deductible, now);
}

ShoppingList shoppingList(Connection& connection, OperationRates& rates, const QString& country,
                          bool deductible, const QDateTime& now) {
    QList<StockKind> kinds = classStock(connection, country, deductible);
    // A kind the household spends first is one to use up, never to buy again.
    if (const QSet<int> marked = SpendFirstKinds(connection); !marked.isEmpty())
        kinds.removeIf([&](const StockKind& kind) { return marked.contains(int(kind.ID)); });
    const QMap<Currency, std::int32_t> used =
        usedSince(connection, country, deductible, now.toUTC().addDays(-kPaceDays));
    return shoppingList(country, deductible, kinds, used, now.toLocalTime().date(), rates.table());
}

namespace {

// Whole weeks at `used` stamps in kPaceDays.
QString weeksText(std::int32_t onHand, std::int32_t used) {
    const std::int64_t weeks = std::int64_t(onHand) * kPaceDays / (std::int64_t(used) * 7);
    if (weeks == 0)
        return QCoreApplication::translate("ShoppingList", "less than a week");
    return myutils::CountPhrase(int(weeks), QT_TRANSLATE_N_NOOP("CountPhrase", "%n week(s)"),
                                QStringLiteral("week"));
}

} // namespace

QString lastsText(std::int32_t onHand, std::int32_t used) {
    if (used <= 0)
        return QCoreApplication::translate("ShoppingList", "not used in %1 days").arg(kPaceDays);
    if (onHand <= 0)
        return QCoreApplication::translate("ShoppingList", "none left");
    return QCoreApplication::translate("ShoppingList", "lasts %1").arg(weeksText(onHand, used));
}

QStringList shoppingListLines(const ShoppingList& list) {
    const QString klass = className(list.Country, list.Deductible);
    if (list.Items.isEmpty())
        return {QCoreApplication::translate("ShoppingList",
                                            "Nothing to buy: no kind of %1 is below its minimum")
                    .arg(klass)};
    QStringList lines;
    lines << QCoreApplication::translate("ShoppingList", "Shopping list for %1 on %2:")
                 .arg(klass, list.On.toString(Qt::ISODate));
    for (const ShoppingItem& item : list.Items) {
        const StockKind& kind = item.Kind;
        const QString value =
            item.Value.ok() ? money(item.Cost)
                            : QCoreApplication::translate("ShoppingList", "value not known (%1)")
                                  .arg(item.Value.error);
        const QString pace =
            item.Used <= 0
                ? lastsText(kind.OnHand, item.Used)
                : QCoreApplication::translate("ShoppingList",
                                              "%1 used in %2 days, %3, %4 once bought")
                      .arg(item.Used)
                      .arg(kPaceDays)
                      .arg(lastsText(kind.OnHand, item.Used), weeksText(*kind.Wanted, item.Used));
        lines << QCoreApplication::translate(
                     "ShoppingList", "  %1: %2 on hand, minimum %3; buy %4 to reach %5: %6; %7")
                     .arg(kindName(kind))
                     .arg(kind.OnHand)
                     .arg(*kind.Minimum)
                     .arg(item.Buy)
                     .arg(*kind.Wanted)
                     .arg(value, pace);
    }
    std::int32_t unknown = 0;
    for (const ShoppingItem& item : list.Items)
        if (!item.Value.ok())
            unknown += item.Buy;
    QString total = QCoreApplication::translate("ShoppingList", "In all %1, %2")
                        .arg(myutils::CountPhrase(list.Stamps,
                                                  QT_TRANSLATE_N_NOOP("CountPhrase", "%n stamp(s)"),
                                                  QStringLiteral("stamp")),
                             money(list.Cost));
    // A total that leaves stamps out says so.
    if (unknown > 0)
        total += QCoreApplication::translate("ShoppingList", " and %1 whose value is not known")
                     .arg(unknown);
    lines << total;
    for (const RateIncrease& increase : list.Increases)
        lines << QCoreApplication::translate(
                     "ShoppingList", "Note: buying the rate stamps before the known increase on %1 "
                                     "saves %2")
                     .arg(increase.On.toString(Qt::ISODate), money(increase.Saves));
    return lines;
}

} // namespace chooser
