// Rate stamps in the window as people run it, on the X display with a window
// manager that scripts/test.sh starts, at scale 1 and 1.5: the grid names a P
// stamp by its value today and keeps its denomination from edits, a stamp's
// name typed as a new row's denomination makes one, and the next change of
// rate is a line inside the grid's frame below its rows, the grid's own
// geometry left as the stored layout has it; a name too long for the column
// gives way to the value, and the cell's tip holds it whole. Typed on the
// display's keyboard, no key reaches another kind.
#include "db_grid.h"
#include "handlers.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "postage_rates.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "test_database.h"
#include "transaction.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolTip>
#include <QtTest>

#include <memory>

using chooser::tfmOmbrix;
using platform::Currency;

namespace {

// $1.25 now, $1.40 from 2100: a change every run of the suite has ahead of it.
void setRates(platform::Connection& connection) {
    using namespace chooser::rates;
    RateRow now;
    now.country = QStringLiteral("Canada");
    now.service = Service::DomesticLetterBooklet;
    now.upTo = Weight::grams(30);
    now.price = Currency::parse(QStringLiteral("1.25"));
    now.from = QDate(2020, 1, 1);
    now.until = QDate(2099, 12, 31);
    now.source = QStringLiteral("the suite's own");
    RateRow later = now;
    later.price = Currency::parse(QStringLiteral("1.40"));
    later.from = QDate(2100, 1, 1);
    later.until = QDate();
    QCOMPARE(chooser::writeRates(connection, {now, later}), QStringList());
}

struct Fixture {
    testing::TestDatabase db;
    std::unique_ptr<tfmOmbrix> fm;

    explicit Fixture(int pStamps) {
        db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
        db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
        setRates(db.admin());
        if (pStamps > 0) {
            platform::Transaction t(db.admin());
            chooser::addRateKind(db.admin(), QStringLiteral("Canada"), false, QStringLiteral("P"),
                                 pStamps, QString());
            t.commit();
        }
    }
    bool open() {
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
        return QTest::qWaitForWindowActive(fm.get());
    }
    QStringList cells(int column) const {
        QStringList out;
        const QAbstractItemModel* m = controls::dbgridStamps(*fm)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }
    // Go for the amount typed as the user types it.
    void go(const QString& amount) {
        controls::spinPostageNeeded(*fm)->setFocus();
        controls::spinPostageNeeded(*fm)->selectAll();
        QTest::keyClicks(controls::spinPostageNeeded(*fm), amount);
        QTest::mouseClick(controls::btnGo(*fm), Qt::LeftButton);
    }
    QLabel* footnote() const {
        return controls::dbgridStamps(*fm)->findChild<QLabel*>(QStringLiteral("footnote"));
    }
};

} // namespace

class TestRealRateStamps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(QGuiApplication::platformName() == u"xcb",
                 qPrintable(QGuiApplication::platformName()));
    }
    void gridNamesTheRateStampAndShowsTheNextChange();
    void typedNameMakesARateStamp();
    void readmeEntryByTheKeyboard();
    void keysOnTheRateStampReachNoOtherKind();
    void goSearchesWithTheRateStampAtTodaysValue();
    void longNameKeepsItsValueInSight();
    void showingAClassReadsTheRatesOnce();
    void useReadsTheRatesOnce();
};

