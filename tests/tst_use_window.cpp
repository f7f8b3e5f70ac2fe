// Using stamps from the main window: the Use button next to Go and when it is
// enabled, the four ways to use a line, the confirmation, the grid and the
// list afterwards, a use refused for want of stock, and Ctrl+Z putting the
// latest use back.
#include "cli_runner.h"
#include "confirm.h"
#include "db_navigator.h"
#include "error_reporting.h"
#include "form_layout.h"
#include "handlers.h"
#include "inventory.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "query.h"
#include "stamp_use.h"
#include "test_database.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using chooser::tfmOmbrix;
using testing::Answers;
using testing::Errors;

namespace {

// The worked example's class (1.00 gives "2 stamps totalling $1.35: 1 x
// $0.85, 1 x $0.50", then "2 stamps totalling $1.00: 2 x $0.50"), and a USA kind.
void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 3);
}

const QString kBest = QStringLiteral("2 stamps totalling $1.00: 2 x $0.50");
const QString kFirst = QStringLiteral("2 stamps totalling $1.35: 1 x $0.85, 1 x $0.50");
// The questions before using them name the class.
const QString kUseBest =
    QStringLiteral("Use 2 Canada stamps, not deductible, totalling $1.00: 2 x $0.50?");
const QString kUseFirst =
    QStringLiteral("Use 2 Canada stamps, not deductible, totalling $1.35: 1 x $0.85, 1 x $0.50?");

// "denomination=on hand" of every row, by ID.
QStringList onHandByKind(testing::TestDatabase& db) {
    platform::Query q(QStringLiteral("stored"), &db.admin(),
                      {QStringLiteral("select Denomination, OnHand from Stamps order by ID")});
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next())
        out << q.FieldByName(QStringLiteral("Denomination")).AsCurrency().toString() + u'=' +
                   QString::number(q.FieldByName(QStringLiteral("OnHand")).AsInteger());
    return out;
}

struct Fixture {
    testing::TestDatabase db;
    Answers answers;
    Errors errors;
    std::unique_ptr<tfmOmbrix> fm;

    explicit Fixture(const QString& engine = QStringLiteral("sqlite")) : db(engine) {
        addStock(db);
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
    }
    bool active() { return QTest::qWaitForWindowActive(fm.get()); }
    // Go for the amount; the best line, the last, is selected.
    void go(const QString& amount = QStringLiteral("1.00")) {
        controls::spinPostageNeeded(*fm)->setFocus();
        controls::spinPostageNeeded(*fm)->selectAll();
        QTest::keyClicks(controls::spinPostageNeeded(*fm), amount);
        QTest::mouseClick(controls::btnGo(*fm), Qt::LeftButton);
    }
    QStringList lines() const { return controls::lbxSolutions(*fm)->items(); }
    // "denomination:on hand" as the grid shows them.
    QStringList grid() const {
        QStringList out;
        const QAbstractItemModel* m = controls::dbgridStamps(*fm)->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QString amount = m->index(r, 0).data().toString();
            amount.remove(QRegularExpression(QStringLiteral("[^0-9.-]")));
            out << platform::Currency::parse(amount).toString() + u':' +
                       m->index(r, 1).data().toString();
        }
        return out;
    }
};

// Runs one statement in a process of its own, the engine's shell (sqlite3,
// psql): an edit made elsewhere. Empty, or why it could not.
QString editElsewhere(testing::TestDatabase& db, const QString& sql) {
    QProcess p;
    if (db.engine() == u"sqlite")
        p.start(QStringLiteral("sqlite3"), {db.databaseFile(), sql});
    else
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                 QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), db.connInfo(),
                 QStringLiteral("-c"), sql});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1: %2").arg(
            p.program(), p.errorString() + u' ' + QString::fromLocal8Bit(p.readAllStandardError()));
    return QString();
}

// Chooses an item of the context menu that the next call opens over the list.
void chooseFromMenu(const QString& text) {
    QTimer::singleShot(0, [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (a->text() == text && a->isEnabled())
                menu->setActiveAction(a);
        QTest::keyClick(menu, menu->activeAction() ? Qt::Key_Return : Qt::Key_Escape);
    });
}

void openMenu(tfmOmbrix& fm, int line) {
    QWidget* view = controls::lbxSolutions(fm)->viewport();
    const QPoint at =
        line >= 0 ? controls::lbxSolutions(fm)->itemRect(line).center() : QPoint(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &event);
}

} // namespace

class TestUseWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void useButtonSitsNextToGo();
    void useButtonFollowsTheSelection();
    void waysToUse_data();
    void waysToUse();
    void menuKeyIsAboutTheSelectedLine();
    void declinedUseChangesNothing();
    void useTakesTheClassSearched();
    void pendingGridEditGoesInFirst();
    void useShortOfStampsIsReported_data() { testing::engineColumn(); }
    void useShortOfStampsIsReported();
    void undoPutsBackTheLatestUse_data();
    void undoPutsBackTheLatestUse();
    void undoWithNothingToUndo();
    void undoRightAfterAUseWhereverTheFocusIs();
    void deletedKindComesBack_data() { testing::engineColumn(); }
    void deletedKindComesBack();
    void deletedKindOfAnotherClassComesBack();
    void gridFollowsChangesElsewhere_data();
    void gridFollowsChangesElsewhere();
};

void TestUseWindow::initTestCase() {
    platform::installFontSubstitutes();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestUseWindow::useButtonSitsNextToGo() {
    Fixture f;
    QVERIFY(f.active());
    tfmOmbrix& fm = *f.fm;
    const double factor = platform::layoutScaleFactor(nullptr);
    QCOMPARE(controls::btnUse(fm)->text(), QStringLiteral("&Use"));
    QCOMPARE(controls::btnUse(fm)->geometry(), platform::scaledRect({679, 19, 92, 31}, factor));
    QCOMPARE(controls::btnUse(fm)->font(), controls::btnGo(fm)->font());
    QVERIFY(!controls::btnUse(fm)->isEnabled());
    // It covers no other control, and keeps its place when the window grows.
    for (QWidget* w : fm.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != controls::btnUse(fm) && w->isVisible())
            QVERIFY2(!w->geometry().intersects(controls::btnUse(fm)->geometry()),
                     qPrintable(w->objectName()));
    const QRect place = controls::btnUse(fm)->geometry();
    fm.resize(fm.width() + 100, fm.height() + 50);
    QCOMPARE(controls::btnUse(fm)->geometry(), place);
}

void TestUseWindow::useButtonFollowsTheSelection() {
    Fixture f;
    QVERIFY(f.active());
    tfmOmbrix& fm = *f.fm;
    QTest::mouseClick(controls::ckbxVerbose(fm), Qt::LeftButton);
    f.go();
    QCOMPARE(f.lines().size(), 16);
    QCOMPARE(controls::lbxSolutions(fm)->itemIndex(), 15); // the last trace line
    QVERIFY(!controls::btnUse(fm)->isEnabled());
    QTest::mouseClick(controls::lbxSolutions(fm)->viewport(), Qt::LeftButton, {},
                      controls::lbxSolutions(fm)->itemRect(9).center());
    QCOMPARE(controls::lbxSolutions(fm)->item(9), kBest);
    QVERIFY(controls::btnUse(fm)->isEnabled());
    controls::lbxSolutions(fm)->setFocus();
    QTest::keyClick(controls::lbxSolutions(fm), Qt::Key_Down); // a trace line again
    QVERIFY(!controls::btnUse(fm)->isEnabled());
    // "(need more stamps)" is no combination.
    QTest::mouseClick(controls::ckbxVerbose(fm), Qt::LeftButton);
    f.go(QStringLiteral("50"));
    QCOMPARE(f.lines(), QStringList{QStringLiteral("(need more stamps)")});
    QVERIFY(!controls::btnUse(fm)->isEnabled());
    QVERIFY(f.errors.messages.isEmpty());
}

void TestUseWindow::waysToUse_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("button") << "button";
    QTest::newRow("access key") << "access key";
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("Enter in the list") << "enter";
    QTest::newRow("context menu") << "menu";
}

