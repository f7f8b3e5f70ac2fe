// The ledger in the window: the note given in a use's confirmation, the notes
// given before offered there as completions, the confirmation's own dialog
// driven by the keyboard, and the history window opened by its button (its
// access key and the accessibility bus's press) with its filters, its export
// and its undo of the latest use only.
#include "checks.h"
#include "confirm.h"
#include "error_reporting.h"
#include "handlers.h"
#include "history_window.h"
#include "ledger.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "small_disk.h"
#include "stamp_use.h"
#include "test_database.h"
#include "use_confirmation.h"
#include "when_modal.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStringListModel>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <memory>

using chooser::StampUse;
using chooser::tfmHistory;
using chooser::tfmOmbrix;
using platform::Currency;
using testing::Answers;
using testing::Errors;
using testing::money;

namespace {

// The worked example's class (1.00 gives "2 stamps totalling $1.00: 2 x
// $0.50" as its best line), a deductible kind and a USA kind.
void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.92"), 9);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 3);
}

// A use made as the search hands it over, then dated (UTC, the suite's zone).
StampUse makeUse(testing::TestDatabase& db, const QString& country, bool deductible,
                 Currency denomination, int count, const QString& note, const QString& when) {
    StampUse use;
    use.Country = country;
    use.Deductible = deductible;
    use.Amount = Currency::fromRaw(denomination.raw() * count);
    use.Kinds = {{denomination, count}};
    use.Line = QStringLiteral("%1 stamps totalling $%2: %1 x $%3")
                   .arg(count)
                   .arg(use.Amount.toString(2), denomination.toString(2));
    use.Note = note;
    StampUse made = chooser::useStamps(db.admin(), use);
    db.exec(QStringLiteral("update StampUses set UsedAt = '%1.000Z' where ID = %2")
                .arg(when)
                .arg(made.ID));
    return made;
}

// Four uses over two years and three classes.
void makeUses(testing::TestDatabase& db) {
    makeUse(db, QStringLiteral("Canada"), true, money("0.92"), 1, QStringLiteral("Invoice 3"),
            QStringLiteral("2025-11-02T10:00:00"));
    makeUse(db, QStringLiteral("Canada"), false, money("0.25"), 2, QString(),
            QStringLiteral("2026-01-15T08:30:00"));
    makeUse(db, QStringLiteral("USA"), false, money("0.73"), 1, QStringLiteral("Cousin"),
            QStringLiteral("2026-02-01T17:45:00"));
    makeUse(db, QStringLiteral("Canada"), true, money("0.92"), 2, QStringLiteral("Tax, \"Q1\""),
            QStringLiteral("2026-03-31T23:59:00"));
}

// The cells of the history's rows, a row's joined by " | ".
QStringList rowsOf(const QTableWidget* table) {
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// Answers each use's confirmation with the next note of a list (nothing for
// Cancel), keeping the question and the notes it offered, "|" between them.
struct NoteAnswers {
    QList<std::optional<QString>> notes;
    QStringList asked;
    chooser::UseConfirmHandler old;
    NoteAnswers() {
        old = chooser::setUseConfirmHandler(
            [this](const QString& question, const QStringList& earlier) {
                asked << question + QStringLiteral(" [") + earlier.join(u'|') + u']';
                return notes.isEmpty() ? std::nullopt : notes.takeFirst();
            });
    }
    ~NoteAnswers() { chooser::setUseConfirmHandler(std::move(old)); }
};

struct Fixture {
    testing::TestDatabase db;
    Errors errors;
    std::unique_ptr<tfmOmbrix> fm;

    explicit Fixture(const QString& engine = QStringLiteral("sqlite")) : db(engine) {
        addStock(db);
    }
    bool open() {
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
        return QTest::qWaitForWindowActive(fm.get());
    }
    void go(const QString& amount) {
        controls::spinPostageNeeded(*fm)->setFocus();
        controls::spinPostageNeeded(*fm)->selectAll();
        QTest::keyClicks(controls::spinPostageNeeded(*fm), amount);
        QTest::mouseClick(controls::btnGo(*fm), Qt::LeftButton);
    }
};

} // namespace

class TestHistoryWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void earlierNotesOfferedNotFilledIn_data() { testing::engineColumn(); }
    void earlierNotesOfferedNotFilledIn();
    void useDialogTakesTheNote_data();
    void useDialogTakesTheNote();

    void historyListsFiltersAndExports_data() { testing::engineColumn(); }
    void historyListsFiltersAndExports();
    void historyExportIsWholeOrNothing_data() { testing::engineColumn(); }
    void historyExportIsWholeOrNothing();
    void historyUndoesTheLatestOnly_data() { testing::engineColumn(); }
    void historyUndoesTheLatestOnly();
    void historyKnowsAUseMadeSince();
};

