// The ledger of uses: a use's note, kept beside it, on a database made with
// the notes' table and on one made before it; the ledger across an undo and
// a change of a stamp's value; the yearly report's totals by month; and
// `ombrix-cli use --note`, `history` and `report` as text, CSV and PDF (the
// PDF read back by its text).
#include "checks.h"
#include "cli_runner.h"
#include "error.h"
#include "inventory.h"
#include "ledger.h"
#include "report_pdf.h"
#include "shopping_list.h"
#include "stamp_use.h"
#include "test_database.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <ctime>

using chooser::Combination;
using chooser::StampUse;
using platform::Currency;
using testing::lines;
using testing::money;

namespace {

// A class's stock with enough of each kind for every use below. The
// deductible 0.99 stands for the same rate stamp as 0.92 after the rate
// went up: a use records each kind at its value on the day.
void addStock(testing::TestDatabase& db) {
    // Each kind starts at 20, more than the uses of planned() draw: 0.92 goes down by 4, 0.50 by
    // 2, 0.99 by 3 with one put back. ledgerAcrossAnUndo counts on this 20 when it expects 18 of
    // the 0.99 left.
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.92"), 20);
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.99"), 20);
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.10"), 20);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 20);
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.73"), 20);
}

// One use to be made and what it should look like afterwards. The amount is the postage asked for
// and the kinds are the stamps put on, so the two may differ in value.
struct Planned {
    // Without a zone or fraction; makeUses appends ".000Z" to it before it goes into the database.
    const char* when; // UTC, which the suite's time zone is
    const char* country;
    bool deductible;
    const char* amount;
    Combination kinds;
    // An empty string stands for a use without a note.
    const char* note;
    bool undo; // put back right after it is made
};

// Uses of three classes over two years, one of them undone.
const QList<Planned>& planned() {
    // Kept in order of time, so that the order of the IDs is also the order of the dates. The
    // first two uses lie an hour apart on either side of the new year, and the undone one shares
    // its month with one that counts, so a wrong year limit or a counted undone use shows up in a
    // total.
    static const QList<Planned> uses = {
        {"2025-12-31T23:30:00", "Canada", true, "0.92", {{money("0.92"), 1}}, "", false},
        {"2026-01-01T00:30:00", "Canada", true, "0.92", {{money("0.92"), 1}}, "Invoice 12", false},
        {"2026-01-20T12:00:00", "Canada", true, "1.84", {{money("0.92"), 2}}, "", false},
        {"2026-02-02T09:00:00", "Canada", false, "1.00", {{money("0.50"), 2}}, "Aunt", false},
        {"2026-02-03T09:00:00", "USA", true, "0.73", {{money("0.73"), 1}}, "", false},
        // Paid by overpaying: the face value is more than the amount.
        {"2026-03-05T12:00:00",
         "Canada",
         true,
         "1.00",
         {{money("0.99"), 1}, {money("0.10"), 1}},
         "Tax office, Ottawa",
         false},
        {"2026-03-06T12:00:00", "Canada", true, "0.99", {{money("0.99"), 1}}, "wrong", true},
        {"2026-07-01T12:00:00", "Canada", true, "0.99", {{money("0.99"), 1}}, "", false},
    };
    return uses;
}

// Builds the text kept with a use from its kinds. For 1 of 0.99 and 1 of 0.10 the count is 2 and
// the total 1.09, which gives "2 stamps totalling $1.09: 1 x $0.99, 1 x $0.10". It says "stamps"
// even for a single one, unlike the tool's own "1 stamp".
QString lineOf(const Combination& kinds) {
    int count = 0;
    std::int64_t total = 0;
    QStringList parts;
    for (const auto& [denomination, n] : kinds) {
        count += n;
        // Summed in the raw units of Currency and turned back at the end, so no rounding comes in.
        total += denomination.raw() * n;
        parts << QStringLiteral("%1 x $%2").arg(n).arg(denomination.toString(2));
    }
    return QStringLiteral("%1 stamps totalling $%2: %3")
        .arg(count)
        .arg(Currency::fromRaw(total).toString(2), parts.join(QStringLiteral(", ")));
}

void makeUses(testing::TestDatabase& db) {
    // Each use goes through useStamps, so the stock, the ledger's row and the note change together
    // as they do in the program. Inserting the rows directly, as storeUse does, would leave the
    // stock as it was.
    for (const Planned& p : planned()) {
        StampUse use;
        use.Country = QString::fromLatin1(p.country);
        use.Deductible = p.deductible;
        use.Amount = money(p.amount);
        use.Kinds = p.kinds;
        use.Line = lineOf(p.kinds);
        use.Note = QString::fromUtf8(p.note);
        const StampUse made = chooser::useStamps(db.admin(), use);
        // The use was made just now, so its time is moved to the planned one. The row is found by
        // the ID in the returned use; the `use` passed in was given none.
        db.exec(QStringLiteral("update StampUses set UsedAt = '%1.000Z' where ID = %2")
                    .arg(QString::fromLatin1(p.when))
                    .arg(made.ID));
        // Undone by ID and before the next use is made. The row stays in the ledger, marked as
        // undone, and its stamps go back to the stock.
        if (p.undo)
            chooser::undoUse(db.admin(), made.ID);
    }
}

using Cli = testing::Cli;
using Run = testing::CliRun;

// A use stored as a use would store it, at `when` (UTC), with its note.
void storeUse(testing::TestDatabase& db, const QString& when, const QString& country,
              bool deductible, const QString& kinds, const QString& note, bool undone = false) {
    // Written straight to the table: no stamp leaves the stock, and the amount and the line are
    // the same whatever the kinds say. That lets a test store many uses without stock for them, or
    // kinds that cannot be read. The texts go between single quotes as they are, so they must not
    // contain one.
    db.exec(QStringLiteral("insert into StampUses (UsedAt, Country, Deductible, Amount, Line, "
                           "Kinds, Undone) values ('%1.000Z', '%2', %3, 0.92, '1 stamp totalling "
                           "$0.92: 1 x $0.92', '%4', %5)")
                .arg(when, country, deductible ? QStringLiteral("true") : QStringLiteral("false"),
                     kinds, undone ? QStringLiteral("true") : QStringLiteral("false")));
    // The note belongs to the row with the highest ID, which is the one just inserted. An empty
    // note adds no row to StampUseNotes.
    if (!note.isEmpty())
        db.exec(QStringLiteral("insert into StampUseNotes (UseID, Note) select max(ID), '%1' from "
                               "StampUses")
                    .arg(note));
}

// The PDF's text as pdftotext lays it out, page by page, each line with its
// runs of spaces made one and the empty ones left out; empty when it fails.
QList<QStringList> pdfPages(const QString& pdftotext, const QString& pdf) {
    QProcess text;
    // -layout keeps the cells of a table's row on one line, which the comparisons of whole rows
    // need; the last "-" sends the text to standard output.
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A program that does not start, runs for over a minute or ends with an error gives an empty
    // list, so the caller fails on missing text or too few pages.
    if (!text.waitForFinished(60000) || text.exitCode() != 0)
        return {};
    QList<QStringList> pages;
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // one: "A\fB\f" gives "A", "B" and "". The check for an empty page below drops it, which keeps
    // the number of pages right.
    for (const QString& page : QString::fromUtf8(text.readAllStandardOutput()).split(u'\f')) {
        QStringList shown;
        for (const QString& line : page.split(u'\n'))
            if (const QString simple = line.simplified(); !simple.isEmpty())
                shown << simple;
        if (!shown.isEmpty())
            pages << shown;
    }
    return pages;
}

// Gives a null string when the file cannot be opened, so a file that was not written fails the
// comparison of its contents. Line ends come back as they are in the file, which is why callers
// that split into lines take out the '\r' first.
QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Each test that needs a database makes its own, so the tests can run alone or in another order.
// What they share is the locale and the time zone set by initTestCase.
class TestLedger : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // Qt Test calls the slot ending in _data first and then runs the test of the same name once
    // for each row it added; the names must stay paired.
    void ledgerAcrossAnUndo_data();
    void ledgerAcrossAnUndo();
    void reportTotalsByMonth_data();
    void reportTotalsByMonth();
    void csvKeepsTextWhole();

