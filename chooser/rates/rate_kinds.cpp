// Stamp kinds worth a rate.
#include "rate_kinds.h"

#include "error.h"
#include "format.h"
#include "money_text.h"
#include "query.h"
#include "rate_store.h"
#include "stamp_class.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <set>

namespace chooser {

using platform::Connection;
using platform::Currency;
using platform::Error;
using platform::Query;

namespace {

// Joins Stamps rows to the names kept in RateStampKinds, resolves each name to a rate stamp rule,
// and values that rule from a rate table for a given day. A row counts as a rate kind only while
// both tables hold the same Denomination for it, so adding and revaluing write one number to both.
// Reading goes through rateKinds(), which the lookup by name, the search rows and the change
// notices build on. Rates come through OperationRates, which loads them when a step first needs a
// value. The writes open no transaction of their own and count on the caller's to keep the two
// tables in step.
const QString kTable = QStringLiteral("ratestampkinds");

// Fills the two parameters that pick a class. The statement must already contain both :Country and
// :Deductible, so rateKinds() calls this only when it has added its where clause.
void bindClass(Query& q, const QString& country, bool deductible) {
    q.ParamByName(QStringLiteral("Country")).setAsString(country);
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(deductible);
}

// The first ten-thousandth above `value` that no row of the class holds.
Currency freeDenomination(Connection& connection, const QString& country, bool deductible,
                          Currency value) {
    // Only rows strictly above the value are fetched, so a fixed stamp of exactly that value plays
    // no part in the choice.
    Query q(QStringLiteral("qGetTakenDenominations"), &connection,
            {QStringLiteral("select Denomination from Stamps"),
             QStringLiteral("where Country = :Country and Deductible = :Deductible and"),
             QStringLiteral("  Denomination > :Value"), QStringLiteral("order by Denomination")});
    bindClass(q, country, deductible);
    q.ParamByName(QStringLiteral("Value")).setAsCurrency(value);
    q.Open();
    std::set<std::int64_t> taken;
    for (; !q.Eof(); q.Next())
        taken.insert(q.FieldByName(QStringLiteral("Denomination")).AsCurrency().raw());
    q.Close();
    // Counts up in raw units of a ten-thousandth. For a value of 1.2400 (raw 12400) with 12401 and
    // 12402 taken, the result is raw 12403, or 1.2403.
    std::int64_t raw = value.raw() + 1;
    while (taken.count(raw))
        ++raw;
    return Currency::fromRaw(raw);
}

// Reads a missing count, zero and a negative count all as 0, so sums over stock are never lowered
// by a row: no count gives 0, -3 gives 0, 7 gives 7.
std::int32_t positive(const std::optional<std::int32_t>& count) {
    return count && *count > 0 ? *count : 0;
}

} // namespace

bool hasRateKinds(Connection& connection) {
    return connection.tableExists(kTable);
}

// Without a country the where clause is left out, so `deductible` is then ignored and rows of both
// sorts come back. One row whose name fits no rule of its country makes the whole call throw, so
// callers get either a complete list or none.
QList<RateKind> rateKinds(Connection& connection, const std::optional<QString>& country,
                          bool deductible) {
    QList<RateKind> kinds;
    // The select below joins RateStampKinds and can't run without it, so a database lacking that
    // table yields an empty list.
    if (!hasRateKinds(connection))
        return kinds;
    // The join compares Denomination as well as the ID. A Stamps row whose denomination was
    // changed without its RateStampKinds row drops out here and is treated as a fixed stamp.
    QStringList text = {
        QStringLiteral("select s.ID, s.Country, s.Deductible, s.Denomination, "
                       "s.OnHand, k.Name"),
        QStringLiteral("from Stamps s join RateStampKinds k"),
        QStringLiteral("  on k.StampID = s.ID and k.Denomination = s.Denomination")};
    if (country)
        text << QStringLiteral("where s.Country = :Country and s.Deductible = :Deductible");
    text << QStringLiteral("order by s.ID");
    Query q(QStringLiteral("qGetRateKinds"), &connection, text);
    if (country)
        bindClass(q, *country, deductible);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        RateKind kind;
        kind.StampID = q.FieldByName(QStringLiteral("ID")).value().toLongLong();
        kind.Country = q.FieldByName(QStringLiteral("Country")).AsString();
        kind.Deductible = q.FieldByName(QStringLiteral("Deductible")).AsBoolean();
        kind.Stored = q.FieldByName(QStringLiteral("Denomination")).AsCurrency();
        const platform::Field onHand = q.FieldByName(QStringLiteral("OnHand"));
        // A null column leaves OnHand unset, which keeps "no count recorded" apart from a count of
        // zero.
        if (!onHand.IsNull())
            kind.OnHand = onHand.AsInteger();
        const QString name = q.FieldByName(QStringLiteral("Name")).AsString();
        const auto rule = rates::rateStampRule(name, kind.Country);
        if (!rule)
            throw Error(QCoreApplication::translate(
                            "RateKinds", "row %1 of Stamps is a '%2' stamp, which is no rate stamp "
                                         "of %3")
                            .arg(kind.StampID)
                            .arg(name, kind.Country));
        // The rule's spelling replaces the stored one, so later grouping and messages by Name use
        // a single form.
        kind.Name = rule->name;
        kind.Stamp = rule->kind;
        kinds << kind;
    }
    q.Close();
    return kinds;
}

