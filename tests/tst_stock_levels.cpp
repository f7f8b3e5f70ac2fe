// Stock levels, the shopping list and what to buy when the stock cannot pay:
// the levels kept beside Stamps on both engines (a database made before
// them, kinds that go, a replace of the stock), the list's counts, costs,
// pace and the saving before a known rate increase, the suggestion against
// a brute force on small stocks and through the search, and the tool's
// `levels`, `shopping-list` and `search --suggest`.
#include "checks.h"
#include "cli_runner.h"
#include "error.h"
#include "inventory.h"
#include "purchase_suggestion.h"
#include "query.h"
#include "search_run.h"
#include "shopping_list.h"
#include "stamp_use.h"
#include "stock_levels.h"
#include "test_database.h"
#include "transaction.h"

#include <QProcess>
#include <QtTest>
#include <tuple>

using chooser::Combination;
using chooser::StockKind;
using platform::Currency;
namespace rates = chooser::rates;

using testing::errorOf;
using testing::money;

namespace {

// "0.92:4:10/40" for each kind, "-" for no levels.
QStringList levels(platform::Connection& c, const QString& country = QStringLiteral("Canada"),
                   bool deductible = false) {
    // One text for each kind, in the order classStock gives them, so a caller checks the order
    // along with the values. A denomination prints without trailing zeros: a kind added as "0.50"
    // reads "0.5". Wanted is dereferenced only when Minimum is set, so this relies on the two
    // levels being set and cleared together.
    QStringList out;
    for (const StockKind& kind : chooser::classStock(c, country, deductible))
        out << QStringLiteral("%1:%2:%3")
                   .arg(kind.Denomination.toString())
                   .arg(kind.OnHand)
                   .arg(kind.Minimum ? QStringLiteral("%1/%2").arg(*kind.Minimum).arg(*kind.Wanted)
                                     : QStringLiteral("-"));
    return out;
}

// A stock as a table row gives it: each denomination and its count on hand.
using Kinds = QList<std::pair<const char*, int>>;

// Keeps the table's order and any denomination given twice, since suggestPurchase and bruteForce
// must be handed exactly the same stock for their answers to be comparable.
std::vector<chooser::SearchBound::Kind> stockOf(const Kinds& kinds) {
    std::vector<chooser::SearchBound::Kind> stock;
    for (const auto& [denomination, onHand] : kinds)
        stock.push_back({money(denomination), onHand});
    return stock;
}

// The least (bought, face value bought, stamps paid) over every count of
// each kind whose exact value is the postage; none where no count is.
using Best = std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>>;
// Works in raw units, 100 to a cent, so $0.25 is 2500. The walk fixes a count for one kind after
// another and passes on what is left to pay; when every kind has its count, a remainder of 0 marks
// an exact payment, which is then weighed against the best so far. The time grows with the product
// of the possible counts, so it suits only the few kinds and low postages of the tables below.
Best bruteForce(const std::vector<chooser::SearchBound::Kind>& stock, std::int64_t target) {
    Best best;
    std::vector<std::int64_t> counts(stock.size(), 0);
    // A std::function because the lambda calls itself by name. All depths of the recursion share
    // `counts`, where slot k holds the count now being tried for kind k.
    std::function<void(std::size_t, std::int64_t)> walk = [&](std::size_t k, std::int64_t left) {
        if (k == stock.size()) {
            // With no kinds at all the walk lands here at once with the whole target left, so an
            // empty stock gives no payment.
            if (left != 0)
                return;
            std::int64_t bought = 0, value = 0, stamps = 0;
            for (std::size_t i = 0; i < stock.size(); ++i) {
                // Stamps on hand cost nothing, so only the excess counts as bought: 3 of a kind
                // with 1 on hand is 2 bought, and 1 of a kind with 4 on hand is 0, not -3.
                const std::int64_t buy = std::max<std::int64_t>(counts[i] - stock[i].onHand, 0);
                bought += buy;
                value += buy * stock[i].denomination.raw();
                stamps += counts[i];
            }
            // Tuples compare from the first member on: fewest bought, then the lowest face value
            // bought, then the fewest stamps in the payment. Changing the order of the members
            // changes which purchase counts as best.
            const auto found = std::tuple{bought, value, stamps};
            // No more stamps than a letter carries.
            if (stamps <= chooser::kLetterStampLimit && (!best || found < *best))
                best = found;
            return;
        }
        const std::int64_t raw = stock[k].denomination.raw();
        // A kind whose cents() is 0 stays at a count of 0 and takes no part in any payment. This
        // also keeps a raw value of 0 out of the loop below, where n * raw would never pass `left`
        // and the loop would not end.
        if (stock[k].denomination.cents() == 0) {
            counts[k] = 0;
            walk(k + 1, left);
            return;
        }
        // The bound keeps `left` from going below 0: with 6000 left and a $0.25 kind the counts
        // tried are 0, 1 and 2. A count of 0 is tried first, so a kind dearer than the remainder
        // is passed over and the walk still goes on to the next.
        for (std::int64_t n = 0; n * raw <= left; ++n) {
            counts[k] = n;
            walk(k + 1, left - n * raw);
        }
        counts[k] = 0;
    };
    walk(0, target);
    return best;
}

using Cli = testing::Cli;
using Run = testing::CliRun;
using testing::lines;

void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 1);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 0);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 20);
}

// Rows made here share country, service and weight, so they differ just in price and dates and
// follow one another as the history of a single rate. Without `until` the row stays in force with
// no end.
rates::RateRow rateRow(const char* price, QDate from, QDate until = QDate()) {
    rates::RateRow row;
    row.country = QStringLiteral("Canada");
    row.service = chooser::rates::Service::DomesticLetterBooklet;
    row.upTo = chooser::rates::Weight::grams(30);
    row.price = money(price);
    row.from = from;
    row.until = until;
    row.source = QStringLiteral("the suite's own");
    return row;
}

} // namespace

