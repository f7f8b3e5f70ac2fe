// Using the stamps of a chosen line: the kinds the search hands over with
// each line, taking them off the stock, the check of what is still on hand,
// undo, the history, a database made before uses were recorded, and
// `ombrix-cli use / undo / history`, with two processes using stamps at once.
#include "checks.h"
#include "cli_runner.h"
#include "error.h"
#include "inventory.h"
#include "postage_search.h"
#include "query.h"
#include "search_run.h"
#include "stamp_use.h"
#include "test_database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using chooser::Combination;
using chooser::StampUse;
using platform::Currency;
using testing::errorOf;
using testing::money;

namespace {

// The worked example's class, and a kind of another class.
void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.50"), 3);
}

// A quiet search for the amount on the Canadian stock, as the tool runs it.
testing::SearchRun search(double postage, bool verbose = false) {
    return testing::runSearch({.postage = postage, .verbose = verbose});
}

using Cli = testing::Cli;
using Run = testing::CliRun;
using testing::lines;

} // namespace

class TestUse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // The store.
    void searchHandsOverEachLinesKinds();
    void useTakesTheLineAndRecordsIt_data() { testing::engineColumn(); }
    void useTakesTheLineAndRecordsIt();
    void useShortOfStampsChangesNothing_data();
    void useShortOfStampsChangesNothing();
    void undoPutsBackWhatTheUseTook_data() { testing::engineColumn(); }
    void undoPutsBackWhatTheUseTook();
    void undoOfADeletedKindAddsItBack_data() { testing::engineColumn(); }
    void undoOfADeletedKindAddsItBack();
    void replaceEndsUndo_data();
    void replaceEndsUndo();
    void databaseMadeBeforeUses_data() { testing::engineColumn(); }
    void databaseMadeBeforeUses();
    void kindTwiceInItsClassIsNotGuessed_data() { testing::engineColumn(); }
    void kindTwiceInItsClassIsNotGuessed();

    // The tool.
    void cliUseUndoHistory_data() { testing::engineColumn(); }
    void cliUseUndoHistory();
    void cliRefusals_data();
    void cliRefusals();
    void twoProcessesNeverTakeMoreThanOnHand_data() { testing::engineColumn(); }
    void twoProcessesNeverTakeMoreThanOnHand();
};

void TestUse::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestUse::searchHandsOverEachLinesKinds() {
    testing::TestDatabase db;
    addStock(db);
    // Verbose: the kinds come with the two result lines only, at their own indexes.
    const testing::SearchRun run = search(1.00, true);
    const chooser::SearchRecord& searched = run.record;
    QCOMPARE(run.lines().size(), 16);
    QCOMPARE(searched.Lines.size(), std::size_t(2));
    QCOMPARE(run.lines()[7], QStringLiteral("2 stamps totalling $1.35: 1 x $0.85, 1 x $0.50"));
    QCOMPARE(searched.Lines.at(7).Line, run.lines()[7]);
    QCOMPARE(searched.Lines.at(7).Kinds, (Combination{{money("0.85"), 1}, {money("0.50"), 1}}));
    QCOMPARE(run.lines()[9], QStringLiteral("2 stamps totalling $1.00: 2 x $0.50"));
    QCOMPARE(searched.Lines.at(9).Line, run.lines()[9]);
    QCOMPARE(searched.Lines.at(9).Kinds, (Combination{{money("0.50"), 2}}));
    // A trace line is no use.
    QVERIFY(!searched.lists(8));
    QVERIFY(!searched.useOf(8));
    // What a use of a line records: the class and amount searched for.
    QCOMPARE(searched.Country, QStringLiteral("Canada"));
    QCOMPARE(searched.PostageNeeded, 100);
    const StampUse use = run.use(9);
    QCOMPARE(use.Country, QStringLiteral("Canada"));
    QVERIFY(!use.Deductible);
    QCOMPARE(use.Amount, money("1.00"));
    QCOMPARE(use.Line, run.lines()[9]);
    QCOMPARE(use.Kinds, searched.Lines.at(9).Kinds);
    // Nothing to use: no kinds.
    QVERIFY(search(50.0).record.Lines.empty());
}