void TestHistoryWindow::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qputenv("TZ", "UTC");
    tzset();
}

// Each use's question offers the notes given before, the latest first, and
// files only what is answered; the last note is kept nowhere but in the books.
void TestHistoryWindow::earlierNotesOfferedNotFilledIn() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(engine);
    // Where an earlier version kept the last note: never offered, and gone.
    QSettings(QStringLiteral("ombrix"), QStringLiteral("ombrix"))
        .setValue(QStringLiteral("use/note"), QStringLiteral("Old recipient"));
    QVERIFY(f.open());
    NoteAnswers answers;
    answers.notes = {QStringLiteral("  Invoice 7 "), std::nullopt, QString(), QStringLiteral("x"),
                     QStringLiteral("Invoice 7")};

    f.go(QStringLiteral("1.00"));
    controls::btnUse(*f.fm)->click(); // with a note
    f.go(QStringLiteral("0.50"));
    controls::btnUse(*f.fm)->click(); // cancelled: nothing used
    controls::btnUse(*f.fm)->click(); // answered without a note
    f.go(QStringLiteral("0.25"));
    controls::btnUse(*f.fm)->click();
    f.db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.10"), 3);
    f.go(QStringLiteral("0.10"));
    controls::btnUse(*f.fm)->click(); // a note given before, again
    QCOMPARE(f.errors.messages, QStringList());
    QCOMPARE(answers.asked,
             QStringList({"Use 2 Canada stamps, not deductible, totalling $1.00: 2 x $0.50? []",
                          "Use 2 Canada stamps, not deductible, totalling $0.50: 2 x $0.25? "
                          "[Invoice 7]",
                          "Use 2 Canada stamps, not deductible, totalling $0.50: 2 x $0.25? "
                          "[Invoice 7]",
                          "Use 1 Canada stamp, not deductible, totalling $0.25: 1 x $0.25? "
                          "[Invoice 7]",
                          "Use 1 Canada stamp, not deductible, totalling $0.10: 1 x $0.10? "
                          "[x|Invoice 7]"}));
    QStringList notes;
    for (const StampUse& use : chooser::useLedger(f.db.admin()))
        notes << use.Line + QStringLiteral(" [") + use.Note + u']';
    QCOMPARE(notes, QStringList({"1 stamp totalling $0.10: 1 x $0.10 [Invoice 7]",
                                 "1 stamp totalling $0.25: 1 x $0.25 [x]",
                                 "2 stamps totalling $0.50: 2 x $0.25 []",
                                 "2 stamps totalling $1.00: 2 x $0.50 [Invoice 7]"}));
    QCOMPARE(chooser::earlierNotes(f.db.admin()), QStringList({"Invoice 7", "x"}));
    QVERIFY(!QSettings(QStringLiteral("ombrix"), QStringLiteral("ombrix"))
                 .contains(QStringLiteral("use/note")));
}

void TestHistoryWindow::useDialogTakesTheNote_data() {
    // What is typed, "<Down>", "<Enter>" and "<Esc>" standing for their keys,
    // all sent to the dialog's window as the keyboard sends them (to the list
    // of completions while it shows).
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariant>("note"); // what the dialog answers; null for Cancel
    QTest::newRow("nothing typed, Enter") << "<Enter>" << QVariant(QString());
    QTest::newRow("typed, Enter") << "Acme Ltd<Enter>" << QVariant(QStringLiteral("Acme Ltd"));
    QTest::newRow("typed, Esc") << "Zed<Esc>" << QVariant();
    // Esc closes the completions first, as any list of them; Esc again cancels.
    QTest::newRow("completions showing, Esc, Esc") << "Acme<Esc><Esc>" << QVariant();
    // Completions show, none is chosen: Enter answers with what was typed.
    QTest::newRow("the start of an earlier note, Enter")
        << "inv<Enter>" << QVariant(QStringLiteral("inv"));
    // The latest note first; Enter takes it, a second Enter answers.
    QTest::newRow("a completion chosen, Enter, Enter")
        << "inv<Down><Enter><Enter>" << QVariant(QStringLiteral("Invoice 8"));
    QTest::newRow("the second completion, any case")
        << "INV<Down><Down><Enter><Enter>" << QVariant(QStringLiteral("Invoice 7"));
}

