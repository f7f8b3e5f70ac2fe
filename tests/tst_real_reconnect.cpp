// The window on a PostgreSQL server that goes away and comes back, as people
// run it on a real X server with a window manager: the server of a cluster
// of the suite's own is stopped and started again while the window is open.
// While it is away every action says where it is and that the next action
// tries again, in the error box; once it is back the next action works, the
// grid shows the stock as stored, and an edit made meanwhile is kept.
//
// scripts/test.sh starts the display and names it in OMBRIX_TEST_DISPLAY;
// without it the suite skips and says why (under CI it fails).
#include "handlers.h"
#include "history_window.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "private_cluster.h"
#include "test_database.h"
#include "worked_example.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using chooser::tfmHistory;
using chooser::tfmOmbrix;
using testing::PrivateCluster;

namespace {

// Long enough for the window to look for changes elsewhere a few times.
constexpr int kIdleMs = 1600;

struct Fixture {
    PrivateCluster cluster;
    std::unique_ptr<testing::TestDatabase> db;
    std::unique_ptr<tfmOmbrix> fm;

    // Empty when the window is open on the cluster's server, on this stock.
    QString
    open(const std::function<void(testing::TestDatabase&)>& stock = testing::addWorkedExample) {
        if (!cluster.unavailable().isEmpty())
            return cluster.unavailable();
        db = std::make_unique<testing::TestDatabase>(cluster.server());
        stock(*db);
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
        if (!QTest::qWaitForWindowActive(fm.get()))
            return QStringLiteral("the window did not become active");
        return QString();
    }
    QString unreachable() const {
        return QStringLiteral("Cannot reach the stamp database on %1 (connection refused). "
                              "Ombrix tries again at the next action.")
            .arg(cluster.server().socketDir);
    }
    // The counts stored, in the grid's order.
    QStringList stored() const {
        QStringList counts;
        for (const QString& kind : db->onHand())
            counts << kind.section(u'=', 1);
        return counts;
    }
    QStringList cells(int column) const {
        QStringList out;
        const QAbstractItemModel* m = controls::dbgridStamps(*fm)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }

    // The actions, by the keyboard.
    void go() {
        QTest::keyClick(fm.get(), Qt::Key_P, Qt::AltModifier);
        controls::spinPostageNeeded(*fm)->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1.00"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    void refresh() { QTest::keyClick(fm.get(), Qt::Key_F5); }
    // A count typed into the grid, given to the row but not yet posted.
    void typeCount(int row, const QString& count) {
        platform::DBGrid* grid = controls::dbgridStamps(*fm);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, 1));
        QTest::keyClicks(grid, count);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    void history() { QTest::keyClick(fm.get(), Qt::Key_H, Qt::AltModifier); }
};

// What each modal window that an action opens shows, in turn: an error
// box's text, or the history and its number of uses. Each is closed by Esc
// once it is active, as a user would.
QStringList modalsOf(const std::function<void()>& action) {
    QStringList seen;
    QPointer<QWidget> handled;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == handled || !modal->isActiveWindow() || !modal->windowHandle() ||
            !modal->windowHandle()->isExposed())
            return;
        handled = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            seen << box->text();
        else if (auto* history = qobject_cast<tfmHistory*>(modal))
            seen << QStringLiteral("history of %1 uses").arg(history->lvUses->rowCount());
        else
            seen << QString::fromLatin1(modal->metaObject()->className());
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    watch.start();
    action();
    // An access key clicks a moment after the key, and one window may follow another.
    QTest::qWait(300);
    if (!QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000))
        seen << QStringLiteral("(still open)");
    return seen;
}

} // namespace

class TestRealReconnect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void actionWhileServerAway_data();
    void actionWhileServerAway();
    void serverBackBetweenActions_data();
    void serverBackBetweenActions();
    void restartUnderASearch();
};

void TestRealReconnect::initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == u"xcb",
             qPrintable(QGuiApplication::platformName()));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestRealReconnect::actionWhileServerAway_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("Go") << QStringLiteral("go");
    QTest::newRow("F5") << QStringLiteral("refresh");
    QTest::newRow("History") << QStringLiteral("history");
    QTest::newRow("edit") << QStringLiteral("edit");
}

// The server stops with the window open and nothing touched; an action then
// says so in the error box, as often as it is tried, and the same action
// works once the server is back.
void TestRealReconnect::actionWhileServerAway() {
    QFETCH(QString, action);
    Fixture f;
    if (const QString why = f.open(); !why.isEmpty())
        SKIP_OR_FAIL(why);
    QCOMPARE(f.cells(1), QStringList({"4", "2", "1"}));
    if (action == u"edit")
        f.typeCount(0, QStringLiteral("9"));
    QVERIFY(f.cluster.pause());
    QTest::qWait(kIdleMs);
    const auto act = [&] {
        if (action == u"go")
            f.go();
        else if (action == u"refresh" || action == u"edit")
            f.refresh();
        else
            f.history();
    };
    for (int tries = 0; tries < 2; ++tries)
        QCOMPARE(modalsOf(act), QStringList{f.unreachable()});
    // The grid shows what it showed, and what was typed is still there to be posted.
    QCOMPARE(f.fm->qStamps()->Editing(), action == u"edit");
    QCOMPARE(f.cells(1), QStringList({action == u"edit" ? "9" : "4", "2", "1"}));

    QVERIFY(f.cluster.resume());
    f.db->exec(QStringLiteral("update Stamps set OnHand = 3 where Denomination = 0.50"));
    QCOMPARE(modalsOf(act), action == u"history" ? QStringList{QStringLiteral("history of 0 uses")}
                                                 : QStringList());
    if (action == u"go")
        QCOMPARE(controls::lbxSolutions(*f.fm)->items(), testing::workedExampleLines());
    // The grid shows the stock as stored, the typed count among it.
    const QString first = action == u"edit" ? QStringLiteral("9") : QStringLiteral("4");
    QTRY_COMPARE(f.cells(1), QStringList({first, "3", "1"}));
    QCOMPARE(f.stored(), QStringList({first, "3", "1"}));
}