void TestRealRateStamps::gridNamesTheRateStampAndShowsTheNextChange() {
    // The same window without a rate stamp: the grid's geometry to keep.
    QRect stored;
    {
        Fixture plain(0);
        QVERIFY(plain.open());
        stored = controls::dbgridStamps(*plain.fm)->geometry();
        QVERIFY(!plain.footnote() || !plain.footnote()->isVisible());
    }
    Fixture f(5);
    QVERIFY(f.open());
    platform::DBGrid* grid = controls::dbgridStamps(*f.fm);
    QCOMPARE(grid->geometry(), stored);
    QCOMPARE(f.cells(0), QStringList({"0.25", "0.50", "P ($1.25)"}));
    QCOMPARE(f.cells(1), QStringList({"4", "2", "5"}));
    const QAbstractItemModel* m = grid->model();
    QVERIFY(!(m->flags(m->index(2, 0)) & Qt::ItemIsEditable));
    QVERIFY(m->flags(m->index(2, 1)) & Qt::ItemIsEditable);
    QVERIFY(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    // Typing on the P stamp's denomination opens no editor and changes nothing.
    grid->setFocus();
    grid->setCurrentIndex(m->index(2, 0));
    QTest::keyClicks(grid, QStringLiteral("9"));
    QCoreApplication::processEvents();
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Browse);
    QCOMPARE(f.cells(0).last(), QStringLiteral("P ($1.25)"));

    QLabel* note = f.footnote();
    QVERIFY(note);
    QTRY_VERIFY(note->isVisible());
    const QString notice = QStringLiteral("from 2100-01-01 the P stamp is worth $1.40; your 5 P "
                                          "stamps then pay $0.75 more");
    QCOMPARE(grid->footnote(), notice);
    QCOMPARE(note->accessibleName(), notice);
    QCOMPARE(note->toolTip(), notice);
    // Whole, wrapped to the grid's width, and as high as its lines need.
    QCOMPARE(note->text(), notice);
    QVERIFY(note->wordWrap());
    QVERIFY(note->height() >= note->heightForWidth(note->width()));
    // Inside the frame, below the rows, and the rows' viewport above it.
    const QRect inside = grid->rect().marginsRemoved(
        QMargins(grid->frameWidth(), grid->frameWidth(), grid->frameWidth(), grid->frameWidth()));
    QTRY_VERIFY2(inside.contains(note->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(note->x())
                                .arg(note->y())
                                .arg(note->width())
                                .arg(note->height())
                                .arg(grid->width())
                                .arg(grid->height())));
    QTRY_VERIFY(grid->viewport()->geometry().bottom() < note->geometry().top());
    QVERIFY(note->height() >= note->fontMetrics().height());
    // Painted on the screen: the line's pixels are not all the face colour.
    const QImage shot = grid->grab(note->geometry()).toImage();
    const QRgb face = shot.pixel(shot.width() - 1, shot.height() / 2);
    int ink = 0;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y)
            ink += shot.pixel(x, y) != face;
    QVERIFY(ink > 20);
}

void TestRealRateStamps::typedNameMakesARateStamp() {
    Fixture f(0);
    QVERIFY(f.open());
    platform::DBGrid* grid = controls::dbgridStamps(*f.fm);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Insert);
    QCOMPARE(grid->currentIndex().column(), 0);
    QTest::keyClicks(grid, QStringLiteral("p"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Named in its cell, and stored only with the row.
    QTRY_COMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("P ($1.25)"));
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Insert);
    QCOMPARE(chooser::rateKinds(f.db.admin()).size(), 0);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClicks(grid, QStringLiteral("3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Down);
    QTRY_COMPARE(f.fm->qStamps()->State(), platform::DataSetState::Browse);
    QCOMPARE(chooser::rateKinds(f.db.admin()).size(), 1);
    QCOMPARE(chooser::rateKinds(f.db.admin()).first().OnHand, std::optional<std::int32_t>(3));
    QCOMPARE(f.cells(0), QStringList({"P ($1.25)", "0.25", "0.50"}));
    QTRY_VERIFY(f.footnote() && f.footnote()->isVisible());
    QCOMPARE(grid->footnote(), QStringLiteral("from 2100-01-01 the P stamp is worth $1.40; "
                                              "your 3 P stamps then pay $0.45 more"));
}

namespace {

// Keys typed on the display's keyboard, as a person types them: through the
// X server (xdotool's XTEST) to the window that has the focus. Null when
// xdotool is missing.
std::optional<bool> typeOnKeyboard(const QStringList& arguments) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return std::nullopt;
    QProcess tool;
    tool.start(xdotool, arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

#define KEYS(...)                                                                                  \
    do {                                                                                           \
        const std::optional<bool> typed = typeOnKeyboard({__VA_ARGS__});                           \
        if (!typed && testing::underCI())                                                          \
            QFAIL("xdotool is not installed (scripts/deps.sh test installs it)");                  \
        if (!typed)                                                                                \
            QSKIP("xdotool is not installed (scripts/deps.sh test installs it)");                  \
        QVERIFY(*typed);                                                                           \
    } while (false)

// The fixed kinds of the household: 1.30 and 2.71 beside the fixture's.
QStringList addFixedKinds(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("1.30"), 6,
                QStringLiteral("US rate"));
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("2.71"), 4,
                QStringLiteral("International rate"));
    return testing::stored(db);
}

} // namespace

