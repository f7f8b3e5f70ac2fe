// Stamps worth a rate (P, Forever...) in the stock: the search values them on
// its day exactly as the same stock with fixed stamps of that value, a rate
// change that makes two kinds worth the same and one that parts them again,
// uses and undo across it, and a database without rate stamps left as it was.
#include "checks.h"
#include "cli_runner.h"
#include "error.h"
#include "inventory.h"
#include "ledger.h"
#include "postage_rates.h"
#include "postage_search.h"
#include "query.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "search_run.h"
#include "stamp_store.h"
#include "stamp_use.h"
#include "test_database.h"
#include "transaction.h"

#include <QtTest>

using chooser::Combination;
using chooser::StampUse;
using platform::Currency;
using testing::errorOf;
using testing::money;

namespace {

// The rows of a table of the test's own choosing.
int rowCount(testing::TestDatabase& db, const QString& table) {
    platform::Query q(QStringLiteral("qRowCount"), &db.admin(),
                      {QStringLiteral("select count(*) as N from ") + table});
    q.Open();
    return q.FieldByName(QStringLiteral("N")).AsInteger();
}

// The P stamp is worth $1.00 up to this day and $1.25 from the next.
const QDate kBefore(2025, 6, 30);
const QDate kAfter(2025, 7, 1);

void setRates(platform::Connection& connection) {
    using namespace chooser::rates;
    RateRow before;
    before.country = QStringLiteral("Canada");
    before.service = Service::DomesticLetterBooklet;
    before.upTo = Weight::grams(30);
    before.price = money("1.00");
    before.from = QDate(2020, 1, 1);
    before.until = kBefore;
    before.source = QStringLiteral("the suite's own");
    RateRow after = before;
    after.price = money("1.25");
    after.from = kAfter;
    after.until = QDate();
    RateRow usa = before;
    usa.country = QStringLiteral("USA");
    usa.service = Service::DomesticLetter;
    usa.upTo = Weight::ounces(1);
    usa.price = money("0.73");
    usa.until = QDate();
    QCOMPARE(chooser::writeRates(connection, {before, after, usa}), QStringList());
}

std::int64_t addP(platform::Connection& connection, int onHand,
                  const QString& country = QStringLiteral("Canada")) {
    platform::Transaction t(connection);
    const std::int64_t id = chooser::addRateKind(connection, country, false, QStringLiteral("P"),
                                                 onHand, QString(), kBefore);
    t.commit();
    return id;
}

// What a search shows and what it ran.
struct Outcome {
    QStringList lines;
    int selected = -1;
    QList<int> statements; // the six statements' runs
};

Outcome search(chooser::StampStore& store, double amount, bool verbose, QDate on) {
    for (platform::Query* q : {&store.qZeroStampsUsed, &store.qGetSmallestStamp, &store.qSetNUsed,
                               &store.qGetTotalsUsed, &store.qGetSolution, &store.qGetClassStock})
        q->resetRunCount();
    chooser::HeadlessHost host;
    host.postage = amount;
    host.verbose = verbose;
    host.on = on;
    chooser::FindSolutions(store, host);
    Outcome o;
    o.lines = host.lines;
    o.selected = host.selected;
    for (platform::Query* q : {&store.qZeroStampsUsed, &store.qGetSmallestStamp, &store.qSetNUsed,
                               &store.qGetTotalsUsed, &store.qGetSolution, &store.qGetClassStock})
        o.statements << int(q->runCount());
    return o;
}

// The Canadian stock as the window's grid reads it, through the store's own statement.
QStringList gridDenominations(chooser::StampStore& store) {
    platform::Query& grid = store.qStamps;
    grid.Close();
    grid.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("Canada"));
    grid.ParamByName(QStringLiteral("Deductible")).setAsBoolean(false);
    grid.Open();
    QStringList denominations;
    for (; !grid.Eof(); grid.Next())
        denominations << grid.FieldByName(QStringLiteral("Denomination")).AsCurrency().toString();
    grid.Close();
    return denominations;
}

// A file of the folder holding `text`, for the tool to read.
QString writeFile(const QTemporaryDir& dir, const char* name, const char* text) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

StampUse lineUse(const char* line, Combination kinds) {
    StampUse use;
    use.Country = QStringLiteral("Canada");
    use.Amount = money("1.00");
    use.Line = QString::fromLatin1(line);
    use.Kinds = std::move(kinds);
    return use;
}

} // namespace

