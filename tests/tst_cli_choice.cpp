// The household's cap and its spend-first kinds in ombrix-cli, on both
// engines: at-most and spend-first, --at-most and --spend-first on search and
// use, what a refusal says (and that it changes nothing), the SpendFirst
// column of import and export, and the purchase and the shopping list that
// never buy a marked kind.
#include "checks.h"
#include "cli_runner.h"
#include "household_choice.h"
#include "query.h"
#include "test_database.h"

#include <QFile>
#include <QtTest>

namespace {

using testing::mostStamps;

using Run = testing::CliRun;
using testing::Cli;
using testing::lines;

// The class $0.05 is kept in both countries, so a mark or a count that leaks from one class into
// the other shows up. No $0.07 or $0.50 is kept, and nothing is deductible; the refusal rows rely
// on these gaps, so a kind added here can turn a refusal into a success.
void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.05"), 30);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.10"), 30);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 10);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.92"), 10);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.05"), 3);
}

// Writes the bytes as given, without the Text flag, so line ends are not translated and an export
// can be compared byte for byte. The file is closed when f goes out of scope, before the caller
// hands the returned path to an import.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// The stock, the marks (by class and denomination) and the cap: all that a
// refusal must leave as it was.
QStringList everything(testing::TestDatabase& db) {
    // The snapshot is read straight from the database through db.admin(), not through the CLI, so
    // it does not depend on the commands under test. Two snapshots are compared as whole lists,
    // which makes the order of the lines part of the comparison.
    QStringList out = testing::stored(db);
    const QSet<int> marked = chooser::SpendFirstKinds(db.admin());
    // Marks come as a set of stamp IDs. Walking Stamps in ID order turns that unordered set into
    // lines of a fixed order, and the country and denomination make a failed comparison readable.
    platform::Query q(QStringLiteral("qKinds"), &db.admin(),
                      {QStringLiteral("select ID, Country, Denomination from Stamps order by ID")});
    q.OpenEach([&] {
        if (marked.contains(q.FieldByName(QStringLiteral("ID")).AsInteger()))
            out << QStringLiteral("marked %1 %2")
                       .arg(q.FieldByName(QStringLiteral("Country")).AsString(),
                            q.FieldByName(QStringLiteral("Denomination")).AsCurrency().toString());
    });
    // A cap of 0 stands for no cap, which is also what HouseholdAtMost gives after at-most
    // --clear.
    out << QStringLiteral("cap %1").arg(chooser::HouseholdAtMost(db.admin()));
    return out;
}

} // namespace

// Qt Test runs a slot ending in _data before the test of the same name and repeats that test for
// each row, so a new test that fetches a column needs its _data slot. The tests that touch stock
// build their own database, so they do not depend on one another. Within a test the commands build
// on each other, and a failed QCOMPARE or QVERIFY returns at once and leaves the later steps
// unrun.
class TestCliChoice : public QObject {
    Q_OBJECT
private slots:
    // The engineColumn helper supplies the "engine" column that QFETCH reads, so the test body
    // runs once for each engine row.
    void theHouseholdsCap_data() { testing::engineColumn(); }
    void theHouseholdsCap();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void spendFirstMarks_data() { testing::engineColumn(); }
    void spendFirstMarks();
    void markedRateStampsAreCounted_data() { testing::engineColumn(); }
    void markedRateStampsAreCounted();
    void importExportColumn_data() { testing::engineColumn(); }
    void importExportColumn();
    void neverBuysAMarkedKind_data() { testing::engineColumn(); }
    void neverBuysAMarkedKind();
    void helpNamesTheOptions_data();
    void helpNamesTheOptions();
};