void TestUseWindow::waysToUse() {
    QFETCH(QString, way);
    Fixture f;
    QVERIFY(f.active());
    tfmOmbrix& fm = *f.fm;
    f.go();
    QCOMPARE(f.lines(), QStringList({kFirst, kBest}));
    QVERIFY(controls::btnUse(fm)->isEnabled());
    const int line = 1;
    if (way == u"button") {
        QTest::mouseClick(controls::btnUse(fm), Qt::LeftButton);
    } else if (way == u"access key") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
        // An access key clicks the button the way a click looks: a moment later.
        QTRY_COMPARE(f.answers.questions.size(), 1);
    } else if (way == u"double-click") {
        QTest::mouseDClick(controls::lbxSolutions(fm)->viewport(), Qt::LeftButton, {},
                           controls::lbxSolutions(fm)->itemRect(line).center());
    } else if (way == u"enter") {
        controls::lbxSolutions(fm)->setFocus();
        QTest::keyClick(controls::lbxSolutions(fm), Qt::Key_Return);
    } else {
        chooseFromMenu(QStringLiteral("&Use"));
        openMenu(fm, line);
    }
    QCOMPARE(f.answers.questions, QStringList{kUseBest});
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=0", "0.85=1", "0.73=3"}));
    QCOMPARE(f.grid(), QStringList({"0.25:4", "0.5:0", "0.85:1"}));
    // The lines were found on the stock as it was.
    QCOMPARE(controls::lbxSolutions(fm)->count(), 0);
    QVERIFY(!controls::btnUse(fm)->isEnabled());
    QCOMPARE(chooser::useHistory(f.db.admin()).value(0).Amount, platform::Currency::parse(u"1"));
    QVERIFY(f.errors.messages.isEmpty());
}

void TestUseWindow::menuKeyIsAboutTheSelectedLine() {
    Fixture f;
    QVERIFY(f.active());
    tfmOmbrix& fm = *f.fm;
    controls::ckbxVerbose(fm)->setChecked(true);
    f.go(QStringLiteral("2.5"));
    const int best = f.lines().lastIndexOf(QRegularExpression(QStringLiteral(".* totalling .*")));
    QVERIFY(best > 0);
    const QString chosen = f.lines()[best];
    controls::lbxSolutions(fm)->setItemIndex(best);
    controls::lbxSolutions(fm)->setFocus();
    // The menu key's event, where the window system puts it: at the focus's
    // text cursor, which for this list has been the middle of it, a trace line.
    const QPoint at =
        controls::lbxSolutions(fm)->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QVERIFY(controls::lbxSolutions(fm)->itemAt(at) >= 0 &&
            controls::lbxSolutions(fm)->itemAt(at) != best);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at,
                            controls::lbxSolutions(fm)->mapToGlobal(at));
    chooseFromMenu(QStringLiteral("&Use"));
    QApplication::sendEvent(controls::lbxSolutions(fm), &event);
    QCOMPARE(f.answers.questions.size(), 1);
    QVERIFY2(f.answers.questions[0].endsWith(chosen.section(u':', 1) + u'?'),
             qPrintable(f.answers.questions[0]));
}

void TestUseWindow::declinedUseChangesNothing() {
    Fixture f;
    QVERIFY(f.active());
    f.go();
    f.answers.answer = false;
    // The first line, chosen by a double-click on it.
    QTest::mouseDClick(controls::lbxSolutions(*f.fm)->viewport(), Qt::LeftButton, {},
                       controls::lbxSolutions(*f.fm)->itemRect(0).center());
    QCOMPARE(f.answers.questions, QStringList{kUseFirst});
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=2", "0.85=1", "0.73=3"}));
    QCOMPARE(f.lines(), QStringList({kFirst, kBest}));
    QVERIFY(controls::btnUse(*f.fm)->isEnabled());
    QVERIFY(chooser::useHistory(f.db.admin()).isEmpty());
}

void TestUseWindow::useTakesTheClassSearched() {
    Fixture f;
    QVERIFY(f.active());
    f.go();
    // The lines stay when the class changes; they still belong to Canada.
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(1), Qt::LeftButton);
    QCOMPARE(f.lines(), QStringList({kFirst, kBest}));
    QTest::mouseClick(controls::btnUse(*f.fm), Qt::LeftButton);
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=0", "0.85=1", "0.73=3"}));
    QCOMPARE(f.grid(), QStringList({"0.73:3"}));
    QCOMPARE(chooser::useHistory(f.db.admin()).value(0).Country, QStringLiteral("Canada"));
}