// The shipped rows stand in only when the rates table does not exist. A table that exists but is
// empty is read as it is and gives no rates.
rates::RateTable householdRates(Connection& connection) {
    if (hasPostageRates(connection))
        return readRates(connection);
    return rates::RateTable(rates::readCsv(shippedRatesCsv()).rows);
}

// The reference points into this object, so it must not outlive it. If loading throws, nothing is
// kept and the next call tries again; once loaded, later changes to the stored rates are not seen.
const rates::RateTable& OperationRates::table() {
    if (!m_table)
        m_table = householdRates(m_connection);
    return *m_table;
}

Currency rateKindValue(const rates::RateTable& table, const RateKind& kind, QDate on) {
    const rates::RateValue value = table.stampValue(kind.Stamp, on);
    if (!value.ok())
        throw Error(rateNeeded(table, value.error, kind.Stamp));
    return value.value;
}

QString rateNeeded(const rates::RateTable& table, const QString& error, rates::RateStamp stamp) {
    const auto& rules = rates::rateStampRules();
    const auto rule =
        std::find_if(rules.begin(), rules.end(),
                     [stamp](const rates::RateStampRule& r) { return r.kind == stamp; });
    // A stamp that no rule covers has no country or service to suggest, so the message goes back
    // unchanged.
    if (rule == rules.end())
        return error;
    // The band a letter stamp is worth, or the lightest band the rates hold
    // of its service on any day; where they hold none, the household's to
    // look up.
    std::optional<rates::Weight> lightest = rule->letter;
    // A rule with its own letter weight keeps it, since the condition then fails for every row.
    // Otherwise the smallest limit wins: rows up to 100 g, 30 g and 50 g give 30 g. Dates are not
    // looked at, because an expired band still shows which row to supply.
    for (const rates::RateRow& row : table.rows())
        if (!rule->letter && row.country == rule->country && row.service == rule->service &&
            (!lightest || row.upTo < *lightest))
            lightest = row.upTo;
    const QString band = lightest ? lightest->toString() : QStringLiteral("UP_TO");
    return QCoreApplication::translate(
               "rates", "%1; 'ombrix-cli rates import FILE' adds its rate, FILE holding the "
                        "header line of 'rates export' and a row such as %2,%3,%4,,PRICE,FROM,,"
                        "SOURCE")
        .arg(error, rule->country, rates::serviceName(rule->service), band);
}

// An empty result means either that the name is no rate stamp of the country or that the class
// keeps none. addRateKind() checks the name first so that it can tell the two apart.
std::optional<RateKind> classRateKind(Connection& connection, const QString& country,
                                      bool deductible, const QString& name) {
    const auto rule = rates::rateStampRule(name, country);
    if (!rule)
        return std::nullopt;
    // Compares the rule's kind, not the text, so the spelling of `name` does not matter once the
    // rule lookup has accepted it.
    for (const RateKind& kind : rateKinds(connection, country, deductible))
        if (kind.Stamp == rule->kind)
            return kind;
    return std::nullopt;
}