void TestUse::useTakesTheLineAndRecordsIt() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const testing::SearchRun run = search(1.00);
    QCOMPARE(run.host.selected, 1);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const StampUse used = chooser::useStamps(db.admin(), run.use(run.host.selected));
    QCOMPARE(db.onHand(),
             QStringList({"Canada/0/0.25=4", "Canada/0/0.5=0", "Canada/0/0.85=1", "USA/0/0.5=3"}));
    QCOMPARE(used.Line, QStringLiteral("2 stamps totalling $1.00: 2 x $0.50"));
    QVERIFY(!used.Undone);
    QVERIFY(used.UsedAt >= before);

    // What was recorded is what undo will put back.
    const std::optional<StampUse> latest = chooser::latestUse(db.admin());
    QVERIFY(latest);
    QCOMPARE(latest->ID, used.ID);
    QCOMPARE(latest->Line, used.Line);
    QCOMPARE(latest->Kinds, (Combination{{money("0.50"), 2}}));
    QCOMPARE(latest->Amount, money("1.00"));
    QCOMPARE(latest->Country, QStringLiteral("Canada"));
    QVERIFY(!latest->Deductible);
    QCOMPARE(chooser::useHistory(db.admin()).size(), 1);
}

void TestUse::useShortOfStampsChangesNothing_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("meanwhile"); // what another window did since the search
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: one used elsewhere", qPrintable(e))
            << e << QStringLiteral("update Stamps set OnHand = 1 where Denomination = 0.5") << 1
            << QStringLiteral("Not enough stamps of $0.50 in Canada, not deductible: 1 left, and "
                              "the line takes 2; nothing was used");
        // The first kind has enough and is taken, then given back with the rest.
        QTest::addRow("%s: the second kind short", qPrintable(e))
            << e << QStringLiteral("update Stamps set OnHand = 0 where Denomination = 0.5") << 0
            << QStringLiteral("Not enough stamps of $0.50 in Canada, not deductible: 0 left, and "
                              "the line takes 1; nothing was used");
        QTest::addRow("%s: the kind deleted", qPrintable(e))
            << e << QStringLiteral("delete from Stamps where Denomination = 0.85") << 0
            << QStringLiteral("Not enough stamps of $0.85 in Canada, not deductible: 0 left, and "
                              "the line takes 1; nothing was used");
        QTest::addRow("%s: a count emptied", qPrintable(e))
            << e << QStringLiteral("update Stamps set OnHand = null where Denomination = 0.5") << 1
            << QStringLiteral("Not enough stamps of $0.50 in Canada, not deductible: 0 left, and "
                              "the line takes 2; nothing was used");
    }
}

void TestUse::useShortOfStampsChangesNothing() {
    QFETCH(QString, engine);
    QFETCH(QString, meanwhile);
    QFETCH(int, line);
    QFETCH(QString, message);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const testing::SearchRun run = search(1.00);
    db.exec(meanwhile);
    const QStringList stock = db.onHand();
    QCOMPARE(errorOf([&] { chooser::useStamps(db.admin(), run.use(line)); }), message);
    QCOMPARE(db.onHand(), stock);
    QVERIFY(chooser::useHistory(db.admin()).isEmpty());
    // The connection is usable at once: the transaction and the lock are gone.
    db.exec(QStringLiteral("update Stamps set OnHand = 2 where Denomination = 0.5"));
    chooser::useStamps(db.admin(), run.use(1));
}