class TestRateStamps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void searchSeesTheRateKindAtItsValue_data() { testing::engineColumn(); }
    void searchSeesTheRateKindAtItsValue();
    void searchCutShortLeavesNoCopy_data() { testing::engineColumn(); }
    void searchCutShortLeavesNoCopy();
    void useAndUndoAcrossARateChange_data() { testing::engineColumn(); }
    void useAndUndoAcrossARateChange();
    void useTodayMovesTheStoredValue_data() { testing::engineColumn(); }
    void useTodayMovesTheStoredValue();
    void stockWithoutRateKindsIsLeftAsItWas_data() { testing::engineColumn(); }
    void stockWithoutRateKindsIsLeftAsItWas();
    void rateKindOfAnotherCountryIsRefused();
    void oneRowPerRateStampInAClass_data() { testing::engineColumn(); }
    void oneRowPerRateStampInAClass();
    void cliTakesRateStampsByName_data() { testing::engineColumn(); }
    void cliTakesRateStampsByName();
    void reportValuesRateStampsAsUsed_data() { testing::engineColumn(); }
    void reportValuesRateStampsAsUsed();
    void booksNameRateStamps_data() { testing::engineColumn(); }
    void booksNameRateStamps();
    void noticeOfTheClassAsked_data() { testing::engineColumn(); }
    void noticeOfTheClassAsked();
    void letterStampFollowsEachOunce_data() { testing::engineColumn(); }
    void letterStampFollowsEachOunce();
    void operationReadsTheRatesOnce_data();
    void operationReadsTheRatesOnce();
};

// Each search runs on one store, so every one after the first finds its
// statements prepared already: each must still read the copy of its own day,
// and the table itself once the search is over.
void TestRateStamps::searchSeesTheRateKindAtItsValue() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase rated(engine);
    testing::TestDatabase fixed(engine, true, QStringLiteral("Fixed"));
    setRates(rated.admin());
    for (testing::TestDatabase* db : {&rated, &fixed}) {
        db->addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
        db->addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 3);
        db->addStamp(QStringLiteral("Canada"), false, QStringLiteral("1.25"), 2);
        db->addStamp(QStringLiteral("USA"), false, QStringLiteral("1.00"), 9);
    }
    addP(rated.admin(), 5);
    const QStringList stock = rated.onHand();
    // Its first free ten-thousandth above the value it had when stored.
    QVERIFY2(stock.contains(QStringLiteral("Canada/0/1.0001=5")), qPrintable(stock.join(u' ')));

    // Two fixtures: each store is connected to its own definition.
    chooser::StampStore ratedStore;
    ratedStore.ConnectTo(rated.alias());
    chooser::StampStore fixedStore;
    fixedStore.ConnectTo(fixed.alias());
    struct Day {
        QDate on;
        const char* denomination;
        int onHand; // the P stamps and the fixed $1.25 together after the change
    };
    for (const Day& day : {Day{kBefore, "1.00", 5}, Day{kAfter, "1.25", 7}, Day{kBefore, "1.00", 5},
                           Day{kAfter, "1.25", 7}}) {
        fixed.exec(QStringLiteral(
            "delete from Stamps where Country = 'Canada' and Denomination in (1.00, 1.25)"));
        if (day.onHand == 5) {
            fixed.addStamp(QStringLiteral("Canada"), false, QStringLiteral("1.25"), 2);
            fixed.addStamp(QStringLiteral("Canada"), false, QString::fromLatin1(day.denomination),
                           5);
        } else {
            fixed.addStamp(QStringLiteral("Canada"), false, QStringLiteral("1.25"), 7);
        }
        for (const double amount : {1.00, 2.50, 3.75, 6.35, 40.0})
            for (const bool verbose : {false, true}) {
                const QString row = QStringLiteral("%1 $%2%3")
                                        .arg(day.on.toString(Qt::ISODate))
                                        .arg(amount)
                                        .arg(verbose ? QStringLiteral(" verbose") : QString());
                const Outcome got = search(ratedStore, amount, verbose, day.on);
                const Outcome want = search(fixedStore, amount, verbose, day.on);
                if (got.lines != want.lines)
                    QFAIL(qPrintable(row + u'\n' + got.lines.join(u'\n') +
                                     QStringLiteral("\n--\n") + want.lines.join(u'\n')));
                QCOMPARE(got.selected, want.selected);
                QCOMPARE(got.statements, want.statements);
                // Between two of them the statements read the table itself.
                const testing::SearchRun usa =
                    testing::runSearch(ratedStore, {.postage = 2.00,
                                                    .country = QStringLiteral("USA"),
                                                    .deductible = false,
                                                    .verbose = false});
                QCOMPARE(usa.lines(), QStringList({"2 stamps totalling $2.00: 2 x $1.00"}));
            }
    }
    // The table itself, untouched, and read again by the store's statements.
    QCOMPARE(rated.onHand(), stock);
    QCOMPARE(rated.nUsed().filter(QStringLiteral("=0")).size(), stock.size());
    QCOMPARE(gridDenominations(ratedStore), QStringList({"0.25", "0.5", "1.0001", "1.25"}));
}

