// The search's own copy of its class.
#include "search_copy.h"

#include "database_layout.h"
#include "query.h"

namespace chooser {

using platform::Connection;
using platform::Query;

SearchCopy::SearchCopy(Connection& connection, const std::vector<ClassRow>& rows,
                       const QSet<std::int64_t>& marked)
    : m_connection(connection) {
    // The columns of Stamps without their checks: the copy holds what the
    // table holds, a count an older table let through included.
    QStringList definitions;
    for (platform::Column column : schema::stampColumns()) {
        column.notNull = column.positive = column.nonNegative = false;
        if (column.type == platform::Column::Type::StrictInteger)
            column.type = platform::Column::Type::Integer;
        definitions << connection.columnDefinition(column);
    }
    const bool marks = !marked.isEmpty();
    if (marks)
        definitions << connection.columnDefinition(
            platform::Column(QStringLiteral("SpendFirst"), platform::Column::Type::Integer)
                .byDefault(0));
    connection.createPrivateTable(QStringLiteral("Stamps"), definitions.join(QStringLiteral(", ")));
    m_active = true;
    connection.execDirect(QStringLiteral(
        "create index StampsCopyClass on Stamps (Country, Deductible, Denomination)"));
    m_statements = 2;
    // The rows in use, for totalling the combination, where the class is too
    // large to read whole at every total. A small class is read whole as
    // cheaply, and without that index a server rewrites a trial count in
    // place instead of adding to an index at every write, which the search
    // would walk again at every later statement.
    if (rows.size() > kReadWhole) {
        connection.execDirect(QStringLiteral("create index StampsCopyInUse on Stamps "
                                             "(Denomination, NUsed) where NUsed <> 0 or NUsed "
                                             "is null"));
        ++m_statements;
    }
    Query insert(QStringLiteral("qCopyClassRow"), &connection,
                 {QStringLiteral("insert into Stamps (ID, Country, Deductible, Denomination, "
                                 "OnHand, NUsed, TheComment%1)")
                      .arg(marks ? QStringLiteral(", SpendFirst") : QString()),
                  QStringLiteral("values (:ID, :Country, :Deductible, :Denomination, :OnHand, "
                                 ":NUsed, :TheComment%1)")
                      .arg(marks ? QStringLiteral(", :SpendFirst") : QString())});
    // Sent without waiting where the engine can: what fails shows with the
    // search's first read.
    insert.setDeferred(true);
    for (const ClassRow& row : rows) {
        insert.ParamByName(QStringLiteral("ID")).setAsLargeInt(row.ID);
        insert.ParamByName(QStringLiteral("Country")).setAsString(row.Country);
        insert.ParamByName(QStringLiteral("Deductible")).setAsBoolean(row.Deductible);
        insert.ParamByName(QStringLiteral("Denomination")).setAsCurrency(row.Denomination);
        if (row.OnHand)
            insert.ParamByName(QStringLiteral("OnHand")).setAsInteger(*row.OnHand);
        else
            insert.ParamByName(QStringLiteral("OnHand")).setNull();
        insert.ParamByName(QStringLiteral("NUsed")).setAsInteger(row.NUsed);
        if (row.TheComment.isNull())
            insert.ParamByName(QStringLiteral("TheComment")).setNull();
        else
            insert.ParamByName(QStringLiteral("TheComment")).setAsString(row.TheComment);
        if (marks)
            insert.ParamByName(QStringLiteral("SpendFirst"))
                .setAsInteger(marked.contains(row.ID) ? 1 : 0);
        insert.ExecSQL();
        ++m_statements;
    }
    connection.privateTableFilled(QStringLiteral("Stamps"));
}

void SearchCopy::finish() {
    if (!m_active)
        return;
    m_active = false;
    m_connection.dropPrivateTable(QStringLiteral("Stamps"));
}

SearchCopy::~SearchCopy() {
    try {
        finish();
    } catch (...) {
        // Leaving by an error already: a lost session took the copy with it,
        // and one left behind otherwise is replaced by the next search's.
    }
}

} // namespace chooser