    // The column "engine" added here is the one the test fetches first, to skip itself where that
    // engine is not to be had.
    void cliNoteHistoryAndReport_data() { testing::engineColumn(); }
    void cliNoteHistoryAndReport();
    void cliReportFilesAndPdfText_data() { testing::engineColumn(); }
    void cliReportFilesAndPdfText();
    void cliReportRefusals_data();
    void cliReportRefusals();
    void pdfPagesKeepRowsWhole_data() { testing::engineColumn(); }
    void pdfPagesKeepRowsWhole();
    void readsOnlyTheYearAndClassAsked_data() { testing::engineColumn(); }
    void readsOnlyTheYearAndClassAsked();
    void undoneUseIsGrey();
};

void TestLedger::initTestCase() {
    // Fixes the language of this process, so that the results do not depend on the settings of the
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Months and years are the household's local ones: UTC here, for this
    // process and the tool's.
    qputenv("TZ", "UTC");
    // Makes the C library of this process take up the new TZ; a tool started later finds it in the
    // environment it inherits.
    tzset();
}

void TestLedger::ledgerAcrossAnUndo_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("madeBeforeNotes");
    // Two rows for each engine: the ledger must come out the same whether the notes' table was
    // there from the start or was added later.
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: made by init", qPrintable(e)) << e << false;
        QTest::addRow("%s: made before notes", qPrintable(e)) << e << true;
    }
}

