// The Batch dialog: letters added, counted and removed, the plan shown with
// nothing taken, taking it after the question (and not without), a plan
// changed since it was shown never taken, rows refused by their number;
// and the main window's way to it, whose Undo use puts the batch back whole.
#include "batch_dialog.h"
#include "batch_stock.h"
#include "error_reporting.h"
#include "handlers.h"
#include "history_window.h"
#include "main_window.h"
#include "stamp_use.h"
#include "test_database.h"
#include "when_modal.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using chooser::BatchDialog;

namespace {

// Drives the batch dialog through its public widgets and compares exact texts and stock counts
// before and after each step. Each test builds its own database and stock first, then the objects
// that collect errors and, where a question can come, answers, and the dialog or window last, so
// these outlive whatever reports to them. Control then runs from typed rows to Plan, which only
// fills the plan text, to Take, which asks and then changes the stock. Two tests go on to undo the
// batch, one from the main window and one from the history.
void addStock(testing::TestDatabase& db) {
    testing::addBatchStock(db);
}
using testing::kBatchTaken;

// Fills the dialog's row `row` with an amount in place of a letter.
void setAmountRow(BatchDialog& dialog, int row, const QString& amount, const QString& count,
                  const QString& note) {
    QTableWidget* t = dialog.tblLetters;
    t->item(row, BatchDialog::To)->setText(QString());
    t->item(row, BatchDialog::Weight)->setText(QString());
    t->item(row, BatchDialog::Amount)->setText(amount);
    t->item(row, BatchDialog::Count)->setText(count);
    t->item(row, BatchDialog::Note)->setText(note);
}

// The cards and the invoice, as a household types them.
void typeBatch(BatchDialog& dialog) {
    // Row 0 is there from the dialog's construction, so only the second line needs Add. This
    // relies on a fresh dialog with exactly one row.
    setAmountRow(dialog, 0, QStringLiteral("1.24"), QStringLiteral("2"),
                 QStringLiteral("Holiday cards"));
    dialog.btnAdd->click();
    setAmountRow(dialog, 1, QStringLiteral("0.50"), QStringLiteral("1"), QStringLiteral("Invoice"));
}

const QString kPlan = QStringLiteral("line 1, $1.24 (Holiday cards): $1.24 a letter, 2 letters\n"
                                     "  2 letters: 2 x $0.50, 1 x $0.24\n"
                                     "line 2, $0.50 (Invoice): $0.50 a letter, 1 letter\n"
                                     "  1 letter: 1 x $0.50\n"
                                     "Totals: 7 stamps, overpayment $0.00, 0 stamps marked; "
                                     "proven optimal");

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase before the rest. The
// class has no fields, so no test depends on what an earlier one left behind.
class TestBatchWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // A slot named like a test with _data supplies its rows, and the test runs once for each; here
    // a row is a database engine.
    void planShowsThenTakeAsks_data() { testing::engineColumn(); }
    void planShowsThenTakeAsks();
    void changedPlanIsNotTaken();
    void rowsAreAddedAndRemoved();
    void fileFillsTheRows();
    void badRowIsRefusedByItsNumber_data();
    void badRowIsRefusedByItsNumber();
    void windowOpensItAndUndoPutsBatchBack_data() { testing::engineColumn(); }
    void windowOpensItAndUndoPutsBatchBack();
    void historyPutsTheBatchBackWhole();
};

