// The spend-first stamps a use took.
#include "spent_first.h"

#include "household_choice.h"
#include "pluralize.h"
#include "query.h"
#include "schema.h"

#include <QCoreApplication>

namespace chooser {

using platform::Column;
using platform::Connection;
using platform::Query;

QList<Column> spentFirstColumns() {
    using Type = Column::Type;
    return {Column(QStringLiteral("UseID"), Type::Integer).required(),
            Column(QStringLiteral("Spent"), Type::StrictInteger).required().atLeastZero()};
}

QString spentFirstSchema(const Connection& connection) {
    QStringList definitions;
    for (const Column& column : spentFirstColumns())
        definitions << QStringLiteral("  ") + connection.columnDefinition(column);
    definitions << QStringLiteral("  unique (UseID)");
    return QStringLiteral("create table StampUseSpendFirst (\n%1\n)")
        .arg(definitions.join(QStringLiteral(",\n")));
}

bool hasSpentFirst(Connection& connection) {
    return connection.tableExists(QStringLiteral("stampusespendfirst"));
}

std::int32_t markedStampsIn(Connection& connection, const StampUse& use,
                            const std::vector<KindTaken>& taken) {
    const QSet<int> marked = SpendFirstKinds(connection);
    if (marked.isEmpty())
        return 0;
    std::int32_t count = 0;
    if (!taken.empty()) {
        for (const KindTaken& t : taken)
            if (marked.contains(int(t.StampID)))
                count += t.Taken;
        return count;
    }
    Query q(QStringLiteral("qGetClassKinds"), &connection,
            {QStringLiteral("select ID, Denomination from Stamps"),
             QStringLiteral("where Country = :Country and Deductible = :Deductible and"),
             QStringLiteral("  Denomination is not null")});
    q.ParamByName(QStringLiteral("Country")).setAsString(use.Country);
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(use.Deductible);
    QSet<qint64> markedDenominations;
    q.OpenEach([&] {
        if (marked.contains(q.FieldByName(QStringLiteral("ID")).AsInteger()))
            markedDenominations.insert(
                q.FieldByName(QStringLiteral("Denomination")).AsCurrency().raw());
    });
    for (const auto& [denomination, n] : use.Kinds)
        if (markedDenominations.contains(denomination.raw()))
            count += n;
    return count;
}

void recordSpentFirst(Connection& connection, std::int64_t id, std::int32_t count) {
    if (count <= 0)
        return;
    if (!hasSpentFirst(connection))
        connection.execDirect(spentFirstSchema(connection));
    Query q(QStringLiteral("qRecordSpentFirst"), &connection,
            {QStringLiteral("insert into StampUseSpendFirst (UseID, Spent)"),
             QStringLiteral("values (:UseID, :Spent)")});
    q.ParamByName(QStringLiteral("UseID")).setAsLargeInt(id);
    q.ParamByName(QStringLiteral("Spent")).setAsInteger(count);
    q.ExecSQL();
}

QString spentFirstText(std::int32_t count) {
    if (count <= 0)
        return QString();
    return myutils::CountPhrase(count,
                                QT_TRANSLATE_N_NOOP("CountPhrase", "%n spend-first stamp(s)"),
                                QStringLiteral("spend-first stamp"));
}

QString stampsWithSpentFirst(const QString& stamps, std::int32_t count) {
    if (count <= 0)
        return stamps;
    return QCoreApplication::translate("SpendFirst", "%1 (%2)").arg(stamps, spentFirstText(count));
}

QString withSpentFirst(const QString& question, std::int32_t count) {
    if (count <= 0)
        return question;
    return QCoreApplication::translate("SpendFirst", "%1\nIt spends %2.")
        .arg(question, spentFirstText(count));
}

} // namespace chooser