void TestLedger::ledgerAcrossAnUndo() {
    QFETCH(QString, engine);
    QFETCH(bool, madeBeforeNotes);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    if (madeBeforeNotes) {
        // Without its table and its layout version the database looks like one made before notes
        // were kept. Both have to go: bringUpToDate is expected below to report a change.
        db.exec(QStringLiteral("drop table StampUseNotes"));
        db.forgetLayoutVersion();
        // A use without a note, as one made before notes were kept, adds no table.
        StampUse old;
        old.Country = QStringLiteral("Canada");
        old.Deductible = true;
        old.Amount = money("0.10");
        old.Kinds = {{money("0.10"), 1}};
        old.Line = lineOf(old.Kinds);
        // With no note to store, this use must work without the table and must not create it, as
        // the next check shows.
        chooser::useStamps(db.admin(), old);
        QVERIFY(!chooser::hasUseNotes(db.admin()));
        // The ledger must also be readable while the table is missing; the use then comes with an
        // empty note.
        QCOMPARE(chooser::useLedger(db.admin()).value(0).Note, QString());
        // Without an ID the newest use is undone. This puts the 0.10 stamp back, and the delete
        // that follows removes the row, since an undone use would still be listed and make the
        // ledger one longer than planned().
        chooser::undoUse(db.admin());
        db.exec(QStringLiteral("delete from StampUses"));
        // Opened to write, it gets the table for the notes to come.
        QVERIFY(chooser::inventory::bringUpToDate(db.admin()).changed());
    }
    // Has to come after the update above, because the planned uses carry notes and need the table.
    makeUses(db);
    QVERIFY(chooser::hasUseNotes(db.admin()));

    const QList<StampUse> ledger = chooser::useLedger(db.admin());
    // The undone use is counted too: eight planned uses give eight rows.
    QCOMPARE(ledger.size(), planned().size());
    // Newest first, each with its note, its face value and whether it was undone.
    QStringList got;
    // Each use is put into one text with its fields between bars, so a failed comparison shows the
    // whole row. A use without a note that was not undone ends in "||".
    for (const StampUse& use : ledger)
        got << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(chooser::localTime(use).toString(Qt::ISODate),
                        chooser::className(use.Country, use.Deductible), use.Amount.toString(2),
                        chooser::faceValue(use).toString(2), use.Note,
                        use.Undone ? QStringLiteral("undone") : QString());
    // The row of March 5 is the one where the amount and the face value differ: 1.00 was asked
    // for, and 0.99 + 0.10 = 1.09 was put on.
    QCOMPARE(got, QStringList({
                      "2026-07-01T12:00:00|Canada, deductible|0.99|0.99||",
                      "2026-03-06T12:00:00|Canada, deductible|0.99|0.99|wrong|undone",
                      "2026-03-05T12:00:00|Canada, deductible|1.00|1.09|Tax office, Ottawa|",
                      "2026-02-03T09:00:00|USA, deductible|0.73|0.73||",
                      "2026-02-02T09:00:00|Canada, not deductible|1.00|1.00|Aunt|",
                      "2026-01-20T12:00:00|Canada, deductible|1.84|1.84||",
                      "2026-01-01T00:30:00|Canada, deductible|0.92|0.92|Invoice 12|",
                      "2025-12-31T23:30:00|Canada, deductible|0.92|0.92||",
                  }));
    // The undone use's stamps are back: 20 - 1 (0.99 of March 5) - 1 (July).
    QVERIFY(db.onHand().contains(QStringLiteral("Canada/1/0.99=18")));
    // Undo of the newest takes it out of the totals, and keeps its note.
    chooser::undoUse(db.admin());
    // Read again, since the list fetched before the undo still holds the old state.
    const QList<StampUse> after = chooser::useLedger(db.admin());
    QVERIFY(after[0].Undone);
    // July is out now and the use of March 6 was out before, which leaves January 1, January 20
    // and March 5. The positions in the list stay the same, because undoing removes no row.
    QCOMPARE(chooser::yearReport(after, 2026, QStringLiteral("Canada"), true).total.uses, 3);
    QCOMPARE(after[1].Note, QStringLiteral("wrong"));
    // The history line shows the note.
    QVERIFY2(chooser::historyLine(after[2]).endsWith(QStringLiteral(
                 "$1.00  2 stamps totalling $1.09: 1 x $0.99, 1 x $0.10  Tax office, Ottawa")),
             qPrintable(chooser::historyLine(after[2])));
}

void TestLedger::reportTotalsByMonth_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("deductible");
    // "month:uses:amount:face value" of each month with uses, then the total.
    QTest::addColumn<QStringList>("months");
    // The number of uses listed, undone ones included, so it can be higher than the uses in the
    // total: 5 listed against 4 counted in the first row.
    QTest::addColumn<int>("listed");
    for (const QString& e : testing::engines()) {
        // Not the use half an hour before the year, nor the one undone (listed).
        QTest::addRow("%s: the deductible stock", qPrintable(e))
            << e << 2026 << QStringLiteral("Canada") << true
            << QStringList({"1:2:2.76:2.76", "3:1:1.00:1.09", "7:1:0.99:0.99", "total:4:4.75:4.84"})
            << 5;
        // The use at 23:30 on December 31 belongs here and the one at 00:30 an hour later does
        // not. This holds because local time is UTC in this suite.
        QTest::addRow("%s: the year before", qPrintable(e))
            << e << 2025 << QStringLiteral("Canada") << true
            << QStringList({"12:1:0.92:0.92", "total:1:0.92:0.92"}) << 1;
        QTest::addRow("%s: not deductible", qPrintable(e))
            << e << 2026 << QStringLiteral("Canada") << false
            << QStringList({"2:1:1.00:1.00", "total:1:1.00:1.00"}) << 1;
        QTest::addRow("%s: another country", qPrintable(e))
            << e << 2026 << QStringLiteral("USA") << true
            << QStringList({"2:1:0.73:0.73", "total:1:0.73:0.73"}) << 1;
        // A year with nothing in it still gives a report, with a total of zero and no uses.
        QTest::addRow("%s: a year without uses", qPrintable(e))
            << e << 2024 << QStringLiteral("Canada") << true << QStringList({"total:0:0.00:0.00"})
            << 0;
    }
}