void TestBatchWindow::initTestCase() {
    // The expected texts hold forms such as $1.24 and 10,000, so the default locale is fixed
    // before any dialog is built and the machine's own settings don't decide the outcome.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestBatchWindow::planShowsThenTakeAsks() {
    QFETCH(QString, engine);
    // The skip comes before the database is built, so an engine that can't be used here is never
    // opened.
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const QStringList before = db.onHand();
    testing::Answers answers;
    testing::Errors errors;
    // The dialog's callback holds a reference to this counter, so it is declared before the dialog
    // and outlives it. It must stay 0 after a refused question and reach 1 after the take.
    int taken = 0;
    BatchDialog dialog(db.admin(), QStringLiteral("Canada"), false, QDate::currentDate(),
                       [&] { ++taken; });
    typeBatch(dialog);
    QVERIFY(!dialog.btnTake->isEnabled());
    dialog.btnPlan->click();
    QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join(u'\n')));
    QCOMPARE(dialog.txtPlan->toPlainText(), kPlan);
    // Shown, not taken.
    QCOMPARE(db.onHand(), before);
    QVERIFY(dialog.btnTake->isEnabled());

    // Answered no: nothing taken, the plan still there to take.
    answers.answer = false;
    dialog.btnTake->click();
    // The question counts letters, not rows: 2 cards and 1 invoice make 3.
    QCOMPARE(answers.questions,
             QStringList{"Take the stamps of 3 letters off the stock of Canada, not deductible?"});
    QCOMPARE(db.onHand(), before);
    QCOMPARE(taken, 0);
    answers.answer = true;
    dialog.btnTake->click();
    QCOMPARE(db.onHand(), kBatchTaken);
    QCOMPARE(taken, 1);
    QVERIFY(dialog.txtPlan->toPlainText().endsWith(
        QStringLiteral("Took the stamps of 3 letters off the stock; Undo use (Ctrl+Z) in the main "
                       "window puts the whole batch back.")));
    // A plan is taken once.
    QVERIFY(!dialog.btnTake->isEnabled());
    // One take records a use for each line of the batch, so two rows give two uses although three
    // letters were stamped.
    QCOMPARE(chooser::useHistory(db.admin()).size(), 2);
    QVERIFY(errors.messages.isEmpty());
}

void TestBatchWindow::changedPlanIsNotTaken() {
    testing::TestDatabase db;
    addStock(db);
    testing::Answers answers;
    testing::Errors errors;
    BatchDialog dialog(db.admin(), QStringLiteral("Canada"), false, QDate::currentDate(), {});
    typeBatch(dialog);
    // Each change after Plan asks for Plan again: a count, the cap, the marks.
    const std::vector<std::function<void()>> changes = {
        [&] { dialog.tblLetters->item(0, BatchDialog::Count)->setText(QStringLiteral("3")); },
        [&] { dialog.spinAtMost->setValue(2); },
        [&] { dialog.ckbxSpendFirst->setChecked(true); },
        [&] { dialog.btnAdd->click(); },
    };
    // Planning again at the start of each round turns Take back on, so the change alone must be
    // what turns it off. The changes pile up: the last round plans with a count of 3, at most 2
    // and the box checked, and that plan too must be one that can be taken.
    for (const auto& change : changes) {
        dialog.btnPlan->click();
        QVERIFY(dialog.btnTake->isEnabled());
        change();
        QVERIFY(!dialog.btnTake->isEnabled());
    }
    QVERIFY(answers.questions.isEmpty());
    QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join(u'\n')));
    // Take is never clicked, so neither a question nor a recorded use may appear.
    QVERIFY(chooser::useHistory(db.admin()).isEmpty());
}

void TestBatchWindow::rowsAreAddedAndRemoved() {
    testing::TestDatabase db;
    addStock(db);
    testing::Errors errors;
    BatchDialog dialog(db.admin(), QStringLiteral("Canada"), false, QDate::currentDate(), {});
    // One letter to start with, of the class's country, its count to type.
    QTableWidget* t = dialog.tblLetters;
    QCOMPARE(t->rowCount(), 1);
    QCOMPARE(t->item(0, BatchDialog::To)->text(), QStringLiteral("Canada"));
    // The column is cast to int because QCOMPARE wants both sides of the same type.
    QCOMPARE(t->currentColumn(), int(BatchDialog::Count));
    typeBatch(dialog);
    dialog.btnAdd->click();
    QCOMPARE(t->rowCount(), 3);
    t->setCurrentCell(0, 0);
    dialog.btnRemove->click();
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->item(0, BatchDialog::Note)->text(), QStringLiteral("Invoice"));
    dialog.btnPlan->click();
    QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join(u'\n')));
    // The new row is a letter of 30 g within Canada, at the booklet rate.
    QVERIFY2(dialog.txtPlan->toPlainText().startsWith(
                 QStringLiteral("line 1, $0.50 (Invoice): $0.50 a letter, 1 letter\n")),
             qPrintable(dialog.txtPlan->toPlainText()));
    QVERIFY(dialog.txtPlan->toPlainText().contains(QStringLiteral("line 2, 30 g to Canada: ")));
    t->setCurrentCell(0, 0);
    dialog.btnRemove->click();
    t->setCurrentCell(0, 0);
    dialog.btnRemove->click();
    QCOMPARE(t->rowCount(), 0);
    // An empty batch is refused with a message instead of giving an empty plan. The earlier Plan
    // raised nothing, so this is the only message in the list.
    dialog.btnPlan->click();
    QCOMPARE(errors.messages, QStringList{"The batch lists no letters: add one first."});
}

