// A batch of letters: its file and what the file refuses, its postage on
// the household's rates, the plan as text with what to buy for the rest,
// taking a plan off the stock as one group of uses that one undo puts back
// whole, and `ombrix-cli batch` from the file to the ledger.
#include "batch_file.h"
#include "batch_stock.h"
#include "batch_use.h"
#include "checks.h"
#include "cli_runner.h"
#include "error.h"
#include "household_choice.h"
#include "ledger.h"
#include "money_text.h"
#include "query.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "stamp_use.h"
#include "test_database.h"

#include <QBuffer>
#include <QtTest>

using chooser::BatchKind;
using chooser::BatchLetter;
using chooser::BatchLine;
using chooser::BatchPlan;
using platform::Currency;
using testing::errorOf;
using testing::money;

namespace {

using testing::kBatchTaken;
void addStock(testing::TestDatabase& db) {
    testing::addBatchStock(db);
}

const char* kBatch = "Amount,Count,Note\n1.24,2,Holiday cards\n0.50,1,Invoice\n";

// Kind indexes of batchKinds on addStock's class, in ID order.
constexpr int k01 = 0, k24 = 1, k50 = 2;

// The plan the planner makes for kBatch on addStock, written out.
BatchPlan exactPlan() {
    BatchPlan plan;
    plan.paid = {{0, 2, {{{k24, 1}, {k50, 2}}}}, {1, 1, {{{k50, 1}}}}};
    plan.proven = true;
    plan.stamps = 7;
    plan.lettersPaid = 3;
    return plan;
}

// kBatch as the tests plan it on addStock's class, and the uses of exactPlan().
struct Batch {
    std::vector<BatchKind> kinds;
    QList<BatchLine> lines;
    std::vector<BatchLetter> letters;
    std::vector<chooser::StampUse> exactUses() const {
        return chooser::batchUses(exactPlan(), kinds, letters, QStringLiteral("Canada"), false);
    }
};
Batch readBatchOn(testing::TestDatabase& db) {
    Batch batch;
    batch.kinds =
        chooser::batchKinds(db.admin(), QStringLiteral("Canada"), false, QDate::currentDate());
    batch.lines = chooser::readBatch(QString::fromLatin1(kBatch));
    batch.letters =
        chooser::priceBatch({}, batch.lines, QStringLiteral("Canada"), QDate::currentDate());
    return batch;
}

using testing::writeBatch;

using Cli = testing::Cli;
using Run = testing::CliRun;

} // namespace

class TestBatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // The file.
    void readsEveryColumn();
    void refusesBadInput_data();
    void refusesBadInput();
    void pricesLettersOnTheRates();

    // The plan against the stock.
    void kindsAreTheClassStockOnTheDay_data() { testing::engineColumn(); }
    void kindsAreTheClassStockOnTheDay();
    void planTextNamesLinesTotalsAndWhatToBuy();
    void takeIsOneUndoStep_data() { testing::engineColumn(); }
    void takeIsOneUndoStep();
    void takeShortOfStampsChangesNothing_data() { testing::engineColumn(); }
    void takeShortOfStampsChangesNothing();
    void rateStampsGoBackToTheirKind_data() { testing::engineColumn(); }
    void rateStampsGoBackToTheirKind();
    void singleUseUndoIsAsBefore_data() { testing::engineColumn(); }
    void singleUseUndoIsAsBefore();

    // The tool.
    void cliDryRunTakeUndo_data() { testing::engineColumn(); }
    void cliDryRunTakeUndo();
    void cliDryRunOfLettersWritesNothing_data() { testing::engineColumn(); }
    void cliDryRunOfLettersWritesNothing();
    void cliLeavesWhatTheStockCannotPay_data() { testing::engineColumn(); }
    void cliLeavesWhatTheStockCannotPay();
    void cliCapAndMarks_data();
    void cliCapAndMarks();
    void cliRefusalsTakeNothing_data();
    void cliRefusalsTakeNothing();
};

