// The household's own choice in the main window, on both engines: the field
// "at most N stamps" starts from the household's cap and stores what is
// typed into it, refuses what is no cap (with the range, changing nothing),
// and reaches the search with the spend first box; the grid marks a kind by
// Ctrl+M and shows the mark; the use's question and the history say how many
// marked stamps a use spent.
#include "checks.h"
#include "error_reporting.h"
#include "history_window.h"
#include "household_choice.h"
#include "household_choice_window.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "query.h"
#include "test_database.h"
#include "use_confirmation.h"

#include <QTableWidget>
#include <QtTest>

using chooser::tfmOmbrix;

namespace {

using testing::mostStamps;

void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.05"), 30);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.10"), 30);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 10);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.92"), 10);
}

int idOf(testing::TestDatabase& db, const char* denomination) {
    platform::Query q(QStringLiteral("qId"), &db.admin(),
                      {QStringLiteral("select ID from Stamps where Denomination = :D")});
    q.ParamByName(QStringLiteral("D"))
        .setAsCurrency(*platform::Currency::tryParse(QString::fromLatin1(denomination)));
    q.Open();
    return q.FieldByName(QStringLiteral("ID")).AsInteger();
}

struct Fixture {
    testing::TestDatabase db;
    QStringList errors;
    platform::ErrorHandler oldErrors;
    std::unique_ptr<tfmOmbrix> fm;

    explicit Fixture(const QString& engine) : db(engine) {
        addStock(db);
        oldErrors =
            platform::setErrorHandler([this](const platform::Error& e) { errors << e.message(); });
    }
    ~Fixture() {
        fm.reset();
        platform::setErrorHandler(std::move(oldErrors));
    }
    bool open() {
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
        return QTest::qWaitForWindowActive(fm.get());
    }
    // Types into the cap's field as a person does, and leaves it with Enter.
    void typeCap(const QString& text) {
        controls::editAtMost(*fm)->setFocus();
        controls::editAtMost(*fm)->selectAll();
        QTest::keyClick(controls::editAtMost(*fm), Qt::Key_Delete);
        QTest::keyClicks(controls::editAtMost(*fm), text);
        QTest::keyClick(controls::editAtMost(*fm), Qt::Key_Return);
    }
    void search(const QString& amount) {
        controls::spinPostageNeeded(*fm)->setFocus();
        controls::spinPostageNeeded(*fm)->selectAll();
        QTest::keyClick(controls::spinPostageNeeded(*fm), Qt::Key_Backspace);
        QTest::keyClicks(controls::spinPostageNeeded(*fm), amount);
        QTest::mouseClick(controls::btnGo(*fm), Qt::LeftButton);
    }
};

} // namespace

class TestChoiceWindow : public QObject {
    Q_OBJECT
private slots:
    void theCapReachesTheSearch_data() { testing::engineColumn(); }
    void theCapReachesTheSearch();
    void aCapRefusedChangesNothing_data();
    void aCapRefusedChangesNothing();
    void theGridMarksAKind_data() { testing::engineColumn(); }
    void theGridMarksAKind();
    void aUseSaysItsMarkedStamps_data() { testing::engineColumn(); }
    void aUseSaysItsMarkedStamps();
};

void TestChoiceWindow::theCapReachesTheSearch() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(engine);
    chooser::SetHouseholdAtMost(f.db.admin(), 3);
    QVERIFY(f.open());
    // The household's cap, as another machine of the household set it.
    QCOMPARE(controls::editAtMost(*f.fm)->text(), QStringLiteral("3"));
    QCOMPARE(f.fm->AtMost(), 3);
    f.search(QStringLiteral("1.37"));
    QCOMPARE(mostStamps(controls::lbxSolutions(*f.fm)->items()), 3);

    f.typeCap(QStringLiteral("6"));
    QCOMPARE(f.fm->AtMost(), 6);
    QCOMPARE(chooser::HouseholdAtMost(f.db.admin()), 6);
    QVERIFY(!f.fm->SpendFirst());
    QTest::mouseClick(controls::ckbxSpendFirst(*f.fm), Qt::LeftButton, {},
                      QPoint(4, controls::ckbxSpendFirst(*f.fm)->height() / 2));
    QVERIFY(f.fm->SpendFirst());
    chooser::SetSpendFirst(f.db.admin(), idOf(f.db, "0.10"), true);
    f.search(QStringLiteral("1.37"));
    // The selected line spends the marked kind as far as the cap lets it.
    const QStringList lines = controls::lbxSolutions(*f.fm)->items();
    QCOMPARE(lines.value(controls::lbxSolutions(*f.fm)->itemIndex()),
             QStringLiteral("6 stamps totalling $1.37: 1 x $0.92, 4 x $0.10, 1 x $0.05"));

    // A cap another machine sets shows with the stock read again (F5).
    chooser::SetHouseholdAtMost(f.db.admin(), 5);
    controls::dbgridStamps(*f.fm)->setFocus();
    QTest::keyClick(f.fm.get(), Qt::Key_F5);
    QCOMPARE(controls::editAtMost(*f.fm)->text(), QStringLiteral("5"));
    QCOMPARE(f.fm->AtMost(), 5);

    // Empty is no cap: the search is the one without it, and nothing is stored.
    f.typeCap(QString());
    QCOMPARE(f.fm->AtMost(), 0);
    QCOMPARE(chooser::HouseholdAtMost(f.db.admin()), 0);
    QVERIFY(f.errors.isEmpty());
}