// A search stopped halfway takes its copy with it, as any error that ends
// it does: the next statements read the table, and the next search its own
// copy.
void TestRateStamps::searchCutShortLeavesNoCopy() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    setRates(db.admin());
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    addP(db.admin(), 5);
    chooser::StampStore store;
    store.ConnectTo(db.alias());
    struct StoppingHost : chooser::HeadlessHost {
        int asked = 0;
        bool StopRequested() override { return ++asked > 6; }
    } host;
    host.postage = 2.50;
    host.on = kAfter;
    QVERIFY_THROWS_EXCEPTION(chooser::SearchStopped, chooser::FindSolutions(store, host));
    QVERIFY(!store.cnHousehold.hasPrivateTable());
    // Without a rate on the day, the search ends before it copies anything.
    chooser::HeadlessHost early;
    early.postage = 2.50;
    early.on = QDate(2019, 1, 1);
    QCOMPARE(errorOf([&] { chooser::FindSolutions(store, early); }),
             QStringLiteral("no rate is known for the P stamp of Canada on 2019-01-01; "
                            "'ombrix-cli rates import FILE' adds its rate, FILE holding the header "
                            "line of 'rates export' and a row such as "
                            "Canada,domestic-letter-booklet,30 g,,PRICE,FROM,,SOURCE"));
    QVERIFY(!store.cnHousehold.hasPrivateTable());
    QCOMPARE(gridDenominations(store), QStringList({"0.25", "1.0001"}));
    QCOMPARE(db.nUsed(), QStringList({"Canada/0/0.25=0", "Canada/0/1.0001=0"}));
    chooser::HeadlessHost again;
    again.postage = 2.50;
    again.on = kAfter;
    chooser::FindSolutions(store, again);
    QCOMPARE(again.lines, QStringList({"2 stamps totalling $2.50: 2 x $1.25"}));
}

// The fixed $1.25 first, then the P stamps while they are worth $1.25; after
// the change back the P stamps pay $1.00 again. Each undo puts its stamps back
// into the kinds they came from.
void TestRateStamps::useAndUndoAcrossARateChange() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    setRates(db.admin());
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("1.25"), 2);
    addP(db.admin(), 5);
    const auto stock = [&](const char* fixed125, const char* p) {
        return QStringList{QStringLiteral("Canada/0/0.25=4"),
                           QStringLiteral("Canada/0/1.25=") + QString::fromLatin1(fixed125),
                           QStringLiteral("Canada/0/1.0001=") + QString::fromLatin1(p)};
    };
    platform::Connection& c = db.admin();
    chooser::useStamps(c, lineUse("2 stamps totalling $2.50: 2 x $1.25", {{money("1.25"), 2}}),
                       kAfter);
    QCOMPARE(db.onHand(), stock("0", "5"));
    // Two of one and one of the other: the fixed stamp first.
    chooser::undoUse(c);
    chooser::useStamps(c, lineUse("3 stamps totalling $3.75: 3 x $1.25", {{money("1.25"), 3}}),
                       kAfter);
    QCOMPARE(db.onHand(), stock("0", "4"));
    // More than both hold: nothing changes.
    QCOMPARE(errorOf([&] {
                 chooser::useStamps(
                     c, lineUse("5 stamps totalling $6.25: 5 x $1.25", {{money("1.25"), 5}}),
                     kAfter);
             }),
             QStringLiteral("Not enough stamps of $1.25 in Canada, not deductible: 4 left, and "
                            "the line takes 5; nothing was used"));
    QCOMPARE(db.onHand(), stock("0", "4"));
    // Before the change the P stamps are worth $1.00, and the fixed kind has none of that.
    chooser::useStamps(c, lineUse("2 stamps totalling $2.00: 2 x $1.00", {{money("1.00"), 2}}),
                       kBefore);
    QCOMPARE(errorOf([&] {
                 chooser::useStamps(
                     c, lineUse("1 stamp totalling $1.25: 1 x $1.25", {{money("1.25"), 1}}),
                     kBefore);
             }),
             QStringLiteral("Not enough stamps of $1.25 in Canada, not deductible: 0 left, and "
                            "the line takes 1; nothing was used"));
    QCOMPARE(db.onHand(), stock("0", "2"));
    // The history keeps what each stamp was worth.
    QCOMPARE(chooser::useHistory(c).first().Kinds, (Combination{{money("1.00"), 2}}));
    chooser::undoUse(c);
    QCOMPARE(db.onHand(), stock("0", "4"));
    chooser::undoUse(c);
    QCOMPARE(db.onHand(), stock("2", "5"));
    // A P stamp kind deleted since its use is made again by the undo, valued today.
    chooser::useStamps(c, lineUse("1 stamp totalling $1.00: 1 x $1.00", {{money("1.00"), 1}}),
                       kBefore);
    db.exec(QStringLiteral("delete from Stamps where Denomination = 1.0001"));
    chooser::undoUse(c);
    QCOMPARE(db.onHand(),
             (QStringList{QStringLiteral("Canada/0/0.25=4"), QStringLiteral("Canada/0/1.25=2"),
                          QStringLiteral("Canada/0/1.2501=1")}));
    QCOMPARE(chooser::rateKinds(c).size(), 1);
    // A rate stamp deleted in the window comes back by Ctrl+Z as a rate stamp.
    db.exec(QStringLiteral("delete from Stamps where Denomination = 1.2501"));
    chooser::StampKind deleted;
    deleted.Country = QStringLiteral("Canada");
    deleted.Denomination = money("1.2501");
    deleted.OnHand = 1;
    deleted.RateStamp = QStringLiteral("P");
    chooser::restoreKind(c, deleted);
    QCOMPARE(chooser::rateKinds(c).size(), 1);
    QCOMPARE(chooser::rateKinds(c).first().OnHand, std::optional<std::int32_t>(1));
}