void TestBatchWindow::fileFillsTheRows() {
    testing::TestDatabase db;
    addStock(db);
    testing::Errors errors;
    BatchDialog dialog(db.admin(), QStringLiteral("Canada"), false, QDate::currentDate(), {});
    // A file refused by its line leaves the rows as they were.
    const QString bad = testing::writeBatch(db, "Amount,Count\n1.24,2\n0.50,0\n");
    // openFile is called directly here, not through a button, so guarded catches the error it
    // raises and passes it to the handler that fills errors.
    platform::guarded([&] { dialog.openFile(bad); });
    QCOMPARE(errors.messages,
             QStringList{bad + ": line 3: Count must be a whole number from 1 to 10,000, not '0'"});
    QCOMPARE(dialog.tblLetters->rowCount(), 1);
    QCOMPARE(dialog.tblLetters->item(0, BatchDialog::To)->text(), QStringLiteral("Canada"));
    errors.messages.clear();
    // The batch of the file, planned as typed.
    const QString good =
        testing::writeBatch(db, "Amount,Count,Note\n1.24,2,Holiday cards\n0.50,1,Invoice\n");
    // Opening a file replaces the rows and doesn't append to them: the one starting row becomes
    // two here, and the next file brings the table down to one.
    dialog.openFile(good);
    QCOMPARE(dialog.tblLetters->rowCount(), 2);
    QCOMPARE(dialog.tblLetters->item(1, BatchDialog::Amount)->text(), QStringLiteral("0.50"));
    dialog.btnPlan->click();
    QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join(u'\n')));
    QCOMPARE(dialog.txtPlan->toPlainText(), kPlan);
    // A letter comes back as the file states it.
    const QString letters = testing::writeBatch(
        db, "To,Weight,Size,Booklet,Nonmachinable,Count\nusa,1.5oz,oversize,no,yes,3\n");
    dialog.openFile(letters);
    QTableWidget* t = dialog.tblLetters;
    QCOMPARE(t->rowCount(), 1);
    // The cells show the values as read, not the file's spelling: usa becomes USA and 1.5oz
    // becomes 1.5 oz.
    QCOMPARE(t->item(0, BatchDialog::To)->text(), QStringLiteral("USA"));
    QCOMPARE(t->item(0, BatchDialog::Weight)->text(), QStringLiteral("1.5 oz"));
    QCOMPARE(t->item(0, BatchDialog::Oversize)->checkState(), Qt::Checked);
    QCOMPARE(t->item(0, BatchDialog::Booklet)->checkState(), Qt::Unchecked);
    QCOMPARE(t->item(0, BatchDialog::Nonmachinable)->checkState(), Qt::Checked);
    QCOMPARE(t->item(0, BatchDialog::Count)->text(), QStringLiteral("3"));
    QVERIFY(errors.messages.isEmpty());
}

// Each row names one cell to spoil, the text to put in it and the whole message expected. The
// counts 0 and 10001 lie just outside the range at either end.
void TestBatchWindow::badRowIsRefusedByItsNumber_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("count 0") << int(BatchDialog::Count) << "0"
                             << "line 2: Count must be a whole number from 1 to 10,000, not '0'";
    QTest::newRow("count over 10,000")
        << int(BatchDialog::Count) << "10001"
        << "line 2: Count must be a whole number from 1 to 10,000, not '10001'";
    QTest::newRow("no rate prices it")
        << int(BatchDialog::Weight) << "600 g"
        << "line 2: no rate is known for a letter from Canada to Canada of 600 g: the heaviest "
           "band known is 500 g";
    QTest::newRow("weight without unit")
        << int(BatchDialog::Weight) << "30"
        << "line 2: Weight '30': \"30\" is not a weight such as 30 g or 1.5 oz";
}