// Qt Test runs each private slot as a test, once for every row that the slot of the same name
// ending in _data adds. A test that needs a database makes its own TestDatabase, so none depends
// on what another left behind.
class TestStockLevels : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // The levels.
    void levelsAreKeptPerKind_data() { testing::engineColumn(); }
    void levelsAreKeptPerKind();
    void levelsRefused_data();
    void levelsRefused();
    void databaseMadeBeforeLevels_data() { testing::engineColumn(); }
    void databaseMadeBeforeLevels();
    void levelsGoWithTheirKind_data() { testing::engineColumn(); }
    void levelsGoWithTheirKind();

    // The shopping list.
    void shoppingListCountsAndPace_data();
    void shoppingListCountsAndPace();
    void rateStampsBeforeAnIncrease_data();
    void rateStampsBeforeAnIncrease();
    void paceOfTheLast90Days_data() { testing::engineColumn(); }
    void paceOfTheLast90Days();

    // What to buy.
    void suggestionIsTheBruteForcesBest_data();
    void suggestionIsTheBruteForcesBest();
    void suggestionPaysThroughTheSearch_data();
    void suggestionPaysThroughTheSearch();

    // The tool.
    void cliLevelsAndShoppingList_data() { testing::engineColumn(); }
    void cliLevelsAndShoppingList();
    void cliRateStampsInTheList_data() { testing::engineColumn(); }
    void cliRateStampsInTheList();
    void cliSearchSuggest_data();
    void cliSearchSuggest();
    void cliRefusals_data();
    void cliRefusals();
    void cliLevelsWaitForAnotherWriter_data() { testing::engineColumn(); }
    void cliLevelsWaitForAnotherWriter();
};

void TestStockLevels::initTestCase() {
    // Sets the locale for this process before the first test, so that text formatted by the
    // default locale does not vary with the machine the suite runs on. It does not reach the tool,
    // which runs as a process of its own.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestStockLevels::levelsAreKeptPerKind() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    // Kinds without levels are listed too, the run-out $0.50 among them, so a kind can be given
    // levels while none of it is on hand.
    QCOMPARE(levels(db.admin()), QStringList({"0.25:1:-", "0.5:0:-", "0.85:1:-"}));
    const StockKind set =
        chooser::setLevels(db.admin(), QStringLiteral("Canada"), false, money("0.50"), 4, 10);
    // The kind that setLevels returns already carries its new levels: 0 on hand against a minimum
    // of 4.
    QVERIFY(set.belowMinimum());
    chooser::setLevels(db.admin(), QStringLiteral("Canada"), false, money("0.85"), 1, 3);
    // Set again: the new levels replace the old, one row a kind.
    chooser::setLevels(db.admin(), QStringLiteral("Canada"), false, money("0.50"), 2, 6);
    QCOMPARE(levels(db.admin()), QStringList({"0.25:1:-", "0.5:0:2/6", "0.85:1:1/3"}));
    // Still the four rows addStock made, so setting levels three times has added no kind to the
    // stock.
    QCOMPARE(db.countRows(), 4);
    // Another class has levels of its own.
    QCOMPARE(levels(db.admin(), QStringLiteral("USA")), QStringList({"0.73:20:-"}));
    // The ID is the kind's own, so it still finds the levels although they were set again after
    // `set` was returned. The first call reports that levels were removed; the second finds none
    // and reports false without an error.
    QVERIFY(chooser::clearLevels(db.admin(), set.ID));
    QVERIFY(!chooser::clearLevels(db.admin(), set.ID));
    QCOMPARE(levels(db.admin()), QStringList({"0.25:1:-", "0.5:0:-", "0.85:1:1/3"}));
    // The stock itself is untouched, and still passes the check.
    QCOMPARE(db.onHand(), QStringList({"Canada/0/0.25=1", "Canada/0/0.5=0", "Canada/0/0.85=1",
                                       "USA/0/0.73=20"}));
    QCOMPARE(chooser::inventory::check(db.admin()), QStringList());
}

void TestStockLevels::levelsRefused_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("denomination");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QString>("message");
    // Every refusal is checked in full text and on every engine. The kinds named matter: $0.50
    // exists once, so its rows are refused for their counts alone; $0.73 exists only in the USA
    // stock, so the class must be part of the lookup; $0.85 is the kind that the test adds a
    // second time.
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: wanted below the minimum", qPrintable(e))
            << e << "0.50" << 5 << 4
            << "The wanted count (4) is below the minimum (5): a purchase brings the kind up to "
               "the wanted count, so it must be at least the minimum";
        QTest::addRow("%s: below 0", qPrintable(e))
            << e << "0.50" << -1 << 4
            << "A level is a count from 0: the minimum is -1 and the wanted count 4";
        QTest::addRow("%s: no such kind", qPrintable(e))
            << e << "0.73" << 1 << 4
            << "The stock of Canada, not deductible has no kind of $0.73; nothing was set";
        QTest::addRow("%s: a kind held twice", qPrintable(e))
            << e << "0.85" << 1 << 4
            << "$0.85 is in the stock of Canada, not deductible 2 times, so it is not clear "
               "which to change; 'ombrix-cli check' lists the rows";
    }
}

void TestStockLevels::levelsRefused() {
    QFETCH(QString, engine);
    QFETCH(QString, denomination);
    QFETCH(int, minimum);
    QFETCH(int, wanted);
    QFETCH(QString, message);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    // The index has to go before the second $0.85 row is added, or the class could not hold that
    // denomination twice. It is dropped for every row of the table, so the other refusals are
    // checked against the same stock.
    db.dropUniqueIndex();
    addStock(db);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 2);
    // Gives one kind levels beforehand, so the comparison at the end would notice a refused call
    // that removed or changed existing levels as well as one that added some.
    chooser::setLevels(db.admin(), QStringLiteral("Canada"), false, money("0.25"), 1, 2);
    const QStringList before = levels(db.admin());
    QCOMPARE(errorOf([&] {
                 chooser::setLevels(db.admin(), QStringLiteral("Canada"), false,
                                    Currency::parse(denomination), minimum, wanted);
             }),
             message);
    QCOMPARE(levels(db.admin()), before);
}

