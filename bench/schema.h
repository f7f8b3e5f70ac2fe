// The schema and statements a benchmark runs: the program's own, or with the
// proposed index, which serves qGetTotalsUsed, qGetSolution and (in the
// second proposal) qZeroStampsUsed from the rows of the trial combination
// only, so that rows that take no part in a search cost it nothing.
#pragma once

#include <QString>
#include <QStringList>

namespace bench {

enum class Schema {
    Program,     // the statements and schema as the program has them
    TotalsIndex, // + the index StampsInUse, and qGetTotalsUsed filtered to it
    ZeroIndex,   // + qZeroStampsUsed filtered to it as well
};

QString schemaName(Schema schema);

// qGetTotalsUsed with the filter the index serves; its sums are unchanged,
// since the rows it leaves out add 0 to both.
QStringList proposedTotalsUsedText();
// qZeroStampsUsed touching only the rows that are not 0 already: afterwards
// every row's NUsed is 0, as before, but the others are not written again.
QStringList proposedZeroStampsUsedText();
// Only the rows whose NUsed is not 0 are in the index, so it stays as small
// as the trial combination whatever else the table holds.
QString proposedIndexSql();

} // namespace bench