void TestUseWindow::pendingGridEditGoesInFirst() {
    Fixture f;
    QVERIFY(f.active());
    f.go();
    // 5 typed over the 0.50 row's count, not yet posted.
    controls::dbgridStamps(*f.fm)->setFocus();
    controls::dbgridStamps(*f.fm)->setCurrentIndex(
        controls::dbgridStamps(*f.fm)->model()->index(1, 1));
    QTest::keyClicks(controls::dbgridStamps(*f.fm), QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(f.fm->qStamps()->Editing());
    QTest::mouseClick(controls::btnUse(*f.fm), Qt::LeftButton);
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=3", "0.85=1", "0.73=3"}));
    QCOMPARE(f.grid(), QStringList({"0.25:4", "0.5:3", "0.85:1"}));
    QVERIFY(f.errors.messages.isEmpty());
}

void TestUseWindow::useShortOfStampsIsReported() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(engine);
    QVERIFY(f.active());
    f.go();
    // Another window used one since the search.
    f.db.exec(QStringLiteral("update Stamps set OnHand = 1 where Denomination = 0.5"));
    QTest::mouseClick(controls::btnUse(*f.fm), Qt::LeftButton);
    QCOMPARE(f.errors.messages,
             QStringList{QStringLiteral("Not enough stamps of $0.50 in Canada, not deductible: 1 "
                                        "left, and the line takes 2; nothing was used")});
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=1", "0.85=1", "0.73=3"}));
    QCOMPARE(f.lines(), QStringList({kFirst, kBest}));
    // The window goes on: the first line still fits the stock.
    QTest::mouseDClick(controls::lbxSolutions(*f.fm)->viewport(), Qt::LeftButton, {},
                       controls::lbxSolutions(*f.fm)->itemRect(0).center());
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=0", "0.85=0", "0.73=3"}));
}

void TestUseWindow::undoPutsBackTheLatestUse_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("fromMenu");
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: Ctrl+Z", qPrintable(e)) << e << false;
        QTest::addRow("%s: context menu", qPrintable(e)) << e << true;
    }
}

void TestUseWindow::undoPutsBackTheLatestUse() {
    QFETCH(QString, engine);
    QFETCH(bool, fromMenu);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(engine);
    QVERIFY(f.active());
    f.go();
    QTest::mouseClick(controls::btnUse(*f.fm), Qt::LeftButton);
    f.go(QStringLiteral("0.30"));
    // The 0.50 stamps have run out: the search steps over them.
    QCOMPARE(f.lines(), QStringList({QStringLiteral("1 stamp totalling $0.85: 1 x $0.85"),
                                     QStringLiteral("2 stamps totalling $0.50: 2 x $0.25")}));
    controls::lbxSolutions(*f.fm)->setFocus();
    auto undo = [&] {
        if (fromMenu) {
            chooseFromMenu(QStringLiteral("Undo use"));
            openMenu(*f.fm, -1);
        } else {
            QTest::keyClick(controls::lbxSolutions(*f.fm), Qt::Key_Z, Qt::ControlModifier);
        }
    };
    // Declined: nothing is put back.
    f.answers.answer = false;
    undo();
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=0", "0.85=1", "0.73=3"}));
    QCOMPARE(f.lines().size(), 2);
    f.answers.answer = true;
    undo();
    QCOMPARE(f.answers.questions, QStringList({kUseBest,
                                               QStringLiteral("Put back ") + kBest +
                                                   QStringLiteral(" (Canada, not deductible)?"),
                                               QStringLiteral("Put back ") + kBest +
                                                   QStringLiteral(" (Canada, not deductible)?")}));
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=2", "0.85=1", "0.73=3"}));
    QCOMPARE(f.grid(), QStringList({"0.25:4", "0.5:2", "0.85:1"}));
    QCOMPARE(f.lines(), QStringList());
    QVERIFY(chooser::useHistory(f.db.admin()).value(0).Undone);
    // Never twice.
    undo();
    QCOMPARE(f.answers.questions.size(), 3);
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=2", "0.85=1", "0.73=3"}));
    QCOMPARE(f.errors.messages, QStringList{QStringLiteral(
                                    "Nothing to undo: every use of stamps was undone already")});
}

void TestUseWindow::undoWithNothingToUndo() {
    Fixture f;
    // A database made before uses were recorded: undo reads it, changes nothing.
    f.db.exec(QStringLiteral("drop table StampUses"));
    f.db.forgetLayoutVersion();
    QVERIFY(f.active());
    controls::lbxSolutions(*f.fm)->setFocus();
    QTest::keyClick(controls::lbxSolutions(*f.fm), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.errors.messages,
             QStringList{QStringLiteral("Nothing to undo: no stamps have been used yet")});
    QVERIFY(f.answers.questions.isEmpty());
    QVERIFY(!chooser::hasStampUses(f.db.admin()));
    // In the comment box Ctrl+Z is the text's own undo.
    controls::dbeditComment(*f.fm)->setFocus();
    QTest::keyClicks(controls::dbeditComment(*f.fm), QStringLiteral("ab"));
    QTest::keyClick(controls::dbeditComment(*f.fm), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.errors.messages.size(), 1);
    // Opened again, it gets the table for the first use.
    QVERIFY(chooser::inventory::bringUpToDate(f.db.admin()).changed());
    f.go();
    QTest::mouseClick(controls::btnUse(*f.fm), Qt::LeftButton);
    QCOMPARE(chooser::useHistory(f.db.admin()).size(), 1);
}