// A use of today's stamps moves a rate stamp's stored denomination next to
// its value today, where a program that knows no rate stamps reads it.
void TestRateStamps::useTodayMovesTheStoredValue() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    setRates(db.admin());
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("1.25"), 2);
    addP(db.admin(), 5);
    platform::Connection& c = db.admin();
    QCOMPARE(db.onHand(), QStringList({"Canada/0/1.25=2", "Canada/0/1.0001=5"}));
    chooser::useStamps(c, lineUse("3 stamps totalling $3.75: 3 x $1.25", {{money("1.25"), 3}}));
    QCOMPARE(db.onHand(), QStringList({"Canada/0/1.25=0", "Canada/0/1.2501=4"}));
    QCOMPARE(chooser::rateKinds(c).size(), 1);
    chooser::undoUse(c);
    QCOMPARE(db.onHand(), QStringList({"Canada/0/1.25=2", "Canada/0/1.2501=5"}));
    // Within a cent above its value it stays where it is.
    chooser::useStamps(c, lineUse("1 stamp totalling $1.25: 1 x $1.25", {{money("1.25"), 1}}));
    QCOMPARE(db.onHand(), QStringList({"Canada/0/1.25=1", "Canada/0/1.2501=5"}));
}

void TestRateStamps::stockWithoutRateKindsIsLeftAsItWas() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 3);
    const testing::SearchRun run = testing::runSearch({.postage = 1.00});
    QCOMPARE(run.lines(), QStringList({"2 stamps totalling $1.00: 2 x $0.50"}));
    chooser::useStamps(db.admin(), run.use(0));
    chooser::undoUse(db.admin());
    QCOMPARE(db.onHand(), QStringList({"Canada/0/0.5=3"}));
    QVERIFY(chooser::rateKinds(db.admin()).isEmpty());
    QCOMPARE(rowCount(db, QStringLiteral("RateStampKinds")), 0);
    QCOMPARE(rowCount(db, QStringLiteral("StampUseKinds")), 0);
    QCOMPARE(chooser::rateChangeNotices(db.admin(), kBefore), QStringList());
}

void TestRateStamps::rateKindOfAnotherCountryIsRefused() {
    testing::TestDatabase db;
    platform::Transaction t(db.admin());
    QCOMPARE(errorOf([&] {
                 chooser::addRateKind(db.admin(), QStringLiteral("Canada"), false,
                                      QStringLiteral("Forever"), 3, QString(), kBefore);
             }),
             QStringLiteral("\"Forever\" is no rate stamp of Canada (those are \"P\")"));
}