void TestUse::undoPutsBackWhatTheUseTook() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const testing::SearchRun run = search(1.00);
    db.exec(QStringLiteral("update Stamps set OnHand = 3 where Country = 'Canada' and "
                           "Denomination = 0.5"));
    const StampUse first = chooser::useStamps(db.admin(), run.use(1));  // 2 x 0.50
    const StampUse second = chooser::useStamps(db.admin(), run.use(0)); // 0.85 + 0.50
    QCOMPARE(chooser::latestUse(db.admin())->ID, second.ID);

    // Counts edited since: undo adds to what is there now, not back to what was.
    db.exec(QStringLiteral("update Stamps set OnHand = 7 where Country = 'Canada' and "
                           "Denomination = 0.5"));
    const StampUse undone = chooser::undoUse(db.admin());
    QCOMPARE(undone.ID, second.ID);
    QVERIFY(undone.Undone);
    QCOMPARE(db.onHand(),
             QStringList({"Canada/0/0.25=4", "Canada/0/0.5=8", "Canada/0/0.85=1", "USA/0/0.5=3"}));
    // The next undo takes the use before it; a use undone is never undone twice.
    QCOMPARE(chooser::latestUse(db.admin())->ID, first.ID);
    QCOMPARE(errorOf([&] { chooser::undoUse(db.admin(), second.ID); }),
             QStringLiteral("Nothing to undo: that use was undone already"));
    QCOMPARE(chooser::undoUse(db.admin()).ID, first.ID);
    QCOMPARE(errorOf([&] { chooser::undoUse(db.admin()); }),
             QStringLiteral("Nothing to undo: every use of stamps was undone already"));
    QCOMPARE(db.onHand(),
             QStringList({"Canada/0/0.25=4", "Canada/0/0.5=10", "Canada/0/0.85=1", "USA/0/0.5=3"}));
    QVERIFY(!chooser::latestUse(db.admin()));

    // The history, newest first, with what each recorded.
    const QList<StampUse> history = chooser::useHistory(db.admin());
    QCOMPARE(history.size(), 2);
    QCOMPARE(history[0].ID, second.ID);
    QCOMPARE(history[0].Line, QStringLiteral("2 stamps totalling $1.35: 1 x $0.85, 1 x $0.50"));
    QCOMPARE(history[0].Kinds, (Combination{{money("0.85"), 1}, {money("0.50"), 1}}));
    QCOMPARE(history[1].Line, QStringLiteral("2 stamps totalling $1.00: 2 x $0.50"));
    for (const StampUse& use : history) {
        QVERIFY(use.Undone);
        QCOMPARE(use.Country, QStringLiteral("Canada"));
        QVERIFY(!use.Deductible);
        QCOMPARE(use.Amount, money("1.00"));
        QVERIFY(use.UsedAt.isValid());
        QVERIFY(std::abs(use.UsedAt.secsTo(QDateTime::currentDateTimeUtc())) < 600);
    }
    QVERIFY2(chooser::historyLine(history[0])
                 .contains(QRegularExpression(
                     QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  Canada, not "
                                    "deductible  \\$1\\.00  2 stamps totalling \\$1\\.35: 1 x "
                                    "\\$0\\.85, 1 x \\$0\\.50  undone$"))),
             qPrintable(chooser::historyLine(history[0])));
}

void TestUse::undoOfADeletedKindAddsItBack() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const testing::SearchRun run = search(1.00);
    chooser::useStamps(db.admin(), run.use(0)); // 0.85 + 0.50
    db.exec(QStringLiteral("delete from Stamps where Denomination = 0.85"));
    chooser::undoUse(db.admin());
    QCOMPARE(db.onHand(),
             QStringList({"Canada/0/0.25=4", "Canada/0/0.5=2", "USA/0/0.5=3", "Canada/0/0.85=1"}));
}

void TestUse::replaceEndsUndo_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QStringList>("counts"); // after the replace, and after every undo tried
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: the kinds recounted", qPrintable(e))
            << e << "Country,Denomination,OnHand\nCanada,0.85,10\nCanada,0.50,10\n"
            << QStringList{"Canada/0/0.85=10", "Canada/0/0.5=10"};
        QTest::addRow("%s: a kind of the use left out", qPrintable(e))
            << e << "Country,Denomination,OnHand\nCanada,0.50,10\n"
            << QStringList{"Canada/0/0.5=10"};
    }
}