void TestBatch::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestBatch::readsEveryColumn() {
    // A spreadsheet's file: a byte-order mark, names in another case and
    // order, a quoted note with a comma, a note kept as text with its ',
    // an empty count.
    const QList<BatchLine> lines = chooser::readBatch(
        QStringLiteral("\uFEFFnote,TO,weight,size,Booklet,NONMACHINABLE,count,Amount\n"
                       "\"Smith, Jane\",usa,1.5oz,oversize,,yes,3,\n"
                       "'=1+1,Canada,30g,,no,,,\n"
                       "\n"
                       ",,,,,,,\n"
                       "Rent,,,,,,12,2.50\n"));
    QCOMPARE(lines.size(), 3);
    const BatchLine& smith = lines[0];
    QCOMPARE(smith.line, 2);
    QVERIFY(smith.letter && !smith.amount);
    QCOMPARE(smith.letter->to, QStringLiteral("USA"));
    QCOMPARE(smith.letter->weight.toString(), QStringLiteral("1.5 oz"));
    QCOMPARE(smith.letter->item, chooser::rates::Item::Oversize);
    QVERIFY(smith.letter->booklet);
    QVERIFY(smith.letter->nonmachinable);
    QCOMPARE(smith.count, 3);
    QCOMPARE(smith.note, QStringLiteral("Smith, Jane"));
    QCOMPARE(lines[1].note, QStringLiteral("=1+1"));
    QCOMPARE(lines[1].count, 1);
    QVERIFY(!lines[1].letter->booklet);
    QVERIFY(!lines[1].letter->nonmachinable);
    QCOMPARE(lines[1].letter->item, chooser::rates::Item::Letter);
    // Blank lines, and lines of empty cells, are no letters; the next one
    // keeps its own number.
    QCOMPARE(lines[2].line, 6);
    QCOMPARE(lines[2].amount, money("2.50"));
    QCOMPARE(lines[2].count, 12);
    QCOMPARE(chooser::batchLineText(smith),
             QStringLiteral("1.5 oz to USA, oversize, nonmachinable (Smith, Jane)"));
    QCOMPARE(chooser::batchLineText(lines[2]), QStringLiteral("$2.50 (Rent)"));
}

