// The household's own choice in the main window as people use it, on a real
// X server with a window manager: the cap typed into "at most N stamps"
// through its access key and the spend first box through its own reach the
// search that Enter in the amount field runs, and the grid's menu, opened by
// the mouse on a kind, marks that kind.
//
// scripts/test.sh starts the display and names it in OMBRIX_TEST_DISPLAY;
// without it the suite skips and says why (under CI it fails).
#include "checks.h"
#include "error_reporting.h"
#include "household_choice.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "test_database.h"

#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using chooser::tfmOmbrix;
using testing::mostStamps;

class TestRealChoice : public QObject {
    Q_OBJECT
private slots:
    void capAndSpendFirstFromTheKeyboard();
    void theGridsMenuMarksAKind();
};

void TestRealChoice::capAndSpendFirstFromTheKeyboard() {
    testing::TestDatabase db;
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.05"), 30);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.10"), 30);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.92"), 10);
    QStringList errors;
    const platform::ErrorHandler old =
        platform::setErrorHandler([&](const platform::Error& e) { errors << e.message(); });
    {
        tfmOmbrix fm;
        fm.show();
        QVERIFY(QTest::qWaitForWindowActive(&fm));
        QTest::keyClick(&fm, Qt::Key_M, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(controls::editAtMost(fm)));
        QTest::keyClicks(controls::editAtMost(fm), QStringLiteral("4"));
        QTest::keyClick(&fm, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(controls::ckbxSpendFirst(fm)->hasFocus());
        QTRY_VERIFY(controls::ckbxSpendFirst(fm)->isChecked());
        QCOMPARE(chooser::HouseholdAtMost(db.admin()), 4);

        controls::spinPostageNeeded(fm)->setFocus();
        controls::spinPostageNeeded(fm)->selectAll();
        QTest::keyClick(controls::spinPostageNeeded(fm), Qt::Key_Backspace);
        QTest::keyClicks(controls::spinPostageNeeded(fm), QStringLiteral("1.37"));
        QTest::keyClick(controls::spinPostageNeeded(fm), Qt::Key_Return);
        QTRY_VERIFY(!controls::lbxSolutions(fm)->items().isEmpty());
        // No four stamps pay it exactly: the cap's own line says what it costs.
        const QStringList lines = controls::lbxSolutions(fm)->items();
        QVERIFY2(mostStamps(lines) <= 4, qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.last().startsWith(QStringLiteral("At most 4 stamps")),
                 qPrintable(lines.join(u'\n')));
        // Among the lines of at most four stamps that pay exactly, the one
        // with the most marked... none is marked: the fewest stamps.
        QVERIFY(chooser::SpendFirstKinds(db.admin()).isEmpty());
    }
    platform::setErrorHandler(old);
    QCOMPARE(errors, QStringList());
}

void TestRealChoice::theGridsMenuMarksAKind() {
    testing::TestDatabase db;
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.05"), 30);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.10"), 30);
    tfmOmbrix fm;
    fm.show();
    QVERIFY(QTest::qWaitForWindowActive(&fm));
    platform::DBGrid* grid = controls::dbgridStamps(fm);
    const QRect second = grid->visualRect(grid->model()->index(1, 0));
    bool chosen = false;
    // The menu is a window of its own: its item is taken by the keyboard once it shows.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || chosen)
            return;
        chosen = true;
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    watch.start();
    // A real right click, which the window system turns into the menu's request.
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        SKIP_OR_FAIL(QStringLiteral("xdotool is not installed (scripts/deps.sh test installs it)"));
    const QPoint at = grid->viewport()->mapToGlobal(second.center()) * grid->devicePixelRatioF();
    QCOMPARE(QProcess::execute(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                         QString::number(at.x()), QString::number(at.y()),
                                         QStringLiteral("click"), QStringLiteral("3")}),
             0);
    QTRY_VERIFY(chosen);
    QTRY_COMPARE(chooser::SpendFirstKinds(db.admin()).size(), 1);
    QCOMPARE(grid->currentIndex().row(), 1);
    QVERIFY(!grid->model()->index(1, 0).data(Qt::DecorationRole).isNull());
}

int main(int argc, char** argv) {
    if (const std::optional<int> skipped = testing::useTestDisplay())
        return *skipped;
    QApplication app(argc, argv);
    TestRealChoice test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_choice.moc"