void TestUseWindow::undoRightAfterAUseWhereverTheFocusIs() {
    Fixture f;
    QVERIFY(f.active());
    tfmOmbrix& fm = *f.fm;
    // Typed amount, Enter, Alt+U, Enter (the answer), Ctrl+Z: all in the amount field.
    controls::spinPostageNeeded(fm)->setFocus();
    controls::spinPostageNeeded(fm)->selectAll();
    QTest::keyClicks(controls::spinPostageNeeded(fm), QStringLiteral("1.00"));
    QTest::keyClick(controls::spinPostageNeeded(fm), Qt::Key_Return);
    QCOMPARE(f.lines(), QStringList({kFirst, kBest}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(f.answers.questions, QStringList{kUseBest});
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=0", "0.85=1", "0.73=3"}));
    QWidget* focus = QApplication::focusWidget();
    const QString typed = controls::spinPostageNeeded(fm)->text();
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.answers.questions.size(), 2);
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=2", "0.85=1", "0.73=3"}));
    QCOMPARE(controls::spinPostageNeeded(fm)->text(), typed);

    // Once the user has typed again, Ctrl+Z is the field's own undo.
    f.go();
    QTest::mouseClick(controls::btnUse(fm), Qt::LeftButton);
    QCOMPARE(f.answers.questions.size(), 3);
    controls::spinPostageNeeded(fm)->setFocus();
    const QString shown = controls::spinPostageNeeded(fm)->text();
    QTest::keyClick(controls::spinPostageNeeded(fm), Qt::Key_End);
    QTest::keyClick(controls::spinPostageNeeded(fm), Qt::Key_5);
    QCOMPARE(controls::spinPostageNeeded(fm)->text(), shown + u'5');
    QTest::keyClick(controls::spinPostageNeeded(fm), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.answers.questions.size(), 3);
    QCOMPARE(controls::spinPostageNeeded(fm)->text(), shown);
    QCOMPARE(onHandByKind(f.db), QStringList({"0.25=4", "0.5=0", "0.85=1", "0.73=3"}));
}

void TestUseWindow::deletedKindComesBack() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(engine);
    f.db.exec(QStringLiteral("update Stamps set TheComment = 'half' where Denomination = 0.5"));
    f.fm->RefreshStamps();
    QVERIFY(f.active());
    const QStringList before = testing::stored(f.db);
    f.fm->qStamps()->MoveTo(1);
    QTest::mouseClick(controls::navStamps(*f.fm)->button(platform::DBNavigator::Button::Delete),
                      Qt::LeftButton);
    QCOMPARE(f.answers.questions, QStringList{QStringLiteral("Delete record?")});
    QCOMPARE(f.grid(), QStringList({"0.25:4", "0.85:1"}));
    // Wherever the focus is.
    controls::spinPostageNeeded(*f.fm)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.grid(), QStringList({"0.25:4", "0.5:2", "0.85:1"}));
    QCOMPARE(f.fm->qStamps()->FieldByName(QStringLiteral("TheComment")).AsString(),
             QStringLiteral("half"));
    QStringList after = testing::stored(f.db);
    QStringList expected = before;
    std::sort(after.begin(), after.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(after, expected);
    // Put back once: a second Ctrl+Z has no use to undo.
    controls::lbxSolutions(*f.fm)->setFocus();
    QTest::keyClick(controls::lbxSolutions(*f.fm), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.errors.messages,
             QStringList{QStringLiteral("Nothing to undo: no stamps have been used yet")});
    QCOMPARE(testing::stored(f.db).size(), before.size());
}

