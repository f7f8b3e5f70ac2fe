// The SpendFirst column of the inventory's files.
#include "spend_first_file.h"

#include "boolean_text.h"
#include "household_choice.h"
#include "query.h"
#include "rate_kinds.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>

namespace chooser::inventory {

using platform::Connection;
using platform::Query;

// Carries the marks, rows of SpendFirst keyed by StampID, through the import of a CSV file and
// counts the marked stamps in a use. A cell's text becomes a mark or a refusal. Around a replace,
// the marks are taken out by country, deductibility and denomination, and given back by looking up
// the rows that then match. Both ways of marking end in the same insert, so they can overlap.
QString spendFirstColumn() {
    return QStringLiteral("SpendFirst");
}

std::optional<bool> spendFirstCell(const QString& text) {
    if (text.trimmed().isEmpty())
        return false;
    return platform::parseBooleanText(text);
}

QString spendFirstRefusal(const QString& text) {
    return QCoreApplication::translate("Inventory",
                                       "SpendFirst '%1' is not true/false, t/f, 1/0 or yes/no")
        .arg(text);
}

// The conflict clause makes marking a kind a second time do nothing, where a plain insert would
// fail on the duplicate.
void markImported(Connection& connection, std::int64_t stampID) {
    // Not SetSpendFirst, which is a transaction of its own.
    Query q(QStringLiteral("qImportSpendFirst"), &connection,
            {QStringLiteral("insert into SpendFirst (StampID) values (:ID)"),
             QStringLiteral("on conflict (StampID) do nothing")});
    q.ParamByName(QStringLiteral("ID")).setAsLargeInt(stampID);
    q.ExecSQL();
}

QList<KeptMark> takeMarksForReplace(Connection& connection) {
    QList<KeptMark> kept;
    if (SpendFirstKinds(connection).isEmpty())
        return kept;
    // A null denomination equals nothing in SQL, so the lookup that gives marks back could not
    // find such a kind again.
    Query q(QStringLiteral("qTakeMarks"), &connection,
            {QStringLiteral("select S.Country, S.Deductible, S.Denomination"),
             QStringLiteral("from SpendFirst F join Stamps S on S.ID = F.StampID"),
             QStringLiteral("where S.Denomination is not null")});
    q.OpenEach([&] {
        kept << KeptMark{q.FieldByName(QStringLiteral("Country")).AsString(),
                         q.FieldByName(QStringLiteral("Deductible")).AsBoolean(),
                         q.FieldByName(QStringLiteral("Denomination")).AsCurrency()};
    });
    return kept;
}

void giveMarksBack(Connection& connection, const QList<KeptMark>& kept) {
    if (kept.isEmpty())
        return;
    Query kinds(QStringLiteral("qGetMarkedKind"), &connection,
                {QStringLiteral("select ID from Stamps"),
                 QStringLiteral("where Country = :Country and Deductible = :Deductible and"),
                 QStringLiteral("  Denomination = :Denomination")});
    for (const KeptMark& mark : kept) {
        kinds.ParamByName(QStringLiteral("Country")).setAsString(mark.Country);
        kinds.ParamByName(QStringLiteral("Deductible")).setAsBoolean(mark.Deductible);
        kinds.ParamByName(QStringLiteral("Denomination")).setAsCurrency(mark.Denomination);
        // The IDs are gathered first, so the inserts begin only once the reading has ended. No
        // match drops the mark; several matches are all marked.
        QList<std::int64_t> ids;
        kinds.OpenEach(
            [&] { ids << kinds.FieldByName(QStringLiteral("ID")).value().toLongLong(); });
        for (const std::int64_t id : std::as_const(ids))
            markImported(connection, id);
    }
}

} // namespace chooser::inventory

namespace chooser {

// Say a use takes 5 stamps of 1.00, 2 of them from a marked rate kind. The first loop counts 2; if
// the fixed kind of 1.00 is marked too, the last adds 5 - 2 = 3, giving 5, otherwise 2 stands.
std::int32_t markedStampsIn(platform::Connection& connection, const StampUse& use,
                            const std::vector<KindTaken>& taken) {
    const QSet<int> marked = SpendFirstKinds(connection);
    if (marked.isEmpty())
        return 0;
    // The rate stamps the use takes, by their kind; the rest of each
    // denomination comes from the class's fixed kind of it.
    std::int32_t count = 0;
    std::map<qint64, std::int32_t> fromRateKinds;
    for (const KindTaken& t : taken) {
        if (t.Name.isNull())
            continue;
        // Unmarked rate stamps are summed as well, since they too reduce what the fixed kind
        // supplies.
        fromRateKinds[t.Denomination.raw()] += t.Taken;
        if (marked.contains(int(t.StampID)))
            count += t.Taken;
    }
    QSet<int> rated;
    // Rate kinds are kept out of the marked fixed denominations; otherwise a marked rate kind
    // would make the unmarked fixed stamps of its denomination count.
    for (const RateKind& kind : rateKinds(connection, use.Country, use.Deductible))
        rated.insert(int(kind.StampID));
    platform::Query q(QStringLiteral("qGetClassKinds"), &connection,
                      {QStringLiteral("select ID, Denomination from Stamps"),
                       QStringLiteral("where Country = :Country and Deductible = :Deductible and"),
                       QStringLiteral("  Denomination is not null")});
    q.ParamByName(QStringLiteral("Country")).setAsString(use.Country);
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(use.Deductible);
    QSet<qint64> markedFixed;
    q.OpenEach([&] {
        const int id = q.FieldByName(QStringLiteral("ID")).AsInteger();
        if (marked.contains(id) && !rated.contains(id))
            markedFixed.insert(q.FieldByName(QStringLiteral("Denomination")).AsCurrency().raw());
    });
    // A denomination without rate stamps reads as 0 from the map, so its whole count is added; the
    // floor of 0 keeps a larger rate count from lowering the result.
    for (const auto& [denomination, n] : use.Kinds)
        if (markedFixed.contains(denomination.raw()))
            count += std::max(0, n - fromRateKinds[denomination.raw()]);
    return count;
}

} // namespace chooser
