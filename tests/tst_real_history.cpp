// The ledger as people run it, on a real X server with a window manager: a
// use confirmed in its own dialog with a note typed there, the note offered
// again at the next use, and the history window opened by its access key,
// read through the accessibility bus, its latest use put back by the
// keyboard and the window closed by Esc, then notes given before chosen from
// the note's completions, all without the mouse; a use of P stamps asked,
// listed and put back by the stamp's name; and its Export CSV onto a disk
// that is full, through the file dialog, answered by an error box that names
// the file while the old file stays as it was.
//
// scripts/test.sh starts the display and names it in OMBRIX_TEST_DISPLAY;
// without it the suite skips and says why (under CI it fails).
#include "confirm.h"
#include "error_reporting.h"
#include "handlers.h"
#include "history_window.h"
#include "ledger.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "money_text.h"
#include "rate_kinds.h"
#include "small_disk.h"
#include "stamp_use.h"
#include "test_database.h"
#include "transaction.h"
#include "use_confirmation.h"
#include "when_modal.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

using chooser::tfmHistory;
using chooser::tfmOmbrix;
using testing::Errors;

class TestRealHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noteAndHistoryByKeyboard();
    void rateStampGoesByItsName();
    void exportOntoAFullDisk();
};

namespace {

// A message box whose text holds `text`.
std::function<bool(QWidget*)> boxSaying(const QString& text) {
    return [text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box && box->text().contains(text);
    };
}

} // namespace

