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

bool hasSpentFirst(Connection& connection) {
    return connection.tableExists(QStringLiteral("stampusespendfirst"));
}

void recordSpentFirst(Connection& connection, std::int64_t id, std::int32_t count) {
    if (count <= 0)
        return;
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
