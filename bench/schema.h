// The schema and statements a benchmark runs: the program's own, or the
// earlier ones that totalled and cleared the whole table, without the index
// of the rows in use.
#pragma once

#include <QString>
#include <QStringList>

namespace bench {

enum class Schema {
    WholeTable, // no index StampsInUse; qGetTotalsUsed sums over, and
                // qZeroStampsUsed writes, every row
    Program,    // the statements and schema as the program has them
};

QString schemaName(Schema schema);

// qGetTotalsUsed over the whole table, as it was before the index.
QStringList wholeTableTotalsUsedText();
// qZeroStampsUsed writing every row, as it was before the index.
QStringList wholeTableZeroStampsUsedText();

} // namespace bench