void TestRealHistory::initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == u"xcb",
             qPrintable(QGuiApplication::platformName()));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestRealHistory::noteAndHistoryByKeyboard() {
    testing::TestDatabase db;
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    Errors errors;
    auto fm = std::make_unique<tfmOmbrix>();
    fm->show();
    QVERIFY(QTest::qWaitForWindowActive(fm.get()));
    const auto go = [&] {
        QTest::keyClick(fm.get(), Qt::Key_P, Qt::AltModifier);
        controls::spinPostageNeeded(*fm)->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1.00"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    go();
    QTRY_VERIFY(controls::btnUse(*fm)->isEnabled());

    // The confirmation is a window of its own; the note is typed into it.
    QString offered = QStringLiteral("(no dialog)");
    bool focusInNote = false;
    testing::whenModal([&](QWidget* dialog) {
        auto* note = dialog->findChild<QLineEdit*>(QStringLiteral("editUseNote"));
        offered = note ? note->text() : QStringLiteral("(no note field)");
        focusInNote = QApplication::focusWidget() == note;
        if (!focusInNote) {
            dialog->close();
            return;
        }
        QTest::keyClicks(note, QStringLiteral("Invoice 9"));
        QTest::keyClick(note, Qt::Key_Return);
    });
    QTest::keyClick(fm.get(), Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(chooser::useLedger(db.admin()).size(), 1);
    QCOMPARE(offered, QString());
    QVERIFY(focusInNote);
    QCOMPARE(chooser::useLedger(db.admin())[0].Note, QStringLiteral("Invoice 9"));
    QTRY_VERIFY(fm->isActiveWindow());

    // The history, by its access key; its latest use put back by Alt+U there.
    QStringList seen;
    bool closed = false;
    {
        QStringList questions;
        const platform::ConfirmHandler old = platform::setConfirmHandler([&](const QString& q) {
            questions << q;
            return true;
        });
        testing::whenModal([&](QWidget* modal) {
            auto* history = qobject_cast<tfmHistory*>(modal);
            if (!history) {
                seen << modal->metaObject()->className();
                modal->close();
                return;
            }
            QAccessibleInterface* table = QAccessible::queryAccessibleInterface(history->lvUses);
            seen << table->text(QAccessible::Name);
            QAccessibleTableInterface* cells = table->tableInterface();
            seen << (cells ? cells->cellAt(0, 5)->text(QAccessible::Name) : QStringLiteral("?"));
            seen << QString::number(history->btnUndo->isEnabled());
            QTest::keyClick(history, Qt::Key_U, Qt::AltModifier);
            const bool undone = QTest::qWaitFor(
                [&] { return history->lvUses->item(0, 6)->text() == u"undone"; }, 5000);
            seen << (undone ? QStringLiteral("undone") : QStringLiteral("not undone"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closed = true;
        });
        QTest::keyClick(fm.get(), Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(closed);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        platform::setConfirmHandler(old);
        QCOMPARE(questions, QStringList{QStringLiteral(
                                "Put back 2 stamps totalling $1.00: 2 x $0.50 (Canada, not "
                                "deductible)?")});
    }
    QCOMPARE(seen, QStringList({"uses", "Invoice 9", "1", "undone"}));
    QVERIFY(db.onHand().contains(QStringLiteral("Canada/0/0.5=2")));
    QTRY_VERIFY(fm->isActiveWindow());

    // The next use's note starts empty, the note before offered as a
    // completion: chosen from the list by Down ("^") and Enter, then Enter
    // answers.
    const auto useWith = [&](const char* keys) {
        go();
        QTRY_VERIFY(controls::btnUse(*fm)->isEnabled());
        offered = QStringLiteral("(no dialog)");
        bool answered = false;
        testing::whenModal([&](QWidget* dialog) {
            auto* note = dialog->findChild<QLineEdit*>(QStringLiteral("editUseNote"));
            offered = note ? note->text() : QStringLiteral("(no note field)");
            QWindow* window = dialog->windowHandle();
            for (const char* key = keys; *key; ++key) {
                if (*key == '\n')
                    QTest::keyClick(window, Qt::Key_Return);
                else if (*key == '^')
                    QTest::keyClick(window, Qt::Key_Down);
                else if (*key == '\x1b')
                    QTest::keyClick(window, Qt::Key_Escape);
                else
                    QTest::keyClick(window, *key);
                // As a person types: the list of completions shows in between.
                QTest::qWait(50);
            }
            answered = true;
        });
        QTest::keyClick(fm.get(), Qt::Key_U, Qt::AltModifier);
        QTRY_VERIFY(answered);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY(fm->isActiveWindow());
    };
    const auto latestNote = [&] { return chooser::useLedger(db.admin()).value(0).Note; };
    const auto restock = [&] {
        db.exec(QStringLiteral("update Stamps set OnHand = 2 where Denomination = 0.5"));
    };
    useWith("inv^\n\n");
    QCOMPARE(offered, QString());
    QCOMPARE(chooser::useLedger(db.admin()).size(), 2);
    QCOMPARE(latestNote(), QStringLiteral("Invoice 9"));
    // Enter alone files the use without a note, not the last recipient.
    restock();
    useWith("\n");
    QCOMPARE(offered, QString());
    QCOMPARE(chooser::useLedger(db.admin()).size(), 3);
    QCOMPARE(latestNote(), QString());
    // The completions show, none chosen: Enter answers with what was typed.
    restock();
    useWith("Inv\n");
    QCOMPARE(chooser::useLedger(db.admin()).size(), 4);
    QCOMPARE(latestNote(), QStringLiteral("Inv"));
    // Esc uses nothing.
    restock();
    useWith("\x1b");
    QCOMPARE(chooser::useLedger(db.admin()).size(), 4);
    QCOMPARE(errors.messages, QStringList());
}

// The search's line says the value; the question before the use, the
// history and Ctrl+Z's question name the P stamps, at the value of the
// household's rates today.
void TestRealHistory::rateStampGoesByItsName() {
    testing::TestDatabase db;
    {
        platform::Transaction t(db.admin());
        chooser::addRateKind(db.admin(), QStringLiteral("Canada"), false, QStringLiteral("P"), 5,
                             QString());
        t.commit();
    }
    const platform::Currency value =
        chooser::rateKindValue(chooser::householdRates(db.admin()),
                               chooser::rateKinds(db.admin()).first(), QDate::currentDate());
    const QString worth = chooser::money(value);
    const QString total = chooser::money(platform::Currency::fromRaw(2 * value.raw()));
    Errors errors;
    auto fm = std::make_unique<tfmOmbrix>();
    fm->show();
    QVERIFY(QTest::qWaitForWindowActive(fm.get()));
    QTest::keyClick(fm.get(), Qt::Key_P, Qt::AltModifier);
    controls::spinPostageNeeded(*fm)->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), total.mid(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(controls::lbxSolutions(*fm)->items(),
                 QStringList{QStringLiteral("2 stamps totalling %1: 2 x %2").arg(total, worth)});

    QString question = QStringLiteral("(no dialog)");
    testing::whenModal([&](QWidget* dialog) {
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("lblUseQuestion")))
            question = label->text();
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    });
    QTest::keyClick(fm.get(), Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(question, QStringLiteral("Use 2 Canada stamps, not deductible, totalling %1: "
                                          "2 x P (%2)?")
                               .arg(total, worth));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE(chooser::rateKinds(db.admin()).first().OnHand, std::optional<std::int32_t>(3));
    QTRY_VERIFY(fm->isActiveWindow());

    QString stamps = QStringLiteral("(no history)");
    testing::whenModal([&](QWidget* modal) {
        if (auto* history = qobject_cast<tfmHistory*>(modal))
            stamps = history->lvUses->item(0, 3)->text();
        QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
    });
    QTest::keyClick(fm.get(), Qt::Key_H, Qt::AltModifier);
    QTRY_COMPARE(stamps, QStringLiteral("2 x P (%1)").arg(worth));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTRY_VERIFY(fm->isActiveWindow());

    QStringList questions;
    const platform::ConfirmHandler old = platform::setConfirmHandler([&](const QString& q) {
        questions << q;
        return true;
    });
    controls::lbxSolutions(*fm)->setFocus();
    QTest::keyClick(fm->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    platform::setConfirmHandler(old);
    QCOMPARE(questions, QStringList{QStringLiteral("Put back 2 stamps totalling %1: 2 x P (%2) "
                                                   "(Canada, not deductible)?")
                                        .arg(total, worth)});
    QTRY_COMPARE(chooser::rateKinds(db.admin()).first().OnHand, std::optional<std::int32_t>(5));
    QCOMPARE(errors.messages, QStringList());
}

void TestRealHistory::exportOntoAFullDisk() {
    testing::SmallDisk disk;
    if (!disk.unavailable().isEmpty())
        QSKIP(qPrintable(disk.unavailable()));
    testing::TestDatabase db;
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 4);
    chooser::StampUse use;
    use.Country = QStringLiteral("Canada");
    use.Amount = platform::Currency::fromRaw(5000);
    use.Kinds = {{platform::Currency::fromRaw(5000), 1}};
    use.Line = QStringLiteral("1 stamp totalling $0.50: 1 x $0.50");
    use.Note = QStringLiteral("Invoice 9");
    chooser::useStamps(db.admin(), use);
    const QString file = disk.path() + QStringLiteral("/uses.csv");
    const QByteArray old = "Date,Time\r\nlast year's uses\r\n";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), old.size());
    }
    QVERIFY(disk.fill(QStringLiteral("filler")));

    tfmHistory history(db.admin(), {}, {});
    history.show();
    QVERIFY(QTest::qWaitForWindowActive(&history));
    QString asked, told;
    bool done = false;
    // The file dialog: the name typed, Enter; the question whether to
    // replace it: Yes; then the error box, read and closed by Enter.
    testing::whenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                       [&](QWidget*) {
                           testing::whenModal(
                               boxSaying(QStringLiteral("already exists")),
                               [&](QWidget* box) {
                                   asked = qobject_cast<QMessageBox*>(box)->text();
                                   QTest::keyClick(box, Qt::Key_Y, Qt::AltModifier);
                               },
                               20000);
                           QWidget* name = QApplication::focusWidget();
                           QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                           QTest::keyClicks(name, file);
                           QTest::keyClick(name, Qt::Key_Return);
                       },
                       20000);
    testing::whenModal(
        boxSaying(QStringLiteral("cannot write")),
        [&](QWidget* box) {
            told = qobject_cast<QMessageBox*>(box)->text();
            QTest::keyClick(box, Qt::Key_Return);
            done = true;
        },
        20000);
    QTest::keyClick(&history, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    QVERIFY2(asked.contains(QStringLiteral("uses.csv")), qPrintable(asked));
    QCOMPARE(told, QStringLiteral("cannot write %1: No space left on device.").arg(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"filler", "uses.csv"}));
    QTRY_VERIFY(history.isActiveWindow());
}

int main(int argc, char** argv) {
    if (const std::optional<int> skipped = testing::useTestDisplay())
        return *skipped;
    // Before the display's reader thread starts: a small disk needs it.
    testing::SmallDisk::prepare();
    QApplication app(argc, argv);
    TestRealHistory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_history.moc"
