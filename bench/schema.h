// The schema and statements a benchmark runs: the program's own, or the
// proposed index that serves qGetTotalsUsed and qGetSolution from the rows
// of the trial combination only.
#pragma once

#include <QString>
#include <QStringList>

namespace bench {

enum class Schema { Program, Proposed };

// qGetTotalsUsed with the filter the index serves; its sums are unchanged,
// since the rows it leaves out add 0 to both.
QStringList proposedTotalsUsedText();
// Only the rows of the trial combination are in the index, so it stays as
// small as the combination whatever else the table holds.
QString proposedIndexSql();

} // namespace bench