void TestUse::replaceEndsUndo() {
    QFETCH(QString, engine);
    QFETCH(QString, csv);
    QFETCH(QStringList, counts);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const StampUse used = chooser::useStamps(db.admin(), search(1.00).use(0)); // 0.85 + 0.50
    chooser::inventory::importCsv(db.admin(), csv, true);
    QCOMPARE(db.onHand(), counts);
    const QString why = QStringLiteral("Nothing to undo: the stock was replaced by an import "
                                       "after the latest use, which ends what can be undone; "
                                       "nothing changed");
    QCOMPARE(errorOf([&] { chooser::undoUse(db.admin()); }), why);
    QCOMPARE(errorOf([&] { chooser::undoUse(db.admin(), used.ID); }),
             chooser::replacedSince(used.ID));
    QCOMPARE(db.onHand(), counts);
    // What the window asks before it undoes: nothing, and why.
    QVERIFY(!chooser::latestUse(db.admin()));
    QCOMPARE(chooser::nothingToUndo(db.admin()), why);
    QCOMPARE(chooser::useHistory(db.admin()).size(), 1);
    QVERIFY(!chooser::useHistory(db.admin())[0].Undone);
    // A use after the replace is undone as ever, and then the replace stops undo again.
    const StampUse after = chooser::useStamps(db.admin(), search(0.50).use(0));
    QCOMPARE(chooser::latestUse(db.admin())->ID, after.ID);
    chooser::undoUse(db.admin());
    QCOMPARE(db.onHand(), counts);
    QCOMPARE(errorOf([&] { chooser::undoUse(db.admin()); }), why);
    // The tool says the same, with exit code 1.
    const testing::CliRun r = testing::Cli(db.folder())({QStringLiteral("undo")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("ombrix-cli: ") + why + u'\n');
    QCOMPARE(db.onHand(), counts);
}

void TestUse::databaseMadeBeforeUses() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    QVERIFY(chooser::hasStampUses(db.admin()));
    db.exec(QStringLiteral("drop table StampUses"));
    db.forgetLayoutVersion();
    // Reading and undoing find nothing used and change nothing.
    QVERIFY(chooser::useHistory(db.admin()).isEmpty());
    QVERIFY(!chooser::latestUse(db.admin()));
    QCOMPARE(errorOf([&] { chooser::undoUse(db.admin()); }),
             QStringLiteral("Nothing to undo: no stamps have been used yet"));
    QVERIFY(!chooser::hasStampUses(db.admin()));
    QCOMPARE(chooser::inventory::check(db.admin()), QStringList());
    // Opened to write, it gets the table for the first use.
    const QString before = chooser::inventory::exportCsv(db.admin());
    QVERIFY(chooser::inventory::bringUpToDate(db.admin()).changed());
    QVERIFY(chooser::hasStampUses(db.admin()));
    QCOMPARE(chooser::inventory::exportCsv(db.admin()), before);
    const testing::SearchRun run = search(1.00);
    chooser::useStamps(db.admin(), run.use(1));
    QCOMPARE(chooser::useHistory(db.admin()).size(), 1);
    QCOMPARE(chooser::inventory::check(db.admin()), QStringList());
    chooser::undoUse(db.admin());
    QCOMPARE(chooser::inventory::exportCsv(db.admin()), before);
}

void TestUse::kindTwiceInItsClassIsNotGuessed() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.dropUniqueIndex();
    addStock(db);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 5);
    StampUse use;
    use.Country = QStringLiteral("Canada");
    use.Amount = money("1.00");
    use.Line = QStringLiteral("2 stamps totalling $1.00: 2 x $0.50");
    use.Kinds = {{money("0.50"), 2}};
    const QStringList stock = db.onHand();
    QCOMPARE(errorOf([&] { chooser::useStamps(db.admin(), use); }),
             QStringLiteral("$0.50 is in the stock of Canada, not deductible 2 times, so it is "
                            "not clear which to change; 'ombrix-cli check' lists the rows"));
    QCOMPARE(db.onHand(), stock);
    QVERIFY(chooser::useHistory(db.admin()).isEmpty());
}

