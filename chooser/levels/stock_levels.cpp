// Stock levels: the minimum and the wanted count of each kind.
#include "stock_levels.h"

#include "error.h"
#include "format.h"
#include "money_text.h"
#include "query.h"
#include "rate_kinds.h"
#include "stamp_class.h"
#include "transaction.h"

#include <QCoreApplication>
#include <algorithm>

namespace chooser {

using platform::Connection;
using platform::Currency;
using platform::Error;
using platform::Query;

namespace {

const QString kTable = QStringLiteral("stocklevels");

StockKind readKind(const Query& q, bool withLevels) {
    StockKind kind;
    kind.ID = q.FieldByName(QStringLiteral("ID")).value().toLongLong();
    kind.Denomination = q.FieldByName(QStringLiteral("Denomination")).AsCurrency();
    // The search and a use take an empty or negative count for none on hand.
    kind.OnHand = std::max(0, q.FieldByName(QStringLiteral("OnHand")).AsInteger());
    if (withLevels && !q.FieldByName(QStringLiteral("Minimum")).IsNull()) {
        kind.Minimum = q.FieldByName(QStringLiteral("Minimum")).AsInteger();
        kind.Wanted = q.FieldByName(QStringLiteral("Wanted")).AsInteger();
    }
    return kind;
}

void writeLevels(Connection& connection, std::int64_t stampID, std::int32_t minimum,
                 std::int32_t wanted) {
    if (const QString why = levelsRefusal(minimum, wanted); !why.isEmpty())
        throw Error(why);
    platform::Transaction t(connection);
    Query kind(QStringLiteral("qGetKind"), &connection,
               {QStringLiteral("select ID from Stamps where ID = :ID")});
    kind.ParamByName(QStringLiteral("ID")).setAsLargeInt(stampID);
    kind.Open();
    const bool found = !kind.Eof();
    kind.Close();
    if (!found)
        throw Error(QCoreApplication::translate(
            "StockLevels", "The kind is no longer in the stock; nothing was set"));
    // Two settings of one kind at once: the later one waits for the other's
    // row and then replaces it, where a delete and an insert would find no
    // row to delete and then collide on it.
    Query add(QStringLiteral("qUpsertLevels"), &connection,
              {QStringLiteral("insert into StockLevels (StampID, Minimum, Wanted)"),
               QStringLiteral("values (:ID, :Minimum, :Wanted)"),
               QStringLiteral("on conflict (StampID) do update set"),
               QStringLiteral("  Minimum = excluded.Minimum, Wanted = excluded.Wanted")});
    add.ParamByName(QStringLiteral("ID")).setAsLargeInt(stampID);
    add.ParamByName(QStringLiteral("Minimum")).setAsInteger(minimum);
    add.ParamByName(QStringLiteral("Wanted")).setAsInteger(wanted);
    add.ExecSQL();
    t.commit();
}

} // namespace

bool hasStockLevels(Connection& connection) {
    return connection.tableExists(kTable);
}

QList<StockKind> classStock(Connection& connection, const QString& country, bool deductible) {
    const bool withLevels = hasStockLevels(connection);
    QStringList text;
    if (withLevels)
        text = {QStringLiteral("select S.ID, S.Denomination, S.OnHand, L.Minimum, L.Wanted"),
                QStringLiteral("from Stamps S left join StockLevels L on L.StampID = S.ID")};
    else
        text = {QStringLiteral("select S.ID, S.Denomination, S.OnHand"),
                QStringLiteral("from Stamps S")};
    text << QStringLiteral("where S.Country = :Country and S.Deductible = :Deductible and")
         << QStringLiteral("  S.Denomination is not null")
         << QStringLiteral("order by S.Denomination, S.ID");
    Query q(QStringLiteral("qGetStockLevels"), &connection, text);
    q.ParamByName(QStringLiteral("Country")).setAsString(country);
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(deductible);
    QList<StockKind> kinds;
    q.OpenEach([&] { kinds << readKind(q, withLevels); });
    // A rate stamp is worth its rate, not the value its row keeps.
    if (hasRateKinds(connection))
        for (const RateKind& rate : rateKinds(connection, country, deductible))
            for (StockKind& kind : kinds)
                if (kind.ID == rate.StampID)
                    kind.RateStamp = rate.Stamp;
    return kinds;
}

StockKind findKind(Connection& connection, const QString& country, bool deductible,
                   Currency denomination) {
    QList<StockKind> matching;
    for (const StockKind& kind : classStock(connection, country, deductible))
        if (kind.Denomination == denomination)
            matching << kind;
    if (matching.isEmpty())
        throw Error(QCoreApplication::translate(
                        "StockLevels", "The stock of %1 has no kind of %2; nothing was set")
                        .arg(className(country, deductible), money(denomination)));
    if (matching.size() > 1)
        throw Error(QCoreApplication::translate(
                        "StockLevels",
                        "%1 is in the stock of %2 %3 times, so it is not clear which "
                        "to change; 'ombrix-cli check' lists the rows")
                        .arg(money(denomination), className(country, deductible))
                        .arg(matching.size()));
    return matching[0];
}

StockKind setLevels(Connection& connection, const QString& country, bool deductible,
                    Currency denomination, std::int32_t minimum, std::int32_t wanted) {
    if (const QString why = levelsRefusal(minimum, wanted); !why.isEmpty())
        throw Error(why);
    StockKind kind = findKind(connection, country, deductible, denomination);
    writeLevels(connection, kind.ID, minimum, wanted);
    kind.Minimum = minimum;
    kind.Wanted = wanted;
    return kind;
}

void setLevels(Connection& connection, std::int64_t stampID, std::int32_t minimum,
               std::int32_t wanted) {
    writeLevels(connection, stampID, minimum, wanted);
}

bool clearLevels(Connection& connection, std::int64_t stampID) {
    if (!hasStockLevels(connection))
        return false;
    Query drop(QStringLiteral("qDropLevels"), &connection,
               {QStringLiteral("delete from StockLevels where StampID = :ID")});
    drop.ParamByName(QStringLiteral("ID")).setAsLargeInt(stampID);
    drop.ExecSQL();
    return drop.RowsAffected() > 0;
}

QList<std::pair<std::int32_t, std::int32_t>> forgetLevelsOfGoneKinds(Connection& connection) {
    QList<std::pair<std::int32_t, std::int32_t>> gone;
    if (!hasStockLevels(connection))
        return gone;
    platform::Transaction t(connection);
    Query q(QStringLiteral("qGetGoneLevels"), &connection,
            {QStringLiteral("select Minimum, Wanted from StockLevels"),
             QStringLiteral("where StampID not in (select ID from Stamps)")});
    q.OpenEach([&] {
        gone.append({q.FieldByName(QStringLiteral("Minimum")).AsInteger(),
                     q.FieldByName(QStringLiteral("Wanted")).AsInteger()});
    });
    if (!gone.isEmpty())
        connection.execDirect(
            QStringLiteral("delete from StockLevels where StampID not in (select ID from Stamps)"));
    t.commit();
    return gone;
}

QList<KeptLevels> takeLevelsForReplace(Connection& connection) {
    QList<KeptLevels> kept;
    if (!hasStockLevels(connection))
        return kept;
    Query q(QStringLiteral("qGetAllLevels"), &connection,
            {QStringLiteral("select S.Country, S.Deductible, S.Denomination, L.Minimum, L.Wanted"),
             QStringLiteral("from StockLevels L join Stamps S on S.ID = L.StampID"),
             QStringLiteral("where S.Denomination is not null")});
    q.OpenEach([&] {
        kept << KeptLevels{q.FieldByName(QStringLiteral("Country")).AsString(),
                           q.FieldByName(QStringLiteral("Deductible")).AsBoolean(),
                           q.FieldByName(QStringLiteral("Denomination")).AsCurrency(),
                           q.FieldByName(QStringLiteral("Minimum")).AsInteger(),
                           q.FieldByName(QStringLiteral("Wanted")).AsInteger()};
    });
    connection.execDirect(QStringLiteral("delete from StockLevels"));
    return kept;
}

void giveLevelsBack(Connection& connection, const QList<KeptLevels>& kept) {
    if (kept.isEmpty())
        return;
    Query find(QStringLiteral("qFindKind"), &connection,
               {QStringLiteral("select ID from Stamps where Country = :Country and"),
                QStringLiteral("  Deductible = :Deductible and Denomination = :Denomination")});
    Query add(QStringLiteral("qSetLevels"), &connection,
              {QStringLiteral("insert into StockLevels (StampID, Minimum, Wanted)"),
               QStringLiteral("values (:ID, :Minimum, :Wanted)")});
    for (const KeptLevels& levels : kept) {
        find.ParamByName(QStringLiteral("Country")).setAsString(levels.Country);
        find.ParamByName(QStringLiteral("Deductible")).setAsBoolean(levels.Deductible);
        find.ParamByName(QStringLiteral("Denomination")).setAsCurrency(levels.Denomination);
        QList<std::int64_t> ids;
        find.OpenEach([&] { ids << find.FieldByName(QStringLiteral("ID")).value().toLongLong(); });
        // A kind the new stock leaves out, or holds twice, has no levels.
        if (ids.size() != 1)
            continue;
        add.ParamByName(QStringLiteral("ID")).setAsLargeInt(ids[0]);
        add.ParamByName(QStringLiteral("Minimum")).setAsInteger(levels.Minimum);
        add.ParamByName(QStringLiteral("Wanted")).setAsInteger(levels.Wanted);
        add.ExecSQL();
    }
}

QString levelsRefusal(std::int32_t minimum, std::int32_t wanted) {
    if (minimum < 0 || wanted < 0)
        return QCoreApplication::translate(
                   "StockLevels",
                   "A level is a count from 0: the minimum is %1 and the wanted count "
                   "%2")
            .arg(minimum)
            .arg(wanted);
    if (wanted < minimum)
        return QCoreApplication::translate(
                   "StockLevels", "The wanted count (%1) is below the minimum (%2): a purchase "
                                  "brings the kind up to the wanted count, so it must be at least "
                                  "the minimum")
            .arg(wanted)
            .arg(minimum);
    return QString();
}

QString levelsText(const StockKind& kind) {
    if (!kind.Minimum)
        return QCoreApplication::translate("StockLevels", "no levels");
    return QCoreApplication::translate("StockLevels", "minimum %1, wanted %2")
        .arg(*kind.Minimum)
        .arg(*kind.Wanted);
}

} // namespace chooser