void TestBatch::refusesBadInput_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << QByteArray()
                                << "the file is empty: it needs a header and a line per letter";
    QTest::newRow("header only") << QByteArray("Amount,Count\n\n,\n")
                                 << "the file lists no letters: after its header, a line per "
                                    "letter";
    QTest::newRow("count 0") << QByteArray("Amount,Count\n1.00,2\n1.00,0\n")
                             << "line 3: Count must be a whole number from 1 to 10,000, not '0'";
    QTest::newRow("count over 10,000")
        << QByteArray("Amount,Count\n1.00,10001\n")
        << "line 2: Count must be a whole number from 1 to 10,000, not '10001'";
    QTest::newRow("count not a number")
        << QByteArray("Amount,Count\n1.00,2.5\n")
        << "line 2: Count must be a whole number from 1 to 10,000, not '2.5'";
    QTest::newRow("unknown column") << QByteArray("Amount,Stamps\n1.00,2\n")
                                    << "line 1: unknown column 'Stamps' (the columns are To, "
                                       "Weight, Size, Booklet, Nonmachinable, Amount, Count, Note)";
    QTest::newRow("column twice") << QByteArray("Amount,amount\n1.00,2\n")
                                  << "line 1: column 'Amount' appears twice";
    QTest::newRow("no postage column") << QByteArray("To,Count\nUSA,2\n")
                                       << "line 1: the header names neither To and Weight nor "
                                          "Amount";
    QTest::newRow("letter and amount")
        << QByteArray("To,Weight,Amount\nUSA,30g,1.00\n")
        << "line 2: give a letter's To and Weight or an Amount, not both";
    QTest::newRow("neither") << QByteArray("To,Weight,Amount,Note\n,,,cards\n")
                             << "line 2: give a letter's To and Weight, or an Amount";
    QTest::newRow("weight without unit")
        << QByteArray("To,Weight\nUSA,30\n")
        << "line 2: Weight '30': \"30\" is not a weight such as 30 g or 1.5 oz";
    QTest::newRow("no destination")
        << QByteArray("To,Weight\n,30g\n") << "line 2: To names the country the letter goes to";
    QTest::newRow("size") << QByteArray("To,Weight,Size\nUSA,30g,parcel\n")
                          << "line 2: Size is letter or oversize, not 'parcel'";
    QTest::newRow("boolean") << QByteArray("To,Weight,Booklet\nCanada,30g,maybe\n")
                             << "line 2: Booklet 'maybe' is not true/false, t/f, 1/0 or yes/no";
    QTest::newRow("amount 0") << QByteArray("Amount\n0\n")
                              << "line 2: Amount must be from 0.01 to 100.00, not '0'";
    QTest::newRow("amount over 100") << QByteArray("Amount\n100.01\n")
                                     << "line 2: Amount must be from 0.01 to 100.00, not "
                                        "'100.01'";
    QTest::newRow("amount with a size")
        << QByteArray("Amount,Size\n1.00,oversize\n")
        << "line 2: Size, Booklet and Nonmachinable describe a letter, not an Amount";
    QTest::newRow("cells beyond the header")
        << QByteArray("Amount\n1.00,2\n")
        << "line 2: the line has 2 cells and the header names 1 columns";
    QTest::newRow("not UTF-8") << QByteArray("Amount,Note\n1.00,ok\n1.00,caf\xe9\n")
                               << "line 3: the text is not valid UTF-8";
    QTest::newRow("quote not closed")
        << QByteArray("Amount,Note\n1.00,\"open\n") << "line 2: a quoted cell is not closed";
}

void TestBatch::refusesBadInput() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    QBuffer buffer(&csv);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(errorOf([&] { chooser::readBatch(buffer); }), message);
}

void TestBatch::pricesLettersOnTheRates() {
    testing::TestDatabase db;
    const chooser::rates::RateTable table = chooser::householdRates(db.admin());
    const QDate on(2025, 9, 1);
    const QList<BatchLine> lines = chooser::readBatch(QStringLiteral(
        "To,Weight,Booklet,Amount,Count,Note\nCanada,30g,,,40,cards\nCanada,30g,no,,,\n,,,0.75,2,"
        "\n"));
    const std::vector<BatchLetter> letters =
        chooser::priceBatch(table, lines, QStringLiteral("Canada"), on);
    QCOMPARE(letters.size(), std::size_t(3));
    // The booklet's rate and the single stamp's, as postage gives them.
    chooser::rates::Letter one;
    one.to = QStringLiteral("Canada");
    one.weight = *chooser::rates::Weight::parse(u"30g");
    one.on = on;
    QCOMPARE(letters[0].postage, table.postage(one).price);
    one.booklet = false;
    QCOMPARE(letters[1].postage, table.postage(one).price);
    QVERIFY(letters[1].postage > letters[0].postage);
    QCOMPARE(letters[0].count, 40);
    QCOMPARE(letters[0].note, QStringLiteral("cards"));
    QCOMPARE(letters[2].postage, money("0.75"));
    // A letter no rate prices names its line and the operator's limit.
    const QList<BatchLine> heavy =
        chooser::readBatch(QStringLiteral("To,Weight\nUSA,30g\nUSA,600g\n"));
    QCOMPARE(errorOf([&] { chooser::priceBatch(table, heavy, QStringLiteral("Canada"), on); }),
             QStringLiteral("line 3: no rate is known for a letter from Canada to USA of 600 g: "
                            "the heaviest band known is 500 g"));
}