// The count appears only when one is recorded: a stored zero reads "(0 on hand)", while an unset
// count adds nothing.
QString secondRateKindRefusal(const RateKind& kept) {
    return QCoreApplication::translate(
               "RateKinds", "The stock of %1 already has a row of %2 stamps%3; change its count "
                            "there instead of adding a second one")
        .arg(className(kept.Country, kept.Deductible), kept.Name,
             kept.OnHand
                 ? QCoreApplication::translate("RateKinds", " (%1 on hand)").arg(*kept.OnHand)
                 : QString());
}

std::int64_t addRateKind(Connection& connection, const QString& country, bool deductible,
                         const QString& name, std::optional<std::int32_t> onHand,
                         const QString& comment, QDate on) {
    // These rates live for this one call. A caller adding several kinds should pass its own
    // OperationRates to the other overload, so that the rates are read once.
    OperationRates rates(connection);
    return addRateKind(connection, rates, country, deductible, name, onHand, comment, on);
}

std::int64_t addRateKind(Connection& connection, OperationRates& rates, const QString& country,
                         bool deductible, const QString& name, std::optional<std::int32_t> onHand,
                         const QString& comment, QDate on) {
    const auto rule = rates::rateStampRule(name, country);
    if (!rule) {
        QStringList names;
        for (const rates::RateStampRule& r : rates::rateStampRules())
            if (r.country == country)
                names << u'"' + r.name + u'"';
        throw Error(
            QCoreApplication::translate("RateKinds", "\"%1\" is no rate stamp of %2 (those are %3)")
                .arg(name.trimmed(), country,
                     names.isEmpty() ? QCoreApplication::translate("RateKinds", "none")
                                     : names.join(QStringLiteral(", "))));
    }
    // Checked before anything is written, so a refused duplicate leaves both tables untouched.
    if (const auto kept = classRateKind(connection, country, deductible, name))
        throw Error(secondRateKindRefusal(*kept));
    // A row of Stamps deleted since leaves its rate row behind: a new row that
    // takes its number must not become a rate kind.
    connection.execDirect(
        QStringLiteral("delete from RateStampKinds where StampID not in (select ID from Stamps)"));
    RateKind kind;
    kind.Country = country;
    kind.Stamp = rule->kind;
    kind.Name = rule->name;
    // An invalid `on`, which is the default, means today. Without a rate for that day this throws
    // before the new Stamps row is inserted.
    const Currency value =
        rateKindValue(rates.table(), kind, on.isValid() ? on : QDate::currentDate());
    Query insert(QStringLiteral("qAddRateKind"), &connection,
                 {QStringLiteral("insert into Stamps (Country, Deductible, Denomination, OnHand, "
                                 "TheComment)"),
                  QStringLiteral("values (:Country, :Deductible, :Denomination, :OnHand, "
                                 ":TheComment)"),
                  QStringLiteral("returning ID")});
    bindClass(insert, country, deductible);
    // `stored` is the free slot above the value, not the value itself. The same variable is bound
    // in both inserts below, because rateKinds() needs the two denominations to be equal.
    const Currency stored = freeDenomination(connection, country, deductible, value);
    insert.ParamByName(QStringLiteral("Denomination")).setAsCurrency(stored);
    if (onHand)
        insert.ParamByName(QStringLiteral("OnHand")).setAsInteger(*onHand);
    else
        insert.ParamByName(QStringLiteral("OnHand")).setNull();
    // Only a null string becomes a database null; an empty but non-null comment is stored as an
    // empty string.
    if (comment.isNull())
        insert.ParamByName(QStringLiteral("TheComment")).setNull();
    else
        insert.ParamByName(QStringLiteral("TheComment")).setAsString(comment);
    // The insert returns the new ID as a result row, so it is opened like a select. The ID is
    // needed to link the RateStampKinds row.
    insert.Open();
    const std::int64_t id = insert.FieldByName(QStringLiteral("ID")).value().toLongLong();
    insert.Close();
    Query mark(QStringLiteral("qMarkRateKind"), &connection,
               {QStringLiteral("insert into RateStampKinds (StampID, Name, Denomination)"),
                QStringLiteral("values (:StampID, :Name, :Denomination)")});
    mark.ParamByName(QStringLiteral("StampID")).setAsLargeInt(id);
    mark.ParamByName(QStringLiteral("Denomination")).setAsCurrency(stored);
    mark.ParamByName(QStringLiteral("Name")).setAsString(rule->name);
    mark.ExecSQL();
    return id;
}

