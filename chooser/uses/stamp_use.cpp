// Using stamps, putting them back, and the history of uses.
#include "stamp_use.h"

#include "error.h"
#include "format.h"
#include "ledger.h"
#include "money_text.h"
#include "query.h"
#include "rate_kinds.h"
#include "schema.h"
#include "spent_first.h"
#include "transaction.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <vector>

namespace chooser {

using platform::Connection;
using platform::Currency;
using platform::Error;
using platform::Query;

namespace {

// Lower case here because this is the name handed to tableExists; the statements below write it as
// StampUses.
const QString kTable = QStringLiteral("stampuses");

// Kinds as stored: "1 x 0.85, 2 x 0.5", exact, largest denomination first.
QString kindsText(const Combination& kinds) {
    // Keeps the order of the combination it is given and sorts nothing. readKinds takes the text
    // apart again, so the separators ", " and " x " have to stay the same in both.
    QStringList parts;
    for (const auto& [denomination, count] : kinds)
        parts << QStringLiteral("%1 x %2").arg(count).arg(denomination.toString());
    return parts.join(QStringLiteral(", "));
}

// The reverse of kindsText: "1 x 0.85, 2 x 0.5" splits at ", " into two parts, and each part at "
// x " into a count and a denomination, giving (0.85, 1) and (0.5, 2). An empty text gives no
// kinds. One part that does not parse throws for the whole text, naming the use `id`, rather than
// returning a shortened list that an undo would then put back.
Combination readKinds(const QString& text, std::int64_t id) {
    Combination kinds;
    for (const QString& part : text.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QStringList pair = part.split(QStringLiteral(" x "));
        // `ok` carries through the three steps: a part without exactly two halves never reaches
        // pair[0] or pair[1], and toInt clears it when the count is not a number.
        bool ok = pair.size() == 2;
        const std::int32_t count = ok ? pair[0].toInt(&ok) : 0;
        const auto denomination = ok ? Currency::tryParse(pair[1]) : std::nullopt;
        // A count of zero or less is refused like unreadable text; checkRequest keeps such counts
        // from being recorded in the first place.
        if (!ok || !denomination || count <= 0)
            throw Error(QCoreApplication::translate(
                            "StampUse", "The use %1 of the history lists its stamps as '%2', which "
                                        "cannot be read")
                            .arg(id)
                            .arg(text));
        kinds.emplace_back(*denomination, count);
    }
    return kinds;
}

// Binds the three parameters that together name a fixed kind. The statement has to contain all
// three names; Taken, where it has one, is bound by the caller.
void bindKind(Query& q, const QString& country, bool deductible, Currency denomination) {
    q.ParamByName(QStringLiteral("Country")).setAsString(country);
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(deductible);
    q.ParamByName(QStringLiteral("Denomination")).setAsCurrency(denomination);
}

// The counts on hand of a kind of the class: one a row that holds it.
QList<std::int32_t> onHand(Connection& connection, const QString& country, bool deductible,
                           Currency denomination) {
    // Returns a list rather than one number so that the caller can tell the cases apart: empty
    // means the class has no such kind, one entry is its count, and more than one means the
    // denomination is there twice.
    Query q(QStringLiteral("qGetOnHand"), &connection,
            {QStringLiteral("select"), QStringLiteral("  OnHand"), QStringLiteral("from"),
             QStringLiteral("  Stamps"), QStringLiteral("where"),
             QStringLiteral("  Country      = :Country and"),
             QStringLiteral("  Deductible   = :Deductible and"),
             QStringLiteral("  Denomination = :Denomination")});
    bindKind(q, country, deductible, denomination);
    q.Open();
    QList<std::int32_t> counts;
    for (; !q.Eof(); q.Next())
        counts << q.FieldByName(QStringLiteral("OnHand")).AsInteger();
    q.Close();
    return counts;
}

// Builds the error and leaves the throw to the caller, which raises it before its transaction is
// committed. `rows` is how many rows hold the denomination.
Error twice(const QString& country, bool deductible, Currency denomination, int rows) {
    return Error(QCoreApplication::translate(
                     "StampUse", "%1 is in the stock of %2 %3 times, so it is not clear which "
                                 "to change; 'ombrix-cli check' lists the rows")
                     .arg(money(denomination), className(country, deductible))
                     .arg(rows));
}

// The columns readUse fetches by name, so a stored column it starts to read has to be added here
// too.
const QStringList kUseColumns = {QStringLiteral("ID"),      QStringLiteral("UsedAt"),
                                 QStringLiteral("Country"), QStringLiteral("Deductible"),
                                 QStringLiteral("Amount"),  QStringLiteral("Line"),
                                 QStringLiteral("Kinds"),   QStringLiteral("Undone")};

// Highest ID first, which is newest first, so `latestOnly` gives the newest use that matches.
// `where` goes into the statement as SQL text: values belong in it as parameters, as in "ID =
// :ID", and the caller binds them before opening the query.
QStringList selectUses(const QString& where, bool latestOnly) {
    QStringList text = {QStringLiteral("select"),
                        QStringLiteral("  ") + kUseColumns.join(QStringLiteral(", ")),
                        QStringLiteral("from"), QStringLiteral("  StampUses")};
    if (!where.isEmpty())
        text << QStringLiteral("where") << QStringLiteral("  ") + where;
    text << QStringLiteral("order by") << QStringLiteral("  ID desc");
    if (latestOnly)
        text << QStringLiteral("limit 1");
    return text;
}

const QString kRecounts = QStringLiteral("stamprecounts");

// The newest use made before the stock was last replaced (0 when it never was).
std::int64_t lastUseBeforeRecount(Connection& connection) {
    // Without the table the stock was never replaced, and 0 lies below the ID of any recorded use,
    // so the comparison `ID <= last` in the callers stops nothing.
    if (!connection.tableExists(kRecounts))
        return 0;
    Query q(QStringLiteral("qGetLastRecount"), &connection,
            {QStringLiteral("select max(LastUse) as LastUse from StampRecounts")});
    q.Open();
    // The maximum over an empty table is null, which converts to 0 as well. With a result of 12,
    // uses up to 12 can no longer be undone and use 13 can.
    const std::int64_t last = q.FieldByName(QStringLiteral("LastUse")).value().toLongLong();
    q.Close();
    return last;
}

// With an ID, finds that use whether undone or not, so that undoUse can tell a missing use from
// one already undone. Without an ID, finds the newest use not undone. Gives nothing when no row
// matches.
std::optional<StampUse> findUse(Connection& connection, std::optional<std::int64_t> id) {
    Query q(QStringLiteral("qGetUse"), &connection,
            id ? selectUses(QStringLiteral("ID = :ID"), true)
               : selectUses(QStringLiteral("Undone = :Undone"), true));
    // Only the parameter named in the chosen condition exists in the statement, so the choice here
    // has to follow the one above.
    if (id)
        q.ParamByName(QStringLiteral("ID")).setAsLargeInt(*id);
    else
        q.ParamByName(QStringLiteral("Undone")).setAsBoolean(false);
    q.Open();
    std::optional<StampUse> use;
    if (!q.Eof())
        use = readUse(q);
    q.Close();
    return use;
}

const QString kUseKinds = QStringLiteral("stampusekinds");

// An unset or negative count offers no stamps. Were a negative one let through, it would lower the
// sum of the other rows: counts of 5 and -2 offer 5 stamps, not 3.
std::int32_t available(const platform::Field& onHand) {
    return onHand.IsNull() ? 0 : std::max(onHand.AsInteger(), 0);
}

// Where the line's kinds come from in a class that holds rate kinds: each
// denomination from its fixed kind first, then from the rate kinds worth it on
// the day, in the order they were stored. With `whole`, a denomination held
// twice as a fixed kind, or short of stamps, throws; without, as many as
// there are are given.
std::vector<KindTaken> planWithRateKinds(Connection& connection, const rates::RateTable& table,
                                         const StampUse& request, const QList<RateKind>& rated,
                                         QDate on, bool whole) {
    // What each rate kind is worth on the day, by the ID of its row; an invalid `on` means today.
    // The map has two uses below: its keys tell rate kinds from fixed ones, and its values say
    // which denomination a rate kind can stand in for.
    std::map<std::int64_t, Currency> values;
    for (const RateKind& kind : rated)
        values[kind.StampID] = rateKindValue(table, kind, on.isValid() ? on : QDate::currentDate());
    // Prepared once and opened again for each denomination of the line, so it is closed at the end
    // of every round.
    Query fixed(QStringLiteral("qGetKindsOf"), &connection,
                {QStringLiteral("select"), QStringLiteral("  ID, OnHand"), QStringLiteral("from"),
                 QStringLiteral("  Stamps"), QStringLiteral("where"),
                 QStringLiteral("  Country      = :Country and"),
                 QStringLiteral("  Deductible   = :Deductible and"),
                 QStringLiteral("  Denomination = :Denomination")});
    std::vector<KindTaken> taken;
    for (const auto& [denomination, count] : request.Kinds) {
        struct Source {
            std::int64_t ID;
            std::int32_t onHand;
            QString name;
        };
        std::vector<Source> sources;
        bindKind(fixed, request.Country, request.Deductible, denomination);
        fixed.Open();
        for (; !fixed.Eof(); fixed.Next()) {
            const std::int64_t id = fixed.FieldByName(QStringLiteral("ID")).value().toLongLong();
            // A rate kind's row can also match on its stored denomination. It is left out here
            // because it is added below by its worth on the day; otherwise it would be counted
            // twice, or at a value that no longer holds.
            if (!values.count(id))
                sources.push_back(
                    {id, available(fixed.FieldByName(QStringLiteral("OnHand"))), QString()});
        }
        fixed.Close();
        // Has to come before the rate kinds are added: at this point the sources are fixed kinds
        // alone, and more than one means the denomination is in stock twice. A fixed kind and a
        // rate kind of the same worth side by side are no error.
        if (whole && sources.size() > 1)
            throw twice(request.Country, request.Deductible, denomination, int(sources.size()));
        // Appended after the fixed kind and in the order of `rated`, which is the order the loop
        // below draws from them.
        for (const RateKind& kind : rated)
            if (values[kind.StampID] == denomination)
                sources.push_back(
                    {kind.StampID, kind.OnHand ? std::max(*kind.OnHand, 0) : 0, kind.Name});
        // Summed in 64 bits, so adding up several 32-bit counts cannot overflow.
        std::int64_t left = 0;
        for (const Source& source : sources)
            left += source.onHand;
        // Checked over all sources together, before anything of this denomination is planned: 2
        // fixed stamps and 3 rate stamps cover a line that takes 5, though neither does alone.
        if (whole && left < count)
            throw Error(
                QCoreApplication::translate("StampUse",
                                            "Not enough stamps of %1 in %2: %3 left, and the line "
                                            "takes %4; nothing was used")
                    .arg(money(denomination), className(request.Country, request.Deductible))
                    .arg(left)
                    .arg(count));
        // Draws from the sources in turn until the count is met. For 5 stamps from sources holding
        // 2, 1 and 4, it takes 2, 1 and 2, and `wanted` goes 5, 3, 2, 0. Without `whole` it may
        // end above 0, and the shortfall is simply not in the result.
        std::int32_t wanted = count;
        for (const Source& source : sources) {
            const std::int32_t n = std::min(wanted, source.onHand);
            // A source that is empty, or not reached because the count is already met, gets no
            // entry, so every entry has a positive count. The name stays null for a fixed kind,
            // which is how later steps tell the two sorts apart.
            if (n > 0)
                taken.push_back({source.ID, denomination, n, source.name});
            wanted -= n;
        }
    }
    return taken;
}

// Takes the line's kinds from a class that holds rate kinds, as planned.
std::vector<KindTaken> takeWithRateKinds(Connection& connection, const rates::RateTable& table,
                                         const StampUse& request, const QList<RateKind>& rated,
                                         QDate on) {
    // Planned with `whole`, so either the plan covers the entire line or an error is thrown before
    // any count is changed.
    const std::vector<KindTaken> taken =
        planWithRateKinds(connection, table, request, rated, on, true);
    // Goes by row ID, since the plan has already settled which row gives how many. The condition
    // on OnHand tests the count again at the moment of the change and keeps it from going below
    // zero.
    Query take(QStringLiteral("qTakeFromKind"), &connection,
               {QStringLiteral("update Stamps set OnHand = OnHand - :Taken"),
                QStringLiteral("where ID = :ID and OnHand >= :Taken")});
    for (const KindTaken& t : taken) {
        take.ParamByName(QStringLiteral("ID")).setAsLargeInt(t.StampID);
        take.ParamByName(QStringLiteral("Taken")).setAsInteger(t.Taken);
        take.ExecSQL();
        // No row changed means that the kind is gone or holds fewer than planned. Throwing here
        // leaves the caller's transaction uncommitted, including the kinds already taken in this
        // loop.
        if (take.RowsAffected() != 1)
            throw Error(QCoreApplication::translate(
                            "StampUse", "The stock of %1 changed during the use; nothing was used")
                            .arg(money(t.Denomination)));
    }
    return taken;
}

// One row for each source drawn on, so one denomination of the line may give several. These rows
// let putBack return each stamp to its own kind, even after a rate kind's value has moved. Needs
// the ID of the use, so the use is recorded first.
void recordKindsTaken(Connection& connection, std::int64_t useID,
                      const std::vector<KindTaken>& taken) {
    Query record(QStringLiteral("qRecordKindTaken"), &connection,
                 {QStringLiteral("insert into StampUseKinds (UseID, StampID, Denomination, Taken, "
                                 "Name)"),
                  QStringLiteral("values (:UseID, :StampID, :Denomination, :Taken, :Name)")});
    for (const KindTaken& t : taken) {
        record.ParamByName(QStringLiteral("UseID")).setAsLargeInt(useID);
        record.ParamByName(QStringLiteral("StampID")).setAsLargeInt(t.StampID);
        record.ParamByName(QStringLiteral("Denomination")).setAsCurrency(t.Denomination);
        record.ParamByName(QStringLiteral("Taken")).setAsInteger(t.Taken);
        // Null in the table marks a fixed kind, as the null string does in memory; rateStampsTaken
        // selects on it.
        if (t.Name.isNull())
            record.ParamByName(QStringLiteral("Name")).setNull();
        else
            record.ParamByName(QStringLiteral("Name")).setAsString(t.Name);
        record.ExecSQL();
    }
}

// Reads the current row without moving the query. The name is set only where the column holds one,
// so a fixed kind keeps the null string it started with.
KindTaken readKindTaken(const Query& q) {
    KindTaken t;
    t.StampID = q.FieldByName(QStringLiteral("StampID")).value().toLongLong();
    t.Denomination = q.FieldByName(QStringLiteral("Denomination")).AsCurrency();
    t.Taken = q.FieldByName(QStringLiteral("Taken")).AsInteger();
    if (const platform::Field name = q.FieldByName(QStringLiteral("Name")); !name.IsNull())
        t.Name = name.AsString();
    return t;
}

} // namespace

// Empty for a use from a class that held no rate kinds, since such a use records no rows here, and
// empty where the table does not exist. putBack takes an empty result as the sign to go by the
// use's denominations instead.
std::vector<KindTaken> kindsTaken(Connection& connection, std::int64_t useID) {
    std::vector<KindTaken> taken;
    if (!connection.tableExists(kUseKinds))
        return taken;
    Query q(QStringLiteral("qGetKindsTaken"), &connection,
            {QStringLiteral("select StampID, Denomination, Taken, Name from StampUseKinds"),
             QStringLiteral("where UseID = :UseID order by StampID")});
    q.ParamByName(QStringLiteral("UseID")).setAsLargeInt(useID);
    q.Open();
    for (; !q.Eof(); q.Next())
        taken.push_back(readKindTaken(q));
    q.Close();
    return taken;
}

// Reads the rate stamps of all uses in one query, keyed by the use's ID. A use that took only
// fixed kinds has no entry, so a caller has to expect the key to be absent. Undone uses are
// included.
std::map<std::int64_t, std::vector<KindTaken>> rateStampsTaken(Connection& connection) {
    std::map<std::int64_t, std::vector<KindTaken>> taken;
    if (!connection.tableExists(kUseKinds))
        return taken;
    Query q(QStringLiteral("qGetRateStampsTaken"), &connection,
            {QStringLiteral("select UseID, StampID, Denomination, Taken, Name from StampUseKinds"),
             QStringLiteral("where Name is not null order by UseID, StampID")});
    q.Open();
    for (; !q.Eof(); q.Next())
        taken[q.FieldByName(QStringLiteral("UseID")).value().toLongLong()].push_back(
            readKindTaken(q));
    q.Close();
    return taken;
}

// For a single question: sets up its own rates. A caller with several uses to ask about can share
// one OperationRates through the other overload.
std::vector<KindTaken> rateStampsToTake(Connection& connection, const StampUse& use, QDate on) {
    OperationRates rates(connection);
    return rateStampsToTake(connection, rates, use, on);
}

// A preview of what useStamps would draw from rate kinds; it changes nothing. Planned without
// `whole`, so a shortage or a doubled denomination does not throw here but shows up when the
// stamps are really taken. A class without rate kinds is answered before the rate table is asked
// for.
std::vector<KindTaken> rateStampsToTake(Connection& connection, OperationRates& rates,
                                        const StampUse& use, QDate on) {
    const QList<RateKind> rated = rateKinds(connection, use.Country, use.Deductible);
    if (rated.isEmpty())
        return {};
    std::vector<KindTaken> taken =
        planWithRateKinds(connection, rates.table(), use, rated, on, false);
    // The fixed kinds have to be in the plan, because they are used up first, and are dropped only
    // afterwards. For a line taking 3 with 2 in the fixed kind, the result is 1 rate stamp, not 3.
    taken.erase(std::remove_if(taken.begin(), taken.end(),
                               [](const KindTaken& t) { return t.Name.isNull(); }),
                taken.end());
    return taken;
}

// The readers of the history ask this before their first query, so that a database without the
// table counts as one without uses.
bool hasStampUses(Connection& connection) {
    return connection.tableExists(kTable);
}

// Reads the current row of a query made by selectUses. The time is ISO text that takeAndRecord
// wrote in UTC. The ID is read ahead of the kinds because readKinds names it when the text cannot
// be read, in which case this throws.
StampUse readUse(const Query& q) {
    StampUse use;
    use.ID = q.FieldByName(QStringLiteral("ID")).value().toLongLong();
    use.UsedAt = QDateTime::fromString(q.FieldByName(QStringLiteral("UsedAt")).AsString(),
                                       Qt::ISODateWithMs);
    use.Country = q.FieldByName(QStringLiteral("Country")).AsString();
    use.Deductible = q.FieldByName(QStringLiteral("Deductible")).AsBoolean();
    use.Amount = q.FieldByName(QStringLiteral("Amount")).AsCurrency();
    use.Line = q.FieldByName(QStringLiteral("Line")).AsString();
    use.Kinds = readKinds(q.FieldByName(QStringLiteral("Kinds")).AsString(), use.ID);
    use.Undone = q.FieldByName(QStringLiteral("Undone")).AsBoolean();
    return use;
}

// Puts a kind into the stock with its count and comment. A rate kind goes through addRateKind in a
// transaction opened here; a fixed kind is a single insert. An error from addRateKind leaves
// before the commit.
void restoreKind(Connection& connection, const StampKind& kind) {
    if (!kind.RateStamp.isNull()) {
        platform::Transaction t(connection);
        addRateKind(connection, kind.Country, kind.Deductible, kind.RateStamp, kind.OnHand,
                    kind.TheComment);
        t.commit();
        return;
    }
    Query q(QStringLiteral("qRestoreKind"), &connection,
            {QStringLiteral("insert into Stamps (Country, Deductible, Denomination, OnHand, "
                            "TheComment)"),
             QStringLiteral("values (:Country, :Deductible, :Denomination, :OnHand, "
                            ":TheComment)")});
    q.ParamByName(QStringLiteral("Country")).setAsString(kind.Country);
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(kind.Deductible);
    // An absent denomination, count or comment is written as null and not as 0 or empty text, so
    // that what was unset before is still unset afterwards.
    if (kind.Denomination)
        q.ParamByName(QStringLiteral("Denomination")).setAsCurrency(*kind.Denomination);
    else
        q.ParamByName(QStringLiteral("Denomination")).setNull();
    if (kind.OnHand)
        q.ParamByName(QStringLiteral("OnHand")).setAsInteger(*kind.OnHand);
    else
        q.ParamByName(QStringLiteral("OnHand")).setNull();
    if (kind.TheComment.isNull())
        q.ParamByName(QStringLiteral("TheComment")).setNull();
    else
        q.ParamByName(QStringLiteral("TheComment")).setAsString(kind.TheComment);
    q.ExecSQL();
}

// Rearranges the line by position, without parsing its numbers. In "2 stamps totalling ..." the
// first space is at 1 and " totalling " begins at 8, so the pieces are "2", the 6 characters
// "stamps", and " totalling ..." with its leading space.
QString useQuestion(const StampUse& use) {
    // "2 stamps totalling ..." becomes "2 Canada stamps, not deductible, totalling ...".
    const QString line = namedLine(use);
    const qsizetype count = line.indexOf(u' ');
    // The word of the search's line head, in the language the line was made in.
    const qsizetype totalling =
        line.indexOf(QCoreApplication::translate("StampUse", " totalling ",
                                                 "the word between the count and the total of "
                                                 "the search's line, \"%s totalling $%.2f:\""));
    // Falls back to quoting the whole line with its class when it does not have the expected
    // shape: no space, a space at the very start, or the word not found, which gives -1. A line
    // made in another language than the current one can end up here.
    if (count <= 0 || totalling <= count)
        return QCoreApplication::translate("StampUse", "Use %1 (%2)?")
            .arg(line, className(use.Country, use.Deductible));
    // There is no space before %5 because the last piece brings its own. Passing all the strings
    // to one arg call replaces them in a single pass, so a % sign inside the line is not taken for
    // a placeholder.
    return QCoreApplication::translate("StampUse", "Use %1 %2 %3, %4,%5?")
        .arg(line.left(count), use.Country, line.mid(count + 1, totalling - count - 1),
             use.Deductible ? QCoreApplication::translate("StampUse", "deductible")
                            : QCoreApplication::translate("StampUse", "not deductible"),
             line.mid(totalling));
}

namespace {

// Runs before the lock is taken, so a request that cannot be met in any stock holds nobody up.
void checkRequest(const StampUse& request) {
    if (request.Kinds.empty())
        throw Error(
            QCoreApplication::translate("StampUse", "Nothing to use: the line lists no stamps"));
    // A negative count would pass the `OnHand >= :Taken` test and add stamps to the stock instead
    // of taking them, and readKinds could not read back a count of zero or less.
    for (const auto& [denomination, count] : request.Kinds)
        if (count <= 0)
            throw Error(
                QCoreApplication::translate("StampUse", "Nothing to use: the line takes %1 of %2")
                    .arg(count)
                    .arg(money(denomination)));
}

// Takes the request's stamps and records it, inside the caller's transaction.
StampUse takeAndRecord(Connection& connection, OperationRates& rates, const StampUse& request,
                       QDate on, QList<RateKind>& ratedOut) {
    // Also handed out through `ratedOut`, so that the caller can revalue the same rows afterwards.
    // The counts in it are those from before this take.
    const QList<RateKind> rated = ratedOut =
        rateKinds(connection, request.Country, request.Deductible);
    // The kinds are taken and then revalued on the same rows.
    const std::vector<KindTaken> taken =
        rated.isEmpty() ? std::vector<KindTaken>{}
                        : takeWithRateKinds(connection, rates.table(), request, rated, on);
    // Only where that many are still on hand: another window or machine may
    // have used some since the search.
    Query take(QStringLiteral("qTakeStamps"), &connection,
               {QStringLiteral("update"), QStringLiteral("  Stamps"), QStringLiteral("set"),
                QStringLiteral("  OnHand = OnHand - :Taken"), QStringLiteral("where"),
                QStringLiteral("  Country      = :Country and"),
                QStringLiteral("  Deductible   = :Deductible and"),
                QStringLiteral("  Denomination = :Denomination and"),
                QStringLiteral("  OnHand >= :Taken")});
    // Runs over nothing when the class holds rate kinds, because takeWithRateKinds has then
    // already taken the whole line; going through the kinds again would take the stamps twice.
    for (const auto& [denomination, count] : rated.isEmpty() ? request.Kinds : Combination{}) {
        bindKind(take, request.Country, request.Deductible, denomination);
        take.ParamByName(QStringLiteral("Taken")).setAsInteger(count);
        take.ExecSQL();
        // One changed row is a completed take. Any other number ends in an error below, which
        // keeps the changes of this loop from being committed.
        if (take.RowsAffected() == 1)
            continue;
        // Read only to choose the message: several rows mean a doubled denomination, otherwise
        // there are too few stamps.
        const QList<std::int32_t> left =
            onHand(connection, request.Country, request.Deductible, denomination);
        if (left.size() > 1)
            throw twice(request.Country, request.Deductible, denomination, int(left.size()));
        // value(0, 0) gives 0 where no row holds the kind, so a denomination the class does not
        // have reads as "0 left".
        throw Error(QCoreApplication::translate(
                        "StampUse", "Not enough stamps of %1 in %2: %3 left, and the line takes "
                                    "%4; nothing was used")
                        .arg(money(denomination), className(request.Country, request.Deductible))
                        .arg(left.value(0, 0))
                        .arg(count));
    }

    // Starts from the request, so the line, amount, kinds, note and spend-first count are carried
    // over; the time, the undone mark and the ID are set here.
    StampUse use = request;
    use.UsedAt = QDateTime::currentDateTimeUtc();
    use.Undone = false;
    // The insert returns the new ID, so it is opened and read like a query instead of being run
    // with ExecSQL.
    Query record(QStringLiteral("qRecordUse"), &connection,
                 {QStringLiteral("insert into StampUses"),
                  QStringLiteral("  (UsedAt, Country, Deductible, Amount, Line, Kinds, Undone)"),
                  QStringLiteral("values"),
                  QStringLiteral("  (:UsedAt, :Country, :Deductible, :Amount, :Line, :Kinds, "
                                 ":Undone)"),
                  QStringLiteral("returning ID")});
    record.ParamByName(QStringLiteral("UsedAt"))
        .setAsString(use.UsedAt.toString(Qt::ISODateWithMs));
    record.ParamByName(QStringLiteral("Country")).setAsString(use.Country);
    record.ParamByName(QStringLiteral("Deductible")).setAsBoolean(use.Deductible);
    record.ParamByName(QStringLiteral("Amount")).setAsCurrency(use.Amount);
    record.ParamByName(QStringLiteral("Line")).setAsString(use.Line);
    record.ParamByName(QStringLiteral("Kinds")).setAsString(kindsText(use.Kinds));
    record.ParamByName(QStringLiteral("Undone")).setAsBoolean(false);
    record.Open();
    use.ID = record.FieldByName(QStringLiteral("ID")).value().toLongLong();
    record.Close();
    // The note, the spend-first count and the kinds taken all hang on the ID just returned, so
    // they can only follow the insert. They share its transaction, so none is kept without the use
    // itself.
    recordUseNote(connection, use.ID, use.Note);
    recordSpentFirst(connection, use.ID, use.SpentFirst);
    // Nothing is written for a class without rate kinds; its undo goes by denomination.
    if (!taken.empty())
        recordKindsTaken(connection, use.ID, taken);
    return use;
}

// A use of today's stamps is when their stored values follow the rates.
void followRates(Connection& connection, OperationRates& rates, const StampUse& request,
                 const QList<RateKind>& rated, QDate on) {
    // Does nothing for a class without rate kinds. An invalid date means today, as it does in
    // planWithRateKinds; a use priced on any other day leaves the stored values alone, because
    // they would be moved to the rates of the wrong day.
    if (!rated.isEmpty() && (!on.isValid() || on == QDate::currentDate()))
        revalueRateKinds(connection, request.Country, request.Deductible, rated, rates.table());
}

const QString kGroups = QStringLiteral("stampusegroups");

// The uses taken together with the use `id`, itself included, oldest first;
// just `id` where it was taken alone.
std::vector<std::int64_t> groupOf(Connection& connection, std::int64_t id) {
    // The inner select finds the group of the use, the outer one everything in that group. If uses
    // 7, 8 and 9 were taken together, all have GroupID 7, and asking for 8 gives 7, 8, 9.
    std::vector<std::int64_t> ids;
    if (connection.tableExists(kGroups)) {
        Query q(QStringLiteral("qGetUseGroup"), &connection,
                {QStringLiteral("select UseID from StampUseGroups"),
                 QStringLiteral("where GroupID in (select GroupID from StampUseGroups "
                                "where UseID = :ID)"),
                 QStringLiteral("order by UseID")});
        q.ParamByName(QStringLiteral("ID")).setAsLargeInt(id);
        q.Open();
        for (; !q.Eof(); q.Next())
            ids.push_back(q.FieldByName(QStringLiteral("UseID")).value().toLongLong());
        q.Close();
    }
    // A use taken alone has no row in the table, so callers still get a list of one and need no
    // case for an empty one.
    if (ids.empty())
        ids.push_back(id);
    return ids;
}

} // namespace

// For a single use; the overload below lets a caller share one OperationRates over several.
StampUse useStamps(Connection& connection, const StampUse& request, QDate on) {
    OperationRates rates(connection);
    return useStamps(connection, rates, request, on);
}

// Checks the request, locks, takes and records, revalues, then commits. Any error on the way
// leaves before the commit, so stock and history change together or not at all. Returns the use as
// recorded, with its new ID and time.
StampUse useStamps(Connection& connection, OperationRates& rates, const StampUse& request,
                   QDate on) {
    checkRequest(request);
    // Under the lock of uses, so that the counts read are the counts
    // changed; a search copies the class in one statement, never half changed.
    platform::SearchLock transaction(connection, platform::SearchLock::WithTransaction);
    // Filled by takeAndRecord and passed on to followRates, which saves reading the rate kinds a
    // second time.
    QList<RateKind> rated;
    StampUse use = takeAndRecord(connection, rates, request, on, rated);
    // After the take, so the stamps are drawn at the values the plan worked out and the stored
    // values move only afterwards.
    followRates(connection, rates, request, rated, on);
    transaction.commit();
    return use;
}

// Takes several lines as one step: if the third cannot be met, the first two are not kept either.
// Each line still becomes a use of its own in the history, in the order given, and the group rows
// tie them together for the undo.
std::vector<StampUse> useStampsTogether(Connection& connection,
                                        const std::vector<StampUse>& requests, QDate on) {
    if (requests.empty())
        throw Error(
            QCoreApplication::translate("StampUse", "Nothing to use: the line lists no stamps"));
    // All requests are checked before the lock and the first take, so a bad one at the end costs
    // no work on those before it.
    for (const StampUse& request : requests)
        checkRequest(request);
    OperationRates rates(connection);
    platform::SearchLock transaction(connection, platform::SearchLock::WithTransaction);
    std::vector<StampUse> uses;
    QList<RateKind> rated;
    // Each take reads the rate kinds' counts as the takes before it left them.
    for (const StampUse& request : requests)
        uses.push_back(takeAndRecord(connection, rates, request, on, rated));
    // A single request is recorded as a plain use, without a group. Otherwise the first use's ID
    // serves as the group's: uses 7, 8 and 9 are stored as (7, 7), (8, 7) and (9, 7), the first
    // included, so that groupOf finds all of them from any one.
    if (uses.size() > 1) {
        Query record(QStringLiteral("qRecordUseGroup"), &connection,
                     {QStringLiteral("insert into StampUseGroups (UseID, GroupID)"),
                      QStringLiteral("values (:UseID, :GroupID)")});
        for (const StampUse& use : uses) {
            record.ParamByName(QStringLiteral("UseID")).setAsLargeInt(use.ID);
            record.ParamByName(QStringLiteral("GroupID")).setAsLargeInt(uses.front().ID);
            record.ExecSQL();
        }
    }
    // Each class is revalued once, after the last take, however many requests it had: three
    // requests of which two share a class give two rounds. The rate kinds are read anew for it,
    // since `rated` now holds only those of the last request's class.
    std::vector<std::pair<QString, bool>> classes;
    for (const StampUse& request : requests) {
        const std::pair<QString, bool> c{request.Country, request.Deductible};
        if (std::find(classes.begin(), classes.end(), c) != classes.end())
            continue;
        classes.push_back(c);
        followRates(connection, rates, request, rateKinds(connection, c.first, c.second), on);
    }
    transaction.commit();
    return uses;
}

namespace {

// The use as one with the uses taken together with it, none undone: their
// amounts and kinds summed, their lines joined; the use itself where it was
// taken alone. `members` gets each of them.
StampUse withItsGroup(Connection& connection, const StampUse& use,
                      std::vector<StampUse>* members = nullptr) {
    // groupOf always lists the use itself, so fewer than two IDs means that it was taken alone.
    const std::vector<std::int64_t> group = groupOf(connection, use.ID);
    if (group.size() < 2) {
        if (members)
            members->push_back(use);
        return use;
    }
    // The ID, time, class and note remain those of `use`, even where the other members come from
    // another class. The result is therefore for showing; putting stamps back has to go by
    // `members`, each of which has its own class.
    StampUse whole = use;
    whole.Kinds.clear();
    whole.Amount = Currency();
    QStringList lines;
    for (const std::int64_t memberID : group) {
        // The use itself is already at hand; the others are read from the database.
        const std::optional<StampUse> member =
            memberID == use.ID ? std::optional(use) : findUse(connection, memberID);
        // A member undone before is left out of the sums and of `members`, so its stamps are not
        // given back a second time.
        if (!member || member->Undone)
            continue;
        if (members)
            members->push_back(*member);
        lines << member->Line;
        // Added as raw integer units, so the sum is exact.
        whole.Amount = Currency::fromRaw(whole.Amount.raw() + member->Amount.raw());
        // Counts of the same denomination are merged: 1 x 0.85, 2 x 0.5 together with 3 x 0.5
        // gives 1 x 0.85, 5 x 0.5.
        for (const auto& [denomination, count] : member->Kinds) {
            auto same = std::find_if(whole.Kinds.begin(), whole.Kinds.end(),
                                     [&](const auto& k) { return k.first == denomination; });
            if (same != whole.Kinds.end())
                same->second += count;
            else
                whole.Kinds.emplace_back(denomination, count);
        }
    }
    // The operands are swapped so that the largest denomination comes first, as in the stored
    // text; merging appended new ones in the order they were met.
    std::sort(whole.Kinds.begin(), whole.Kinds.end(),
              [](const auto& x, const auto& y) { return y.first < x.first; });
    whole.Line = lines.join(QStringLiteral("; "));
    return whole;
}

} // namespace

// The use that undoUse would take back when called without an ID, found by the same two tests and
// merged with its group in the same way. Nothing when there is no such use.
std::optional<StampUse> latestUse(Connection& connection) {
    if (!hasStampUses(connection))
        return std::nullopt;
    std::optional<StampUse> latest = findUse(connection, std::nullopt);
    // findUse gives the highest ID not yet undone. If even that one is from before the
    // replacement, so are all the others, and there is no need to look further back.
    if (latest && latest->ID <= lastUseBeforeRecount(connection))
        return std::nullopt;
    if (latest)
        return withItsGroup(connection, *latest);
    return latest;
}

// Closes every use so far to undoing by noting the newest ID, which lastUseBeforeRecount then
// reads. It opens no transaction of its own, so whether the note and the new stock are kept
// together is up to the caller.
void endUndoAtReplace(Connection& connection) {
    if (!hasStampUses(connection))
        return;
    // Undone uses count too: the mark has to lie at or above every ID handed out so far.
    Query newest(QStringLiteral("qNewestUse"), &connection,
                 {QStringLiteral("select max(ID) as ID from StampUses")});
    newest.Open();
    const std::int64_t last = newest.FieldByName(QStringLiteral("ID")).value().toLongLong();
    newest.Close();
    // The maximum is null, read as 0, when the table is empty; with no uses there is nothing to
    // close and no row is written.
    if (last == 0)
        return;
    Query record(QStringLiteral("qRecordRecount"), &connection,
                 {QStringLiteral("insert into StampRecounts (ReplacedAt, LastUse)"),
                  QStringLiteral("values (:ReplacedAt, :LastUse)")});
    record.ParamByName(QStringLiteral("ReplacedAt"))
        .setAsString(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    record.ParamByName(QStringLiteral("LastUse")).setAsLargeInt(last);
    record.ExecSQL();
}

namespace {

// Adds back exactly what the use took and marks it undone, inside the
// caller's transaction.
void putBack(Connection& connection, const StampUse& use) {
    // Each stamp goes back into the kind it came from, whatever the rates
    // have done since; a kind deleted since is made again.
    std::vector<KindTaken> fromKinds = kindsTaken(connection, use.ID);
    // One set of rates for the whole use, passed to addRateKind for each rate kind that has to be
    // made again.
    OperationRates rates(connection);
    // Two ways back: by row where the kinds taken were recorded, by denomination where they were
    // not. In the first case this starts out empty and collects the fixed kinds whose row is no
    // longer found.
    Combination byDenomination = fromKinds.empty() ? use.Kinds : Combination{};
    Query giveKind(QStringLiteral("qPutBackToKind"), &connection,
                   {QStringLiteral("update Stamps set OnHand = coalesce(OnHand, 0) + :Taken"),
                    QStringLiteral("where ID = :ID and Country = :Country and "
                                   "Deductible = :Deductible")});
    for (const KindTaken& t : fromKinds) {
        // The row has to match in ID and class. One that has since moved to another class is
        // treated like a deleted one, so the stamps stay in the class they were used from.
        giveKind.ParamByName(QStringLiteral("ID")).setAsLargeInt(t.StampID);
        giveKind.ParamByName(QStringLiteral("Taken")).setAsInteger(t.Taken);
        giveKind.ParamByName(QStringLiteral("Country")).setAsString(use.Country);
        giveKind.ParamByName(QStringLiteral("Deductible")).setAsBoolean(use.Deductible);
        giveKind.ExecSQL();
        if (giveKind.RowsAffected() == 1)
            continue;
        // The row is gone. A fixed kind is fully described by its denomination, so it joins the
        // second way below. A rate kind is looked up by name instead, because its worth may have
        // changed since the use.
        if (t.Name.isNull()) {
            byDenomination.emplace_back(t.Denomination, t.Taken);
        } else if (const auto kept =
                       classRateKind(connection, use.Country, use.Deductible, t.Name)) {
            // The class keeps its stamps of that name in another row since.
            giveKind.ParamByName(QStringLiteral("ID")).setAsLargeInt(kept->StampID);
            // Only the ID is bound anew; the count and the class are still those of this kind from
            // above.
            giveKind.ExecSQL();
        } else {
            // Made again with just the stamps put back as its count, and without a comment.
            addRateKind(connection, rates, use.Country, use.Deductible, t.Name, t.Taken, QString());
        }
    }
    // In SQL null plus a number is null, so without coalesce a kind with no count entered would
    // swallow the stamps put back.
    Query give(QStringLiteral("qPutBackStamps"), &connection,
               {QStringLiteral("update"), QStringLiteral("  Stamps"), QStringLiteral("set"),
                QStringLiteral("  OnHand = coalesce(OnHand, 0) + :Taken"), QStringLiteral("where"),
                QStringLiteral("  Country      = :Country and"),
                QStringLiteral("  Deductible   = :Deductible and"),
                QStringLiteral("  Denomination = :Denomination")});
    for (const auto& [denomination, count] : byDenomination) {
        bindKind(give, use.Country, use.Deductible, denomination);
        give.ParamByName(QStringLiteral("Taken")).setAsInteger(count);
        give.ExecSQL();
        // The update has by now added the stamps to each of the rows; the throw keeps that from
        // being committed.
        if (give.RowsAffected() > 1)
            throw twice(use.Country, use.Deductible, denomination, give.RowsAffected());
        if (give.RowsAffected() == 1)
            continue;
        // The kind was deleted since: the stamps put back make it a kind again.
        Query add(QStringLiteral("qAddBackKind"), &connection,
                  {QStringLiteral("insert into Stamps (Country, Deductible, Denomination, OnHand)"),
                   QStringLiteral("values (:Country, :Deductible, :Denomination, :Taken)")});
        // Reached when no row was changed. The new row starts with the stamps put back as its
        // whole count.
        bindKind(add, use.Country, use.Deductible, denomination);
        add.ParamByName(QStringLiteral("Taken")).setAsInteger(count);
        add.ExecSQL();
    }

    // The condition on Undone lets the mark be set once only. If the use is already marked, no row
    // changes and the error below also discards the stamps added above, which are in the same
    // transaction.
    Query mark(QStringLiteral("qMarkUndone"), &connection,
               {QStringLiteral("update StampUses set Undone = :Yes"),
                QStringLiteral("where ID = :ID and Undone = :No")});
    mark.ParamByName(QStringLiteral("Yes")).setAsBoolean(true);
    mark.ParamByName(QStringLiteral("ID")).setAsLargeInt(use.ID);
    mark.ParamByName(QStringLiteral("No")).setAsBoolean(false);
    mark.ExecSQL();
    if (mark.RowsAffected() != 1)
        throw Error(QCoreApplication::translate("StampUse",
                                                "Nothing to undo: that use was undone already"));
}

} // namespace

// Without an ID, undoes the newest use not yet undone; with one, that use, however many came after
// it. Either way its whole group goes back. Throws when there is nothing to undo, and returns what
// was undone merged into one use.
StampUse undoUse(Connection& connection, std::optional<std::int64_t> id) {
    // Under the lock of uses, so that the counts read are the counts
    // changed; a search copies the class in one statement, never half changed.
    platform::SearchLock transaction(connection, platform::SearchLock::WithTransaction);
    // Looked up under the lock, so the undone mark and the recount tested below belong to the same
    // state that putBack changes.
    const std::optional<StampUse> found =
        hasStampUses(connection) ? findUse(connection, id) : std::nullopt;
    if (!found) {
        if (id)
            throw Error(QCoreApplication::translate(
                            "StampUse", "Nothing to undo: the use %1 is not in the history")
                            .arg(*id));
        throw Error(nothingToUndo(connection));
    }
    const StampUse& use = *found;
    // Met only when an ID was given, since the search without one passes over undone uses.
    if (use.Undone)
        throw Error(QCoreApplication::translate("StampUse",
                                                "Nothing to undo: that use was undone already"));
    // The counts were replaced since: its stamps are counted in them or not,
    // and putting them back on top would count them twice.
    if (use.ID <= lastUseBeforeRecount(connection))
        throw Error(id ? replacedSince(*id) : nothingToUndo(connection));

    // A use taken with others (a batch of letters) goes back with them all.
    std::vector<StampUse> members;
    // `members` drives the actual return of the stamps; the merged use is what the caller gets to
    // show.
    StampUse undone = withItsGroup(connection, use, &members);
    // One at a time, because each member has its own class, its own recorded kinds and its own
    // mark.
    for (const StampUse& member : members)
        putBack(connection, member);
    transaction.commit();
    // Set by hand on the copy, which was read before putBack marked the rows.
    undone.Undone = true;
    return undone;
}

// Finds out why there is nothing to undo, in this order: the stock was replaced after the newest
// open use, no stamps were ever used, or every use is already undone. The first is tested ahead of
// the others because the history is not empty then either, and the last message would be wrong.
QString nothingToUndo(Connection& connection) {
    if (hasStampUses(connection)) {
        const std::optional<StampUse> latest = findUse(connection, std::nullopt);
        if (latest && latest->ID <= lastUseBeforeRecount(connection))
            return QCoreApplication::translate(
                "StampUse", "Nothing to undo: the stock was replaced by an import after the "
                            "latest use, which ends what can be undone; nothing changed");
    }
    // An empty history covers both a missing table and an empty one.
    return useHistory(connection).isEmpty()
               ? QCoreApplication::translate("StampUse",
                                             "Nothing to undo: no stamps have been used yet")
               : QCoreApplication::translate(
                     "StampUse", "Nothing to undo: every use of stamps was undone already");
}

// The counterpart of the replacement message above for a use asked for by its ID.
QString replacedSince(std::int64_t id) {
    return QCoreApplication::translate(
               "StampUse", "Cannot undo the use %1: the stock was replaced by an import since, "
                           "which ends what can be undone; nothing changed")
        .arg(id);
}

// All uses, newest first, undone ones included; empty without the table. A single use whose kinds
// cannot be read throws, so the caller gets the whole history or an error.
QList<StampUse> useHistory(Connection& connection) {
    QList<StampUse> uses;
    if (!hasStampUses(connection))
        return uses;
    Query q(QStringLiteral("qGetUses"), &connection, selectUses(QString(), false));
    q.Open();
    for (; !q.Eof(); q.Next())
        uses << readUse(q);
    q.Close();
    return uses;
}

// Six cells in a fixed order: time, class, amount, line, note, undone mark. historyLine counts on
// the first four being those always shown and on the last two being optional. The stored UTC time
// is turned into local time here.
QStringList historyCells(const StampUse& use) {
    const QString when = use.UsedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Converted to floating point before the division, since dividing the raw integer would drop
    // the cents. The rounding to two places affects only the text.
    const QString amount = platform::Format(
        QStringLiteral("$%.2f"), {static_cast<long double>(use.Amount.raw()) / Currency::Scale},
        platform::FormatSettings::current());
    return {when,     className(use.Country, use.Deductible),
            amount,   stampsWithSpentFirst(namedLine(use), use.SpentFirst),
            use.Note, use.Undone ? QCoreApplication::translate("StampUse", "undone") : QString()};
}

QString historyLine(const StampUse& use) {
    const QStringList cells = historyCells(use);
    // The first four cells are always joined, the rest only where they hold something; a use with
    // no note that is not undone thus ends after its line, without trailing spaces.
    QString line = cells.mid(0, 4).join(QStringLiteral("  "));
    for (const QString& cell : cells.mid(4))
        if (!cell.isEmpty())
            line += QStringLiteral("  ") + cell;
    return line;
}

} // namespace chooser