void TestBatch::kindsAreTheClassStockOnTheDay() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("2.00"), 0);
    const std::vector<BatchKind> kinds =
        chooser::batchKinds(db.admin(), QStringLiteral("Canada"), false, QDate::currentDate());
    QCOMPARE(kinds.size(), std::size_t(4));
    QCOMPARE(kinds[k01].value, money("0.01"));
    QCOMPARE(kinds[k24].onHand, 2);
    QCOMPARE(kinds[k50].value, money("0.50"));
    QCOMPARE(kinds[k50].onHand, 5);
    // A run-out kind is still one to buy.
    QCOMPARE(kinds[3].value, money("2.00"));
    QCOMPARE(kinds[3].onHand, 0);
    QVERIFY(kinds[k50].id != kinds[k24].id);
    // The household's marks go with their kinds.
    QVERIFY(!kinds[k24].spendFirst);
    chooser::SetSpendFirst(db.admin(), int(kinds[k24].id), true);
    const std::vector<BatchKind> marked =
        chooser::batchKinds(db.admin(), QStringLiteral("Canada"), false, QDate::currentDate());
    QVERIFY(marked[k24].spendFirst);
    QVERIFY(!marked[k01].spendFirst && !marked[k50].spendFirst && !marked[3].spendFirst);
}

void TestBatch::planTextNamesLinesTotalsAndWhatToBuy() {
    const std::vector<BatchKind> kinds = {
        {1, money("0.01"), 10, false}, {2, money("0.24"), 2, false}, {3, money("0.50"), 5, true}};
    const QList<BatchLine> lines = chooser::readBatch(
        QStringLiteral("Amount,Count,Note\n1.24,2,Holiday cards\n0.50,1,Invoice\n5.00,3,\n"));
    const std::vector<BatchLetter> letters =
        chooser::priceBatch({}, lines, QStringLiteral("Canada"), QDate::currentDate());
    BatchPlan plan = exactPlan();
    plan.unpaid = {{2, 3}};
    plan.markedStamps = 5;
    plan.proven = false;
    QCOMPARE(chooser::planText(plan, kinds, letters, lines),
             (QStringList{
                 "line 2, $1.24 (Holiday cards): $1.24 a letter, 2 letters",
                 "  2 letters: 2 x $0.50, 1 x $0.24",
                 "line 3, $0.50 (Invoice): $0.50 a letter, 1 letter",
                 "  1 letter: 1 x $0.50",
                 "line 4, $5.00: $5.00 a letter, 3 letters",
                 "  3 letters left unpaid",
                 "Totals: 7 stamps, overpayment $0.00, 5 stamps marked; not proven optimal",
                 "The stock cannot pay 3 letters: line 4 (3 letters)",
                 // The ten 1-cent stamps left go on none of them: at most ten
                 // stamps a letter, ten of $0.50 each time.
                 "Buy 30 x $0.50 ($15.00) to pay the 3 letters left",
             }));
    // One use per line paid, its amount the letters' postage, its kinds by value.
    const std::vector<chooser::StampUse> uses =
        chooser::batchUses(plan, kinds, letters, QStringLiteral("Canada"), false);
    QCOMPARE(uses.size(), std::size_t(2));
    QCOMPARE(uses[0].Amount, money("2.48"));
    QCOMPARE(uses[0].Note, QStringLiteral("Holiday cards"));
    QCOMPARE(uses[0].Kinds, (chooser::Combination{{money("0.50"), 4}, {money("0.24"), 2}}));
    QCOMPARE(uses[0].Line,
             QStringLiteral("2 letters at $1.24, 6 stamps totalling $2.48: 4 x $0.50, 2 x $0.24"));
    QCOMPARE(uses[1].Line, QStringLiteral("1 letter at $0.50, 1 stamp totalling $0.50: 1 x $0.50"));
    // Stamps the plan leaves on hand go into the payment before any are bought.
    plan.unpaid = {{1, 1}};
    QCOMPARE(chooser::batchPurchase(plan, kinds, letters),
             QStringLiteral("Buy 1 x $0.50 ($0.50) to pay the 1 letter left"));
    const std::vector<BatchKind> oneMore = {
        {1, money("0.01"), 10, false}, {2, money("0.24"), 2, false}, {3, money("0.50"), 6, false}};
    QCOMPARE(chooser::batchPurchase(plan, oneMore, letters), QString());
}