void TestLedger::reportTotalsByMonth() {
    QFETCH(QString, engine);
    QFETCH(int, year);
    QFETCH(QString, country);
    QFETCH(bool, deductible);
    QFETCH(QStringList, months);
    QFETCH(int, listed);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    makeUses(db);
    // This form reads the uses from the database itself; ledgerAcrossAnUndo passes a list it has
    // already read.
    const chooser::YearReport report = chooser::yearReport(db.admin(), year, country, deductible);
    QStringList got;
    const auto entry = [](const QString& name, const chooser::MonthTotal& t) {
        return QStringLiteral("%1:%2:%3:%4")
            .arg(name)
            .arg(t.uses)
            .arg(t.amount.toString(2), t.faceValue.toString(2));
    };
    // The array starts at 0 for January, so month m is at m - 1. Months with no counted use are
    // left out here to keep the expected lists short.
    for (int m = 1; m <= 12; ++m)
        if (report.months[std::size_t(m - 1)].uses > 0)
            got << entry(QString::number(m), report.months[std::size_t(m - 1)]);
    // The total is added even when it is zero. For the deductible stock of 2026 it is 2.76 + 1.00
    // + 0.99 = 4.75, and as face value 2.76 + 1.09 + 0.99 = 4.84.
    got << entry(QStringLiteral("total"), report.total);
    QCOMPARE(got, months);
    // The length is checked first, because the loop below says nothing about a list with no use or
    // just one.
    QCOMPARE(int(report.uses.size()), listed);
    // Oldest first.
    for (qsizetype i = 1; i < report.uses.size(); ++i)
        QVERIFY(report.uses[i - 1].UsedAt <= report.uses[i].UsedAt);
}

// Text with a comma, a quote or a line break must stay one cell: the cell goes between quotes, and
// each quote inside it is doubled.
void TestLedger::csvKeepsTextWhole() {
    StampUse use;
    // Hour, minute and second below ten show that each is written with two digits, as 08:05:09.
    use.UsedAt = QDateTime(QDate(2026, 4, 1), QTime(8, 5, 9), Qt::UTC);
    use.Country = QStringLiteral("Canada");
    use.Deductible = true;
    use.Amount = money("1.00");
    // The line of the use is left unset here, so the Stamps cell and the face value of 1.09 have
    // to come from these kinds.
    use.Kinds = {{money("0.99"), 1}, {money("0.10"), 1}};
    // The break inside the note stays a bare "\n" in the output, while each record ends in "\r\n".
    use.Note = QStringLiteral("Smith, \"Ltd\"\nsecond line");
    use.Undone = true;
    QCOMPARE(chooser::historyCsv({use}),
             QStringLiteral("Date,Time,Country,Deductible,Amount,Stamps,Face value,Note,Undone\r\n"
                            "2026-04-01,08:05:09,Canada,true,1.00,\"1 x $0.99, 1 x $0.10\",1.09,"
                            "\"Smith, \"\"Ltd\"\"\nsecond line\",true\r\n"));
}