void TestHistoryWindow::useDialogTakesTheNote() {
    QFETCH(QString, keys);
    QFETCH(QVariant, note);
    testing::TestDatabase db; // the settings' folder
    const QStringList earlier = {QStringLiteral("Invoice 8"), QStringLiteral("Acme Ltd"),
                                 QStringLiteral("Invoice 7")};
    QString shownNote, question;
    QStringList offered;
    testing::whenModal([&](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("editUseNote"));
        shownNote = edit->text();
        question = dialog->findChild<QLabel*>(QStringLiteral("lblUseQuestion"))->text();
        if (QCompleter* completer = edit->completer())
            offered = qobject_cast<QStringListModel*>(completer->model())->stringList();
        // The focus is in the note: typing goes there.
        if (QApplication::focusWidget() != edit) {
            question = QStringLiteral("the focus is not in the note");
            dialog->close();
            return;
        }
        QWindow* window = dialog->windowHandle();
        static const QRegularExpression step(QStringLiteral("<(\\w+)>|(.)"));
        for (const QRegularExpressionMatch& m : step.globalMatch(keys)) {
            if (!QApplication::activeModalWidget())
                break;
            const QString name = m.captured(1);
            if (name.isEmpty())
                QTest::keyClick(window, m.captured(2).at(0).toLatin1());
            else
                QTest::keyClick(window, name == u"Down"    ? Qt::Key_Down
                                        : name == u"Enter" ? Qt::Key_Return
                                                           : Qt::Key_Escape);
        }
        if (QApplication::activeModalWidget() == dialog) {
            question = QStringLiteral("still open after the keys");
            dialog->close();
        }
    });
    const std::optional<QString> answer =
        chooser::confirmUse(QStringLiteral("Use 1 stamp?"), nullptr, earlier);
    QCOMPARE(question, QStringLiteral("Use 1 stamp?"));
    QCOMPARE(shownNote, QString());
    QCOMPARE(offered, earlier);
    QCOMPARE(answer.has_value(), note.isValid());
    if (answer)
        QCOMPARE(*answer, note.toString());
}

void TestHistoryWindow::historyListsFiltersAndExports() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    makeUses(db);
    tfmHistory history(db.admin(), {}, {});
    const QStringList all = {
        "2026-03-31 23:59:00 | Canada, deductible | $1.84 | 2 x $0.92 | $1.84 | Tax, \"Q1\" | ",
        "2026-02-01 17:45:00 | USA, not deductible | $0.73 | 1 x $0.73 | $0.73 | Cousin | ",
        "2026-01-15 08:30:00 | Canada, not deductible | $0.50 | 2 x $0.25 | $0.50 |  | ",
        "2025-11-02 10:00:00 | Canada, deductible | $0.92 | 1 x $0.92 | $0.92 | Invoice 3 | "};
    QCOMPARE(rowsOf(history.lvUses), all);
    QCOMPARE(history.lblCount->text(), QStringLiteral("4 uses"));
    // The filters offer what there is.
    QStringList years, classes;
    for (int i = 0; i < history.cbxYear->count(); ++i)
        years << history.cbxYear->itemText(i);
    for (int i = 0; i < history.cbxClass->count(); ++i)
        classes << history.cbxClass->itemText(i);
    QCOMPARE(years, QStringList({"All years", "2026", "2025"}));
    QCOMPARE(classes, QStringList({"All classes", "Canada, not deductible", "Canada, deductible",
                                   "USA, not deductible"}));

    history.setYear(2026);
    QCOMPARE(rowsOf(history.lvUses), all.mid(0, 3));
    history.setClass(QStringLiteral("Canada"), true);
    QCOMPARE(rowsOf(history.lvUses), all.mid(0, 1));
    QCOMPARE(history.lblCount->text(), QStringLiteral("1 use"));
    history.setYear(std::nullopt);
    QCOMPARE(rowsOf(history.lvUses), QStringList({all[0], all[3]}));

    // The export is the list shown.
    const QString file = db.folder() + QStringLiteral("/uses.csv");
    history.exportCsv(file);
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(csv.readAll()),
             QStringLiteral("Date,Time,Country,Deductible,Amount,Stamps,Face value,Note,Undone\r\n"
                            "2026-03-31,23:59:00,Canada,true,1.84,2 x $0.92,1.84,\"Tax, "
                            "\"\"Q1\"\"\",false\r\n"
                            "2025-11-02,10:00:00,Canada,true,0.92,1 x $0.92,0.92,Invoice 3,"
                            "false\r\n"));
}