void TestBatch::takeIsOneUndoStep() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const QStringList before = db.onHand();
    const Batch batch = readBatchOn(db);
    const std::vector<chooser::StampUse> taken = chooser::takeBatch(db.admin(), batch.exactUses());
    QCOMPARE(taken.size(), std::size_t(2));
    QCOMPARE(db.onHand(), kBatchTaken);
    // A ledger line per letter line, with its note and its letters' postage.
    const QList<chooser::StampUse> ledger = chooser::useLedger(db.admin());
    QCOMPARE(ledger.size(), 2);
    QCOMPARE(ledger[1].Note, QStringLiteral("Holiday cards"));
    QCOMPARE(ledger[1].Amount, money("2.48"));
    QCOMPARE(chooser::faceValue(ledger[1]), money("2.48"));
    QCOMPARE(ledger[0].Note, QStringLiteral("Invoice"));
    QCOMPARE(ledger[0].Amount, money("0.50"));
    // One undo puts the whole batch back, whichever of its uses is named.
    const chooser::StampUse undone = chooser::undoUse(db.admin());
    QVERIFY(undone.Undone);
    QCOMPARE(undone.Amount, money("2.98"));
    QCOMPARE(undone.Kinds, (chooser::Combination{{money("0.50"), 5}, {money("0.24"), 2}}));
    QCOMPARE(undone.Line, taken[0].Line + QStringLiteral("; ") + taken[1].Line);
    QCOMPARE(db.onHand(), before);
    for (const chooser::StampUse& use : chooser::useHistory(db.admin()))
        QVERIFY(use.Undone);
    QCOMPARE(errorOf([&] { chooser::undoUse(db.admin()); }),
             QStringLiteral("Nothing to undo: every use of stamps was undone already"));

    // Named by its first use, as the History window may name it.
    const std::vector<chooser::StampUse> again = chooser::takeBatch(db.admin(), batch.exactUses());
    chooser::undoUse(db.admin(), again.front().ID);
    QCOMPARE(db.onHand(), before);
    QVERIFY(!chooser::latestUse(db.admin()));
}

void TestBatch::takeShortOfStampsChangesNothing() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const Batch batch = readBatchOn(db);
    // Another machine used a $0.50 since the plan was made: the invoice,
    // taken last, finds none, and the cards taken before it go back too.
    db.exec(QStringLiteral("update Stamps set OnHand = 4 where Country = 'Canada' and "
                           "Denomination = 0.5"));
    const QStringList before = db.onHand();
    QCOMPARE(errorOf([&] { chooser::takeBatch(db.admin(), batch.exactUses()); }),
             QStringLiteral("Not enough stamps of $0.50 in Canada, not deductible: 0 left, and "
                            "the line takes 1; nothing was used"));
    QCOMPARE(db.onHand(), before);
    QVERIFY(chooser::useHistory(db.admin()).isEmpty());
    QCOMPARE(errorOf([&] { chooser::takeBatch(db.admin(), {}); }),
             QStringLiteral("Nothing to take: the plan pays no letter"));
}

