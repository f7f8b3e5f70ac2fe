// The schema and statements a benchmark runs: the program's own; the
// earlier ones that totalled the whole table, without the index of the rows
// in use; or the program's with qZeroStampsUsed also filtered to that index.
#pragma once

#include <QString>
#include <QStringList>

namespace bench {

enum class Schema {
    WholeTable, // no index StampsInUse; qGetTotalsUsed sums over every row
    Program,    // the statements and schema as the program has them
    ZeroFilter, // + qZeroStampsUsed touching only the rows that are not 0
};

QString schemaName(Schema schema);

// qGetTotalsUsed over the whole table, as it was before the index.
QStringList wholeTableTotalsUsedText();
// qGetTotalsUsed over the rows the index holds; the same sums.
QStringList filteredTotalsUsedText();
// qZeroStampsUsed touching only the rows that are not 0 already: afterwards
// every row's NUsed is 0, as before, but the others are not written again.
QStringList proposedZeroStampsUsedText();
// The index of the rows whose NUsed is not 0 (or null), made when missing.
QString inUseIndexSql();

} // namespace bench