void TestCliChoice::theHouseholdsCap() {
    QFETCH(QString, engine);
    // The skip comes before the database is made, so an engine that cannot be used here ends the
    // test before anything tries to open it.
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    // The CLI is pointed at the folder of the test database, so what a command stores can be read
    // back through db.admin() and stays there for the next command.
    Cli cli(db.folder());
    QCOMPARE(cli({QStringLiteral("at-most")}).out,
             QStringLiteral("The household sets no cap on stamps.\n"));
    const Run uncapped = cli({QStringLiteral("search"), QStringLiteral("1.37")});
    QCOMPARE(uncapped.exitCode, 0);
    // The uncapped search has to offer more than 3 stamps, or the cap of 3 set below would prove
    // nothing.
    QVERIFY2(mostStamps(lines(uncapped.out)) > 3, qPrintable(uncapped.out));

    const Run set = cli({QStringLiteral("at-most"), QStringLiteral("3")});
    QCOMPARE(set.exitCode, 0);
    QCOMPARE(set.out, QStringLiteral("The household puts at most 3 stamps on a letter.\n"));
    // Reading the cap from the database shows that it was stored, not just echoed in the output.
    QCOMPARE(chooser::HouseholdAtMost(db.admin()), 3);
    // Every search takes the household's cap; --at-most says otherwise for one.
    const Run capped = cli({QStringLiteral("search"), QStringLiteral("1.37")});
    QCOMPARE(capped.exitCode, 0);
    // Exactly 3 is expected, so the search must use the whole cap. No three stamps here make $1.37
    // to the cent: $0.92 leaves $0.45, and two more stamps give $0.35 or $0.50 but not $0.45. A
    // line of three such as $0.92 + 2 x $0.25 therefore comes to $1.42.
    QCOMPARE(mostStamps(lines(capped.out)), 3);
    const Run wider = cli({QStringLiteral("search"), QStringLiteral("--at-most"),
                           QStringLiteral("5"), QStringLiteral("1.37")});
    // Both bounds matter: more than 3 shows that the option overrides the household's 3, and at
    // most 5 shows that the option itself is kept.
    QVERIFY2(mostStamps(lines(wider.out)) > 3 && mostStamps(lines(wider.out)) <= 5,
             qPrintable(wider.out));
    // A use takes the line the capped search selects, and the cap stays.
    const Run used = cli({QStringLiteral("use"), QStringLiteral("1.37")});
    QCOMPARE(used.exitCode, 0);
    // Cutting the 5 characters of "Used " leaves a text that begins with the number of stamps,
    // which is then counted like a line of a search.
    QVERIFY2(mostStamps({used.out.mid(5)}) <= 3, qPrintable(used.out));
    QCOMPARE(chooser::HouseholdAtMost(db.admin()), 3);

    const Run cleared = cli({QStringLiteral("at-most"), QStringLiteral("--clear")});
    QCOMPARE(cleared.out, QStringLiteral("The household sets no cap on stamps.\n"));
    // Clearing stores the 0 that means no cap, although 0 typed as a cap is refused.
    QCOMPARE(chooser::HouseholdAtMost(db.admin()), 0);
    QCOMPARE(cli({QStringLiteral("search"), QStringLiteral("1.37")}).out,
             cli({QStringLiteral("search"), QStringLiteral("1.37")}).out);
}