void TestStockLevels::databaseMadeBeforeLevels() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    QVERIFY(chooser::hasStockLevels(db.admin()));
    // The table and the recorded layout version both go, which leaves the database as one made
    // before levels were kept. The stock is exported next, to be compared at the end with what is
    // there after the upgrade.
    db.exec(QStringLiteral("drop table StockLevels"));
    db.forgetLayoutVersion();
    const QString stock = chooser::inventory::exportCsv(db.admin());
    // Reading finds no levels and makes nothing.
    QCOMPARE(levels(db.admin()), QStringList({"0.25:1:-", "0.5:0:-", "0.85:1:-"}));
    QCOMPARE(chooser::shoppingListLines(chooser::shoppingList(db.admin(), QStringLiteral("Canada"),
                                                              false, QDateTime::currentDateTime())),
             QStringList{"Nothing to buy: no kind of Canada, not deductible is below its minimum"});
    // The replace holds the same four kinds and counts, so the stock reads the same afterwards. It
    // has no levels to carry over, and must neither fail on the absent table nor create it; only
    // bringUpToDate below does that.
    chooser::inventory::importCsv(db.admin(),
                                  QStringLiteral("Country,Denomination,OnHand\n"
                                                 "Canada,0.25,1\nCanada,0.50,0\n"
                                                 "Canada,0.85,1\nUSA,0.73,20\n"),
                                  true);
    QVERIFY(!chooser::hasStockLevels(db.admin()));
    // Opened to write, it gets the table, and nothing else changes.
    QVERIFY(chooser::inventory::bringUpToDate(db.admin()).changed());
    // Comes after bringUpToDate, because the levels need the table it makes. The last comparison
    // then shows that neither the upgrade nor the new levels changed the exported stock.
    chooser::setLevels(db.admin(), QStringLiteral("Canada"), false, money("0.85"), 2, 5);
    QVERIFY(chooser::hasStockLevels(db.admin()));
    QCOMPARE(levels(db.admin()), QStringList({"0.25:1:-", "0.5:0:-", "0.85:1:2/5"}));
    QCOMPARE(chooser::inventory::exportCsv(db.admin()), stock);
}

void TestStockLevels::levelsGoWithTheirKind() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    chooser::setLevels(db.admin(), QStringLiteral("Canada"), false, money("0.85"), 2, 5);
    chooser::setLevels(db.admin(), QStringLiteral("USA"), false, money("0.73"), 10, 40);
    // The kind of the largest key goes; a new kind may get its key again
    // (SQLite does), and must not inherit its levels.
    db.exec(QStringLiteral("delete from Stamps where Country = 'USA'"));
    // The delete above is plain SQL, so the levels of the lost kind are cleared by this separate
    // call. It must run before the next stamp is added: once a new row has taken the freed key,
    // the old levels would point at a kind that exists and could no longer be told from its own.
    chooser::forgetLevelsOfGoneKinds(db.admin());
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("1.55"), 1);
    QCOMPARE(levels(db.admin(), QStringLiteral("USA")), QStringList({"1.55:1:-"}));
    QCOMPARE(levels(db.admin()), QStringList({"0.25:1:-", "0.5:0:-", "0.85:1:2/5"}));

    // A replace of the stock numbers every kind anew: the levels go to the
    // kinds of the same class and denomination, and only to those.
    chooser::inventory::importCsv(db.admin(),
                                  QStringLiteral("Country,Denomination,OnHand\n"
                                                 "Canada,0.10,3\nCanada,0.85,7\nUSA,0.85,1\n"),
                                  true);
    // $0.85 keeps 2/5 although its count went from 1 to 7, and the new $0.10 starts without
    // levels. The USA kind of $0.85 gets none either: the same denomination in another class is no
    // match.
    QCOMPARE(levels(db.admin()), QStringList({"0.1:3:-", "0.85:7:2/5"}));
    QCOMPARE(levels(db.admin(), QStringLiteral("USA")), QStringList({"0.85:1:-"}));
    // A second replace leaves out $0.85, so its levels go with it, and the one kind left has none.
    chooser::inventory::importCsv(db.admin(),
                                  QStringLiteral("Country,Denomination,OnHand\n"
                                                 "Canada,0.50,3\n"),
                                  true);
    QCOMPARE(levels(db.admin()), QStringList({"0.5:3:-"}));
    QCOMPARE(db.countRows(), 1);
}

void TestStockLevels::shoppingListCountsAndPace_data() {
    QTest::addColumn<int>("onHand");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("used"); // in the last 90 days
    QTest::addColumn<QStringList>("expected");
    // Weeks are what the stock lasts at the pace of the last 90 days, rounded down: count x 90 /
    // (used x 7). The rows cover a count equal to the minimum, which is not below it, and each
    // wording of the pace.
    const QString head = QStringLiteral("Shopping list for Canada, deductible on 2026-12-24:");
    QTest::newRow("at its minimum")
        << 10 << 10 << 40 << 5
        << QStringList{"Nothing to buy: no kind of Canada, deductible is below its minimum"};
    // 40 - 9 gives 31 to buy, and 31 x $0.92 is $28.52. At 13 in 90 days, 9 stamps last 810 / 91 =
    // 8.9 weeks, shown as 8, and 40 last 3600 / 91 = 39.6, shown as 39.
    QTest::newRow("below, used weekly")
        << 9 << 10 << 40 << 13
        << QStringList{head,
                       "  $0.92: 9 on hand, minimum 10; buy 31 to reach 40: $28.52; 13 used in "
                       "90 days, lasts 8 weeks, 39 weeks once bought",
                       "In all 31 stamps, $28.52"};
    // With none on hand the pace reads "none left" in place of a number of weeks. One stamp at 90
    // in 90 days lasts a seventh of a week, which rounds down to 0 and is worded "less than a
    // week".
    QTest::newRow("run out")
        << 0 << 1 << 1 << 90
        << QStringList{head,
                       "  $0.92: 0 on hand, minimum 1; buy 1 to reach 1: $0.92; 90 used in 90 "
                       "days, none left, less than a week once bought",
                       "In all 1 stamp, $0.92"};
    // No uses means no pace to divide by, so the line gives no weeks at all.
    QTest::newRow("not used") << 2 << 3 << 5 << 0
                              << QStringList{head,
                                             "  $0.92: 2 on hand, minimum 3; buy 3 to reach 5: "
                                             "$2.76; not used in 90 days",
                                             "In all 3 stamps, $2.76"};
}

void TestStockLevels::shoppingListCountsAndPace() {
    QFETCH(int, onHand);
    QFETCH(int, minimum);
    QFETCH(int, wanted);
    QFETCH(int, used);
    QFETCH(QStringList, expected);
    // The kinds, uses, date and an empty rate table are all handed in, so this checks the list's
    // arithmetic and wording without a database or today's date. The $1.30 kind has uses and none
    // on hand, yet is left out because it has no minimum to be below.
    StockKind kind;
    kind.Denomination = money("0.92");
    kind.OnHand = onHand;
    kind.Minimum = minimum;
    kind.Wanted = wanted;
    StockKind other;
    other.Denomination = money("1.30");
    other.OnHand = 0; // no levels: never on the list
    QMap<Currency, std::int32_t> uses{{money("0.92"), used}, {money("1.30"), 4}};
    const chooser::ShoppingList list =
        chooser::shoppingList(QStringLiteral("Canada"), true, {kind, other}, uses,
                              QDate(2026, 12, 24), rates::RateTable());
    QCOMPARE(chooser::shoppingListLines(list), expected);
}

