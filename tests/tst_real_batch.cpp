// The Batch dialog as people run it, on a real X server with a window
// manager: opened from the main window by Ctrl+B, a count typed into the
// letter's row, Plan and Take by their access keys, the question answered in
// its own box by Enter, the dialog closed by Esc, and the batch put back by
// Ctrl+Z in the main window, all by the keyboard; its buttons unclipped at
// both scales.
//
// scripts/test.sh starts the display and names it in OMBRIX_TEST_DISPLAY;
// without it the suite skips and says why (under CI it fails).
#include "batch_dialog.h"
#include "handlers.h"
#include "main_window.h"
#include "money_text.h"
#include "rate_kinds.h"
#include "stamp_use.h"
#include "test_database.h"
#include "when_modal.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using chooser::BatchDialog;
using chooser::tfmOmbrix;

class TestRealBatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void batchByKeyboard();
};

void TestRealBatch::initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == u"xcb",
             qPrintable(QGuiApplication::platformName()));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestRealBatch::batchByKeyboard() {
    testing::TestDatabase db;
    // A stamp of today's postage of a letter of 30 g within Canada, the
    // row the dialog starts with.
    chooser::rates::Letter letter;
    letter.to = QStringLiteral("Canada");
    letter.weight = *chooser::rates::Weight::parse(u"30 g");
    letter.on = QDate::currentDate();
    const chooser::rates::Postage postage = chooser::householdRates(db.admin()).postage(letter);
    QVERIFY2(postage.ok(), qPrintable(postage.error));
    db.addStamp(QStringLiteral("Canada"), false, postage.price.toString(), 5);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.01"), 3);
    const QStringList before = db.onHand();
    testing::Errors errors;
    auto fm = std::make_unique<tfmOmbrix>();
    fm->show();
    QVERIFY(QTest::qWaitForWindowActive(fm.get()));

    QString plan = QStringLiteral("(no dialog)");
    QString question = QStringLiteral("(no question)");
    bool closed = false;
    QStringList clipped;
    testing::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<BatchDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // Each button shows its whole text, inside the dialog, at every scale.
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->width() < button->sizeHint().width() ||
                !dialog->rect().contains(
                    QRect(button->mapTo(dialog, QPoint(0, 0)), button->size())))
                clipped << button->text();
        // The letter's count is where the keyboard starts.
        QWindow* window = dialog->windowHandle();
        QTest::keyClick(window, Qt::Key_3);
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
        (void)QTest::qWaitFor([&] { return !dialog->txtPlan->toPlainText().isEmpty(); }, 5000);
        plan = dialog->txtPlan->toPlainText();
        // The question is a box of its own, answered by Enter.
        testing::whenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                           [&](QWidget* box) {
                               question = static_cast<QMessageBox*>(box)->text();
                               QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                           });
        QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
        (void)QTest::qWaitFor([&] { return db.onHand() != before; }, 5000);
        (void)QTest::qWaitFor([&] { return QApplication::activeModalWidget() == dialog; }, 5000);
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        closed = true;
    });
    QTest::keyClick(fm.get(), Qt::Key_B, Qt::ControlModifier);
    QTRY_VERIFY(closed);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join(u'\n')));
    QVERIFY2(
        plan.contains(QStringLiteral("  3 letters: 1 x %1").arg(chooser::money(postage.price))),
        qPrintable(plan));
    QCOMPARE(
        question,
        QStringLiteral("Take the stamps of 3 letters off the stock of Canada, not deductible?"));
    QCOMPARE(db.onHand(),
             (QStringList{QStringLiteral("Canada/0/%1=2").arg(postage.price.toString()),
                          QStringLiteral("Canada/0/0.01=3")}));

    // Ctrl+Z in the main window puts the batch back, after its question.
    QTRY_VERIFY(fm->isActiveWindow());
    testing::Answers answers;
    QTest::keyClick(fm.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(db.onHand(), before);
    QCOMPARE(answers.questions.size(), 1);
}

int main(int argc, char** argv) {
    if (const std::optional<int> skip = testing::useTestDisplay())
        return *skip;
    QApplication app(argc, argv);
    TestRealBatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_batch.moc"
