// The spend-first stamps a use took.
#include "spent_first.h"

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