// "p" and "P" are one stamp, which a class keeps in one row: a second row
// of it is refused by the store and by import (with its line, nothing
// imported), an older file's second row is what check reports, and a use's
// stamps whose row was deleted since go back to the row the class keeps now.
void TestRateStamps::oneRowPerRateStampInAClass() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    setRates(db.admin());
    platform::Connection& c = db.admin();
    addP(c, 5);
    const auto refusal = [](const char* klass, const char* stamp, int onHand) {
        return QStringLiteral("The stock of %1 already has a row of %2 stamps (%3 on hand); "
                              "change its count there instead of adding a second one")
            .arg(QString::fromLatin1(klass), QString::fromLatin1(stamp))
            .arg(onHand);
    };
    for (const char* name : {"P", "p", " P "}) {
        platform::Transaction t(c);
        QCOMPARE(errorOf([&] {
                     chooser::addRateKind(c, QStringLiteral("Canada"), false,
                                          QString::fromLatin1(name), 3, QString(), kBefore);
                 }),
                 refusal("Canada, not deductible", "P", 5));
    }
    {
        // The other class keeps its own.
        platform::Transaction t(c);
        chooser::addRateKind(c, QStringLiteral("Canada"), true, QStringLiteral("p"), 2, QString(),
                             kBefore);
        t.commit();
    }
    QCOMPARE(chooser::rateKinds(c).size(), 2);

    // The P stamps of a use go back to the class's P row of now.
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    chooser::useStamps(c, lineUse("1 stamp totalling $1.00: 1 x $1.00", {{money("1.00"), 1}}),
                       kBefore);
    db.exec(QStringLiteral("delete from Stamps where Denomination = 1.0001 and Deductible = ") +
            (engine == u"sqlite" ? QStringLiteral("0") : QStringLiteral("false")));
    const std::int64_t now = addP(c, 7);
    chooser::undoUse(c);
    const QList<chooser::RateKind> kept = chooser::rateKinds(c, QStringLiteral("Canada"), false);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().StampID, now);
    QCOMPARE(kept.first().OnHand, std::optional<std::int32_t>(8));

    const testing::Cli cli(db.folder());
    QTemporaryDir dir;
    const auto file = [&](const char* name, const char* text) {
        return writeFile(dir, name, text);
    };
    const QString exported = cli({QStringLiteral("export")}).out;
    const QString twice = file("twice.csv", "Country,Deductible,Denomination,OnHand,TheComment\n"
                                            "USA,false,0.73,2,\n"
                                            "USA,false,Forever,5,booklet\n"
                                            "USA,false,forever,5,booklet\n");
    testing::CliRun run = cli({QStringLiteral("import"), twice});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("ombrix-cli: line 4: ") +
                          refusal("USA, not deductible", "Forever", 5) + u'\n');
    QCOMPARE(cli({QStringLiteral("export")}).out, exported);
    const QString more = file("more.csv", "Country,Deductible,Denomination,OnHand,TheComment\n"
                                          "Canada,false,P,1,\n");
    run = cli({QStringLiteral("import"), more});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("ombrix-cli: line 2: ") +
                          refusal("Canada, not deductible", "P", 8) + u'\n');
    QCOMPARE(cli({QStringLiteral("export")}).out, exported);
    // In place of the stock, the file's own row is the class's only one.
    QCOMPARE(cli({QStringLiteral("import"), QStringLiteral("--replace"), more}).exitCode, 0);
    QCOMPARE(chooser::rateKinds(c).size(), 1);
    QCOMPARE(cli({QStringLiteral("check")}).out, QStringLiteral("No problems found.\n"));

    // A second row of P stamps that an older program stored.
    const chooser::RateKind first = chooser::rateKinds(c).first();
    const Currency twin = Currency::fromRaw(first.Stored.raw() + 1);
    platform::Query stamp(QStringLiteral("twin"), &c,
                          {QStringLiteral("insert into Stamps (Country, Deductible, Denomination, "
                                          "OnHand) values (:Country, :Deductible, :D, 3)"),
                           QStringLiteral("returning ID")});
    stamp.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("Canada"));
    stamp.ParamByName(QStringLiteral("Deductible")).setAsBoolean(false);
    stamp.ParamByName(QStringLiteral("D")).setAsCurrency(twin);
    stamp.Open();
    const std::int64_t second = stamp.FieldByName(QStringLiteral("ID")).value().toLongLong();
    stamp.Close();
    platform::Query mark(QStringLiteral("twinMark"), &c,
                         {QStringLiteral("insert into RateStampKinds (StampID, Name, Denomination) "
                                         "values (:ID, 'p', :D)")});
    mark.ParamByName(QStringLiteral("ID")).setAsLargeInt(second);
    mark.ParamByName(QStringLiteral("D")).setAsCurrency(twin);
    mark.ExecSQL();
    run = cli({QStringLiteral("check")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QStringLiteral("row %1 (Canada, not deductible): a second row of P stamps in "
                                     "its class (also row %2)\n")
                          .arg(second)
                          .arg(first.StampID));
    // Which of the two levels would set is not clear, and levels says so.
    run = cli({QStringLiteral("levels"), QStringLiteral("p"), QStringLiteral("--min"),
               QStringLiteral("2"), QStringLiteral("--wanted"), QStringLiteral("4")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("'ombrix-cli check' lists the rows")),
             qPrintable(run.err));
}