// One row per engine and bad command line, with the exit code and first error line it must give.
// Code 2 goes with arguments that cannot be accepted as written, such as a cap of 0 or 'five';
// code 1 goes with a well-formed request that the stock cannot meet, such as marking $0.07.
void TestCliChoice::refusalsChangeNothing_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The %1 takes the argument just as typed, so 'six' and '-3' must come back unchanged in the
    // message. The rows put different prefixes before it: "at-most: " for the command, "search:
    // --at-most: " or "use: --at-most: " for the option.
    const QString range =
        QStringLiteral("the cap on stamps is a whole number from 1 to 99, not '%1'");
    for (const QString& e : testing::engines()) {
        const char* engine = qPrintable(e);
        QTest::addRow("%s: a cap of 0", engine)
            << e << QStringList{"at-most", "0"} << 2
            << QStringLiteral("ombrix-cli: at-most: ") + range.arg(QStringLiteral("0"));
        // The leading minus must reach the range check as a value and not be taken for an unknown
        // option.
        QTest::addRow("%s: a negative cap", engine)
            << e << QStringList{"at-most", "-3"} << 2
            << QStringLiteral("ombrix-cli: at-most: ") + range.arg(QStringLiteral("-3"));
        QTest::addRow("%s: a cap that is no number", engine)
            << e << QStringList{"at-most", "six"} << 2
            << QStringLiteral("ombrix-cli: at-most: ") + range.arg(QStringLiteral("six"));
        // 100 is the first number above the range, so this row pins the upper end at 99 as the row
        // for 0 pins the lower end at 1.
        QTest::addRow("%s: a cap above the range", engine)
            << e << QStringList{"at-most", "100"} << 2
            << QStringLiteral("ombrix-cli: at-most: ") + range.arg(QStringLiteral("100"));
        QTest::addRow("%s: a cap and --clear", engine)
            << e << QStringList{"at-most", "4", "--clear"} << 2
            << QStringLiteral("ombrix-cli: at-most: give N or --clear, not both");
        QTest::addRow("%s: search --at-most 0", engine)
            << e << QStringList{"search", "--at-most", "0", "1.00"} << 2
            << QStringLiteral("ombrix-cli: search: --at-most: ") + range.arg(QStringLiteral("0"));
        QTest::addRow("%s: use --at-most of no number", engine)
            << e << QStringList{"use", "--at-most", "x", "1.00"} << 2
            << QStringLiteral("ombrix-cli: use: --at-most: ") + range.arg(QStringLiteral("x"));
        // Here the amount comes from a destination and a weight instead of being typed, and the
        // cap has to be checked on that path too, with the same message.
        QTest::addRow("%s: a letter's use --at-most -2", engine)
            << e << QStringList{"use", "--to", "Canada", "--weight", "20g", "--at-most", "-2"} << 2
            << QStringLiteral("ombrix-cli: use: --at-most: ") + range.arg(QStringLiteral("-2"));
        // With no --country or --deductible given, the class is Canada, not deductible, as the
        // message shows.
        QTest::addRow("%s: a mark on a kind not kept", engine)
            << e << QStringList{"spend-first", "0.07"} << 1
            << QStringLiteral("ombrix-cli: The stock of Canada, not deductible has no kind of "
                              "0.07; nothing was marked");
        // The kind not kept comes last, after three that are. Marking is all or nothing: a command
        // that stored marks as it went would leave $0.05, $0.25 and $0.92 marked and change the
        // snapshot.
        QTest::addRow("%s: marks of a kind kept and one not", engine)
            << e << QStringList{"spend-first", "0.05", "0.25", "0.92", "0.50"} << 1
            << QStringLiteral("ombrix-cli: The stock of Canada, not deductible has no kind of "
                              "0.50; nothing was marked");
        // Forever is accepted as a rate stamp of the USA, so the command gets as far as the stock
        // and ends with 1, where 'five' below is refused as a denomination with 2.
        QTest::addRow("%s: a mark on a rate stamp not kept", engine)
            << e << QStringList{"spend-first", "--country", "USA", "Forever"} << 1
            << QStringLiteral("ombrix-cli: The stock of USA, not deductible has no kind of "
                              "Forever; nothing was marked");
        // $0.05 is kept in Canada but not as deductible, so the class has to be matched as well as
        // the denomination. The wording "nothing was marked" is the same when unmarking.
        QTest::addRow("%s: unmarking a kind of another class", engine)
            << e << QStringList{"spend-first", "--clear", "--deductible", "0.05"} << 1
            << QStringLiteral("ombrix-cli: The stock of Canada, deductible has no kind of "
                              "0.05; nothing was marked");
        QTest::addRow("%s: a mark on no denomination", engine)
            << e << QStringList{"spend-first", "five"} << 2
            << QStringLiteral("ombrix-cli: spend-first: 'five' is neither a denomination nor a "
                              "rate stamp of Canada");
        // Without --clear, spend-first with no denomination lists the marks; with --clear it must
        // not be read as "unmark everything".
        QTest::addRow("%s: --clear of no kind", engine)
            << e << QStringList{"spend-first", "--clear"} << 2
            << QStringLiteral(
                   "ombrix-cli: spend-first: give the DENOMINATION of each kind to unmark");
    }
}

void TestCliChoice::refusalsChangeNothing() {
    QFETCH(QString, engine);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    Cli cli(db.folder());
    // A cap and a mark there already, which a refusal leaves as they are.
    QCOMPARE(cli({QStringLiteral("at-most"), QStringLiteral("7")}).exitCode, 0);
    // The starting values differ from what the rows ask for: the cap is 7 where a row gives 4, and
    // $0.10 is marked where the rows name other kinds. A refused command that took effect anyway
    // would therefore show in the snapshot.
    QCOMPARE(cli({QStringLiteral("spend-first"), QStringLiteral("0.10")}).exitCode, 0);
    const QStringList before = everything(db);
    const Run r = cli(args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QString());
    // Just the first line of the error output is compared, so more may follow it. With no error
    // output at all, value(0) gives an empty string and the comparison fails without reading out
    // of range.
    QCOMPARE(lines(r.err).value(0), message);
    QCOMPARE(everything(db), before);
}