void TestStockLevels::rateStampsBeforeAnIncrease_data() {
    QTest::addColumn<QList<rates::RateRow>>("rows");
    QTest::addColumn<QStringList>("expected");
    const QString head = QStringLiteral("Shopping list for Canada, not deductible on 2026-12-24:");
    // The line of the rate stamp, with its cost left open as %1: 10 - 2 gives 8 to buy in each
    // row, and the rows differ in what those 8 are worth on the day of the list.
    const QString p = QStringLiteral("  P: 2 on hand, minimum 5; buy 8 to reach 10: %1; not used "
                                     "in 90 days");
    const QString fixed = QStringLiteral("  $0.10: 0 on hand, minimum 1; buy 4 to reach 4: $0.40; "
                                         "not used in 90 days");
    // The 8 rate stamps cost 8 x $1.24 = $9.92 today and 8 x $1.40 = $11.20 from January 11, a
    // saving of $1.28. The four $0.10 stamps add to the total but not to the saving, as their
    // price does not follow a rate.
    QTest::newRow("an increase dated")
        << QList<rates::RateRow>{rateRow("1.24", QDate(2025, 1, 13), QDate(2027, 1, 10)),
                                 rateRow("1.40", QDate(2027, 1, 11))}
        << QStringList{head, p.arg("$9.92"), fixed, "In all 12 stamps, $10.32",
                       "Note: buying the rate stamps before the known increase on 2027-01-11 "
                       "saves $1.28"};
    // The first change of rate keeps the price at $1.24, so it is no increase and the search for
    // one goes on to the next row: 8 x ($1.50 - $1.24) = $2.08.
    QTest::newRow("an increase after a rate that stays")
        << QList<rates::RateRow>{rateRow("1.24", QDate(2025, 1, 13), QDate(2026, 12, 31)),
                                 rateRow("1.24", QDate(2027, 1, 1), QDate(2027, 6, 30)),
                                 rateRow("1.50", QDate(2027, 7, 1))}
        << QStringList{head, p.arg("$9.92"), fixed, "In all 12 stamps, $10.32",
                       "Note: buying the rate stamps before the known increase on 2027-07-01 "
                       "saves $2.08"};
    // A lower rate to come gives no note, since buying early would save nothing.
    QTest::newRow("a decrease dated")
        << QList<rates::RateRow>{rateRow("1.24", QDate(2025, 1, 13), QDate(2027, 1, 10)),
                                 rateRow("1.10", QDate(2027, 1, 11))}
        << QStringList{head, p.arg("$9.92"), fixed, "In all 12 stamps, $10.32"};
    QTest::newRow("in force today, no change known")
        << QList<rates::RateRow>{rateRow("1.24", QDate(2025, 1, 13))}
        << QStringList{head, p.arg("$9.92"), fixed, "In all 12 stamps, $10.32"};
    // The only rate starts after the day of the list, so the 8 stamps have no value that day. They
    // still count among the 12, but the money covers just the $0.40 of the fixed stamps. The later
    // rate of $1.40 is not used in its place.
    QTest::newRow("no rate known today")
        << QList<rates::RateRow>{rateRow("1.40", QDate(2027, 1, 11))}
        << QStringList{head,
                       p.arg("value not known (no rate is known for the P stamp of Canada on "
                             "2026-12-24)"),
                       fixed, "In all 12 stamps, $0.40 and 8 whose value is not known"};
}

void TestStockLevels::rateStampsBeforeAnIncrease() {
    QFETCH(QList<rates::RateRow>, rows);
    QFETCH(QStringList, expected);
    StockKind p;
    // This field does not price the purchase: the last row of the table expects an unknown value
    // although it is set. The cost comes from the rate table for the day of the list.
    p.Denomination = money("1.24");
    p.OnHand = 2;
    p.Minimum = 5;
    p.Wanted = 10;
    p.RateStamp = rates::RateStamp::CanadaPermanent;
    StockKind fixed;
    fixed.Denomination = money("0.10");
    fixed.Minimum = 1;
    fixed.Wanted = 4;
    // The rate stamp comes first by its denomination of the day it was read.
    const chooser::ShoppingList list =
        chooser::shoppingList(QStringLiteral("Canada"), false, {p, fixed}, {}, QDate(2026, 12, 24),
                              rates::RateTable(rows));
    QCOMPARE(chooser::shoppingListLines(list), expected);
}

void TestStockLevels::paceOfTheLast90Days() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 40);
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.50"), 40);
    chooser::setLevels(db.admin(), QStringLiteral("Canada"), false, money("0.50"), 40, 60);
    // Records a use through the same call as the rest of the program, so the stock goes down as
    // well. A $0.50 stamp is 5000 raw, so a use of 3 has an amount of 15000, or $1.50.
    auto use = [&](int count, bool deductible) {
        chooser::StampUse u;
        u.Country = QStringLiteral("Canada");
        u.Deductible = deductible;
        u.Amount = Currency::fromRaw(5000 * count);
        u.Line = QStringLiteral("%1 stamps").arg(count);
        u.Kinds = {{money("0.50"), count}};
        return chooser::useStamps(db.admin(), u);
    };
    // One moment serves for dating the uses and for both readings of the pace, so the 90-day limit
    // cannot move between them. The uses lie a full day on either side of it, at 89 and 91 days.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The use is recorded as of now and then moved back by rewriting its time, because StampUse is
    // filled here without one.
    auto dateUse = [&](const chooser::StampUse& u, int daysAgo) {
        platform::Query q(QStringLiteral("qDateUse"), &db.admin(),
                          {QStringLiteral("update StampUses set UsedAt = :UsedAt where ID = :ID")});
        q.ParamByName(QStringLiteral("UsedAt"))
            .setAsString(now.addDays(-daysAgo).toString(Qt::ISODateWithMs));
        q.ParamByName(QStringLiteral("ID")).setAsLargeInt(u.ID);
        q.ExecSQL();
    };
    dateUse(use(3, false), 89); // counts
    dateUse(use(5, false), 91); // too long ago
    use(4, true);               // another class
    use(7, false);              // undone below
    use(2, false);
    // The history comes newest first and covers both classes, so entry 0 is the use of 2 and entry
    // 1 the use of 7. Recording another use after it, or changing the order of these calls, would
    // undo a different one.
    chooser::undoUse(db.admin(), chooser::useHistory(db.admin())[1].ID);
    // 3 + 2 = 5 remain: the use of 5 is too old, the 4 belong to the deductible class and the 7
    // are undone. The stock forgets less than the pace does: the old use still took its stamps, so
    // 40 - 3 - 5 - 2 leaves the 30 on hand used below.
    QCOMPARE(chooser::usedSince(db.admin(), QStringLiteral("Canada"), false,
                                now.addDays(-chooser::kPaceDays)),
             (QMap<Currency, std::int32_t>{{money("0.50"), 5}}));
    // 30 on hand at 5 in 90 days: 77 weeks; 60 once bought: 154.
    const chooser::ShoppingList list =
        chooser::shoppingList(db.admin(), QStringLiteral("Canada"), false, now);
    QCOMPARE(chooser::shoppingListLines(list).value(1),
             QStringLiteral("  $0.50: 30 on hand, minimum 40; buy 30 to reach 60: $15.00; 5 used "
                            "in 90 days, lasts 77 weeks, 154 weeks once bought"));
}