void TestUseWindow::deletedKindOfAnotherClassComesBack() {
    Fixture f;
    f.db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.50"), 6);
    QVERIFY(f.active());
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(1), Qt::LeftButton);
    QCOMPARE(f.grid(), QStringList({"0.5:6", "0.73:3"}));
    controls::dbgridStamps(*f.fm)->setFocus();
    QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.grid(), QStringList({"0.73:3"}));
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(0), Qt::LeftButton);
    f.fm->qStamps()->MoveTo(2);
    // Put back in its own class; the Canada grid stays on the kind it was on,
    // not on the one of the same denomination.
    controls::lbxSolutions(*f.fm)->setFocus();
    QTest::keyClick(controls::lbxSolutions(*f.fm), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(f.errors.messages.isEmpty(), qPrintable(f.errors.messages.join(u'\n')));
    QCOMPARE(f.grid(), QStringList({"0.25:4", "0.5:2", "0.85:1"}));
    QCOMPARE(f.fm->qStamps()->currentIndex(), 2);
    QCOMPARE(controls::dbgridStamps(*f.fm)->currentIndex().row(), 2);
    QVERIFY(testing::stored(f.db).contains(QStringLiteral("USA/0/0.5/6/")));
}

void TestUseWindow::gridFollowsChangesElsewhere_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("older");
    for (const QString& e : testing::engines())
        QTest::addRow("%s", qPrintable(e)) << e << false;
    // A server database made before its changes were told: the window makes the trigger.
    QTest::newRow("postgresql, made before") << QStringLiteral("postgresql") << true;
}

void TestUseWindow::gridFollowsChangesElsewhere() {
    QFETCH(QString, engine);
    QFETCH(bool, older);
    SKIP_UNLESS_ENGINE(engine);
    if (testing::Cli::program().isEmpty())
        SKIP_OR_FAIL(QStringLiteral("OMBRIX_CLI names no ombrix-cli to run"));
    Fixture f(engine);
    if (older) {
        f.fm.reset();
        f.db.exec(QStringLiteral("drop trigger ombrix_stamps_changed on Stamps"));
        f.fm = std::make_unique<tfmOmbrix>();
        f.fm->show();
    }
    QVERIFY(f.active());
    const testing::Cli cli(f.db.folder());
    QCOMPARE(f.grid(), QStringList({"0.25:4", "0.5:2", "0.85:1"}));

    // A use by another process.
    const auto use = cli({QStringLiteral("use"), QStringLiteral("1.00")});
    QVERIFY2(use.exitCode == 0, qPrintable(use.err));
    QTRY_COMPARE_WITH_TIMEOUT(f.grid(), QStringList({"0.25:4", "0.5:0", "0.85:1"}), 2000);

    // An import.
    const QString file = f.db.folder() + QStringLiteral("/more.csv");
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("Country,Deductible,Denomination,OnHand,TheComment\nCanada,false,2.00,3,new\n");
    csv.close();
    const auto import = cli({QStringLiteral("import"), file});
    QVERIFY2(import.exitCode == 0, qPrintable(import.err));
    QTRY_COMPARE_WITH_TIMEOUT(f.grid(), QStringList({"0.25:4", "0.5:0", "0.85:1", "2:3"}), 2000);

    // An edit by another process, while a row here is being edited: the edit
    // in progress is kept, and the change shows once it is posted.
    controls::dbgridStamps(*f.fm)->setFocus();
    controls::dbgridStamps(*f.fm)->setCurrentIndex(
        controls::dbgridStamps(*f.fm)->model()->index(2, 1));
    QTest::keyClicks(controls::dbgridStamps(*f.fm), QStringLiteral("5"));
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Edit);
    const QString edited = editElsewhere(
        f.db, QStringLiteral("update Stamps set OnHand = 7 where Denomination = 0.25"));
    QVERIFY2(edited.isEmpty(), qPrintable(edited));
    QTest::qWait(1500);
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Edit);
    QCOMPARE(f.fm->qStamps()->currentIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_Up);
    QTRY_COMPARE_WITH_TIMEOUT(f.grid(), QStringList({"0.25:7", "0.5:0", "0.85:5", "2:3"}), 2000);

    // F5: at once, without waiting for the next look.
    f.db.exec(QStringLiteral("update Stamps set OnHand = 4 where Denomination = 0.5"));
    QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_F5);
    QCOMPARE(f.grid(), QStringList({"0.25:7", "0.5:4", "0.85:5", "2:3"}));
    QVERIFY2(f.errors.messages.isEmpty(), qPrintable(f.errors.messages.join(u'\n')));
}

QTEST_MAIN(TestUseWindow)
#include "tst_use_window.moc"
