// A batch of letters as the household writes it: a CSV file (or the Batch
// dialog's rows), a line per letter with its count and note, and each
// line's postage on a day from the household's rates.
//
// The columns, named by a header in any case and any order:
//   To, Weight      a letter: where it goes (Canada, USA or any other
//                   country) and its weight with its unit (30g, 1.5oz)
//   Size            letter (the default) or oversize
//   Booklet         true (the default) or false: false asks a letter within
//                   Canada for the single stamp's rate, not the booklet's
//   Nonmachinable   false (the default) or true: the USA's surcharge
//   Amount          in place of To and Weight: the postage itself, 0.01 to 100
//   Count           how many such letters, 1 (the default) to 10,000
//   Note            what the letters are for, kept with their use
// Booleans read as the inventory's do (true/false, t/f, 1/0, yes/no).
//
// Error contract: readBatch() and priceBatch() throw platform::Error whose
// message names the line ("line 3: ..."); nothing is read in part.
#pragma once

#include "batch_plan.h"
#include "currency.h"
#include "inventory.h"
#include "postage_rates.h"

#include <QDate>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace chooser {

struct BatchLine {
    int line = 0;                             // the line of the file, or the dialog's row, from 1
    std::optional<rates::Letter> letter;      // to, weight, size, booklet, nonmachinable
    std::optional<platform::Currency> amount; // in place of a letter
    std::int32_t count = 1;
    QString note;
};

// The columns a batch file may have, as its header spells them.
QStringList batchColumns();

// The batch a CSV file gives, a line per letter; the file must list one at least.
QList<BatchLine> readBatch(QIODevice& csv);
QList<BatchLine> readBatch(const QString& csv);
// One line from its cells by column (a column absent is an empty cell), as
// the file's line `line` would give it.
BatchLine readBatchLine(int line, const QStringList& columns,
                        const QList<inventory::CsvCell>& cells);

// Each line's postage on `on`, letters posted in `posting` ("Canada" or
// "USA"): a letter no rate prices is refused by its line.
std::vector<BatchLetter> priceBatch(const rates::RateTable& table, const QList<BatchLine>& lines,
                                    const QString& posting, QDate on);

// A line as the plan names it: "30g to USA" or "$1.24", with its note.
QString batchLineText(const BatchLine& line);

} // namespace chooser