void TestStockLevels::suggestionIsTheBruteForcesBest_data() {
    QTest::addColumn<Kinds>("kinds");
    QTest::addColumn<int>("upTo"); // every postage from 1 cent to this
    // Each row aims at one difficulty: kinds that have run out, values that share no factor,
    // postages no mix can reach, values that are not whole cents, kinds dearer than the postage,
    // and the limit on stamps in a letter. The upper postage stays low because the brute force
    // tries every mix for every cent up to it.
    QTest::newRow("worked example") << Kinds{{"0.25", 4}, {"0.50", 2}, {"0.85", 1}} << 120;
    QTest::newRow("run-out kinds") << Kinds{{"0.05", 0}, {"0.10", 0}, {"0.25", 1}} << 90;
    QTest::newRow("nothing on hand") << Kinds{{"0.07", 0}, {"0.11", 0}} << 80;
    QTest::newRow("coprime") << Kinds{{"0.03", 2}, {"0.05", 1}, {"0.07", 0}, {"0.20", 1}} << 90;
    QTest::newRow("fifths only") << Kinds{{"0.05", 3}, {"0.10", 1}} << 60;
    QTest::newRow("fractions of a cent") << Kinds{{"0.05", 2}, {"0.10", 0}, {"0.125", 3}} << 80;
    QTest::newRow("half cents") << Kinds{{"0.005", 4}, {"0.02", 1}, {"0.05", 0}} << 40;
    QTest::newRow("below a tenth of a cent") << Kinds{{"0.0005", 10}, {"0.01", 0}} << 30;
    QTest::newRow("dearer than the postage") << Kinds{{"0.03", 0}, {"0.50", 1}, {"1.00", 2}} << 80;
    QTest::newRow("no kinds") << Kinds{} << 10;
    // Paid free with more stamps than a letter carries, or bought with fewer.
    QTest::newRow("a letter's worth of stamps") << Kinds{{"0.01", 20}, {"0.10", 0}} << 60;
    QTest::newRow("beyond a letter's stamps") << Kinds{{"0.02", 3}, {"0.05", 0}} << 70;
}

void TestStockLevels::suggestionIsTheBruteForcesBest() {
    QFETCH(Kinds, kinds);
    QFETCH(int, upTo);
    const auto stock = stockOf(kinds);
    // Postage is in cents for suggestPurchase and in raw units for the brute force, hence the
    // factor of 100. It starts at 1 because the two differ at 0: the brute force would accept an
    // empty payment, while suggestPurchase must give none, as checked at the end.
    for (int postage = 1; postage <= upTo; ++postage) {
        const Best best = bruteForce(stock, std::int64_t(postage) * 100);
        const std::optional<chooser::Purchase> purchase = chooser::suggestPurchase(stock, postage);
        // The two must agree on whether there is a purchase at all; on a mismatch the postage in
        // cents is printed, since the row's name does not tell it.
        QVERIFY2(purchase.has_value() == best.has_value(), qPrintable(QString::number(postage)));
        if (!purchase)
            continue;
        // The totals are added up again from the Pays and Buy lists, so the purchase's own Bought
        // and Cost are checked against its lists before they are compared with the brute force.
        std::int64_t value = 0, stamps = 0, bought = 0, cost = 0;
        for (const auto& [denomination, count] : purchase->Pays) {
            value += denomination.raw() * count;
            stamps += count;
            // What is bought is what the payment takes beyond the stock.
            std::int64_t onHand = 0, buy = 0;
            for (const auto& kind : stock)
                if (kind.denomination == denomination)
                    onHand = kind.onHand;
            // A kind missing from Buy leaves this at 0, which is right just when the stock covers
            // the payment of that kind.
            for (const auto& [d, n] : purchase->Buy)
                if (d == denomination)
                    buy = n;
            QCOMPARE(buy, std::max<std::int64_t>(count - onHand, 0));
        }
        for (const auto& [denomination, count] : purchase->Buy) {
            bought += count;
            cost += denomination.raw() * count;
        }
        QCOMPARE(value, std::int64_t(postage) * 100);
        QCOMPARE(bought, std::int64_t(purchase->Bought));
        QCOMPARE(cost, purchase->Cost.raw());
        // Compares the totals, not the stamps chosen: two mixes with the same number bought, the
        // same cost and the same number of stamps are equally good, and either may be suggested.
        QCOMPARE(std::tuple(bought, cost, stamps), *best);
    }
    // A class that holds a denomination twice is not guessed at.
    auto twice = stock;
    // back() needs at least one kind, so the row without kinds is left out. With the last
    // denomination doubled no postage may give a purchase, not even one that the other kinds could
    // pay by themselves.
    if (!twice.empty()) {
        twice.push_back(twice.back());
        for (int postage = 1; postage <= upTo; ++postage)
            QVERIFY(!chooser::suggestPurchase(twice, postage));
    }
    QVERIFY(!chooser::suggestPurchase(stock, 0));
}