void TestHistoryWindow::historyExportIsWholeOrNothing() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    makeUses(db);
    tfmHistory history(db.admin(), {}, {});
    // Onto the database itself: refused, and the database stays as it was.
    if (engine == u"sqlite") {
        const QByteArray before = [&] {
            QFile f(db.databaseFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        Errors errors;
        platform::guarded([&] { history.exportCsv(db.databaseFile()); });
        QCOMPARE(errors.messages, QStringList{QStringLiteral("cannot write %1: it is a file of the "
                                                             "open database")
                                                  .arg(db.databaseFile())});
        QFile f(db.databaseFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(chooser::useLedger(db.admin()).size(), 4);
    }
    // A full disk: the error names the file and why; the old file stays.
    testing::SmallDisk disk;
    if (!disk.unavailable().isEmpty())
        QSKIP(qPrintable(disk.unavailable()));
    const QString file = disk.path() + QStringLiteral("/uses.csv");
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the export of last year\n");
    }
    QVERIFY(disk.fill(QStringLiteral("filler")));
    Errors errors;
    platform::guarded([&] { history.exportCsv(file); });
    QCOMPARE(errors.messages,
             QStringList{QStringLiteral("cannot write %1: No space left on device").arg(file)});
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the export of last year\n"));
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"filler", "uses.csv"}));
}

void TestHistoryWindow::historyUndoesTheLatestOnly() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(engine);
    makeUses(f.db);
    QVERIFY(f.open());
    Answers answers;
    QCOMPARE(controls::btnHistory(*f.fm)->text(), QStringLiteral("&History"));

    QStringList seen;
    bool undoneShown = false;
    bool opened = false;
    testing::whenModal([&](QWidget* modal) {
        opened = true;
        auto* history = qobject_cast<tfmHistory*>(modal);
        if (!history) {
            modal->close();
            return;
        }
        // The newest is selected, and is the one undo puts back.
        seen << QStringLiteral("row %1 undo %2")
                    .arg(history->lvUses->currentRow())
                    .arg(history->btnUndo->isEnabled());
        history->lvUses->setFocus();
        QTest::keyClick(history->lvUses, Qt::Key_Down);
        seen << QStringLiteral("row %1 undo %2")
                    .arg(history->lvUses->currentRow())
                    .arg(history->btnUndo->isEnabled());
        QTest::keyClick(history->lvUses, Qt::Key_Up);
        // Through the accessibility bus, as a screen reader presses it.
        QAccessibleInterface* undo = QAccessible::queryAccessibleInterface(history->btnUndo);
        seen << undo->text(QAccessible::Name);
        undo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The press clicks a moment later, as the key does.
        undoneShown =
            QTest::qWaitFor([&] { return history->lvUses->item(0, 6)->text() == u"undone"; }, 5000);
        // The next latest is now the one undo would put back.
        QTest::keyClick(history->lvUses, Qt::Key_Down);
        seen << QStringLiteral("row %1 undo %2")
                    .arg(history->lvUses->currentRow())
                    .arg(history->btnUndo->isEnabled());
        QTest::keyClick(history, Qt::Key_Escape);
    });
    // Its access key opens it.
    QTest::keyClick(f.fm.get(), Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(opened);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(f.errors.messages, QStringList());
    QCOMPARE(seen, QStringList({"row 0 undo 1", "row 1 undo 0", "Undo use", "row 1 undo 1"}));
    QCOMPARE(answers.questions,
             QStringList{QStringLiteral(
                 "Put back 2 stamps totalling $1.84: 2 x $0.92 (Canada, deductible)?")});
    QVERIFY(undoneShown);
    // The stock has them back, and the grid shows it once the window's class is that one.
    QVERIFY(f.db.onHand().contains(QStringLiteral("Canada/1/0.92=8")));
    const QList<StampUse> ledger = chooser::useLedger(f.db.admin());
    QVERIFY(ledger[0].Undone);
    QCOMPARE(ledger[0].Note, QStringLiteral("Tax, \"Q1\""));
}

void TestHistoryWindow::historyKnowsAUseMadeSince() {
    Fixture f;
    makeUses(f.db);
    Answers answers;
    tfmHistory history(f.db.admin(), {}, {});
    QVERIFY(history.CanUndoSelected());
    // Another window uses stamps while the history is open.
    makeUse(f.db, QStringLiteral("USA"), false, money("0.73"), 1, QString(),
            QStringLiteral("2026-04-01T08:00:00"));
    history.btnUndo->click();
    QCOMPARE(f.errors.messages,
             QStringList{QStringLiteral(
                 "Cannot undo that use: it is no longer the latest one; nothing changed")});
    QVERIFY(!chooser::useLedger(f.db.admin())[1].Undone);
    QVERIFY(answers.questions.size() == 1);
    // Read again, the list shows the new use first, and undo is its.
    QCOMPARE(history.shown().size(), 5);
    QVERIFY(!history.CanUndoSelected());
    history.selectUse(history.shown()[0].ID);
    QVERIFY(history.CanUndoSelected());
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_history_window.moc"