void TestBatchWindow::badRowIsRefusedByItsNumber() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    testing::TestDatabase db;
    addStock(db);
    testing::Errors errors;
    BatchDialog dialog(db.admin(), QStringLiteral("Canada"), false, QDate::currentDate(), {});
    dialog.btnAdd->click();
    dialog.tblLetters->item(1, column)->setText(text);
    dialog.btnPlan->click();
    QCOMPARE(errors.messages, QStringList{message});
    QVERIFY(!dialog.btnTake->isEnabled());
    QVERIFY(dialog.txtPlan->toPlainText().isEmpty());
    QVERIFY(chooser::useHistory(db.admin()).isEmpty());
}

void TestBatchWindow::windowOpensItAndUndoPutsBatchBack() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const QStringList before = db.onHand();
    testing::Answers answers;
    testing::Errors errors;
    // The window is given no database, so db and its stock are set up before it is built.
    chooser::tfmOmbrix fm;
    fm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fm));
    bool opened = false;
    // The handler is set before the action is triggered, because trigger returns only once the
    // modal dialog has closed. Any other modal window is closed at once so that the test can't
    // hang, and opened then stays false and fails the check below.
    testing::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<BatchDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        opened = true;
        typeBatch(*dialog);
        dialog->btnPlan->click();
        dialog->btnTake->click();
        // Rejecting the dialog ends its modal loop and lets trigger return; what was taken stays
        // taken.
        dialog->reject();
    });
    auto* batch = fm.findChild<QAction*>(QStringLiteral("actBatch"));
    QVERIFY(batch);
    QCOMPARE(batch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    batch->trigger();
    QVERIFY(opened);
    QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join(u'\n')));
    QCOMPARE(db.onHand(), kBatchTaken);
    // The grid shows the counts taken.
    QStringList grid;
    // This reads the window's own dataset, not the database, so it also shows that the window read
    // the stock again after the batch.
    for (fm.qStamps()->First(); !fm.qStamps()->Eof(); fm.qStamps()->Next())
        grid << fm.qStamps()->FieldByName(QStringLiteral("OnHand")).AsString();
    QCOMPARE(grid, (QStringList{"10", "0", "0"}));
    // One Undo use puts back the whole batch.
    fm.actUndoUse()->trigger();
    // A single trigger restores both recorded uses. The question about it is at index 1, since the
    // one asked by Take came first.
    QCOMPARE(db.onHand(), before);
    // Its question names the whole batch.
    QCOMPARE(answers.questions.value(1),
             QStringLiteral("Put back 2 letters at $1.24, 6 stamps totalling $2.48: 4 x $0.50, "
                            "2 x $0.24; 1 letter at $0.50, 1 stamp totalling $0.50: 1 x $0.50 "
                            "(Canada, not deductible)?"));
    QVERIFY(errors.messages.isEmpty());
}

void TestBatchWindow::historyPutsTheBatchBackWhole() {
    testing::TestDatabase db;
    addStock(db);
    const QStringList before = db.onHand();
    testing::Answers answers;
    testing::Errors errors;
    BatchDialog dialog(db.admin(), QStringLiteral("Canada"), false, QDate::currentDate(), {});
    typeBatch(dialog);
    dialog.btnPlan->click();
    // The answer is left at its default, which lets the take go ahead, and the dialog works with
    // an empty callback.
    dialog.btnTake->click();
    QCOMPARE(db.onHand(), kBatchTaken);
    // The history lists a use per line; its latest, the invoice, is the one
    // to undo, and the whole batch goes back with it.
    chooser::tfmHistory history(db.admin(), {}, {});
    QCOMPARE(history.shown().size(), 2);
    // No row is selected by the test, so the history must open with the latest use already
    // selected.
    QVERIFY(history.CanUndoSelected());
    history.btnUndo->click();
    QCOMPARE(answers.questions.value(1),
             QStringLiteral("Put back 2 letters at $1.24, 6 stamps totalling $2.48: 4 x $0.50, "
                            "2 x $0.24; 1 letter at $0.50, 1 stamp totalling $0.50: 1 x $0.50 "
                            "(Canada, not deductible)?"));
    QCOMPARE(db.onHand(), before);
    // Undoing keeps the uses in the list and marks them, and both must be marked although only one
    // was selected.
    for (const chooser::StampUse& use : history.shown())
        QVERIFY(use.Undone);
    QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join(u'\n')));
}

// The macro supplies main with the application object that widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBatchWindow)
#include "tst_batch_window.moc"