void TestStockLevels::suggestionPaysThroughTheSearch_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<double>("postage");
    QTest::addColumn<QString>("suggestion");
    for (const QString& e : testing::engines())
        for (const bool verbose : {false, true}) {
            const QString how = verbose ? QStringLiteral("verbose") : QStringLiteral("quiet");
            // Two purchases of 2 stamps reach $1.00: one $0.50 and one $0.25, which with the $0.25
            // on hand cost $0.75, or two $0.50 for $1.00. The lower cost decides. Paying with four
            // $0.25 would mean buying 3, so it loses on the number bought.
            QTest::addRow("%s, %s: only overpaying", qPrintable(e), qPrintable(how))
                << e << verbose << 1.00
                << "Buy 1 x $0.50, 1 x $0.25 ($0.75) to pay $1.00 exactly: 1 x $0.50, 2 x $0.25";
            // The $0.85 on hand cannot help, as neither $1.15 nor $0.30 is made of $0.25 and
            // $0.50. Four stamps have to be bought, and three $0.50 with one $0.25 cost $1.75
            // against $2.00 for four $0.50.
            QTest::addRow("%s, %s: need more stamps", qPrintable(e), qPrintable(how))
                << e << verbose << 2.00
                << "Buy 3 x $0.50, 1 x $0.25 ($1.75) to pay $2.00 exactly: 3 x $0.50, 2 x $0.25";
            QTest::addRow("%s, %s: paid exactly", qPrintable(e), qPrintable(how))
                << e << verbose << 1.10 << "";
            // All three denominations are multiples of 5 cents, so no count of them reaches $1.01,
            // whatever is bought.
            QTest::addRow("%s, %s: never exactly", qPrintable(e), qPrintable(how))
                << e << verbose << 1.01
                << "No stamps of the kinds kept pay $1.01 exactly (tried $0.25, $0.50, $0.85): a "
                   "smaller denomination is needed";
        }
}

void TestStockLevels::suggestionPaysThroughTheSearch() {
    QFETCH(QString, engine);
    QFETCH(bool, verbose);
    QFETCH(double, postage);
    QFETCH(QString, suggestion);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    chooser::StampStore store;
    store.Connect();
    const testing::SearchRun run =
        testing::runSearch(store, {.postage = postage, .verbose = verbose});
    const QStringList lines = run.lines();
    // How often each of the search's five statements has run. It is taken before and after the
    // suggestion and compared whole; the read of the class's stock is counted apart, since that
    // one may run once more.
    const auto counts = [&] {
        return QList<std::uint64_t>{store.qZeroStampsUsed.runCount(),
                                    store.qGetSmallestStamp.runCount(), store.qSetNUsed.runCount(),
                                    store.qGetTotalsUsed.runCount(), store.qGetSolution.runCount()};
    };
    const QList<std::uint64_t> searched = counts();
    const std::uint64_t stockReads = store.qGetClassStock.runCount();
    QCOMPARE(chooser::purchaseSuggestion(store, run.record), suggestion);
    // Nothing of the search runs again; the stock is read once, by the quiet
    // search itself or, after a verbose one that did not pay exactly, for
    // the suggestion.
    QCOMPARE(counts(), searched);
    // 1.10 is the row that the stock pays exactly. The value comes from the same literal in the
    // table, so comparing the doubles for equality holds.
    QCOMPARE(store.qGetClassStock.runCount(), stockReads + (verbose && postage != 1.10 ? 1 : 0));
    QCOMPARE(run.lines(), lines);
    // The rest needs a purchase to carry out, and takes the stock from the record, where the quiet
    // search has already read it.
    if (verbose || !suggestion.startsWith(u"Buy "))
        return;
    // Once bought, the search pays it exactly, and there is nothing to suggest.
    const std::optional<chooser::Purchase> purchase =
        chooser::suggestPurchase(run.record.Stock, run.record.PostageNeeded);
    QVERIFY(purchase);
    // Adds what was suggested straight to the stock. The update names no deductible class, which
    // is enough because addStock's Canadian kinds are all of one class; a deductible kind of the
    // same value would be raised as well.
    for (const auto& [denomination, count] : purchase->Buy) {
        platform::Query q(QStringLiteral("qBuy"), &db.admin(),
                          {QStringLiteral("update Stamps set OnHand = OnHand + :N where "
                                          "Country = 'Canada' and Denomination = :D")});
        q.ParamByName(QStringLiteral("N")).setAsInteger(count);
        q.ParamByName(QStringLiteral("D")).setAsCurrency(denomination);
        q.ExecSQL();
    }
    const testing::SearchRun after = testing::runSearch(store, {.postage = postage});
    QVERIFY(chooser::paysExactly(after.record));
    QCOMPARE(chooser::purchaseSuggestion(store, after.record), QString());
}

