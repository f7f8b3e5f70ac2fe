// The ledger of uses: the note a use carries (its purpose or recipient), the
// face value of the stamps it took, the history as a table, and the yearly
// report of one class's postage by month, as text and CSV.
//
// Notes live in their own table StampUseNotes, keyed by the use's ID. A use
// without a note has no row there, and every use made before notes
// were kept shows none.
//
// Face value is what the stamps were worth as used: the sum of the use's
// recorded kinds, denomination times count. A rate stamp's kind is recorded
// at the rate in force on the day of the use, so it counts at that rate.
// An undone use is listed as undone and counts in no total.
//
// Error contract: every function that reads or writes the database throws
// platform::Error with the message the user reads.
#pragma once

#include "connection.h"
#include "currency.h"
#include "stamp_use.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace chooser {

// Whether the database keeps notes (one made before, opened only to read,
// has none).
bool hasUseNotes(platform::Connection& connection);

// Keeps the note of the use `id`, inside the use's own transaction; makes
// the table first where the database has none. An empty note keeps nothing.
void recordUseNote(platform::Connection& connection, std::int64_t id, const QString& note);

// The notes of the latest uses, most recent first, each once: what the use's
// question offers as the user types a note.
QStringList earlierNotes(platform::Connection& connection);

// What the stamps of a use were worth as used.
platform::Currency faceValue(const StampUse& use);
// "2 x $0.50, 1 x $0.85": the stamps a use took, a rate stamp by its name
// with its value as used, "4 x P ($1.24)".
QString stampsText(const StampUse& use);
// The use's line as the search gave it, its rate stamps named as stampsText
// names them: "4 stamps totalling $4.96: 4 x P ($1.24)".
QString namedLine(const StampUse& use);
// The day and time of a use as the household reads it: local time.
QDateTime localTime(const StampUse& use);

// Every use, newest first, each with its note and its rate stamps.
QList<StampUse> useLedger(platform::Connection& connection);

// Which uses a list shows: all of them, or those of a year (local time) and
// of a class, or those from a moment on.
struct LedgerFilter {
    std::optional<int> year;
    std::optional<QString> country; // with `deductible`, the class
    bool deductible = false;
    std::optional<QDateTime> since; // uses at this moment or after it
    bool accepts(const StampUse& use) const;
};
QList<StampUse> filtered(const QList<StampUse>& uses, const LedgerFilter& filter);

// Hands `each` the uses the filter accepts, each with its note, one at a
// time as they are read: only those are read (through the index on their
// time and the class), and none is kept. `each` runs no statement of its
// own on the connection (a server streaming the rows has the session).
enum class LedgerOrder { NewestFirst, OldestFirst };
void forEachUse(platform::Connection& connection, const LedgerFilter& filter, LedgerOrder order,
                const std::function<void(const StampUse&)>& each);

// The years that have uses, newest first.
QList<int> yearsOf(const QList<StampUse>& uses);
// The same as stored, and the classes that have uses (country and
// deductible), read without the uses themselves.
QList<int> ledgerYears(platform::Connection& connection);
QList<std::pair<QString, bool>> ledgerClasses(platform::Connection& connection);

// The history as CSV: a header and a line per use, in the order given; a
// note that begins as a spreadsheet's formula does is written as text (see
// platform::spreadsheetCell).
QString historyCsv(const QList<StampUse>& uses);
// Its header line, and the line of one use, for a history written as it is read.
QString historyCsvHeading();
QString historyCsvLine(const StampUse& use);

// One class's uses in a year, by month.
struct MonthTotal {
    int uses = 0; // not undone
    platform::Currency amount;
    platform::Currency faceValue;
};
struct YearReport {
    int year = 0;
    QString country;
    bool deductible = false;
    QList<StampUse> uses; // oldest first, undone ones included (see keepUses)
    int listed = 0;       // how many uses it lists, undone ones included
    std::array<MonthTotal, 12> months{};
    MonthTotal total;
    LedgerFilter filter() const;
};
// Without `keepUses` the uses are counted and totalled as they are read, and
// not kept: forEachReportUse reads them again for a listing of any length.
YearReport yearReport(platform::Connection& connection, int year, const QString& country,
                      bool deductible, bool keepUses = true);
// The same from uses read already.
YearReport yearReport(const QList<StampUse>& uses, int year, const QString& country,
                      bool deductible);
// The report's uses in its order, oldest first, one at a time.
void forEachReportUse(platform::Connection& connection, const YearReport& report,
                      const std::function<void(const StampUse&)>& each);

// A month's name as the report writes it: "January".
QString monthName(int month);
// The report's title: "Postage used in 2026: Canada, deductible".
QString reportTitle(const YearReport& report);
// The line that says what face value is.
QString faceValueNote();
// The report as the tool prints it.
QString reportText(const YearReport& report);
// Its parts: what comes before the uses (the title through the months and
// the heading of the list), and the line of each use.
QString reportTextHead(const YearReport& report);
QString reportTextLine(const StampUse& use);
// The report's uses as CSV, one table: the heading, and a line per use with
// its month.
QString reportCsv(const YearReport& report);
QString reportCsvHeading();
QString reportCsvLine(const StampUse& use);
// The months with their totals as CSV, the total of the year last.
QString reportMonthsCsv(const YearReport& report);

} // namespace chooser