void TestCliChoice::spendFirstMarks() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    Cli cli(db.folder());
    const Run marked =
        cli({QStringLiteral("spend-first"), QStringLiteral("0.05"), QStringLiteral("0.10")});
    QCOMPARE(marked.exitCode, 0);
    QCOMPARE(marked.out, QStringLiteral("$0.05, $0.10 in Canada, not deductible: spent first.\n"));
    // The list names the marks of the class asked for, and only those.
    QCOMPARE(lines(cli({QStringLiteral("spend-first")}).out),
             (QStringList{"Canada, not deductible:", "  $0.05: 30 on hand, spend first",
                          "  $0.10: 30 on hand, spend first", "  $0.25: 10 on hand",
                          "  $0.92: 10 on hand"}));
    // $0.05 is marked in Canada but not in the USA, so a mark belongs to a kind within its class
    // and not to the denomination alone.
    QCOMPARE(lines(cli({QStringLiteral("spend-first"), QStringLiteral("--country"),
                        QStringLiteral("USA")})
                       .out),
             (QStringList{"USA, not deductible:", "  $0.05: 3 on hand"}));

    // Without the option the search is today's; with it the marked stamps go.
    const Run plain =
        cli({QStringLiteral("use"), QStringLiteral("--dry-run"), QStringLiteral("1.37")});
    // The dry run must leave the stock and the history alone; the single history line expected
    // further down depends on it.
    QCOMPARE(plain.exitCode, 0);
    const Run first =
        cli({QStringLiteral("use"), QStringLiteral("--spend-first"), QStringLiteral("--at-most"),
             QStringLiteral("6"), QStringLiteral("1.37")});
    QCOMPARE(first.exitCode, 0);
    // Six marked stamps reach $0.60 at most, so one unmarked stamp is needed and five marked ones
    // is the best possible. $0.92 leaves $0.45 for those five, which only 4 x $0.10 + 1 x $0.05
    // makes.
    QCOMPARE(first.out, QStringLiteral("Used 6 stamps totalling $1.37: 1 x $0.92, 4 x $0.10, 1 x "
                                       "$0.05 (5 spend-first stamps)\n"));
    // The history keeps the count with the use.
    const QStringList history = lines(cli({QStringLiteral("history")}).out);
    // One line for the real use; a dry run that was recorded would make it two.
    QCOMPARE(history.size(), 1);
    // Comparing the end of the line leaves whatever the history puts before the amount free to
    // vary.
    QVERIFY2(history[0].endsWith(QStringLiteral("$1.37  6 stamps totalling $1.37: 1 x $0.92, 4 x "
                                                "$0.10, 1 x $0.05 (5 spend-first stamps)")),
             qPrintable(history[0]));
    // A use of no marked stamp says nothing of them.
    QCOMPARE(cli({QStringLiteral("spend-first"), QStringLiteral("--clear"), QStringLiteral("0.05"),
                  QStringLiteral("0.10")})
                 .out,
             QStringLiteral("$0.05, $0.10 in Canada, not deductible: no longer spent first.\n"));
    const Run unmarked =
        cli({QStringLiteral("use"), QStringLiteral("--spend-first"), QStringLiteral("0.92")});
    QCOMPARE(unmarked.out, QStringLiteral("Used 1 stamp totalling $0.92: 1 x $0.92\n"));
    // The first line of the history must be the latest use, the one of $0.92. The older use with
    // its 5 spend-first stamps is still in the history, so the check relies on newest first.
    QVERIFY(!cli({QStringLiteral("history")})
                 .out.section(u'\n', 0, 0)
                 .contains(QStringLiteral("spend-first")));
}