// The README's way to a P stamp, typed on the display's keyboard: Insert, P,
// Tab, the count, and Down to leave the row. Insert opens the row in its
// denomination, Tab goes on to its count and posts nothing, and only leaving
// the row stores it, the fixed kinds as they were.
void TestRealRateStamps::readmeEntryByTheKeyboard() {
    Fixture f(0);
    const QStringList fixed = addFixedKinds(f.db);
    QVERIFY(f.open());
    platform::DBGrid* grid = controls::dbgridStamps(*f.fm);
    const QAbstractItemModel* m = grid->model();
    platform::DataSet* set = f.fm->qStamps();
    grid->setFocus();
    // Standing on a count: the new row still opens in its denomination.
    grid->setCurrentIndex(m->index(0, 1));
    QTRY_VERIFY(grid->hasFocus());

    KEYS(QStringLiteral("key"), QStringLiteral("Insert"));
    QTRY_COMPARE(set->State(), platform::DataSetState::Insert);
    QCOMPARE(grid->currentIndex(), m->index(0, 0));
    KEYS(QStringLiteral("type"), QStringLiteral("P"));
    KEYS(QStringLiteral("key"), QStringLiteral("Tab"));
    QTRY_COMPARE(grid->currentIndex(), m->index(0, 1));
    QTRY_COMPARE(m->index(0, 0).data().toString(), QStringLiteral("P ($1.25)"));
    QCOMPARE(set->State(), platform::DataSetState::Insert);
    QCOMPARE(chooser::rateKinds(f.db.admin()).size(), 0);
    KEYS(QStringLiteral("type"), QStringLiteral("20"));
    // In the count's editor, which Tab opened.
    const auto typed = [] {
        const auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor ? editor->text() : QString();
    };
    QTRY_COMPARE(typed(), QStringLiteral("20"));
    KEYS(QStringLiteral("key"), QStringLiteral("Down"));
    QTRY_COMPARE(set->State(), platform::DataSetState::Browse);
    QCOMPARE(grid->currentIndex(), m->index(1, 1));
    const QList<chooser::RateKind> kinds = chooser::rateKinds(f.db.admin());
    QCOMPARE(kinds.size(), 1);
    QCOMPARE(kinds.first().OnHand, std::optional<std::int32_t>(20));
    QCOMPARE(f.cells(0), QStringList({"P ($1.25)", "0.25", "0.50", "1.30", "2.71"}));
    const QStringList withP = testing::stored(f.db);
    QCOMPARE(withP.size(), fixed.size() + 1);
    for (const QString& row : fixed)
        QVERIFY2(withP.contains(row), qPrintable(row));
}

// Digits typed on the display's keyboard on the P stamp's denomination,
// which takes no input, go nowhere: not to the 2.71 kind, whose text begins
// with "2" (the view's type-ahead), and so they edit no kind on the way.
void TestRealRateStamps::keysOnTheRateStampReachNoOtherKind() {
    Fixture f(20);
    const QStringList before = addFixedKinds(f.db);
    QVERIFY(f.open());
    platform::DBGrid* grid = controls::dbgridStamps(*f.fm);
    const QAbstractItemModel* m = grid->model();
    QCOMPARE(f.cells(0), QStringList({"0.25", "0.50", "P ($1.25)", "1.30", "2.71"}));
    grid->setFocus();
    grid->setCurrentIndex(m->index(2, 0));
    QTRY_VERIFY(grid->hasFocus());
    KEYS(QStringLiteral("type"), QStringLiteral("20"));
    KEYS(QStringLiteral("key"), QStringLiteral("Tab"));
    QTRY_COMPARE(grid->currentIndex(), m->index(2, 1));
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Browse);
    grid->setCurrentIndex(m->index(2, 0));
    KEYS(QStringLiteral("type"), QStringLiteral("15"));
    KEYS(QStringLiteral("key"), QStringLiteral("Down"));
    QTRY_COMPARE(grid->currentIndex(), m->index(3, 0));
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Browse);
    QCOMPARE(testing::stored(f.db), before);
    QCOMPARE(f.cells(0), QStringList({"0.25", "0.50", "P ($1.25)", "1.30", "2.71"}));
    QCOMPARE(f.cells(1), QStringList({"4", "2", "20", "6", "4"}));
}