void TestLedger::cliNoteHistoryAndReport() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    // The stock has no small values, so 1.00 cannot be met exactly. The cheapest way over it is 2
    // x 0.92 = 1.84; 0.92 + 0.99 would be 1.91 and 2 x 0.99 would be 1.98.
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.92"), 10);
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.99"), 5);
    Cli cli(db.folder());
    // Makes a use through the tool and returns what it printed, or its error text if it failed, so
    // that a failed comparison shows the reason.
    const auto use = [&](const QString& amount, const QString& note) {
        QStringList args = {QStringLiteral("use"), QStringLiteral("--deductible"), amount};
        // A null note leaves the option out; an empty one that is not null would still be passed
        // on.
        if (!note.isNull())
            args << QStringLiteral("--note") << note;
        const Run r = cli(args);
        return r.exitCode == 0 ? r.out : r.err;
    };
    // The blanks around the note are there to be trimmed: the report below ends this use's line
    // with the note itself and no blank after it.
    QCOMPARE(use(QStringLiteral("0.92"), QStringLiteral("  Invoice 12, Acme Ltd ")),
             QStringLiteral("Used 1 stamp totalling $0.92: 1 x $0.92\n"));
    QCOMPARE(use(QStringLiteral("1.84"), QString()),
             QStringLiteral("Used 2 stamps totalling $1.84: 2 x $0.92\n"));
    QCOMPARE(use(QStringLiteral("1.00"), QStringLiteral("Tax return")),
             QStringLiteral("Used 2 stamps totalling $1.84: 2 x $0.92\n"));
    QCOMPARE(use(QStringLiteral("0.99"), QStringLiteral("wrong letter")),
             QStringLiteral("Used 1 stamp totalling $0.99: 1 x $0.99\n"));
    // Takes back the use just made, the one with the wrong note. Its row stays, so the next use
    // gets a new ID and both appear in the history.
    QCOMPARE(cli({QStringLiteral("undo")}).exitCode, 0);
    QCOMPARE(use(QStringLiteral("0.99"), QString()),
             QStringLiteral("Used 1 stamp totalling $0.99: 1 x $0.99\n"));
    // One time for each of the five uses, in the order they were made, the undone one being the
    // fourth.
    const QStringList when = {"2026-01-10T09:15:00", "2026-01-20T16:40:00", "2026-03-05T11:00:00",
                              "2026-03-06T10:00:00", "2026-07-01T14:30:00"};
    // Relies on the IDs of a new database running from 1 without gaps, so that the use with ID n
    // gets the time at n - 1.
    for (int id = 1; id <= when.size(); ++id)
        db.exec(QStringLiteral("update StampUses set UsedAt = '%1.000Z' where ID = %2")
                    .arg(when[id - 1])
                    .arg(id));

    Run r = cli({QStringLiteral("history")});
    QCOMPARE(r.exitCode, 0);
    // The history has the newest use first and shows seconds; the report further down has the
    // oldest first and shows minutes.
    QCOMPARE(lines(r.out),
             QStringList({"2026-07-01 14:30:00  Canada, deductible  $0.99  1 stamp totalling "
                          "$0.99: 1 x $0.99",
                          "2026-03-06 10:00:00  Canada, deductible  $0.99  1 stamp totalling "
                          "$0.99: 1 x $0.99  wrong letter  undone",
                          "2026-03-05 11:00:00  Canada, deductible  $1.00  2 stamps totalling "
                          "$1.84: 2 x $0.92  Tax return",
                          "2026-01-20 16:40:00  Canada, deductible  $1.84  2 stamps totalling "
                          "$1.84: 2 x $0.92",
                          "2026-01-10 09:15:00  Canada, deductible  $0.92  1 stamp totalling "
                          "$0.92: 1 x $0.92  Invoice 12, Acme Ltd"}));

    r = cli({QStringLiteral("report"), QStringLiteral("--year"), QStringLiteral("2026"),
             QStringLiteral("--deductible")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    // Here the months without uses are shown too. The total counts 4 of the 5 uses listed: 2.76 +
    // 1.00 + 0.99 = 4.75 as amount, and 2.76 + 1.84 + 0.99 = 5.59 as face value.
    QCOMPARE(r.out,
             QStringLiteral(
                 "Postage used in 2026: Canada, deductible\n"
                 "Face value is what the stamps were worth as used: rate stamps count at the "
                 "rate in force on the day of the use.\n"
                 "Undone uses are listed and count in no total.\n"
                 "\n"
                 "Month       Uses     Amount  Face value\n"
                 "January        2      $2.76       $2.76\n"
                 "February       0      $0.00       $0.00\n"
                 "March          1      $1.00       $1.84\n"
                 "April          0      $0.00       $0.00\n"
                 "May            0      $0.00       $0.00\n"
                 "June           0      $0.00       $0.00\n"
                 "July           1      $0.99       $0.99\n"
                 "August         0      $0.00       $0.00\n"
                 "September      0      $0.00       $0.00\n"
                 "October        0      $0.00       $0.00\n"
                 "November       0      $0.00       $0.00\n"
                 "December       0      $0.00       $0.00\n"
                 "Total          4      $4.75       $5.59\n"
                 "\n"
                 "Uses:\n"
                 "2026-01-10 09:15  $0.92  1 x $0.92  face value $0.92  Invoice 12, Acme Ltd\n"
                 "2026-01-20 16:40  $1.84  2 x $0.92  face value $1.84\n"
                 "2026-03-05 11:00  $1.00  2 x $0.92  face value $1.84  Tax return\n"
                 "2026-03-06 10:00  $0.99  1 x $0.99  face value $0.99  wrong letter  undone\n"
                 "2026-07-01 14:30  $0.99  1 x $0.99  face value $0.99\n"));
    // Another class, and another year: nothing of these.
    r = cli({QStringLiteral("report"), QStringLiteral("--year"), QStringLiteral("2026")});
    QCOMPARE(r.exitCode, 0);
    // Without --deductible the report is about the stock that is not deductible, and all uses
    // above came from the other one. The table is still printed, full of zeros, with a sentence in
    // place of the list of uses.
    QVERIFY(r.out.contains(QStringLiteral("Total          0      $0.00       $0.00\n")));
    QVERIFY(r.out.endsWith(QStringLiteral("No stamps of this class were used in 2026.\n")));
}

void TestLedger::cliReportFilesAndPdfText() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        SKIP_OR_FAIL(QStringLiteral("pdftotext is not installed (scripts/deps.sh test)"));
    testing::TestDatabase db(engine);
    addStock(db);
    makeUses(db);
    Cli cli(db.folder());
    const QString csv = db.folder() + QStringLiteral("/ledger.csv");
    const QString months = db.folder() + QStringLiteral("/months.csv");
    const QString pdf = db.folder() + QStringLiteral("/ledger.pdf");
    // One run writes all three files. With the output going to files the tool prints nothing,
    // which the check of its standard output holds it to.
    const QStringList args = {QStringLiteral("report"),       QStringLiteral("--deductible"),
                              QStringLiteral("--year"),       QStringLiteral("2026"),
                              QStringLiteral("--csv"),        csv,
                              QStringLiteral("--months-csv"), months,
                              QStringLiteral("--pdf"),        pdf};
    Run r = cli(args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString());
    // One table a spreadsheet reads as it is: a line per use, with its month.
    QCOMPARE(
        lines(readAll(csv).remove(u'\r')),
        QStringList({"Month,Date,Time,Country,Deductible,Amount,Stamps,Face value,Note,Undone",
                     "January,2026-01-01,00:30:00,Canada,true,0.92,1 x $0.92,0.92,Invoice 12,false",
                     "January,2026-01-20,12:00:00,Canada,true,1.84,2 x $0.92,1.84,,false",
                     "March,2026-03-05,12:00:00,Canada,true,1.00,\"1 x $0.99, 1 x $0.10\",1.09,"
                     "\"Tax office, Ottawa\",false",
                     "March,2026-03-06,12:00:00,Canada,true,0.99,1 x $0.99,0.99,wrong,true",
                     "July,2026-07-01,12:00:00,Canada,true,0.99,1 x $0.99,0.99,,false"}));
    // The file of months has a row for each of the twelve, used or not, and then the total.
    QCOMPARE(lines(readAll(months).remove(u'\r')),
             QStringList({"Month,Uses,Amount,Face value", "January,2,2.76,2.76",
                          "February,0,0.00,0.00", "March,1,1.00,1.09", "April,0,0.00,0.00",
                          "May,0,0.00,0.00", "June,0,0.00,0.00", "July,1,0.99,0.99",
                          "August,0,0.00,0.00", "September,0,0.00,0.00", "October,0,0.00,0.00",
                          "November,0,0.00,0.00", "December,0,0.00,0.00", "Total,4,4.75,4.84"}));

    // All pages are put into one list, since it does not matter here on which page a row ends up.
    QStringList shown;
    for (const QStringList& page : pdfPages(pdftotext, pdf))
        shown << page;
    // Each text must equal a whole line. The runs of blanks between columns were made one by
    // pdfPages, so the widths of the columns play no part, and an empty cell leaves no trace.
    for (const QString& expected :
         {QStringLiteral("Postage used in 2026: Canada, deductible"),
          QStringLiteral("Month Uses Amount Face value"), QStringLiteral("January 2 $2.76 $2.76"),
          QStringLiteral("March 1 $1.00 $1.09"), QStringLiteral("December 0 $0.00 $0.00"),
          QStringLiteral("Total 4 $4.75 $4.84"),
          QStringLiteral("2026-03-05 12:00 $1.00 1 x $0.99, 1 x $0.10 $1.09 Tax office, Ottawa"),
          QStringLiteral("2026-03-06 12:00 $0.99 1 x $0.99 $0.99 wrong undone")})
        QVERIFY2(shown.contains(expected), qPrintable(expected + u'\n' + shown.join(u'\n')));
    // This sentence may be wrapped in the PDF, so it is looked for in the lines joined by blanks.
    QVERIFY2(shown.join(u' ').contains(QStringLiteral("rate stamps count at the rate in force on "
                                                      "the day of the use")),
             qPrintable(shown.join(u'\n')));

    // The files there now are kept unless --force says otherwise.
    r = cli(args);
    // Status 1 is for a command that was understood but could not be carried out; the mistakes in
    // cliReportRefusals end with 2. All three files exist by now, and the message names the CSV
    // file.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(
        r.err,
        QStringLiteral("ombrix-cli: %1 already exists; give --force to replace it\n").arg(csv));
    r = cli(args + QStringList{QStringLiteral("--force")});
    QCOMPARE(r.exitCode, 0);
}