// The tool: import and export by the stamp's name, a name of another country
// refused with its line, search and use on a day, and the notice of the next
// change in rates list.
void TestRateStamps::cliTakesRateStampsByName() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    setRates(db.admin());
    const testing::Cli cli(db.folder());
    QTemporaryDir dir;
    const auto file = [&](const char* name, const char* text) {
        return writeFile(dir, name, text);
    };
    const QString stock = file("stock.csv", "Country,Deductible,Denomination,OnHand,TheComment\n"
                                            "Canada,false,0.25,4,\n"
                                            "Canada,false,p,5,booklet\n"
                                            "USA,false,forever,2,\n");
    QCOMPARE(cli({QStringLiteral("import"), stock}).out, QStringLiteral("Imported 3 rows.\n"));
    const QString exported = QStringLiteral("Country,Deductible,Denomination,OnHand,TheComment\n"
                                            "Canada,false,0.25,4,\n"
                                            "Canada,false,P,5,booklet\n"
                                            "USA,false,Forever,2,\n");
    QCOMPARE(cli({QStringLiteral("export")}).out, exported);
    QCOMPARE(cli({QStringLiteral("check")}).out, QStringLiteral("No problems found.\n"));
    // What export writes, import --replace reads back as it was.
    const QString again = file("again.csv", exported.toUtf8().constData());
    QCOMPARE(cli({QStringLiteral("import"), QStringLiteral("--replace"), again}).exitCode, 0);
    QCOMPARE(cli({QStringLiteral("export")}).out, exported);

    const QString bad = file("bad.csv", "Country,Deductible,Denomination,OnHand,TheComment\n"
                                        "Canada,false,0.50,1,\n"
                                        "Canada,false,Forever,5,\n");
    const testing::CliRun refused = cli({QStringLiteral("import"), bad});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.err, QStringLiteral("ombrix-cli: line 3: \"Forever\" is no rate stamp of "
                                         "Canada (those are \"P\")\n"));
    QCOMPARE(cli({QStringLiteral("export")}).out, exported);

    QCOMPARE(cli({QStringLiteral("search"), QStringLiteral("2.00"), QStringLiteral("--on"),
                  kBefore.toString(Qt::ISODate)})
                 .out,
             QStringLiteral("2 stamps totalling $2.00: 2 x $1.00\n"));
    QCOMPARE(cli({QStringLiteral("use"), QStringLiteral("2.50"), QStringLiteral("--on"),
                  kAfter.toString(Qt::ISODate)})
                 .out,
             QStringLiteral("Used 2 stamps totalling $2.50: 2 x $1.25\n"));
    QCOMPARE(cli({QStringLiteral("rates"), QStringLiteral("list"), QStringLiteral("--country"),
                  QStringLiteral("Canada"), QStringLiteral("--on"), kBefore.toString(Qt::ISODate)})
                 .out,
             QStringLiteral("Canada rates as known on 2025-07-24; a newer change may be in "
                            "force: a newer Ombrix brings it, or ombrix-cli rates import of the "
                            "regulations' official XML\n"
                            "Service                                 Band        Price  From    "
                            "    Until\n"
                            "Domestic letter, booklet, coil or pane  up to 30 g  $1.00  "
                            "2020-01-01  2025-06-30\n"
                            "from 2025-07-01 the P stamp is worth $1.25; your 3 P stamps then "
                            "pay $0.75 more\n"));
}

// The ledger's face value of rate stamps is what they were worth on the day
// of each use, whatever the rates say now, and an undone use counts in no
// total.
void TestRateStamps::reportValuesRateStampsAsUsed() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    setRates(db.admin());
    addP(db.admin(), 6);
    platform::Connection& c = db.admin();
    chooser::useStamps(c, lineUse("2 stamps totalling $2.00: 2 x $1.00", {{money("1.00"), 2}}),
                       kBefore);
    chooser::useStamps(c, lineUse("1 stamp totalling $1.25: 1 x $1.25", {{money("1.25"), 1}}),
                       kAfter);
    chooser::useStamps(c, lineUse("2 stamps totalling $2.50: 2 x $1.25", {{money("1.25"), 2}}),
                       kAfter);
    chooser::undoUse(c);
    const QList<chooser::StampUse> uses = chooser::useLedger(c);
    QCOMPARE(uses.size(), 3);
    const int year = chooser::localTime(uses.first()).date().year();
    const chooser::YearReport report =
        chooser::yearReport(c, year, QStringLiteral("Canada"), false);
    QCOMPARE(report.uses.size(), 3);
    QCOMPARE(chooser::faceValue(report.uses[0]), money("2.00"));
    QCOMPARE(chooser::faceValue(report.uses[1]), money("1.25"));
    QVERIFY(report.uses[2].Undone);
    QCOMPARE(report.total.uses, 2);
    QCOMPARE(report.total.faceValue, money("3.25"));
    QCOMPARE(db.onHand(), QStringList{QStringLiteral("Canada/0/1.0001=3")});
}