void TestUse::cliUseUndoHistory() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.73"), 3);
    Cli cli(db.folder());
    QCOMPARE(cli({QStringLiteral("history")}).out,
             QStringLiteral("No stamps have been used yet.\n"));

    Run r = cli({QStringLiteral("use"), QStringLiteral("1.00")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Used 2 stamps totalling $1.00: 2 x $0.50\n"));
    QCOMPARE(r.err, QString());
    // With no 0.50 left the search steps over that kind; the second line
    // listed (after 1 x $0.85) is taken.
    r = cli({QStringLiteral("use"), QStringLiteral("--line"), QStringLiteral("2"),
             QStringLiteral("0.30")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Used 2 stamps totalling $0.50: 2 x $0.25\n"));
    r = cli({QStringLiteral("use"), QStringLiteral("--country"), QStringLiteral("USA"),
             QStringLiteral("--deductible"), QStringLiteral("1.40")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Used 2 stamps totalling $1.46: 2 x $0.73\n"));
    QCOMPARE(db.onHand(), QStringList({"Canada/0/0.25=2", "Canada/0/0.5=0", "Canada/0/0.85=1",
                                       "USA/0/0.5=3", "USA/1/0.73=1"}));

    r = cli({QStringLiteral("undo")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Put back 2 stamps totalling $1.46: 2 x $0.73\n"));
    r = cli({QStringLiteral("history")});
    QCOMPARE(r.exitCode, 0);
    const QStringList history = lines(r.out);
    QCOMPARE(history.size(), 3);
    const QString stamp = QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  ");
    const QStringList expected = {
        stamp + QStringLiteral("USA, deductible  \\$1\\.40  2 stamps totalling \\$1\\.46: 2 x "
                               "\\$0\\.73  undone$"),
        stamp + QStringLiteral("Canada, not deductible  \\$0\\.30  2 stamps totalling "
                               "\\$0\\.50: 2 x \\$0\\.25$"),
        stamp + QStringLiteral("Canada, not deductible  \\$1\\.00  2 stamps totalling \\$1\\.00: "
                               "2 x \\$0\\.50$")};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(history[i].contains(QRegularExpression(expected[i])), qPrintable(history[i]));
    QCOMPARE(cli({QStringLiteral("undo")}).out,
             QStringLiteral("Put back 2 stamps totalling $0.50: 2 x $0.25\n"));
    QCOMPARE(cli({QStringLiteral("undo")}).exitCode, 0);
    r = cli({QStringLiteral("undo")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral(
                        "ombrix-cli: Nothing to undo: every use of stamps was undone already\n"));
    QCOMPARE(db.onHand(), QStringList({"Canada/0/0.25=4", "Canada/0/0.5=2", "Canada/0/0.85=1",
                                       "USA/0/0.5=3", "USA/1/0.73=3"}));
    QCOMPARE(cli({QStringLiteral("check")}).exitCode, 0);
}

void TestUse::cliRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing to use")
        << QStringList{"use", "50"} << 1
        << "ombrix-cli: Nothing to use: the search for 50 lists \"(need more stamps)\"\n";
    QTest::newRow("line 0") << QStringList{"use", "--line", "0", "1"} << 2
                            << "ombrix-cli: use: --line takes the number of a listed line, from "
                               "1, not '0'\n";
    QTest::newRow("line not a number")
        << QStringList{"use", "--line", "two", "1"} << 2
        << "ombrix-cli: use: --line takes the number of a listed line, from 1, not 'two'\n";
    QTest::newRow("line beyond the list")
        << QStringList{"use", "--line", "3", "1"} << 2
        << "ombrix-cli: use: --line 3 is beyond the 2 lines listed\n";
    QTest::newRow("amount not a number")
        << QStringList{"use", "lots"} << 2 << "ombrix-cli: use: 'lots' is not an amount\n";
    QTest::newRow("amount missing")
        << QStringList{"use"} << 2 << "ombrix-cli: use: missing argument\n";
    QTest::newRow("undo takes no amount")
        << QStringList{"undo", "1"} << 2 << "ombrix-cli: undo: unexpected argument '1'\n";
    QTest::newRow("history takes no argument")
        << QStringList{"history", "all"} << 2 << "ombrix-cli: history: unexpected argument 'all'\n";
}

void TestUse::cliRefusals() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    testing::TestDatabase db;
    addStock(db);
    const QStringList stock = db.onHand();
    const Run r = Cli(db.folder())(args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err.section(u'\n', 0, 0) + u'\n', message);
    QCOMPARE(db.onHand(), stock);
    QVERIFY(chooser::useHistory(db.admin()).isEmpty());
}

void TestUse::twoProcessesNeverTakeMoreThanOnHand() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    // Every process searches 0.50 and finds the one kind with stock: each
    // sees enough on hand when it searches, but only 5 can have one.
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 5);
    Cli cli(db.folder());
    constexpr int kProcesses = 8;
    QList<QProcess*> running;
    // Held while they start, the lock lines them all up for the same moment.
    db.admin().beginSearchLock();
    for (int i = 0; i < kProcesses; ++i)
        running << cli.start({QStringLiteral("use"), QStringLiteral("0.50")});
    for (QProcess* p : running)
        QVERIFY(p->waitForStarted());
    QTest::qWait(300);
    db.admin().endSearchLock(true);
    int used = 0;
    for (QProcess* p : running) {
        const Run r = Cli::finish(p);
        if (r.exitCode == 0) {
            QCOMPARE(r.out, QStringLiteral("Used 1 stamp totalling $0.50: 1 x $0.50\n"));
            ++used;
            continue;
        }
        QCOMPARE(r.exitCode, 1);
        // Either the search saw none left, or the use found fewer than it saw.
        QVERIFY2(r.err.startsWith(QStringLiteral("ombrix-cli: Nothing to use")) ||
                     r.err.startsWith(QStringLiteral("ombrix-cli: Not enough stamps of $0.50")),
                 qPrintable(r.err));
    }
    QCOMPARE(used, 5);
    QCOMPARE(db.onHand(), QStringList{"Canada/0/0.5=0"});
    QCOMPARE(chooser::useHistory(db.admin()).size(), 5);
}

QTEST_GUILESS_MAIN(TestUse)
#include "tst_use.moc"