void TestStockLevels::cliLevelsAndShoppingList() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    // The tool works on this test's database through its folder, so settings made by one run are
    // seen by the next. Runs without --country are about Canada, not deductible.
    Cli cli(db.folder());
    Run r = cli({QStringLiteral("levels")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Canada, not deductible:\n"
                                   "  $0.25: 1 on hand, no levels\n"
                                   "  $0.50: 0 on hand, no levels\n"
                                   "  $0.85: 1 on hand, no levels\n"));
    QCOMPARE(
        cli({QStringLiteral("shopping-list")}).out,
        QStringLiteral("Nothing to buy: no kind of Canada, not deductible is below its minimum\n"));
    r = cli({"levels", "0.50", "--min", "2", "--wanted", "6"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Levels of $0.50 in Canada, not deductible: minimum 2, wanted "
                                   "6, below its minimum now.\n"));
    QCOMPARE(cli({"levels", "0.85", "--min", "1", "--wanted", "3"}).exitCode, 0);
    r = cli({"levels", "--country", "USA", "0.73", "--min", "30", "--wanted", "60"});
    QCOMPARE(r.out, QStringLiteral("Levels of $0.73 in USA, not deductible: minimum 30, wanted "
                                   "60, below its minimum now.\n"));
    r = cli({QStringLiteral("levels")});
    QCOMPARE(r.out, QStringLiteral("Canada, not deductible:\n"
                                   "  $0.25: 1 on hand, no levels\n"
                                   "  $0.50: 0 on hand, minimum 2, wanted 6, below its minimum\n"
                                   "  $0.85: 1 on hand, minimum 1, wanted 3\n"));
    // No kind pays $0.80, so the $0.85 is used. That takes its count from 1 to 0, below the
    // minimum of 1 set above, which puts it on the list that follows and gives it one use for the
    // pace.
    QCOMPARE(cli({"use", "0.80"}).out, QStringLiteral("Used 1 stamp totalling $0.85: 1 x $0.85\n"));
    r = cli({QStringLiteral("shopping-list")});
    QCOMPARE(r.exitCode, 0);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // $3.00 + $2.55 = $5.55 for 6 + 3 stamps. One use in 90 days makes the 3 stamps of $0.85 last
    // 270 / 7 = 38.6 weeks, shown as 38.
    QCOMPARE(lines(r.out),
             QStringList({"Shopping list for Canada, not deductible on " + today + ":",
                          "  $0.50: 0 on hand, minimum 2; buy 6 to reach 6: $3.00; not used in 90 "
                          "days",
                          "  $0.85: 0 on hand, minimum 1; buy 3 to reach 3: $2.55; 1 used in 90 "
                          "days, none left, 38 weeks once bought",
                          "In all 9 stamps, $5.55"}));
    r = cli({"shopping-list", "--country", "USA"});
    QCOMPARE(lines(r.out).value(1), QStringLiteral("  $0.73: 20 on hand, minimum 30; buy 40 to "
                                                   "reach 60: $29.20; not used in 90 days"));
    r = cli({"levels", "0.50", "--clear"});
    QCOMPARE(r.out, QStringLiteral("$0.50 in Canada, not deductible has no levels now.\n"));
    // The heading, the $0.85 kind and the total: without levels $0.50 is off the list although
    // none of it is on hand.
    QCOMPARE(lines(cli({QStringLiteral("shopping-list")}).out).size(), 3);
    QCOMPARE(cli({QStringLiteral("check")}).exitCode, 0);
}

// A rate stamp in the levels and the list: known by its name, bought at
// today's rate, its uses counted for the kind that gave them (a fixed stamp
// of the same value goes first), and what buying before a known increase
// saves.
void TestStockLevels::cliRateStampsInTheList() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    QTemporaryDir dir;
    // Returns the path for the tool's arguments. The QFile closes when the lambda returns, so the
    // text is on disk before the tool starts, and `dir` keeps the files until the test ends.
    const auto file = [&](const char* name, const QString& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return f.fileName();
    };
    // The increase is dated from today, so it lies ahead whenever the suite runs.
    const QDate today = QDate::currentDate(), rise = today.addDays(30);
    // A fixed stamp of $1.24 beside P, whose value in the expected texts is also $1.24. The equal
    // values are what lets the next steps check that uses and counts are kept by kind and not by
    // value alone.
    QCOMPARE(cli({"import", file("stock.csv", "Country,Deductible,Denomination,OnHand,TheComment\n"
                                              "Canada,false,1.24,1,\n"
                                              "Canada,false,P,3,booklet\n")})
                 .exitCode,
             0);
    QCOMPARE(cli({"rates", "import",
                  file("rates.csv", "country,service,up_to,step,price,from,until,source\n"
                                    "Canada,domestic-letter-booklet,30 g,,1.35," +
                                        rise.toString(Qt::ISODate) + ",,the suite's own\n")})
                 .exitCode,
             0);
    // The name is given in lower case and answered as "P", so it is matched without regard to
    // case.
    Run r = cli({"levels", "p", "--min", "5", "--wanted", "10"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Levels of P in Canada, not deductible: minimum 5, wanted 10, "
                                   "below its minimum now.\n"));
    // The two stamps are one fixed $1.24 and one P, reported together because they are worth the
    // same. The levels that follow tell them apart: the fixed kind falls from 1 to 0 and P from 3
    // to 2.
    QCOMPARE(cli({"use", "2.48"}).out,
             QStringLiteral("Used 2 stamps totalling $2.48: 2 x $1.24\n"));
    QCOMPARE(cli({QStringLiteral("levels")}).out,
             QStringLiteral("Canada, not deductible:\n"
                            "  $1.24: 0 on hand, no levels\n"
                            "  P: 2 on hand, minimum 5, wanted 10, below its minimum\n"));
    r = cli({QStringLiteral("shopping-list")});
    QCOMPARE(r.exitCode, 0);
    // P has one use, not two, so 2 stamps last 180 / 7 = 25.7 weeks and 10 last 900 / 7 = 128.6,
    // both rounded down. The saving is 8 x ($1.35 - $1.24) = $0.88.
    QCOMPARE(lines(r.out),
             QStringList({"Shopping list for Canada, not deductible on " +
                              today.toString(Qt::ISODate) + ":",
                          "  P: 2 on hand, minimum 5; buy 8 to reach 10: $9.92; 1 used in 90 "
                          "days, lasts 25 weeks, 128 weeks once bought",
                          "In all 8 stamps, $9.92",
                          "Note: buying the rate stamps before the known increase on " +
                              rise.toString(Qt::ISODate) + " saves $0.88"}));
    // The name of a rate stamp counts only in its own country: "Forever" is refused for the
    // Canadian stock, which is the one meant when no country is given.
    r = cli({"levels", "Forever", "--min", "1", "--wanted", "2"});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(cli({"levels", "P", "--clear"}).out,
             QStringLiteral("P in Canada, not deductible has no levels now.\n"));
}

void TestStockLevels::cliSearchSuggest_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("suggestion"); // the line after the search's own, if any
    QTest::newRow("overpaying") << QStringList{"1.00"}
                                << "Buy 1 x $0.50, 1 x $0.25 ($0.75) to pay $1.00 exactly: 1 x "
                                   "$0.50, 2 x $0.25\n";
    QTest::newRow("verbose") << QStringList{"--verbose", "1.00"}
                             << "Buy 1 x $0.50, 1 x $0.25 ($0.75) to pay $1.00 exactly: 1 x "
                                "$0.50, 2 x $0.25\n";
    QTest::newRow("need more stamps")
        << QStringList{"2.00"}
        << "Buy 3 x $0.50, 1 x $0.25 ($1.75) to pay $2.00 exactly: 3 x $0.50, 2 x $0.25\n";
    // The USA stock holds a single kind of $0.73, dearer than the postage, so buying more of it
    // cannot help.
    QTest::newRow("never exactly") << QStringList{"--country", "USA", "0.50"}
                                   << "No stamps of the kinds kept pay $0.50 exactly (tried "
                                      "$0.73): a smaller denomination is needed\n";
    QTest::newRow("paid exactly") << QStringList{"0.85"} << "";
}