// `kinds` should be the class's current list, because each Stored value decides whether its row is
// moved.
void revalueRateKinds(Connection& connection, const QString& country, bool deductible,
                      const QList<RateKind>& kinds, const rates::RateTable& table) {
    std::optional<Query> move, mark;
    for (const RateKind& kind : kinds) {
        const rates::RateValue value = table.stampValue(kind.Stamp, QDate::currentDate());
        // A kind with no rate today keeps its old denomination instead of failing the call. One
        // already less than 100 raw units above its value also stays: at a value of 1.2400, 1.2401
        // to 1.2499 are left alone, while 1.2400 and 1.2500 are moved.
        if (!value.ok() ||
            (kind.Stored > value.value && kind.Stored.raw() < value.value.raw() + 100))
            continue;
        // Asked again for each kind, after the previous one has been written, so two kinds of
        // equal value get different slots.
        const Currency stored = freeDenomination(connection, country, deductible, value.value);
        // The statements are built at the first row that has to move and reused after that; when
        // nothing moves, none is prepared.
        if (!move) {
            move.emplace(
                QStringLiteral("qMoveRateKind"), &connection,
                QStringList{QStringLiteral("update Stamps set Denomination = :Denomination"),
                            QStringLiteral("where ID = :ID")});
            mark.emplace(QStringLiteral("qMoveRateKindMark"), &connection,
                         QStringList{QStringLiteral("update RateStampKinds set Denomination = "
                                                    ":Denomination"),
                                     QStringLiteral("where StampID = :ID")});
        }
        // Both tables get the same number. With only one of them updated, the join in rateKinds()
        // would no longer find the row and it would turn into a fixed stamp.
        for (Query* q : {&*move, &*mark}) {
            q->ParamByName(QStringLiteral("Denomination")).setAsCurrency(stored);
            q->ParamByName(QStringLiteral("ID")).setAsLargeInt(kind.StampID);
            q->ExecSQL();
        }
    }
}

std::vector<ClassRow> searchedClassRows(Connection& connection, OperationRates& rates,
                                        const QString& country, bool deductible, QDate on) {
    const QList<RateKind> kinds = rateKinds(connection, country, deductible);
    std::map<std::int64_t, Currency> values;
    // The rates are fetched only when the class has a rate kind, so a class of fixed stamps never
    // causes them to be read.
    if (!kinds.isEmpty()) {
        const rates::RateTable& table = rates.table();
        for (const RateKind& kind : kinds)
            values[kind.StampID] =
                rateKindValue(table, kind, on.isValid() ? on : QDate::currentDate());
    }

    Query q(QStringLiteral("qGetClassRows"), &connection,
            {QStringLiteral("select ID, Country, Deductible, Denomination, OnHand, NUsed, "
                            "TheComment"),
             QStringLiteral("from Stamps"),
             QStringLiteral("where Country = :Country and Deductible = :Deductible"),
             QStringLiteral("order by ID")});
    bindClass(q, country, deductible);
    q.Open();
    std::vector<ClassRow> fixed, rated;
    for (; !q.Eof(); q.Next()) {
        ClassRow row;
        row.ID = q.FieldByName(QStringLiteral("ID")).value().toLongLong();
        row.Country = q.FieldByName(QStringLiteral("Country")).AsString();
        row.Deductible = q.FieldByName(QStringLiteral("Deductible")).AsBoolean();
        row.Denomination = q.FieldByName(QStringLiteral("Denomination")).AsCurrency();
        if (const platform::Field f = q.FieldByName(QStringLiteral("OnHand")); !f.IsNull())
            row.OnHand = f.AsInteger();
        row.NUsed = q.FieldByName(QStringLiteral("NUsed")).AsInteger();
        if (const platform::Field f = q.FieldByName(QStringLiteral("TheComment")); !f.IsNull())
            row.TheComment = f.AsString();
        // A row found in the map is a rate kind: its stored placeholder denomination gives way to
        // the value on the day.
        if (const auto value = values.find(row.ID); value != values.end()) {
            row.Denomination = value->second;
            rated.push_back(row);
        } else {
            fixed.push_back(row);
        }
    }
    q.Close();
    // Fixed rows go in first so that the search below meets them before any rate kind of equal
    // value.
    std::vector<ClassRow> rows = std::move(fixed);
    // Rate kinds are also compared with those appended earlier, so two kinds worth the same end up
    // in one row.
    for (const ClassRow& row : rated) {
        const auto same = std::find_if(rows.begin(), rows.end(), [&](const ClassRow& r) {
            return r.Denomination == row.Denomination;
        });
        if (same == rows.end()) {
            rows.push_back(row);
        } else if (positive(row.OnHand) > 0) {
            // A fixed 1.24 row with 10 on hand and a rate kind worth 1.24 with 5 become one row of
            // 15. The row already there keeps its ID, NUsed and comment. A rate kind without stock
            // changes nothing, so an unset count on the other row stays unset; otherwise that
            // unset count is taken as 0.
            same->OnHand = positive(same->OnHand) + positive(row.OnHand);
        }
    }
    return rows;
}