// Where a use is read, a rate stamp goes by its name with its value as
// used: the question before it, the history, the report and the tool's
// history; the search's own lines say the value alone.
void TestRateStamps::booksNameRateStamps() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    setRates(db.admin());
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("1.25"), 1);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 4);
    addP(db.admin(), 6);
    platform::Connection& c = db.admin();
    struct Use {
        const char* line;
        Combination kinds;
        QDate on;
        const char* question;
    };
    const Use uses[] = {
        {"2 stamps totalling $2.00: 2 x $1.00",
         {{money("1.00"), 2}},
         kBefore,
         "Use 2 Canada stamps, not deductible, totalling $2.00: 2 x P ($1.00)?"},
        // The fixed stamp first, then the P stamps worth as much that day.
        {"3 stamps totalling $3.75: 3 x $1.25",
         {{money("1.25"), 3}},
         kAfter,
         "Use 3 Canada stamps, not deductible, totalling $3.75: 1 x $1.25, 2 x P ($1.25)?"},
        {"1 stamp totalling $0.50: 1 x $0.50",
         {{money("0.50"), 1}},
         kAfter,
         "Use 1 Canada stamp, not deductible, totalling $0.50: 1 x $0.50?"},
        {"2 stamps totalling $1.75: 1 x $1.25, 1 x $0.50",
         {{money("1.25"), 1}, {money("0.50"), 1}},
         kAfter,
         "Use 2 Canada stamps, not deductible, totalling $1.75: 1 x P ($1.25), 1 x $0.50?"},
    };
    for (const Use& u : uses) {
        StampUse use = lineUse(u.line, u.kinds);
        use.RateStamps = chooser::rateStampsToTake(c, use, u.on);
        QCOMPARE(chooser::useQuestion(use), QString::fromLatin1(u.question));
        chooser::useStamps(c, use, u.on);
    }
    const QList<StampUse> ledger = chooser::useLedger(c);
    QCOMPARE(ledger.size(), 4);
    QStringList stamps, lines;
    for (const StampUse& use : ledger) {
        stamps << chooser::stampsText(use);
        lines << chooser::namedLine(use);
        QVERIFY2(chooser::historyLine(use).endsWith(QStringLiteral("  ") + lines.last()),
                 qPrintable(chooser::historyLine(use)));
    }
    QCOMPARE(stamps, QStringList({"1 x P ($1.25), 1 x $0.50", "1 x $0.50",
                                  "1 x $1.25, 2 x P ($1.25)", "2 x P ($1.00)"}));
    QCOMPARE(lines, QStringList({"2 stamps totalling $1.75: 1 x P ($1.25), 1 x $0.50",
                                 "1 stamp totalling $0.50: 1 x $0.50",
                                 "3 stamps totalling $3.75: 1 x $1.25, 2 x P ($1.25)",
                                 "2 stamps totalling $2.00: 2 x P ($1.00)"}));
    // The line as recorded is the search's.
    QCOMPARE(ledger.last().Line, QStringLiteral("2 stamps totalling $2.00: 2 x $1.00"));

    const int year = chooser::localTime(ledger.first()).date().year();
    const chooser::YearReport report =
        chooser::yearReport(c, year, QStringLiteral("Canada"), false);
    const QString text = chooser::reportText(report);
    const QString csv = chooser::reportCsv(report);
    for (const QString& s : std::as_const(stamps)) {
        QVERIFY2(text.contains(QStringLiteral("  ") + s + QStringLiteral("  face value ")),
                 qPrintable(text));
        QVERIFY2(csv.contains(s.contains(u',') ? u'"' + s + u'"' : u',' + s + u','),
                 qPrintable(csv));
    }

    const testing::Cli cli(db.folder());
    const testing::CliRun history = cli({QStringLiteral("history")});
    QCOMPARE(history.exitCode, 0);
    for (const QString& line : std::as_const(lines))
        QVERIFY2(history.out.contains(QStringLiteral("  ") + line + u'\n'),
                 qPrintable(history.out));
    const testing::CliRun printed =
        cli({QStringLiteral("report"), QStringLiteral("--year"), QString::number(year)});
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(printed.out, text);
}

// The window's notice speaks of the class it shows; rates list of the
// whole household.
void TestRateStamps::noticeOfTheClassAsked() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    setRates(db.admin());
    addP(db.admin(), 4);
    const QString line = QStringLiteral(
        "from 2025-07-01 the P stamp is worth $1.25; your 4 P stamps then pay $1.00 more");
    platform::Connection& c = db.admin();
    QCOMPARE(chooser::rateChangeNotices(c, kBefore), QStringList{line});
    QCOMPARE(chooser::rateChangeNotices(c, kBefore, QStringLiteral("Canada")), QStringList{line});
    QCOMPARE(chooser::rateChangeNotices(c, kBefore, QStringLiteral("Canada"), false),
             QStringList{line});
    QCOMPARE(chooser::rateChangeNotices(c, kBefore, QStringLiteral("Canada"), true), QStringList());
    QCOMPARE(chooser::rateChangeNotices(c, kBefore, QStringLiteral("USA")), QStringList());
    QCOMPARE(chooser::rateChangeNotices(c, kAfter), QStringList());
}