void TestStockLevels::cliSearchSuggest() {
    QFETCH(QStringList, args);
    QFETCH(QString, suggestion);
    testing::TestDatabase db;
    addStock(db);
    Cli cli(db.folder());
    // Both runs use the same database and arguments, with --suggest as the one difference, so the
    // plain run supplies the expected output and no search text is written out here.
    const Run plain = cli(QStringList{QStringLiteral("search"), QStringLiteral("--stats")} + args);
    const Run suggested = cli(QStringList{QStringLiteral("search"), QStringLiteral("--stats"),
                                          QStringLiteral("--suggest")} +
                              args);
    QCOMPARE(suggested.exitCode, 0);
    // The search's lines and statements as they are without it, then the line.
    QCOMPARE(suggested.out, plain.out + suggestion);
    QCOMPARE(suggested.err, plain.err);
}

void TestStockLevels::cliRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Exit code 2 goes with arguments that are refused as given, and 1 with arguments that are in
    // order but name a kind the stock does not have. In the first case the message also carries
    // the command's name after the tool's.
    QTest::newRow("no denomination")
        << QStringList{"levels", "--min", "1", "--wanted", "2"} << 2
        << "ombrix-cli: levels: give the DENOMINATION of the kind to set\n";
    QTest::newRow("no counts") << QStringList{"levels", "0.50"} << 2
                               << "ombrix-cli: levels: give --min N and --wanted M, or --clear, "
                                  "for the kind\n";
    QTest::newRow("one count") << QStringList{"levels", "0.50", "--min", "1"} << 2
                               << "ombrix-cli: levels: give both --min N and --wanted M\n";
    QTest::newRow("not a count") << QStringList{"levels", "0.50", "--min", "x", "--wanted", "2"}
                                 << 2
                                 << "ombrix-cli: levels: --min takes a whole number from 0, not "
                                    "'x'\n";
    // The same text that setLevels gives in levelsRefused, reported by the tool as a fault in the
    // arguments.
    QTest::newRow("wanted below") << QStringList{"levels", "0.50", "--min", "3", "--wanted", "2"}
                                  << 2
                                  << "ombrix-cli: levels: The wanted count (2) is below the "
                                     "minimum (3): a purchase brings the kind up to the wanted "
                                     "count, so it must be at least the minimum\n";
    QTest::newRow("not a denomination")
        << QStringList{"levels", "cheap", "--min", "1", "--wanted", "2"} << 2
        << "ombrix-cli: levels: 'cheap' is neither a denomination nor a rate stamp of Canada\n";
    QTest::newRow("no such kind") << QStringList{"levels", "0.51", "--min", "1", "--wanted", "2"}
                                  << 1
                                  << "ombrix-cli: The stock of Canada, not deductible has no kind "
                                     "of $0.51; nothing was set\n";
    QTest::newRow("clear with counts")
        << QStringList{"levels", "0.50", "--clear", "--min", "1"} << 2
        << "ombrix-cli: levels: --clear does not go with --min or --wanted\n";
    QTest::newRow("other country") << QStringList{"shopping-list", "--country", "France"} << 2
                                   << "ombrix-cli: shopping-list: the country must be Canada or "
                                      "USA, not 'France'\n";
    QTest::newRow("list takes no argument")
        << QStringList{"shopping-list", "all"} << 2
        << "ombrix-cli: shopping-list: unexpected argument 'all'\n";
}

void TestStockLevels::cliRefusals() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    testing::TestDatabase db;
    addStock(db);
    const Run r = Cli(db.folder())(args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QString());
    // Compares just the first line of the error output, as more may follow it. section() drops the
    // line break, so it is put back to match the table.
    QCOMPARE(r.err.section(u'\n', 0, 0) + u'\n', message);
    QCOMPARE(levels(db.admin()), QStringList({"0.25:1:-", "0.5:0:-", "0.85:1:-"}));
}

// Two settings of one kind's levels at once, in two processes: the one that
// comes second waits for the other's transaction and then wins, on every
// engine.
void TestStockLevels::cliLevelsWaitForAnotherWriter() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    // Read before the transaction starts, for the ID under which the first writer stores its
    // levels.
    const StockKind kind =
        chooser::findKind(db.admin(), QStringLiteral("Canada"), false, money("0.50"));
    const Cli cli(db.folder());
    // Declared outside the block, because the process starts while the transaction is open and is
    // collected after it has ended.
    QProcess* second = nullptr;
    {
        // The first writer is this process, with plain SQL. Its insert stays uncommitted while the
        // tool tries to set levels for the same kind, so the tool meets the other's transaction on
        // its way.
        platform::Transaction first(db.admin());
        platform::Query q(QStringLiteral("qFirstLevels"), &db.admin(),
                          {QStringLiteral("insert into StockLevels (StampID, Minimum, Wanted)"),
                           QStringLiteral("values (:ID, 1, 2)")});
        q.ParamByName(QStringLiteral("ID")).setAsLargeInt(kind.ID);
        q.ExecSQL();
        second = cli.start({"levels", "0.50", "--min", "2", "--wanted", "6"});
        // Still running after a second and a half is taken as waiting. If it has ended, its error
        // output is put in the failure, since that tells whether it was refused or went ahead.
        const bool ended = second->waitForFinished(1500);
        if (ended) {
            const Run r = Cli::finish(second);
            QFAIL(qPrintable(QStringLiteral("the second did not wait: ") + r.err));
        }
        // The commit has to come before the tool is collected below: the tool waits for this
        // transaction, so waiting for the tool first would leave each waiting for the other.
        first.commit();
    }
    const Run r = Cli::finish(second);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Levels of $0.50 in Canada, not deductible: minimum 2, wanted "
                                   "6, below its minimum now.\n"));
    // 2/6 and not the 1/2 of the first writer: the tool replaced the levels committed while it
    // waited, and left no second row for the kind.
    QCOMPARE(levels(db.admin()), QStringList({"0.25:1:-", "0.5:0:2/6", "0.85:1:-"}));
}

// The guiless main runs the tests with a QCoreApplication, so no display is needed. The moc output
// is included after it because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestStockLevels)
#include "tst_stock_levels.moc"