void TestBatch::rateStampsGoBackToTheirKind() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.01"), 10);
    chooser::addRateKind(db.admin(), QStringLiteral("Canada"), false, QStringLiteral("P"), 3,
                         QString());
    const QDate today = QDate::currentDate();
    const std::vector<BatchKind> kinds =
        chooser::batchKinds(db.admin(), QStringLiteral("Canada"), false, today);
    QCOMPARE(kinds.size(), std::size_t(2));
    // The P stamp at its value today, as the search counts it.
    chooser::OperationRates rates(db.admin());
    const Currency p =
        chooser::searchedClassRows(db.admin(), rates, QStringLiteral("Canada"), false, today)[1]
            .Denomination;
    QCOMPARE(kinds[1].value, p);
    QVERIFY(p > money("0.50"));
    const QList<BatchLine> lines =
        chooser::readBatch(QStringLiteral("Amount,Count,Note\n%1,2,Cards\n").arg(p.toString()));
    const std::vector<BatchLetter> letters =
        chooser::priceBatch({}, lines, QStringLiteral("Canada"), today);
    const BatchPlan plan = chooser::planBatch(kinds, letters, {.atMost = 10});
    QCOMPARE(plan.lettersPaid, 2);
    QCOMPARE(plan.stamps, 2);
    const QStringList before = db.onHand();
    chooser::takeBatch(db.admin(),
                       chooser::batchUses(plan, kinds, letters, QStringLiteral("Canada"), false),
                       today);
    const QList<chooser::StampUse> ledger = chooser::useLedger(db.admin());
    QCOMPARE(ledger.size(), 1);
    QCOMPARE(chooser::stampsText(ledger[0]), QStringLiteral("2 x P (%1)").arg(chooser::money(p)));
    QVERIFY(db.onHand().contains(QStringLiteral("Canada/0/0.01=10")));
    QCOMPARE(chooser::rateKinds(db.admin(), QStringLiteral("Canada"), false).value(0).OnHand, 1);
    chooser::undoUse(db.admin());
    QCOMPARE(db.onHand(), before);
}

void TestBatch::singleUseUndoIsAsBefore() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    // A batch, then a use of its own: undo puts back the use alone, and the
    // batch stays taken until the next undo.
    const Batch batch = readBatchOn(db);
    const QStringList before = db.onHand();
    chooser::takeBatch(db.admin(), batch.exactUses());
    const QStringList afterBatch = db.onHand();
    chooser::StampUse one;
    one.Country = QStringLiteral("Canada");
    one.Amount = money("0.02");
    one.Line = QStringLiteral("2 stamps totalling $0.02: 2 x $0.01");
    one.Kinds = {{money("0.01"), 2}};
    chooser::useStamps(db.admin(), one);
    const chooser::StampUse undone = chooser::undoUse(db.admin());
    QCOMPARE(undone.Line, one.Line);
    QCOMPARE(db.onHand(), afterBatch);
    chooser::undoUse(db.admin());
    QCOMPARE(db.onHand(), before);
}

void TestBatch::cliDryRunTakeUndo() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const QString file = writeBatch(db, kBatch);
    const Cli cli(db.folder());
    const QStringList before = db.onHand();
    const QStringList plan = {
        "line 2, $1.24 (Holiday cards): $1.24 a letter, 2 letters",
        "  2 letters: 2 x $0.50, 1 x $0.24",
        "line 3, $0.50 (Invoice): $0.50 a letter, 1 letter",
        "  1 letter: 1 x $0.50",
        "Totals: 7 stamps, overpayment $0.00, 0 stamps marked; proven optimal",
    };
    const Run dry = cli({QStringLiteral("batch"), file, QStringLiteral("--dry-run")});
    QCOMPARE(dry.err, QString());
    QCOMPARE(dry.exitCode, 0);
    const QStringList wouldTake = {"Would take the stamps of 3 letters off the stock",
                                   "Canada, not deductible, $0.24: 2 on hand, 0 after",
                                   "Canada, not deductible, $0.50: 5 on hand, 0 after",
                                   "Dry run: nothing was changed."};
    QCOMPARE(testing::lines(dry.out), plan + wouldTake);
    QCOMPARE(db.onHand(), before);

    const Run take = cli({QStringLiteral("batch"), file});
    QCOMPARE(take.err, QString());
    QCOMPARE(take.exitCode, 0);
    const QStringList took = {"Took the stamps of 3 letters off the stock; 'ombrix-cli undo' "
                              "puts the whole batch back"};
    QCOMPARE(testing::lines(take.out), plan + took);
    QCOMPARE(db.onHand(), kBatchTaken);
    // A ledger line per letter line, with its postage and its note.
    const QStringList history = testing::lines(cli({QStringLiteral("history")}).out);
    QCOMPARE(history.size(), 2);
    QVERIFY2(history[0].endsWith(QStringLiteral("Canada, not deductible  $0.50  1 letter at $0.50, "
                                                "1 stamp totalling $0.50: 1 x $0.50  Invoice")),
             qPrintable(history[0]));
    QVERIFY2(history[1].endsWith(QStringLiteral("Canada, not deductible  $2.48  2 letters at "
                                                "$1.24, 6 stamps totalling $2.48: 4 x $0.50, "
                                                "2 x $0.24  Holiday cards")),
             qPrintable(history[1]));

    const Run undo = cli({QStringLiteral("undo")});
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(db.onHand(), before);
    QVERIFY(undo.out.startsWith(QStringLiteral("Put back 2 letters at $1.24")));
    QCOMPARE(cli({QStringLiteral("undo")}).exitCode, 1);
}