void TestLedger::cliReportRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no year") << QStringList{QStringLiteral("report")}
                             << QStringLiteral("report: --year YEAR is missing");
    QTest::newRow("not a year") << QStringList{QStringLiteral("report"), QStringLiteral("--year"),
                                               QStringLiteral("26")}
                                << QStringLiteral(
                                       "report: --year takes a year such as 2026, not '26'");
    QTest::newRow("one file twice")
        << QStringList{QStringLiteral("report"), QStringLiteral("--year"), QStringLiteral("2026"),
                       QStringLiteral("--csv"),  QStringLiteral("r"),      QStringLiteral("--pdf"),
                       QStringLiteral("r")}
        << QStringLiteral("report: --csv and --pdf name the same file");
    // The two names differ as text but lead to the same file, so comparing the arguments letter by
    // letter would let the months overwrite the uses.
    QTest::newRow("the months onto the uses")
        << QStringList{QStringLiteral("report"), QStringLiteral("--year"),
                       QStringLiteral("2026"),   QStringLiteral("--csv"),
                       QStringLiteral("r.csv"),  QStringLiteral("--months-csv"),
                       QStringLiteral("./r.csv")}
        << QStringLiteral("report: --csv and --months-csv name the same file");
    // An empty message means that the wording is not checked, just the exit status and the empty
    // standard output.
    QTest::newRow("a country without buttons")
        << QStringList{QStringLiteral("report"), QStringLiteral("--year"), QStringLiteral("2026"),
                       QStringLiteral("--country"), QStringLiteral("France")}
        << QString();
}