void TestRealReconnect::serverBackBetweenActions_data() {
    QTest::addColumn<bool>("apart");
    QTest::addColumn<bool>("editing");
    // Stopped, a few seconds away, started: the window looks for changes meanwhile.
    QTest::newRow("away a while") << true << false;
    // Restarted at once, right after an action.
    QTest::newRow("restarted") << false << false;
    QTest::newRow("away a while, an edit in progress") << true << true;
}

// The server goes and comes back between two actions: the next one works
// as if nothing had happened, on the stock as stored now.
void TestRealReconnect::serverBackBetweenActions() {
    QFETCH(bool, apart);
    QFETCH(bool, editing);
    Fixture f;
    if (const QString why = f.open(); !why.isEmpty())
        SKIP_OR_FAIL(why);
    testing::Errors errors;
    f.go();
    QCOMPARE(controls::lbxSolutions(*f.fm)->items(), testing::workedExampleLines());
    if (editing)
        f.typeCount(2, QStringLiteral("6"));
    if (apart) {
        QVERIFY(f.cluster.pause());
        QTest::qWait(kIdleMs);
        QVERIFY(f.cluster.resume());
        QTest::qWait(kIdleMs);
    } else {
        QVERIFY(f.cluster.restart());
    }
    QCOMPARE(errors.messages, QStringList());
    // Another machine changes a count before the window's next action.
    f.db->exec(QStringLiteral("update Stamps set OnHand = 5 where Denomination = 0.25"));

    if (editing) {
        // Moving to another row posts the edit, on a new session.
        QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_Up);
        QTRY_VERIFY(!f.fm->qStamps()->Editing());
        QCOMPARE(errors.messages, QStringList());
        QCOMPARE(f.stored(), QStringList({"5", "2", "6"}));
    }
    f.fm->ClearSolutions();
    f.go();
    QCOMPARE(errors.messages, QStringList());
    QVERIFY(!controls::lbxSolutions(*f.fm)->items().isEmpty());
    QTRY_COMPARE(f.cells(1), QStringList({"5", "2", editing ? "6" : "1"}));
    QCOMPARE(modalsOf([&] { f.history(); }), QStringList{QStringLiteral("history of 0 uses")});
    f.refresh();
    QCOMPARE(errors.messages, QStringList());
}

// The server restarts while a search runs: the search ends with the
// server's words, and the next search runs on a new session.
void TestRealReconnect::restartUnderASearch() {
    Fixture f;
    // Twenty kinds of 1 to 20 cents, 5 of each, worth less than the 100.00
    // asked: the search, each step shown, would go on for ever.
    const QString why = f.open([](testing::TestDatabase& db) {
        for (int cents = 1; cents <= 20; ++cents)
            db.addStamp(QStringLiteral("Canada"), false,
                        QStringLiteral("0.%1").arg(cents, 2, 10, QLatin1Char('0')), 5);
    });
    if (!why.isEmpty())
        SKIP_OR_FAIL(why);
    controls::ckbxVerbose(*f.fm)->setChecked(true);
    bool restarted = false;
    QTimer::singleShot(500, f.fm.get(), [&] { restarted = f.cluster.restart(); });
    controls::spinPostageNeeded(*f.fm)->setProperty("Value", 100.0);
    const QStringList said = modalsOf([&] { controls::btnGo(*f.fm)->click(); });
    QVERIFY(restarted);
    QCOMPARE(said.size(), 1);
    QVERIFY2(
        said[0].startsWith(QStringLiteral("terminating connection due to administrator command")) ||
            said[0].contains(QStringLiteral("server closed the connection unexpectedly")),
        qPrintable(said[0]));
    QVERIFY(!f.fm->searching());

    controls::ckbxVerbose(*f.fm)->setChecked(false);
    controls::spinPostageNeeded(*f.fm)->setProperty("Value", 0.03);
    QCOMPARE(modalsOf([&] { controls::btnGo(*f.fm)->click(); }), QStringList());
    // The best comes last.
    QVERIFY(!controls::lbxSolutions(*f.fm)->items().isEmpty());
    QCOMPARE(controls::lbxSolutions(*f.fm)->items().last(),
             QStringLiteral("1 stamp totalling $0.03: 1 x $0.03"));
}

int main(int argc, char** argv) {
    if (const std::optional<int> skipped = testing::useTestDisplay())
        return *skipped;
    QApplication app(argc, argv);
    TestRealReconnect test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_reconnect.moc"