void TestChoiceWindow::aCapRefusedChangesNothing_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("typed");
    for (const QString& e : testing::engines())
        for (const char* typed : {"0", "-1", "x", "100", "2.5"})
            QTest::addRow("%s: %s", qPrintable(e), typed) << e << QString::fromLatin1(typed);
}

void TestChoiceWindow::aCapRefusedChangesNothing() {
    QFETCH(QString, engine);
    QFETCH(QString, typed);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(engine);
    chooser::SetHouseholdAtMost(f.db.admin(), 4);
    QVERIFY(f.open());
    f.typeCap(typed);
    QCOMPARE(f.errors, QStringList{QStringLiteral(
                                       "the cap on stamps is a whole number from 1 to 99, not '%1'")
                                       .arg(typed)});
    QCOMPARE(controls::editAtMost(*f.fm)->text(), QStringLiteral("4"));
    QCOMPARE(f.fm->AtMost(), 4);
    QCOMPARE(chooser::HouseholdAtMost(f.db.admin()), 4);
    // Go (Alt+G leaves the focus where it is) with a refused cap in the
    // field runs no search.
    f.errors.clear();
    controls::editAtMost(*f.fm)->setText(typed);
    controls::lbxSolutions(*f.fm)->add(QStringLiteral("before"));
    controls::btnGo(*f.fm)->click();
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(controls::lbxSolutions(*f.fm)->items(), QStringList{QStringLiteral("before")});
    QCOMPARE(chooser::HouseholdAtMost(f.db.admin()), 4);
}

void TestChoiceWindow::theGridMarksAKind() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(engine);
    QVERIFY(f.open());
    platform::DBGrid* grid = controls::dbgridStamps(*f.fm);
    // The second row: $0.10.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(chooser::SpendFirstKinds(f.db.admin()), QSet<int>{idOf(f.db, "0.10")});
    const QModelIndex marked = grid->model()->index(1, 0);
    QVERIFY(!marked.data(Qt::DecorationRole).isNull());
    QCOMPARE(marked.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("spend first"));
    QVERIFY(grid->model()->index(0, 0).data(Qt::DecorationRole).isNull());
    // The grid stays on its row, and the key did not type into it.
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Browse);
    // A count being typed is posted first, and the mark goes with the same key.
    QTest::keyClick(grid, Qt::Key_7);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    QVERIFY(chooser::SpendFirstKinds(f.db.admin()).isEmpty());
    QVERIFY(grid->model()->index(1, 0).data(Qt::DecorationRole).isNull());
    QVERIFY(f.errors.isEmpty());
}

void TestChoiceWindow::aUseSaysItsMarkedStamps() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(engine);
    chooser::SetSpendFirst(f.db.admin(), idOf(f.db, "0.05"), true);
    chooser::SetSpendFirst(f.db.admin(), idOf(f.db, "0.10"), true);
    QVERIFY(f.open());
    f.typeCap(QStringLiteral("6"));
    QTest::mouseClick(controls::ckbxSpendFirst(*f.fm), Qt::LeftButton, {},
                      QPoint(4, controls::ckbxSpendFirst(*f.fm)->height() / 2));
    f.search(QStringLiteral("1.37"));
    QStringList asked;
    const chooser::UseConfirmHandler old = chooser::setUseConfirmHandler(
        [&](const QString& question, const QStringList&) -> std::optional<QString> {
            asked << question;
            return QString();
        });
    QTest::mouseClick(controls::btnUse(*f.fm), Qt::LeftButton);
    chooser::setUseConfirmHandler(old);
    QCOMPARE(asked, QStringList{QStringLiteral(
                        "Use 6 Canada stamps, not deductible, totalling $1.37: 1 x $0.92, 4 x "
                        "$0.10, 1 x $0.05?\nIt spends 5 spend-first stamps.")});
    chooser::tfmHistory history(
        f.db.admin(), [] {}, [] {});
    QCOMPARE(history.shown().size(), 1);
    QCOMPARE(history.shown()[0].SpentFirst, 5);
    QCOMPARE(history.lvUses->item(0, 3)->text(),
             QStringLiteral("1 x $0.92, 4 x $0.10, 1 x $0.05 (5 spend-first stamps)"));
    QVERIFY(f.errors.isEmpty());
}

QTEST_MAIN(TestChoiceWindow)
#include "tst_choice_window.moc"