void TestRealRateStamps::goSearchesWithTheRateStampAtTodaysValue() {
    Fixture f(5);
    QVERIFY(f.open());
    f.go(QStringLiteral("2.50"));
    QCOMPARE(controls::lbxSolutions(*f.fm)->items(),
             QStringList({"2 stamps totalling $2.50: 2 x $1.25"}));
    // The grid reads the table again: the P stamp as stored, named.
    f.fm->RefreshStamps();
    QCOMPARE(f.cells(0), QStringList({"0.25", "0.50", "P ($1.25)"}));
    QVERIFY(!f.fm->store().cnHousehold.hasPrivateTable());
}

// A rate stamp whose name and value are wider than the stored column keeps
// its value in sight, the name giving way, and the cell's tip holds it whole.
void TestRealRateStamps::longNameKeepsItsValueInSight() {
    Fixture f(0);
    {
        using namespace chooser::rates;
        RateRow row;
        row.country = QStringLiteral("USA");
        row.service = Service::InternationalLetter;
        row.upTo = Weight::ounces(1);
        row.price = Currency::parse(QStringLiteral("1.70"));
        row.from = QDate(2020, 1, 1);
        row.source = QStringLiteral("the suite's own");
        const QList<RateRow> rows = chooser::readRates(f.db.admin()).rows() + QList<RateRow>{row};
        QCOMPARE(chooser::writeRates(f.db.admin(), rows), QStringList());
        platform::Transaction t(f.db.admin());
        chooser::addRateKind(f.db.admin(), QStringLiteral("USA"), false,
                             QStringLiteral("Global Forever"), 3, QString());
        t.commit();
    }
    QVERIFY(f.open());
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(1), Qt::LeftButton);
    const QString label = QStringLiteral("Global Forever ($1.70)");
    QTRY_COMPARE(f.cells(0), QStringList{label});
    platform::DBGrid* grid = controls::dbgridStamps(*f.fm);
    const QModelIndex cell = grid->model()->index(0, 0);
    // As the cell is painted: the text fitted to the room the style leaves it.
    const QString shown = grid->shownText(cell);
    QVERIFY2(shown != label, qPrintable(shown));
    QVERIFY2(shown.startsWith(u'G') && shown.endsWith(QStringLiteral("\u2026 ($1.70)")),
             qPrintable(shown));
    // Asked for its tip, as the pointer resting on it asks, the cell shows
    // the whole label.
    const QPoint at = grid->visualRect(cell).center();
    QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), label);
}

// The rate stamps' values in the grid and the notice under it come from one
// reading of the household's rates.
void TestRealRateStamps::showingAClassReadsTheRatesOnce() {
    Fixture f(5);
    QVERIFY(f.open());
    const std::uint64_t before = chooser::rateTableReads();
    // The other class and back, as the country buttons show them.
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(1), Qt::LeftButton);
    QCOMPARE(chooser::rateTableReads() - before, std::uint64_t(1));
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(0), Qt::LeftButton);
    QCOMPARE(chooser::rateTableReads() - before, std::uint64_t(2));
    QCOMPARE(f.cells(0), QStringList({"0.25", "0.50", "P ($1.25)"}));
    QCOMPARE(controls::dbgridStamps(*f.fm)->footnote(),
             QStringLiteral("from 2100-01-01 the P stamp is worth $1.40; your 5 P stamps then pay "
                            "$0.75 more"));
}

// Use asks its question, takes the stamps and shows the grid after it on one
// reading of the household's rates.
void TestRealRateStamps::useReadsTheRatesOnce() {
    Fixture f(5);
    testing::Answers answers;
    QVERIFY(f.open());
    f.go(QStringLiteral("2.50"));
    QCOMPARE(controls::lbxSolutions(*f.fm)->items(),
             QStringList({"2 stamps totalling $2.50: 2 x $1.25"}));
    const std::uint64_t before = chooser::rateTableReads();
    QTest::mouseClick(controls::btnUse(*f.fm), Qt::LeftButton);
    QCOMPARE(answers.questions.size(), 1);
    QVERIFY2(answers.questions.first().contains(u"P"), qPrintable(answers.questions.first()));
    QCOMPARE(chooser::rateTableReads() - before, std::uint64_t(1));
    QCOMPARE(f.db.onHand(),
             QStringList({"Canada/0/0.25=4", "Canada/0/0.5=2", "Canada/0/1.2501=3"}));
    QCOMPARE(f.cells(1), QStringList({"4", "2", "3"}));
}

int main(int argc, char** argv) {
    if (const std::optional<int> skipped = testing::useTestDisplay())
        return *skipped;
    QApplication app(argc, argv);
    TestRealRateStamps test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_rate_stamps.moc"
