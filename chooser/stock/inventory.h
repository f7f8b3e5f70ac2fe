// Setting up and maintaining the inventory: the tables, sample stock, CSV
// import and export, and the rule check. Used by the command-line tool and
// the tests; the program takes from here only the description of its tables
// and the bringing of a database up to date.
#pragma once

#include "connection.h"
#include "database_layout.h"
#include "schema.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>

namespace chooser::inventory {

// Tells the connection what the columns of Stamps and StampUses accept, so
// that the message of a refused value says it and the editable result set
// gives each column its kind.
void describeTables(platform::Connection& connection);

// Creates every table of the current layout (database_layout.h): Stamps with
// its row key, defaults, checks and the unique index on the stamp class and
// denomination, the tables of uses, PostageRates with the shipped rows, the
// levels and rate stamps. Throws DatabaseError.
void createSchema(platform::Connection& connection);

// Brings a database opened for writing to the current layout, a
// PostageRates it makes filled with the shipped rows; refuses one of a
// newer layout and changes nothing then.
schema::Upgrade bringUpToDate(platform::Connection& connection);

// A small, realistic Canadian and US stock, as CSV.
QString sampleCsv();

// Imports CSV text in one transaction. The header names columns among
// Country, Deductible, Denomination, OnHand and TheComment. An unquoted empty
// cell is null, a quoted one ("") an empty text. With `replace` every existing
// row goes first. A comment that export marked as text for a spreadsheet (a
// leading ') reads as it was typed. Throws Error("line N: ...") and imports
// nothing on a bad row.
// Returns the number of rows imported.
//
// The device is read as a stream, a line at a time and each row inserted as
// it ends, so that memory stays small whatever the file's size. Its bytes must
// be UTF-8: a line that is not is refused with its number.
int importCsv(platform::Connection& connection, QIODevice& csv, bool replace);
int importCsv(platform::Connection& connection, const QString& csv, bool replace);

// The whole table as CSV, ordered by class and denomination, with the header
// Country,Deductible,Denomination,OnHand,TheComment; a denomination has at
// least two decimals. Written to `out` row by row as the rows are read, so
// that memory stays small whatever the table's size; throws Error when `out`
// cannot be written. A comment that begins as a spreadsheet's formula does
// is written as text (see platform::spreadsheetCell), which import reads
// back as it was. `toTerminal` shows control characters as \x1b.
void exportCsv(platform::Connection& connection, QIODevice& out, bool toTerminal = false);
QString exportCsv(platform::Connection& connection);

// What breaks the inventory's rules, one line a problem; empty when all is
// well. The rows are read one at a time and each problem goes to `report` as
// it is found; the count of problems is returned.
int check(platform::Connection& connection, const std::function<void(const QString&)>& report);
QStringList check(platform::Connection& connection);

// Splits CSV text into rows of cells; a cell that was quoted keeps a marker so
// that "" and an empty cell differ. Throws Error("line N: ...") on bad quoting.
struct CsvCell {
    QString text;
    bool quoted = false;
};
struct CsvRow {
    int line = 0; // the line the row starts on, from 1
    QList<CsvCell> cells;
};
QList<CsvRow> parseCsv(const QString& csv);
// The same from a device, read a line at a time as UTF-8 that must be valid
// (a line that is not is refused by its number); a byte-order mark that
// begins it is skipped. Each row goes to `row` as soon as it ends.
void readCsv(QIODevice& device, const std::function<void(CsvRow&)>& row);
// A cell as a refusal quotes it, '...': a line of a megabyte is not repeated
// whole, only its first 60 characters.
QString quotedCell(const QString& text);

} // namespace chooser::inventory