void TestBatch::cliDryRunOfLettersWritesNothing() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    // Letters priced on the household's rates: the dry run leaves the stock
    // and the rates as they were; taking the batch takes the stamps.
    testing::TestDatabase db(engine);
    chooser::rates::Letter letter;
    letter.to = QStringLiteral("Canada");
    letter.weight = *chooser::rates::Weight::parse(u"30g");
    letter.on = QDate::currentDate();
    const Currency price = chooser::householdRates(db.admin()).postage(letter).price;
    db.addStamp(QStringLiteral("Canada"), false, price.toString(), 3);
    const QString file = writeBatch(db, "To,Weight,Count\nCanada,30g,2\n");
    const qsizetype rates = chooser::readRates(db.admin()).rows().size();
    const QStringList before = db.onHand();
    const Cli cli(db.folder());
    const Run dry = cli({QStringLiteral("batch"), file, QStringLiteral("--dry-run")});
    QCOMPARE(dry.err, QString());
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(dry.out.contains(QStringLiteral("  2 letters: 1 x %1\n").arg(chooser::money(price))),
             qPrintable(dry.out));
    QCOMPARE(db.onHand(), before);
    QCOMPARE(chooser::readRates(db.admin()).rows().size(), rates);
    const Run take = cli({QStringLiteral("batch"), file});
    QCOMPARE(take.err, QString());
    QCOMPARE(take.exitCode, 0);
    QCOMPARE(db.onHand(), QStringList{QStringLiteral("Canada/0/%1=1").arg(price.toString())});
}

void TestBatch::cliLeavesWhatTheStockCannotPay() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const QString file = writeBatch(db, QByteArray(kBatch) + "5.00,1,Parcel\n");
    const Run run = testing::Cli(db.folder())({QStringLiteral("batch"), file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QStringList out = testing::lines(run.out);
    QVERIFY2(out.contains(QStringLiteral("  1 letter left unpaid")), qPrintable(run.out));
    QVERIFY(out.contains(QStringLiteral("The stock cannot pay 1 letter: line 4 (1 letter)")));
    QVERIFY(out.contains(QStringLiteral("Buy 10 x $0.50 ($5.00) to pay the 1 letter left")));
    // The letters paid are taken.
    QCOMPARE(db.onHand(), kBatchTaken);
}

void TestBatch::cliCapAndMarks_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("householdCap");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");
    const QByteArray invoice = "Amount,Count\n0.50,1\n";
    for (const QString& engine : testing::engines()) {
        const QByteArray name = engine.toLatin1();
        // The cards take three stamps each.
        QTest::newRow(name + " household's cap")
            << engine << QByteArray(kBatch) << 2 << QStringList()
            << QStringList{"  2 letters left unpaid", "  1 letter: 1 x $0.50"};
        QTest::newRow(name + " --at-most over the household's cap")
            << engine << QByteArray(kBatch) << 2 << QStringList{"--at-most", "3"}
            << QStringList{"  2 letters: 2 x $0.50, 1 x $0.24", "  1 letter: 1 x $0.50"};
        QTest::newRow(name + " --at-most under the default")
            << engine << QByteArray(kBatch) << 0 << QStringList{"--at-most", "2"}
            << QStringList{"  2 letters left unpaid"};
        // The marked $0.24 and $0.01 go before fewer stamps only when asked.
        QTest::newRow(name + " marks unasked")
            << engine << invoice << 0 << QStringList()
            << QStringList{"  1 letter: 1 x $0.50",
                           "Totals: 1 stamp, overpayment $0.00, 0 stamps marked; proven optimal"};
        QTest::newRow(name + " --spend-first")
            << engine << invoice << 0 << QStringList{"--spend-first"}
            << QStringList{"  1 letter: 2 x $0.24, 2 x $0.01",
                           "Totals: 4 stamps, overpayment $0.00, 4 stamps marked; proven optimal"};
    }
}