void TestLedger::cliReportRefusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // The refusals concern the arguments and not what is stored, so one database without a choice
    // of engine and without stamps will do.
    testing::TestDatabase db;
    const Run r = Cli(db.folder())(args);
    // Nothing may reach standard output when the arguments are refused, so that a script reading
    // it gets no half of a report.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    if (!message.isEmpty())
        QCOMPARE(r.err,
                 QStringLiteral("ombrix-cli: %1\nTry 'ombrix-cli report --help'.\n").arg(message));
}

void TestLedger::pdfPagesKeepRowsWhole() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        SKIP_OR_FAIL(QStringLiteral("pdftotext is not installed (scripts/deps.sh test)"));
    testing::TestDatabase db(engine);
    // Enough uses for several pages; every seventh with a note of several
    // lines, which a page's foot must not cut, every eleventh undone.
    const int uses = 150;
    // The rows are stored directly, so no stock is needed for 150 uses. Three hours apart from
    // 08:00 on January 1, the last one falls on January 20 at 02:00, so all of them belong to the
    // report of 2026.
    for (int i = 1; i <= uses; ++i) {
        const QString when = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC)
                                 .addSecs(qint64(i) * 3 * 3600)
                                 .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        // Each note carries markers that can be found again in the PDF. Use 7 gets "n7start" and
        // "n7end" around a text long enough to wrap, and use 8 gets just "r8note".
        const QString note =
            i % 7 == 0 ? QStringLiteral("n%1start Tax office of the province, second floor, "
                                        "attention of the clerk of appeals, file 2026 and its "
                                        "annexes, registered n%1end")
                             .arg(i)
                       : QStringLiteral("r%1note").arg(i);
        storeUse(db, when, QStringLiteral("Canada"), true, QStringLiteral("1 x 0.92"), note,
                 i % 11 == 0);
    }
    const QString pdf = db.folder() + QStringLiteral("/paged.pdf");
    // Taken before the tool runs, so that the date it prints cannot be earlier than this one.
    const QDate before = QDate::currentDate();
    const Run r = Cli(db.folder())({QStringLiteral("report"), QStringLiteral("--deductible"),
                                    QStringLiteral("--year"), QStringLiteral("2026"),
                                    QStringLiteral("--pdf"), pdf});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    const QList<QStringList> pages = pdfPages(pdftotext, pdf);
    // With fewer pages the test would say little about what happens where one page ends and the
    // next begins.
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    // The day it was printed, were it to end during the run.
    const auto printed = [&](const QString& page) {
        // Tries each day from the start of the run until now: one day as a rule, two if midnight
        // passed in between.
        for (QDate day = before; day <= QDate::currentDate(); day = day.addDays(1))
            if (page.contains(QStringLiteral("Printed %1").arg(day.toString(Qt::ISODate))))
                return true;
        return false;
    };
    QMap<QString, int> pageOf; // each marker's page
    // n is the page's number as printed, from 1, so the page itself is at n - 1. The title, the
    // page number and the headings of the columns must be on each page, not just on the first.
    for (int n = 1; n <= pages.size(); ++n) {
        const QString page = pages[n - 1].join(u'\n');
        for (const QString& expected :
             {QStringLiteral("Postage used in 2026: Canada, deductible"),
              QStringLiteral("Page %1 of %2").arg(n).arg(pages.size()),
              QStringLiteral("Date Time Amount Stamps Face value Note Undone")})
            QVERIFY2(
                page.contains(expected),
                qPrintable(QStringLiteral("page %1 lacks '%2':\n%3").arg(n).arg(expected, page)));
        QVERIFY2(printed(page), qPrintable(page));
        // Markers are looked for as whole words, because pdftotext puts a wrapped note on several
        // lines with other cells in between.
        for (const QString& word : page.split(QRegularExpression(QStringLiteral("\\s+"))))
            if (QRegularExpression(QStringLiteral("^[nr]\\d+(start|end|note)$"))
                    .match(word)
                    .hasMatch()) {
                // A marker met a second time means that its row was printed twice, at the foot of
                // one page and again on the next, for example.
                QVERIFY2(!pageOf.contains(word), qPrintable(word));
                pageOf.insert(word, n);
            }
    }
    // Every row once, and each row's first and last words on one page.
    for (int i = 1; i <= uses; ++i) {
        if (i % 7 != 0) {
            QVERIFY2(pageOf.contains(QStringLiteral("r%1note").arg(i)),
                     qPrintable(QString::number(i)));
            continue;
        }
        const QString start = QStringLiteral("n%1start").arg(i),
                      end = QStringLiteral("n%1end").arg(i);
        QVERIFY2(pageOf.contains(start) && pageOf.contains(end), qPrintable(start));
        // The first and last words of a long note on different pages would mean that the row was
        // cut in two.
        QCOMPARE(pageOf[start], pageOf[end]);
    }
    // One marker for each use and a second one for every seventh: 150 + 21 = 171. Together with
    // the checks above, this leaves no room for markers of uses that were not stored.
    QCOMPARE(pageOf.size(), uses + uses / 7);
}