void TestCliChoice::markedRateStampsAreCounted() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    // P stamps (a rate kind) and $0.05 marked, $0.92 not.
    const QString stock = writeFile(db.folder() + QStringLiteral("/stock.csv"),
                                    "Country,Deductible,Denomination,OnHand,SpendFirst\n"
                                    "Canada,false,0.05,30,true\n"
                                    "Canada,false,P,4,true\n"
                                    "Canada,false,0.92,10,false\n");
    // The stock comes from a file because the import sets the marks along with the counts, the P
    // stamps' included.
    QCOMPARE(cli({QStringLiteral("import"), stock}).exitCode, 0);
    const Run used =
        cli({QStringLiteral("use"), QStringLiteral("--spend-first"), QStringLiteral("--at-most"),
             QStringLiteral("8"), QStringLiteral("1.54")});
    QCOMPARE(used.exitCode, 0);
    // "Used N stamps totalling $T: a x $d, ... (M spend-first stamps)": every
    // stamp but those of $0.92 is marked.
    const QString line = used.out.trimmed();
    // The expected count is worked out from the line itself, so the test does not fix the value of
    // a P stamp. Split at spaces, "Used" is field 0 and the number of stamps is field 1.
    const int stamps = line.section(u' ', 1, 1).toInt();
    int unmarked = 0, rated = 0;
    // The text after ": " and before " (" is cut at the commas into parts such as "1 x $0.92",
    // whose first word is the count. A line of 6 stamps with 1 x $0.92 must thus end in "(5
    // spend-first stamps)".
    for (const QString& part : line.section(QStringLiteral(": "), 1)
                                   .section(QStringLiteral(" ("), 0, 0)
                                   .split(QStringLiteral(", "))) {
        // Rate stamps are found by exclusion, as whatever is neither $0.92 nor $0.05, so the way a
        // P stamp is printed does not matter here.
        if (part.contains(QStringLiteral("x $0.92")))
            unmarked += part.section(u' ', 0, 0).toInt();
        else if (!part.contains(QStringLiteral("x $0.05")))
            rated += part.section(u' ', 0, 0).toInt();
    }
    // A P stamp among them, at today's rate.
    QVERIFY2(rated > 0, qPrintable(line));
    QVERIFY2(line.endsWith(QStringLiteral("(%1 spend-first stamps)").arg(stamps - unmarked)),
             qPrintable(line));
}

void TestCliChoice::importExportColumn() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    // This is the layout without the SpendFirst column. It is both the import and the expected
    // export, so its rows must stay in the order in which the export writes them.
    const QByteArray older = "Country,Deductible,Denomination,OnHand,TheComment\n"
                             "Canada,false,0.05,30,\n"
                             "Canada,false,0.10,20,old\n"
                             "USA,false,0.05,3,\n";
    const QString olderFile = writeFile(db.folder() + QStringLiteral("/older.csv"), older);
    QCOMPARE(cli({QStringLiteral("import"), olderFile}).exitCode, 0);
    // Nothing marked: the file is byte for byte what it was before marks.
    QCOMPARE(cli({QStringLiteral("export")}).out, QString::fromUtf8(older));

    QCOMPARE(cli({QStringLiteral("spend-first"), QStringLiteral("0.10")}).exitCode, 0);
    // One marked kind is enough to add the column, and then every row carries true or false, the
    // unmarked kinds too.
    const QString withMarks = QStringLiteral("Country,Deductible,Denomination,OnHand,TheComment,"
                                             "SpendFirst\n"
                                             "Canada,false,0.05,30,,false\n"
                                             "Canada,false,0.10,20,old,true\n"
                                             "USA,false,0.05,3,,false\n");
    QCOMPARE(cli({QStringLiteral("export")}).out, withMarks);
    // A replace by a file without the column keeps the marks of the kinds it brings back.
    QCOMPARE(cli({QStringLiteral("import"), QStringLiteral("--replace"), olderFile}).exitCode, 0);
    // A missing column says nothing about marks, so $0.10 is still marked after the replace.
    QCOMPARE(cli({QStringLiteral("export")}).out, withMarks);
    // A file with the column says which kinds are marked, a rate stamp's too.
    const QString marking = writeFile(db.folder() + QStringLiteral("/marking.csv"),
                                      "Country,Deductible,Denomination,OnHand,SpendFirst\n"
                                      "Canada,false,0.05,30,yes\n"
                                      "Canada,false,0.10,20,\n"
                                      "Canada,false,P,4,1\n"
                                      "USA,false,0.05,3,false\n");
    const Run imported = cli({QStringLiteral("import"), QStringLiteral("--replace"), marking});
    QCOMPARE(imported.exitCode, 0);
    // "yes" and "1" both mark a kind. The empty cell for $0.10 removes the mark it had, unlike a
    // file that lacks the column altogether.
    QCOMPARE(lines(cli({QStringLiteral("spend-first")}).out),
             (QStringList{"Canada, not deductible:", "  $0.05: 30 on hand, spend first",
                          "  $0.10: 20 on hand", QStringLiteral("  P: 4 on hand, spend first")}));
    // A cell that is no mark refuses the file, which changes nothing.
    const QStringList before = everything(db);
    const QString bad = writeFile(db.folder() + QStringLiteral("/bad.csv"),
                                  "Country,Deductible,Denomination,OnHand,SpendFirst\n"
                                  "USA,false,0.10,3,maybe\n");
    const Run refused = cli({QStringLiteral("import"), bad});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.err, QStringLiteral("ombrix-cli: line 2: SpendFirst 'maybe' is not "
                                         "true/false, t/f, 1/0 or yes/no\n"));
    QCOMPARE(everything(db), before);
}