void TestBatch::cliCapAndMarks() {
    QFETCH(QString, engine);
    QFETCH(QByteArray, csv);
    QFETCH(int, householdCap);
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    if (householdCap > 0)
        chooser::SetHouseholdAtMost(db.admin(), householdCap);
    for (const BatchKind& kind :
         chooser::batchKinds(db.admin(), QStringLiteral("Canada"), false, QDate::currentDate()))
        if (kind.value < money("0.50"))
            chooser::SetSpendFirst(db.admin(), int(kind.id), true);
    const QString file = writeBatch(db, csv);
    const QStringList before = db.onHand();
    const Run run = testing::Cli(db.folder())(
        QStringList{QStringLiteral("batch"), file, QStringLiteral("--dry-run")} + options);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QStringList out = testing::lines(run.out);
    for (const QString& line : expected)
        QVERIFY2(out.contains(line), qPrintable(line + QStringLiteral("\n---\n") + run.out));
    QCOMPARE(db.onHand(), before);
}

void TestBatch::cliRefusalsTakeNothing_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    for (const QString& engine : testing::engines()) {
        const QByteArray name = engine.toLatin1();
        QTest::newRow(name + " empty file") << engine << QByteArray() << QStringList() << 1
                                            << "the file is empty: it needs a header and a line "
                                               "per letter";
        QTest::newRow(name + " count 0")
            << engine << QByteArray("Amount,Count\n1.24,1\n0.50,0\n") << QStringList() << 1
            << "line 3: Count must be a whole number from 1 to 10,000, not '0'";
        QTest::newRow(name + " no rate prices it")
            << engine << QByteArray("To,Weight\nCanada,30g\nUSA,600g\n") << QStringList() << 1
            << "line 3: no rate is known for a letter from Canada to USA of 600 g: the heaviest "
               "band known is 500 g";
        QTest::newRow(name + " cap of 0")
            << engine << QByteArray(kBatch) << QStringList{"--at-most", "0"} << 2
            << "batch: --at-most takes the most stamps a letter may carry, from 1, not '0'";
        QTest::newRow(name + " nothing paid")
            << engine << QByteArray("Amount\n50.00\n") << QStringList() << 1
            << "Nothing to take: the plan pays no letter";
    }
}

void TestBatch::cliRefusalsTakeNothing() {
    QFETCH(QString, engine);
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const QString file = writeBatch(db, csv);
    const QStringList before = db.onHand();
    const Run run = testing::Cli(db.folder())(QStringList{QStringLiteral("batch"), file} + options);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A file's refusal names the file, then its line.
    if (exitCode == 1 && !message.startsWith(u"Nothing"))
        QVERIFY2(run.err.startsWith(QStringLiteral("ombrix-cli: ") + file + QStringLiteral(": ")),
                 qPrintable(run.err));
    QCOMPARE(db.onHand(), before);
    QVERIFY(chooser::useHistory(db.admin()).isEmpty());
}

QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