QStringList rateChangeNotices(Connection& connection, QDate today,
                              const std::optional<QString>& country,
                              std::optional<bool> deductible) {
    OperationRates rates(connection);
    return rateChangeNotices(connection, rates, today, country, deductible);
}

QStringList rateChangeNotices(Connection& connection, OperationRates& rates, QDate today,
                              const std::optional<QString>& country,
                              std::optional<bool> deductible) {
    QStringList notices;
    if (!hasRateKinds(connection))
        return notices;
    // Reads every class, and the filters are applied below while counting.
    const QList<RateKind> kinds = rateKinds(connection);
    if (kinds.isEmpty())
        return notices;
    const rates::RateTable& table = rates.table();
    // By stamp, the classes asked for together: the household's P stamps.
    std::map<std::pair<QString, QString>, std::int64_t> counts;
    // Deductible and other rows of the same stamp share one entry unless `deductible` narrows
    // them: 10 and 20 P stamps give one notice for 30. The map's order also sorts the notices by
    // country, then name.
    for (const RateKind& kind : kinds)
        if ((!country || kind.Country == *country) &&
            (!deductible || kind.Deductible == *deductible))
            counts[{kind.Country, kind.Name}] += positive(kind.OnHand);
    for (const auto& [key, count] : counts) {
        if (count <= 0)
            continue;
        // The result is used without a check because each key's name was taken from a rule that
        // rateKinds() had already found.
        const auto rule = rates::rateStampRule(key.second, key.first);
        const rates::RateValue now = table.stampValue(rule->kind, today);
        const auto change = table.nextStampChange(rule->kind, today);
        if (!change)
            continue;
        const auto& [day, then] = *change;
        QString line = QCoreApplication::translate("RateKinds", "from %1 the %2 stamp is worth %3")
                           .arg(day.toString(Qt::ISODate), rule->name, money(then));
        // Without a rate for today there is nothing to compare with, so the notice gives only the
        // coming value.
        if (now.ok()) {
            // Worked out in raw units: going from 1.24 to 1.30 is 600, which for 30 stamps makes
            // 18000, or 1.80 more. The sign picks the word and the amount is shown without it.
            const std::int64_t difference = (then.raw() - now.value.raw()) * count;
            line += QCoreApplication::translate("RateKinds", "; your %1 %2 stamps then pay %3 %4")
                        .arg(count)
                        .arg(rule->name, money(Currency::fromRaw(std::abs(difference))),
                             difference > 0 ? QCoreApplication::translate("RateKinds", "more")
                                            : QCoreApplication::translate("RateKinds", "less"));
        }
        notices << line;
    }
    return notices;
}

// Without a known value the bare name is shown, with no empty brackets.
QString rateKindLabel(const QString& name, std::optional<Currency> value) {
    if (!value)
        return name;
    return QStringLiteral("%1 (%2)").arg(name, money(*value));
}

} // namespace chooser