void TestCliChoice::neverBuysAMarkedKind() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    // Kinds with 0 on hand still count as kept, so they can be suggested for purchase. The one
    // $0.25 leaves $0.05 of the $0.30 to buy: one $0.05, or five $0.01 once $0.05 is marked.
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.01"), 0);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.05"), 0);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 1);
    Cli cli(db.folder());
    const QStringList suggest = {QStringLiteral("search"), QStringLiteral("--suggest"),
                                 QStringLiteral("0.30")};
    QCOMPARE(lines(cli(suggest).out).last(),
             QStringLiteral("Buy 1 x $0.05 ($0.05) to pay $0.30 exactly: 1 x $0.25, 1 x $0.05"));
    // With 0 on hand and a minimum of 5, $0.05 is due on the shopping list. This has to hold
    // before the mark is set, or its absence afterwards would prove nothing.
    QCOMPARE(cli({QStringLiteral("levels"), QStringLiteral("0.05"), QStringLiteral("--min"),
                  QStringLiteral("5"), QStringLiteral("--wanted"), QStringLiteral("10")})
                 .exitCode,
             0);
    QVERIFY(cli({QStringLiteral("shopping-list")}).out.contains(QStringLiteral("$0.05")));

    QCOMPARE(cli({QStringLiteral("spend-first"), QStringLiteral("0.05")}).exitCode, 0);
    QCOMPARE(lines(cli(suggest).out).last(),
             QStringLiteral("Buy 5 x $0.01 ($0.05) to pay $0.30 exactly: 1 x $0.25, 5 x $0.01"));
    // The levels of $0.05 are not touched in between, so the mark alone takes it off the list.
    QVERIFY2(!cli({QStringLiteral("shopping-list")}).out.contains(QStringLiteral("$0.05")),
             qPrintable(cli({QStringLiteral("shopping-list")}).out));
    // The household's cap is the letter's: five stamps of $0.01 do not fit on three.
    QCOMPARE(cli({QStringLiteral("at-most"), QStringLiteral("3")}).exitCode, 0);
    // $0.25 + 5 x $0.01 is six stamps, over the cap of 3. $0.25 + $0.05 would fit, but $0.05 is
    // marked and may not be bought, so no purchase is left. The message still names all three
    // kinds kept.
    QCOMPARE(lines(cli(suggest).out).last(),
             QStringLiteral("No stamps of the kinds kept pay $0.30 exactly with at most 3 "
                            "stamps, as many as a letter carries (tried $0.01, $0.05, $0.25): a "
                            "larger denomination is needed"));
}

// These rows have no engine column, since the help is checked once per command and not per engine.
void TestCliChoice::helpNamesTheOptions_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("search") << "search" << QStringList{"--at-most N", "--spend-first"};
    QTest::newRow("use") << "use" << QStringList{"--at-most N", "--spend-first"};
    QTest::newRow("at-most") << "at-most" << QStringList{"at-most [--alias NAME] [N | --clear]"};
    QTest::newRow("spend-first") << "spend-first" << QStringList{"DENOMINATION...", "[--clear]"};
}

void TestCliChoice::helpNamesTheOptions() {
    QFETCH(QString, command);
    QFETCH(QStringList, named);
    // The help is asked for in the system's temporary folder, with no test database set up for it.
    const Run r = Cli(QDir::tempPath())({command, QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    for (const QString& text : named)
        QVERIFY2(r.out.contains(text), qPrintable(r.out));
}

// The guiless main starts a QCoreApplication, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestCliChoice)
#include "tst_cli_choice.moc"