// A two-ounce stamp is worth a letter of two ounces: its value follows the
// first ounce's price and the further ounce's, and a change of either alone
// is the next change it is told of.
void TestRateStamps::letterStampFollowsEachOunce() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    platform::Connection& c = db.admin();
    {
        using namespace chooser::rates;
        RateRow first;
        first.country = QStringLiteral("USA");
        first.service = Service::DomesticLetter;
        first.upTo = Weight::ounces(1);
        first.price = money("0.78");
        first.from = QDate(2020, 1, 1);
        first.source = QStringLiteral("the suite's own");
        RateRow further = first;
        further.service = Service::AdditionalOunce;
        further.upTo = Weight::fromThousandths(3500, WeightUnit::Ounce);
        further.step = Weight::ounces(1);
        further.price = money("0.29");
        further.until = kBefore;
        RateRow dearer = further;
        dearer.price = money("0.31");
        dearer.from = kAfter;
        dearer.until = QDate();
        QCOMPARE(chooser::writeRates(c, {first, further, dearer}), QStringList());
        platform::Transaction t(c);
        chooser::addRateKind(c, QStringLiteral("USA"), false, QStringLiteral("Two Ounce"), 5,
                             QString(), kBefore);
        t.commit();
    }
    QCOMPARE(chooser::rateChangeNotices(c, kBefore),
             QStringList{QStringLiteral("from 2025-07-01 the Two Ounce stamp is worth $1.09; your "
                                        "5 Two Ounce stamps then pay $0.10 more")});
    chooser::StampStore store;
    store.ConnectTo(db.alias());
    for (const auto& [day, value] : {std::pair{kBefore, 1.07}, std::pair{kAfter, 1.09}}) {
        chooser::HeadlessHost host;
        host.country = QStringLiteral("USA");
        host.postage = value;
        host.on = day;
        chooser::FindSolutions(store, host);
        QCOMPARE(host.lines, QStringList{QStringLiteral("1 stamp totalling $%1: 1 x $%1")
                                             .arg(QString::number(value, 'f', 2))});
    }
}

void TestRateStamps::operationReadsTheRatesOnce_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("operation");
    for (const QString& e : testing::engines())
        for (const char* operation : {"use today", "use on a day", "question and use", "import",
                                      "search", "search and use"})
            QTest::addRow("%s: %s", qPrintable(e), operation)
                << e << QString::fromLatin1(operation);
}

// Every step of an operation values the stamps on one reading of the table:
// a use of today's stamps takes them and then moves their stored values, the
// window's question and its use name the same stamps, the tool's search and
// the use of its line share them, an import values each rate stamp of its file.
void TestRateStamps::operationReadsTheRatesOnce() {
    QFETCH(QString, engine);
    QFETCH(QString, operation);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    platform::Connection& c = db.admin();
    setRates(c);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    addP(c, 5);
    chooser::StampStore store;
    store.Connect();

    const std::uint64_t before = chooser::rateTableReads();
    QStringList stock;
    if (operation == u"use today") {
        chooser::useStamps(c, lineUse("1 stamp totalling $1.25: 1 x $1.25", {{money("1.25"), 1}}));
        stock = QStringList{"Canada/0/0.25=4", "Canada/0/1.2501=4"};
    } else if (operation == u"use on a day") {
        chooser::useStamps(c, lineUse("1 stamp totalling $1.00: 1 x $1.00", {{money("1.00"), 1}}),
                           kBefore);
        stock = QStringList{"Canada/0/0.25=4", "Canada/0/1.0001=4"};
    } else if (operation == u"question and use") {
        chooser::OperationRates rates(c);
        StampUse use = lineUse("2 stamps totalling $2.50: 2 x $1.25", {{money("1.25"), 2}});
        use.RateStamps = chooser::rateStampsToTake(c, rates, use);
        QCOMPARE(int(use.RateStamps.size()), 1);
        QCOMPARE(use.RateStamps.front().Taken, 2);
        chooser::useStamps(c, rates, use);
        stock = QStringList{"Canada/0/0.25=4", "Canada/0/1.2501=3"};
    } else if (operation == u"import") {
        QCOMPARE(chooser::inventory::importCsv(c,
                                               QStringLiteral("Country,Deductible,Denomination,"
                                                              "OnHand\nCanada,1,P,2\nUSA,0,"
                                                              "Forever,3\n"),
                                               false),
                 2);
        stock = QStringList{"Canada/0/0.25=4", "Canada/0/1.0001=5", "Canada/1/1.2501=2",
                            "USA/0/0.7301=3"};
    } else if (operation == u"search and use") {
        // As the tool's use runs them: the line found is the line used.
        chooser::OperationRates rates(c);
        chooser::HeadlessHost host;
        host.postage = 1.25;
        chooser::SearchRecord searched;
        chooser::SearchOptions options;
        options.rates = &rates;
        chooser::FindSolutions(store, host, searched, options);
        chooser::useStamps(c, rates, searched.useOf(host.selected).value());
        stock = QStringList{"Canada/0/0.25=4", "Canada/0/1.2501=4"};
    } else {
        QCOMPARE(search(store, 1.25, false, QDate()).lines,
                 QStringList({"1 stamp totalling $1.25: 1 x $1.25"}));
        stock = QStringList{"Canada/0/0.25=4", "Canada/0/1.0001=5"};
    }
    QCOMPARE(chooser::rateTableReads() - before, std::uint64_t(1));
    QCOMPARE(db.onHand(), stock);
}

QTEST_GUILESS_MAIN(TestRateStamps)

#include "tst_rate_stamps.moc"