void TestLedger::readsOnlyTheYearAndClassAsked() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.92"), 10);
    // Three days back, so that it lies well inside the last 90 days whenever the test runs.
    const QString recent =
        QDateTime::currentDateTimeUtc().addDays(-3).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    storeUse(db, QStringLiteral("2024-05-04T10:00:00"), QStringLiteral("Canada"), false,
             QStringLiteral("1 x 0.92"), QStringLiteral("Aunt"));
    // Two stamps in one use, which count as 2 in the sum at the end of this test.
    storeUse(db, recent, QStringLiteral("Canada"), false, QStringLiteral("2 x 0.92"), QString());
    // Rows no listing of 2024 or of the last 90 days reads: another year and
    // another class, whose stamps cannot be read.
    storeUse(db, QStringLiteral("2019-05-04T10:00:00"), QStringLiteral("Canada"), false,
             QStringLiteral("lost"), QString());
    storeUse(db, QStringLiteral("2024-05-05T10:00:00"), QStringLiteral("USA"), false,
             QStringLiteral("lost"), QString());
    // A database made before the index on the time of a use.
    db.exec(QStringLiteral("drop index StampUsesUsedAt"));
    // Forgetting the layout version along with the index makes the next command that writes see a
    // database that has to be brought up to date.
    db.forgetLayoutVersion();
    QVERIFY(!db.admin().indexExists(QStringLiteral("StampUsesUsedAt")));
    Cli cli(db.folder());
    Run r = cli({QStringLiteral("report"), QStringLiteral("--year"), QStringLiteral("2024")});
    // An empty error text shows that neither row with 'lost' was read. One is from the same year
    // but for another country, the other from the same class but another year, so both limits are
    // put to the test.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("May            1      $0.92       $0.92\n")),
             qPrintable(r.out));
    QVERIFY(r.out.endsWith(QStringLiteral("2024-05-04 10:00  $0.92  1 x $0.92  face value $0.92  "
                                          "Aunt\n")));
    r = cli({QStringLiteral("shopping-list")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    // The rows asked for are read whole: a broken one is named.
    r = cli({QStringLiteral("report"), QStringLiteral("--year"), QStringLiteral("2019")});
    // The same kind of row that went unnoticed above must stop the report once its own year is
    // asked for, instead of being left out of the totals silently.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("lists its stamps as 'lost'")), qPrintable(r.err));
    // Read as it is by the reports; the next command that writes, a use,
    // brings it to the current layout with the index.
    QCOMPARE(cli({QStringLiteral("use"), QStringLiteral("0.92")}).exitCode, 0);
    QVERIFY(db.admin().indexExists(QStringLiteral("StampUsesUsedAt")));
    // 2 stamps from the use of three days ago and 1 from the command just run make 3. The use of
    // 2024 lies before the 90 days and does not count.
    QCOMPARE(chooser::usedSince(db.admin(), QStringLiteral("Canada"), false,
                                QDateTime::currentDateTimeUtc().addDays(-90))
                 .value(money("0.92")),
             3);
}

void TestLedger::undoneUseIsGrey() {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        SKIP_OR_FAIL(QStringLiteral("pdftoppm is not installed (scripts/deps.sh test)"));
    StampUse use;
    use.UsedAt = QDateTime(QDate(2026, 4, 1), QTime(8, 5), Qt::UTC);
    use.Country = QStringLiteral("Canada");
    use.Deductible = true;
    use.Amount = money("0.92");
    use.Kinds = {{money("0.92"), 1}};
    use.Line = lineOf(use.Kinds);
    use.Note = QStringLiteral("Invoice 12, Acme Stationery Ltd, Ottawa");
    // The page's pixels near black: the text printed black.
    const auto black = [&](bool undone) {
        // The lambda changes the one `use` of the test, so the two PDFs are made from the same
        // data but for this flag.
        use.Undone = undone;
        // A new folder for each call, removed at its end, so the second call cannot read the first
        // one's picture.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        chooser::writeReportPdf(chooser::yearReport(QList<StampUse>{use}, 2026, use.Country, true),
                                pdf);
        QProcess render;
        // -gray writes a PGM file, and -singlefile renders just one page and leaves the page
        // number out of the name, which gives the "page.pgm" read below.
        render.start(pdftoppm,
                     {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("100"),
                      QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
        // -1 stands for a failed rendering. A picture that cannot be loaded has no height and
        // counts 0, so both end at the check for more than zero.
        if (!render.waitForFinished(60000) || render.exitCode() != 0)
            return -1;
        const QImage page(dir.filePath(QStringLiteral("page.pgm")));
        int dark = 0;
        // Values run from 0 for black to 255 for white. Below 64 lie the strokes of black text,
        // while grey text and the pale edges of letters stay above and are not counted.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += qGray(page.pixel(x, y)) < 64 ? 1 : 0;
        return dark;
    };
    const int shown = black(false), undone = black(true);
    // Both pages keep some black text, such as the title. Without this check a failed second
    // rendering, at -1, would look like a large drop in black and pass the comparison below.
    QVERIFY(shown > 0 && undone > 0);
    // The row's text, some 40 letters, is no longer black; the totals differ by a digit or two.
    QVERIFY2(shown - undone > 400, qPrintable(QStringLiteral("%1 %2").arg(shown).arg(undone)));
}

QTEST_MAIN(TestLedger)
#include "tst_ledger.moc"
