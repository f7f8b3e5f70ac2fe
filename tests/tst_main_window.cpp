// The main window driven as a person drives it: the program's start and end,
// the stored layout, the first showing, class changes, editing through the
// grid, the navigator and the comment box, the search from Go, the amount
// field, errors, resizing, closing, and what assistive tools can reach.
#include "application.h"
#include "confirm.h"
#include "data_source.h"
#include "dataset.h"
#include "error_reporting.h"
#include "form_layout.h"
#include "help.h"
#include "inventory.h"
#include "main_block.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "postage_search.h"
#include "query.h"
#include "rate_kinds.h"
#include "search_run.h"
#include "test_database.h"
#include "transaction.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <memory>

using chooser::tfmOmbrix;
using Nav = platform::DBNavigator::Button;

namespace {

// The stored layout: each control's place in stored pixels.
struct StoredControl {
    const char* name;
    QRect rect;
};
const StoredControl kStored[] = {
    {"btnClose", {782, 12, 119, 61}},       {"btnGo", {679, 58, 92, 31}},
    {"lbxSolutions", {394, 101, 513, 455}}, {"dbgridStamps", {21, 101, 328, 381}},
    {"ckbxDeductible", {33, 25, 97, 17}},   {"dbeditComment", {21, 519, 328, 24}},
    {"navStamps", {32, 65, 232, 25}},       {"spinPostageNeeded", {535, 60, 89, 26}},
    {"rgCountry", {163, 9, 185, 49}},       {"ckbxVerbose", {385, 25, 97, 17}},
};

double factor() {
    return platform::layoutScaleFactor(nullptr);
}
int scaled(int v) {
    return int(std::lround(v * factor()));
}

// The worked example's class, and a little stock of every other class.
void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2, QStringLiteral("half"));
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4,
                QStringLiteral("quarter"));
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.92"), 5,
                QStringLiteral("office"));
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 3, QStringLiteral("forever"));
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.24"), 2);
}

using testing::stored;

// Errors reported while it lives, with what the user saw at that moment.
struct ErrorTrap {
    QStringList messages;
    QList<bool> windowOnScreen; // was the main window already on the screen
    QList<bool> waitCursor;     // was the wait cursor still up
    QPointer<QWidget> window;
    platform::ErrorHandler old;

    ErrorTrap() {
        old = platform::setErrorHandler([this](const platform::Error& e) {
            messages << e.message();
            windowOnScreen << (window && window->windowHandle() &&
                               window->windowHandle()->isVisible());
            waitCursor << (QGuiApplication::overrideCursor() != nullptr);
        });
    }
    ~ErrorTrap() { platform::setErrorHandler(std::move(old)); }
};

struct ConfirmAnswer {
    QStringList questions;
    platform::ConfirmHandler old;
    explicit ConfirmAnswer(bool answer) {
        old = platform::setConfirmHandler([this, answer](const QString& q) {
            questions << q;
            return answer;
        });
    }
    ~ConfirmAnswer() { platform::setConfirmHandler(std::move(old)); }
};

// The cursor shapes the solutions list was painted under.
class PaintCursorLog : public QObject {
public:
    explicit PaintCursorLog(QWidget* w) { w->installEventFilter(this); }
    QList<int> shapes; // -1: no override cursor
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            shapes << (QGuiApplication::overrideCursor()
                           ? int(QGuiApplication::overrideCursor()->shape())
                           : -1);
        return false;
    }
};

// A database, the error trap and the window on it.
struct Fixture {
    testing::TestDatabase db;
    ErrorTrap errors;
    std::unique_ptr<tfmOmbrix> fm;

    explicit Fixture(bool withSchema = true, const QString& engine = QStringLiteral("sqlite"))
        : db(engine, withSchema) {
        if (withSchema)
            addStock(db);
    }
    // Creates the window, shows it and waits until it is active.
    bool open() {
        fm = std::make_unique<tfmOmbrix>();
        errors.window = fm.get();
        fm->show();
        return QTest::qWaitForWindowActive(fm.get());
    }

    QStringList gridRows() const {
        QStringList out;
        const QAbstractItemModel* m = controls::dbgridStamps(*fm)->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            // The amount as a number, whatever currency form the grid writes it in.
            QString amount = m->index(r, 0).data().toString();
            amount.remove(QRegularExpression(QStringLiteral("[^0-9.-]")));
            const auto value = platform::Currency::tryParse(amount);
            out << (value ? value->toString() : m->index(r, 0).data().toString()) + u':' +
                       m->index(r, 1).data().toString();
        }
        return out;
    }
    QStringList lines() const { return controls::lbxSolutions(*fm)->items(); }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    void clickCountry(int index) { click(controls::rgCountry(*fm)->button(index)); }
    void nav(Nav which) { click(controls::navStamps(*fm)->button(which)); }
    // Types into a grid cell as a person does: the first key opens the editor.
    void typeInCell(int row, int column, const QString& text, bool enter = true) {
        controls::dbgridStamps(*fm)->setFocus();
        controls::dbgridStamps(*fm)->setCurrentIndex(
            controls::dbgridStamps(*fm)->model()->index(row, column));
        QTest::keyClicks(controls::dbgridStamps(*fm), text.left(1));
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        if (enter) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The cell hands its text over by a queued call.
            QCoreApplication::processEvents();
        }
    }
    void typeComment(const QString& text) {
        controls::dbeditComment(*fm)->setFocus();
        controls::dbeditComment(*fm)->selectAll();
        QTest::keyClicks(controls::dbeditComment(*fm), text);
    }
    // Replaces the amount field's text by typing.
    void typeAmount(const QString& text) {
        controls::spinPostageNeeded(*fm)->setFocus();
        controls::spinPostageNeeded(*fm)->selectAll();
        QTest::keyClick(controls::spinPostageNeeded(*fm), Qt::Key_Backspace);
        QTest::keyClicks(controls::spinPostageNeeded(*fm), text);
    }
    platform::DataSetState state() const { return fm->qStamps()->State(); }
};

QString ombrixProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../chooser/ombrix");
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void mainBlockRunsUntilTheWindowCloses();
    void mainBlockWithoutAliasShowsLastResortBox();
    void programFileStartFailure_data();
    void programFileStartFailure();

    void layoutAsStored();
    void firstShowingOpensFirstClass();
    void windowLargerThanScreenStartsAtTopLeft();
    void firstShowingWithUnusableTable();

    void classChangeShowsClass_data();
    void classChangeShowsClass();
    void classChangeByKeyboard();
    void sameCountryAgainKeepsPendingEdit();
    void classChangeDropsUnpostedEdit();
    void postedEditSurvivesClassChange();
    void editsReachTheTable_data();
    void editsReachTheTable();
    void untouchedNewRowIsDropped_data();
    void untouchedNewRowIsDropped();
    void newRowTakesTheClassOnShow_data();
    void newRowTakesTheClassOnShow();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void refusedValueKeepsRowInEdit_data();
    void refusedValueKeepsRowInEdit();
    void rateStampRowIsStoredWhenLeft_data();
    void rateStampRowIsStoredWhenLeft();
    void secondRowOfARateStampIsRefused_data();
    void secondRowOfARateStampIsRefused();

    void goListsTheSearchLines_data();
    void goListsTheSearchLines();
    void goRunsUnderTheWaitCursor();
    void goSearchesAClassOfManyKinds();
    void theGridShowsTheTableAfterASearch_data();
    void theGridShowsTheTableAfterASearch();
    void classChangeKeepsTheLines();
    void searchErrorLeavesWindowUsable_data();
    void searchErrorLeavesWindowUsable();

    void amountField_data();
    void amountField();
    void amountFieldRefusesLetters();
    void goReadsTheCorrectedAmount_data();
    void goReadsTheCorrectedAmount();

    void resizingFollowsTheAnchors();
    void smallestSizeKeepsControlsApart();
    void f1ShowsTheManualAndAbout();
    void closing_data();
    void closing();
    void unpostedRowIsDroppedAtTheEnd();

    void everyControlIsNamedForAssistiveTools();
    void solutionLinesAreReadable();
    void tabReachesTheControlsInOrder();
};

void TestMainWindow::initTestCase() {
    platform::installFontSubstitutes();
    // Amounts are typed and lines read with English (United States) settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The tests close windows without ending the test run.
    QApplication::setQuitOnLastWindowClosed(false);
}

// ---- start and end ----------------------------------------------------------

void TestMainWindow::mainBlockRunsUntilTheWindowCloses() {
    Fixture f;
    QApplication::setQuitOnLastWindowClosed(true);
    QPointer<tfmOmbrix> seen;
    bool visible = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* fm = qobject_cast<tfmOmbrix*>(w))
                seen = fm;
        visible = seen && seen->isVisible();
        if (seen)
            seen->close();
    });
    const int code = chooser::RunMainBlock();
    QApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(code, 0);
    QVERIFY(visible);
    QVERIFY(!seen); // the main block has destroyed its window
    QVERIFY(f.errors.messages.isEmpty());
}

void TestMainWindow::mainBlockWithoutAliasShowsLastResortBox() {
    Fixture f;
    QDir(f.db.folder()).remove(QStringLiteral("config/ombrix/aliases.ini"));
    QStringList reported;
    auto old = platform::setLastResortHandler(
        [&](const QString& title, const QString& text) { reported << title << text; });
    const int code = chooser::RunMainBlock();
    platform::setLastResortHandler(std::move(old));

    QCOMPARE(code, 1);
    QCOMPARE(reported.size(), 2);
    QCOMPARE(reported[0], QStringLiteral("Application Error"));
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^Exception EADSDatabaseError in module %1 at [0-9A-F]+\\.\\n"
                                "TAdsConnection\\.AliasName is not valid\\.$")
                     .arg(QRegularExpression::escape(module)))
                 .match(reported[1])
                 .hasMatch(),
             qPrintable(reported[1]));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<tfmOmbrix*>(w));
}

void TestMainWindow::programFileStartFailure_data() {
    QTest::addColumn<QString>("aliases");
    QTest::addColumn<QString>("message");
    QTest::newRow("no alias") << QString()
                              << QStringLiteral("TAdsConnection.AliasName is not valid.");
    // A folder where the database file should be: the engine refuses it.
    QTest::newRow("database cannot be opened")
        << QStringLiteral("[Household]\nengine=sqlite\ndatabase=%1\n") << QString();
}

void TestMainWindow::programFileStartFailure() {
    QFETCH(QString, aliases);
    QFETCH(QString, message);
    QVERIFY2(QFileInfo::exists(ombrixProgram()), qPrintable(ombrixProgram()));
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("config/ombrix"));
    QDir(home.path()).mkpath(QStringLiteral("data/folder.sqlite"));
    if (!aliases.isEmpty()) {
        QFile ini(home.path() + QStringLiteral("/config/ombrix/aliases.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(aliases.arg(home.path() + QStringLiteral("/data/folder.sqlite")).toUtf8());
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.path() + QStringLiteral("/none"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(ombrixProgram(), {});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QStringList out = QString::fromLocal8Bit(program.readAllStandardError()).split(u'\n');
    const qsizetype at = out.indexOf(QStringLiteral("Application Error"));
    QVERIFY2(at >= 0 && at + 2 < out.size(), qPrintable(out.join(u'\n')));
    QVERIFY2(out[at + 1].startsWith(QStringLiteral("Exception ")) &&
                 out[at + 1].contains(QStringLiteral(" in module ombrix at ")),
             qPrintable(out[at + 1]));
    if (!message.isEmpty())
        QCOMPARE(out[at + 2], message);
    else
        QVERIFY2(out[at + 2].endsWith(u'.') && out[at + 2].size() > 1, qPrintable(out[at + 2]));
}

// ---- layout and first showing ------------------------------------------------

void TestMainWindow::layoutAsStored() {
    Fixture f;
    QVERIFY(f.open());
    tfmOmbrix& fm = *f.fm;
    QCOMPARE(fm.windowTitle(), QStringLiteral("Ombrix"));
    QCOMPARE(fm.objectName(), QStringLiteral("fmOmbrix"));
    QCOMPARE(fm.size(), QSize(scaled(911), scaled(563)));
    QVERIFY(!fm.windowIcon().isNull());
    QCOMPARE(fm.windowIcon().availableSizes().value(0), QSize(32, 32));
    for (const StoredControl& c : kStored) {
        auto* w = fm.findChild<QWidget*>(QString::fromLatin1(c.name));
        QVERIFY2(w, c.name);
        QCOMPARE(w->geometry(), platform::scaledRect(c.rect, factor()));
    }

    // Texts, fonts and initial values.
    QCOMPARE(controls::btnClose(fm)->text(), QStringLiteral("&Close"));
    QVERIFY(controls::btnClose(fm)->ShrinkAway());
    QCOMPARE(controls::btnGo(fm)->text(), QStringLiteral("&Go"));
    QCOMPARE(controls::ckbxDeductible(fm)->text(), QStringLiteral("deductible"));
    QCOMPARE(controls::ckbxVerbose(fm)->text(), QStringLiteral("verbose"));
    QVERIFY(!controls::ckbxDeductible(fm)->isChecked());
    QVERIFY(!controls::ckbxVerbose(fm)->isChecked());
    QCOMPARE(controls::rgCountry(fm)->Items(),
             QStringList({QStringLiteral("Canada"), QStringLiteral("USA")}));
    QCOMPARE(controls::rgCountry(fm)->ItemIndex(), 0);
    QVERIFY(controls::rgCountry(fm)->title().isEmpty());
    QVERIFY(controls::rgCountry(fm)->button(0)->geometry().right() <
            controls::rgCountry(fm)->button(1)->geometry().left());
    QCOMPARE(controls::lbxSolutions(fm)->count(), 0);
    QCOMPARE(controls::spinPostageNeeded(fm)->text(), QStringLiteral("1.23"));
    QCOMPARE(controls::spinPostageNeeded(fm)->alignment(), Qt::AlignCenter);
    struct FontCase {
        QWidget* w;
        double points;
        const char* family;
    };
    const FontCase fonts[] = {{&fm, 8.4, "Arial"},
                              {controls::btnClose(fm), 7.8, "Arial"},
                              {controls::btnGo(fm), 10.2, "Arial"},
                              {controls::lbxSolutions(fm), 8.4, "Arial"},
                              {controls::spinPostageNeeded(fm)->label(), 7.8, "MS Sans Serif"}};
    for (const FontCase& c : fonts) {
        QCOMPARE(c.w->font().pointSizeF(), c.points);
        QVERIFY(c.w->font().bold());
        QCOMPARE(c.w->font().family(), QString::fromLatin1(c.family));
        QCOMPARE(QFontInfo(c.w->font()).family(), QStringLiteral("Liberation Sans"));
    }

    // The amount field's label: left of the field, 8 stored pixels away, centred on it.
    QLabel* label = controls::spinPostageNeeded(fm)->label();
    QCOMPARE(label->text(), QStringLiteral("&postage needed"));
    QVERIFY(label->isVisible());
    QCOMPARE(label->geometry().right() + 1, controls::spinPostageNeeded(fm)->x() - scaled(8));
    QVERIFY(std::abs(label->geometry().center().y() -
                     controls::spinPostageNeeded(fm)->geometry().center().y()) <= 1);

    // The grid's two columns.
    const QAbstractItemModel* grid = controls::dbgridStamps(fm)->model();
    QCOMPARE(grid->columnCount(), 2);
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("denomination"));
    QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), QStringLiteral("on hand"));
    QCOMPARE(controls::dbgridStamps(fm)->columnWidth(0), scaled(115));
    QCOMPARE(controls::dbgridStamps(fm)->columnWidth(1), scaled(73));
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(Qt::Alignment(grid->index(0, c).data(Qt::TextAlignmentRole).toInt()) &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QCOMPARE(Qt::Alignment(grid->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
    }
    QCOMPARE(controls::lbxSolutions(fm)->itemHeight(), scaled(16));
    QVERIFY(controls::lbxSolutions(fm)->itemRect(0).isEmpty()); // no lines yet
    fm.AddSolution(QStringLiteral("a line"));
    QCOMPARE(controls::lbxSolutions(fm)->itemRect(0).height(), scaled(16));
}

void TestMainWindow::firstShowingOpensFirstClass() {
    Fixture f;
    f.fm = std::make_unique<tfmOmbrix>();
    // Created: connected, nothing open, no handler has run.
    QVERIFY(f.fm->store().cnHousehold.IsConnected());
    QVERIFY(!f.fm->qStamps()->Active());
    QVERIFY(f.fm->Country().isEmpty());
    f.errors.window = f.fm.get();
    f.fm->show();
    QVERIFY(QTest::qWaitForWindowActive(f.fm.get()));

    QCOMPARE(f.fm->Country(), QStringLiteral("Canada"));
    QCOMPARE(f.gridRows(), QStringList({"0.25:4", "0.5:2", "0.85:1"}));
    QCOMPARE(controls::dbeditComment(*f.fm)->text(), QStringLiteral("quarter"));
    QCOMPARE(QApplication::focusWidget(), controls::btnClose(*f.fm));
    const QRect screen = f.fm->screen()->geometry();
    const QRect frame = f.fm->frameGeometry();
    QCOMPARE(frame.x() - screen.x(), (screen.width() - frame.width()) / 2);
    QCOMPARE(frame.y() - screen.y(), (screen.height() - frame.height()) / 2);
    QVERIFY(f.errors.messages.isEmpty());
}

void TestMainWindow::windowLargerThanScreenStartsAtTopLeft() {
    Fixture f;
    f.fm = std::make_unique<tfmOmbrix>();
    const QRect screen = f.fm->screen()->geometry();
    f.fm->resize(screen.width() + 200, screen.height() + 100);
    f.fm->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.fm.get()));
    QCOMPARE(f.fm->frameGeometry().topLeft(), screen.topLeft());
}

void TestMainWindow::firstShowingWithUnusableTable() {
    Fixture f(false);
    QVERIFY(f.open());
    // The error box came first, then the window.
    QCOMPARE(f.errors.messages.size(), 1);
    QVERIFY2(f.errors.messages[0].contains(QStringLiteral("Stamps")),
             qPrintable(f.errors.messages[0]));
    QCOMPARE(f.errors.windowOnScreen, QList<bool>{false});
    QVERIFY(f.fm->isVisible());
    QCOMPARE(f.fm->Country(), QStringLiteral("Canada"));
    QCOMPARE(controls::dbgridStamps(*f.fm)->model()->rowCount(), 0);
    for (int b = 0; b < platform::DBNavigator::ButtonCount; ++b)
        QVERIFY(!controls::navStamps(*f.fm)->button(Nav(b))->isEnabled());

    // The next class change tries again.
    chooser::inventory::createSchema(f.db.admin());
    addStock(f.db);
    f.clickCountry(1);
    QCOMPARE(f.errors.messages.size(), 1);
    QCOMPARE(f.gridRows(), QStringList({"0.73:3"}));
}

// ---- the stamp class and the inventory ---------------------------------------

void TestMainWindow::classChangeShowsClass_data() {
    QTest::addColumn<bool>("usa");
    QTest::addColumn<bool>("deductible");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("USA") << true << false << QStringList{"0.73:3"};
    QTest::newRow("deductible") << false << true << QStringList{"0.92:5"};
    QTest::newRow("USA deductible") << true << true << QStringList{"0.24:2"};
}

void TestMainWindow::classChangeShowsClass() {
    QFETCH(bool, usa);
    QFETCH(bool, deductible);
    QFETCH(QStringList, rows);
    Fixture f;
    QVERIFY(f.open());
    if (usa)
        f.clickCountry(1);
    if (deductible)
        f.click(controls::ckbxDeductible(*f.fm));
    QCOMPARE(f.fm->Country(), usa ? QStringLiteral("USA") : QStringLiteral("Canada"));
    QCOMPARE(f.gridRows(), rows);
    // Back to the first class, by the same controls.
    if (usa)
        f.clickCountry(0);
    if (deductible)
        f.click(controls::ckbxDeductible(*f.fm));
    QCOMPARE(f.gridRows(), QStringList({"0.25:4", "0.5:2", "0.85:1"}));
    QVERIFY(f.errors.messages.isEmpty());
}

void TestMainWindow::classChangeByKeyboard() {
    Fixture f;
    QVERIFY(f.open());
    controls::rgCountry(*f.fm)->button(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(controls::rgCountry(*f.fm)->ItemIndex(), 1);
    QCOMPARE(f.fm->Country(), QStringLiteral("USA"));
    QCOMPARE(f.gridRows(), QStringList{"0.73:3"});
    controls::ckbxDeductible(*f.fm)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(controls::ckbxDeductible(*f.fm), Qt::Key_Space);
    QCOMPARE(f.gridRows(), QStringList{"0.24:2"});
    QVERIFY(f.errors.messages.isEmpty());
}

void TestMainWindow::sameCountryAgainKeepsPendingEdit() {
    Fixture f;
    QVERIFY(f.open());
    f.typeComment(QStringLiteral("typed"));
    QCOMPARE(f.state(), platform::DataSetState::Edit);
    f.clickCountry(0); // the one already chosen
    QCOMPARE(f.state(), platform::DataSetState::Edit);
    QCOMPARE(controls::dbeditComment(*f.fm)->text(), QStringLiteral("typed"));
    f.nav(Nav::Post);
    QVERIFY(stored(f.db).contains(QStringLiteral("Canada/0/0.25/4/typed")));
}

void TestMainWindow::classChangeDropsUnpostedEdit() {
    Fixture f;
    QVERIFY(f.open());
    const QStringList before = stored(f.db);
    // Ticking and clearing "deductible" reopens the list twice; each drops what was typed.
    f.typeInCell(0, 1, QStringLiteral("9"));
    QCOMPARE(f.state(), platform::DataSetState::Edit);
    f.click(controls::ckbxDeductible(*f.fm));
    QCOMPARE(f.gridRows(), QStringList{"0.92:5"});
    f.typeComment(QStringLiteral("not kept"));
    f.click(controls::ckbxDeductible(*f.fm));
    QCOMPARE(f.gridRows(), QStringList({"0.25:4", "0.5:2", "0.85:1"}));
    QCOMPARE(f.state(), platform::DataSetState::Browse);
    QCOMPARE(stored(f.db), before);
    QVERIFY(f.errors.messages.isEmpty());
}

void TestMainWindow::postedEditSurvivesClassChange() {
    Fixture f;
    QVERIFY(f.open());
    f.typeInCell(1, 1, QStringLiteral("7"));
    f.nav(Nav::Post);
    f.clickCountry(1);
    QVERIFY(stored(f.db).contains(QStringLiteral("Canada/0/0.5/7/half")));
}

void TestMainWindow::editsReachTheTable_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("row");
    QTest::newRow("grid, posted by moving on") << "grid-move"
                                               << "Canada/0/0.25/11/quarter";
    QTest::newRow("grid, posted by the navigator") << "grid-post"
                                                   << "Canada/0/0.25/11/quarter";
    QTest::newRow("comment box, posted by the navigator") << "comment-post"
                                                          << "Canada/0/0.25/4/note";
    QTest::newRow("comment box, posted by moving on") << "comment-next"
                                                      << "Canada/0/0.25/4/note";
    QTest::newRow("grid, cancelled") << "grid-cancel"
                                     << "Canada/0/0.25/4/quarter";
    QTest::newRow("comment box, cancelled") << "comment-cancel"
                                            << "Canada/0/0.25/4/quarter";
}

void TestMainWindow::editsReachTheTable() {
    QFETCH(QString, how);
    QFETCH(QString, row);
    Fixture f;
    QVERIFY(f.open());
    if (how.startsWith(u"grid"))
        f.typeInCell(0, 1, QStringLiteral("11"));
    else
        f.typeComment(QStringLiteral("note"));
    QCOMPARE(f.state(), platform::DataSetState::Edit);
    if (how == u"grid-move")
        QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_Down);
    else if (how.endsWith(u"post"))
        f.nav(Nav::Post);
    else if (how.endsWith(u"next"))
        f.nav(Nav::Next);
    else
        f.nav(Nav::Cancel);
    QCOMPARE(f.state(), platform::DataSetState::Browse);
    QCOMPARE(stored(f.db).value(1), row);
    QVERIFY(f.errors.messages.isEmpty());
}

void TestMainWindow::untouchedNewRowIsDropped_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("navigator insert, then next") << "nav";
    QTest::newRow("Insert key, then the focus leaves the grid") << "key";
    QTest::newRow("Down on the last row, then Up") << "down";
}

void TestMainWindow::untouchedNewRowIsDropped() {
    QFETCH(QString, how);
    Fixture f;
    QVERIFY(f.open());
    const QStringList before = stored(f.db);
    if (how == u"nav") {
        f.nav(Nav::Insert);
        QCOMPARE(f.state(), platform::DataSetState::Insert);
        f.nav(Nav::Next);
    } else if (how == u"key") {
        controls::dbgridStamps(*f.fm)->setFocus();
        QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_Insert);
        QCOMPARE(f.state(), platform::DataSetState::Insert);
        f.click(controls::dbeditComment(*f.fm));
    } else {
        controls::dbgridStamps(*f.fm)->setFocus();
        controls::dbgridStamps(*f.fm)->setCurrentIndex(
            controls::dbgridStamps(*f.fm)->model()->index(2, 0));
        QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_Down);
        QCOMPARE(f.state(), platform::DataSetState::Insert);
        QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_Up);
    }
    QCOMPARE(f.state(), platform::DataSetState::Browse);
    QCOMPARE(f.gridRows(), QStringList({"0.25:4", "0.5:2", "0.85:1"}));
    QCOMPARE(stored(f.db), before);
    QVERIFY(f.errors.messages.isEmpty());
}

void TestMainWindow::newRowTakesTheClassOnShow_data() {
    QTest::addColumn<QString>("engine");
    for (const QString& engine : testing::engines())
        QTest::newRow(qPrintable(engine)) << engine;
}

void TestMainWindow::newRowTakesTheClassOnShow() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(true, engine);
    QVERIFY(f.open());
    f.clickCountry(1);
    f.click(controls::ckbxDeductible(*f.fm));
    f.nav(Nav::Insert);
    // The class columns are filled before anything is typed, and do not show.
    QCOMPARE(f.fm->qStamps()->FieldByName(QStringLiteral("Country")).AsString(),
             QStringLiteral("USA"));
    QVERIFY(f.fm->qStamps()->FieldByName(QStringLiteral("Deductible")).AsBoolean());
    const int row = f.fm->qStamps()->currentIndex();
    f.typeInCell(row, 0, QStringLiteral("0.05"));
    f.typeInCell(row, 1, QStringLiteral("9"));
    f.typeComment(QStringLiteral("new"));
    f.nav(Nav::Post);
    QCOMPARE(f.state(), platform::DataSetState::Browse);
    QCOMPARE(stored(f.db).last(), QStringLiteral("USA/1/0.05/9/new"));
    QCOMPARE(f.gridRows(), QStringList({"0.05:9", "0.24:2"}));
    QVERIFY(f.errors.messages.isEmpty());
}

void TestMainWindow::deleteAsksFirst_data() {
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("answer");
    QTest::newRow("navigator, OK") << false << true;
    QTest::newRow("navigator, Cancel") << false << false;
    QTest::newRow("Ctrl+Delete, OK") << true << true;
    QTest::newRow("Ctrl+Delete, Cancel") << true << false;
}

void TestMainWindow::deleteAsksFirst() {
    QFETCH(bool, byKey);
    QFETCH(bool, answer);
    Fixture f;
    QVERIFY(f.open());
    ConfirmAnswer confirm(answer);
    controls::dbgridStamps(*f.fm)->setFocus();
    controls::dbgridStamps(*f.fm)->setCurrentIndex(
        controls::dbgridStamps(*f.fm)->model()->index(1, 0));
    if (byKey)
        QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_Delete, Qt::ControlModifier);
    else
        f.nav(Nav::Delete);
    QCOMPARE(confirm.questions, QStringList{QStringLiteral("Delete record?")});
    QCOMPARE(f.gridRows(), answer ? QStringList({"0.25:4", "0.85:1"})
                                  : QStringList({"0.25:4", "0.5:2", "0.85:1"}));
    QCOMPARE(stored(f.db).contains(QStringLiteral("Canada/0/0.5/2/half")), !answer);
    QCOMPARE(f.db.countRows(), answer ? 5 : 6);
}

void TestMainWindow::refusedValueKeepsRowInEdit_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("denomination with five decimals")
        << 0 << "0.12345"
        << "'0.12345' has more than four decimal places";
    QTest::newRow("denomination that is no number") << 0 << "abc"
                                                    << "'abc' is not a valid amount";
    QTest::newRow("count that is no number")
        << 1 << "many"
        << "on hand must be a whole number from 0 to 2,147,483,647";
    QTest::newRow("count with a fraction")
        << 1 << "2.5"
        << "on hand must be a whole number from 0 to 2,147,483,647";
    QTest::newRow("count beyond 32 bits")
        << 1 << "4294967296"
        << "on hand must be a whole number from 0 to 2,147,483,647";
    QTest::newRow("negative count") << 1 << "-3"
                                    << "on hand cannot be negative";
    QTest::newRow("negative count beyond 64 bits") << 1 << "-99999999999999999999"
                                                   << "on hand cannot be negative";
    // The engine's refusal, in words: the unique index on the class and denomination.
    QTest::newRow("denomination the class holds already")
        << 0 << "0.85"
        << "Another row already has the same Country, Deductible and Denomination";
}

void TestMainWindow::refusedValueKeepsRowInEdit() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.open());
    const QStringList before = stored(f.db);
    f.typeInCell(0, column, text, false);
    // Leaving the row refuses the text, or fails to post it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCoreApplication::processEvents();
    QCOMPARE(f.errors.messages.size(), 1);
    QVERIFY2(f.errors.messages[0].contains(message), qPrintable(f.errors.messages[0]));
    QCOMPARE(f.state(), platform::DataSetState::Edit);
    QCOMPARE(f.fm->qStamps()->currentIndex(), 0);
    QCOMPARE(stored(f.db), before);
    // Esc cancels the edit; nothing stored was lost.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(f.state(), platform::DataSetState::Browse);
    QCOMPARE(stored(f.db), before);
    QCOMPARE(f.gridRows(), QStringList({"0.25:4", "0.5:2", "0.85:1"}));
}

void TestMainWindow::rateStampRowIsStoredWhenLeft_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("leave");
    QTest::newRow("P, then Down") << "P"
                                  << "down";
    QTest::newRow("p, then Up") << "p"
                                << "up";
    QTest::newRow("P with spaces, then the navigator's post") << " P "
                                                              << "post";
}

// A stamp's name typed as a new row's denomination, as the README says:
// Tab goes on to the row's count and stores nothing; the row is stored, the
// class's P stamps with that count, only when it is left or posted.
void TestMainWindow::rateStampRowIsStoredWhenLeft() {
    QFETCH(QString, name);
    QFETCH(QString, leave);
    Fixture f;
    QVERIFY(f.open());
    const QStringList before = stored(f.db);
    platform::DBGrid* grid = controls::dbgridStamps(*f.fm);
    const QAbstractItemModel* m = grid->model();
    grid->setFocus();
    grid->setCurrentIndex(m->index(1, 1));
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(grid->currentIndex(), m->index(1, 0));
    QTest::keyClicks(grid, name.left(1));
    QTest::keyClicks(QApplication::focusWidget(), name.mid(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(grid->currentIndex(), m->index(1, 1));
    QVERIFY2(m->index(1, 0).data().toString().startsWith(QStringLiteral("P ($")),
             qPrintable(m->index(1, 0).data().toString()));
    QCOMPARE(f.state(), platform::DataSetState::Insert);
    QCOMPARE(stored(f.db), before);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(stored(f.db), before);
    if (leave == u"down")
        QTest::keyClick(grid, Qt::Key_Down);
    else if (leave == u"up")
        QTest::keyClick(grid, Qt::Key_Up);
    else
        f.nav(Nav::Post);
    QCoreApplication::processEvents();
    QVERIFY2(f.errors.messages.isEmpty(), qPrintable(f.errors.messages.join(u'\n')));
    QCOMPARE(f.state(), platform::DataSetState::Browse);
    const QList<chooser::RateKind> kinds = chooser::rateKinds(f.db.admin());
    QCOMPARE(kinds.size(), 1);
    QCOMPARE(kinds.first().Name, QStringLiteral("P"));
    QCOMPARE(kinds.first().Country, QStringLiteral("Canada"));
    QCOMPARE(kinds.first().OnHand, std::optional<std::int32_t>(20));
    const QStringList after = stored(f.db);
    QCOMPARE(after.size(), before.size() + 1);
    for (const QString& row : before)
        QVERIFY2(after.contains(row), qPrintable(row));
    QVERIFY(m->index(1, 0).data().toString().startsWith(QStringLiteral("P ($")));
    QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("20"));
    QVERIFY(!(m->flags(m->index(1, 0)) & Qt::ItemIsEditable));
}

void TestMainWindow::secondRowOfARateStampIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("P") << "P";
    QTest::newRow("p") << "p";
}

// A class keeps each rate stamp in one row: a second P row is refused in its
// cell, with the error box saying where the P stamps are, and nothing is stored.
void TestMainWindow::secondRowOfARateStampIsRefused() {
    QFETCH(QString, name);
    Fixture f;
    {
        platform::Transaction t(f.db.admin());
        chooser::addRateKind(f.db.admin(), QStringLiteral("Canada"), false, QStringLiteral("P"), 5,
                             QString());
        t.commit();
    }
    QVERIFY(f.open());
    const QStringList before = stored(f.db);
    platform::DBGrid* grid = controls::dbgridStamps(*f.fm);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    const QModelIndex cell = grid->currentIndex();
    QCOMPARE(cell.column(), 0);
    QTest::keyClicks(grid, name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(f.errors.messages,
             QStringList{QStringLiteral("The stock of Canada, not deductible already has a row of "
                                        "P stamps (5 on hand); change its count there instead of "
                                        "adding a second one")});
    QCOMPARE(grid->currentIndex(), cell);
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QCOMPARE(static_cast<QLineEdit*>(QApplication::focusWidget())->text(), name);
    QCOMPARE(f.state(), platform::DataSetState::Insert);
    // Esc on the refused cell drops the row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(f.state(), platform::DataSetState::Browse);
    QCOMPARE(stored(f.db), before);
    QCOMPARE(chooser::rateKinds(f.db.admin()).size(), 1);
}

// ---- the search -------------------------------------------------------------

void TestMainWindow::goListsTheSearchLines_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<int>("count");
    for (const QString& engine : testing::engines()) {
        QTest::addRow("%s, results only", qPrintable(engine)) << engine << false << 2;
        QTest::addRow("%s, verbose", qPrintable(engine)) << engine << true << 16;
    }
}

void TestMainWindow::goListsTheSearchLines() {
    QFETCH(QString, engine);
    QFETCH(bool, verbose);
    QFETCH(int, count);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(true, engine);
    QVERIFY(f.open());
    f.typeAmount(QStringLiteral("1"));
    if (verbose)
        f.click(controls::ckbxVerbose(*f.fm));
    f.click(controls::btnGo(*f.fm));
    const QStringList lines = f.lines();
    QCOMPARE(lines.size(), count);
    QVERIFY(lines.contains(QStringLiteral("2 stamps totalling $1.00: 2 x $0.50")));
    QCOMPARE(lines, testing::runSearch({.postage = 1.0, .verbose = verbose}).lines());
    QCOMPARE(controls::lbxSolutions(*f.fm)->itemIndex(), count - 1);
    // One line selected, as a screen reader sees the list.
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(controls::lbxSolutions(*f.fm));
    int selected = 0;
    for (int i = 0; i < list->childCount(); ++i)
        selected += list->child(i)->state().selected ? 1 : 0;
    QCOMPARE(selected, 1);
    QCOMPARE(f.db.nUsed().filter(QStringLiteral("=0")).size(), 6);
    // A second Go runs the search again into a cleared list.
    f.click(controls::btnGo(*f.fm));
    QCOMPARE(f.lines(), lines);
    QVERIFY(f.errors.messages.isEmpty());
}

void TestMainWindow::goSearchesAClassOfManyKinds() {
    // 50,000 kinds, 0.0010 to 5.0009, one of each: the search goes down
    // through all of them, a level a kind, on the window's own thread.
    Fixture f(true);
    f.db.exec(QStringLiteral("delete from Stamps"));
    f.db.addOneOfEach(10, 50009);
    QVERIFY(f.open());
    f.typeAmount(QStringLiteral("0.01"));
    f.click(controls::btnGo(*f.fm));
    QVERIFY(f.errors.messages.isEmpty());
    const QStringList lines = f.lines();
    QCOMPARE(lines.value(0), QStringLiteral("1 stamp totalling $5.00: 1 x $5.00"));
    QCOMPARE(lines, testing::runSearch({.postage = 0.01}).lines());
}

void TestMainWindow::theGridShowsTheTableAfterASearch_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("a search that ends") << false;
    QTest::newRow("a search ended by an error") << true;
}

void TestMainWindow::theGridShowsTheTableAfterASearch() {
    QFETCH(bool, fails);
    // The search ran on a copy of its own: once it has ended, however it
    // ended, the grid reads and writes the table again.
    Fixture f;
    if (fails) // worth no cents: the division ends the search
        f.db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.0005"), 1);
    QVERIFY(f.open());
    f.click(controls::btnGo(*f.fm));
    QCOMPARE(f.errors.messages.size(), fails ? 1 : 0);
    f.db.exec(QStringLiteral("update Stamps set OnHand = 9 where Denomination = 0.25"));
    QTest::keyClick(f.fm.get(), Qt::Key_F5);
    QVERIFY2(f.gridRows().contains(QStringLiteral("0.25:9")), qPrintable(f.gridRows().join(u' ')));
}

void TestMainWindow::goRunsUnderTheWaitCursor() {
    Fixture f;
    QVERIFY(f.open());
    f.click(controls::ckbxVerbose(*f.fm));
    PaintCursorLog log(controls::lbxSolutions(*f.fm)->viewport());
    QVERIFY(!QGuiApplication::overrideCursor());
    f.click(controls::btnGo(*f.fm));
    QVERIFY(log.shapes.contains(int(Qt::WaitCursor)));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestMainWindow::classChangeKeepsTheLines() {
    Fixture f;
    QVERIFY(f.open());
    f.click(controls::btnGo(*f.fm));
    const QStringList lines = f.lines();
    QVERIFY(!lines.isEmpty());
    f.clickCountry(1);
    f.click(controls::ckbxDeductible(*f.fm));
    QCOMPARE(f.lines(), lines);
}

void TestMainWindow::searchErrorLeavesWindowUsable_data() {
    QTest::addColumn<QString>("breakIt");
    QTest::addColumn<QString>("repairIt");
    QTest::addColumn<QString>("message");
    QTest::newRow("table gone") << "alter table Stamps rename to Elsewhere"
                                << "alter table Elsewhere rename to Stamps"
                                << "Stamps";
    QTest::newRow("denomination worth no cent")
        << "insert into Stamps (Country, Deductible, Denomination, OnHand) values ('Canada', 0, "
           "0.0005, 1)"
        << "delete from Stamps where Denomination < 0.001"
        << "Division by zero";
}

void TestMainWindow::searchErrorLeavesWindowUsable() {
    QFETCH(QString, breakIt);
    QFETCH(QString, repairIt);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.open());
    f.db.exec(breakIt);
    f.click(controls::btnGo(*f.fm));
    QCOMPARE(f.errors.messages.size(), 1);
    QVERIFY2(f.errors.messages[0].contains(message), qPrintable(f.errors.messages[0]));
    QCOMPARE(f.errors.waitCursor, QList<bool>{false}); // put back before the report
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!f.lines().contains(QStringLiteral("(need more stamps)")));

    f.db.exec(repairIt);
    f.click(controls::btnGo(*f.fm));
    QCOMPARE(f.errors.messages.size(), 1);
    QCOMPARE(f.lines(), testing::runSearch({.postage = 1.23}).lines());
}

// ---- the amount field --------------------------------------------------------

void TestMainWindow::amountField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    QTest::newRow("above the upper bound, focus leaves") << "250"
                                                         << "leave"
                                                         << "100" << 100.0;
    QTest::newRow("below the lower bound, focus leaves") << "0"
                                                         << "leave"
                                                         << "0.01" << 0.01;
    QTest::newRow("negative, focus leaves") << "-3"
                                            << "leave"
                                            << "0.01" << 0.01;
    QTest::newRow("no number, focus leaves") << "-"
                                             << "leave"
                                             << "0.01" << 0.01;
    QTest::newRow("rewritten in shortest form") << "1.230"
                                                << "leave"
                                                << "1.23" << 1.23;
    QTest::newRow("emptied stays empty") << ""
                                         << "leave"
                                         << "" << 0.0;
    QTest::newRow("while typing, out of bounds reads as typed") << "250"
                                                                << ""
                                                                << "250" << 250.0;
    QTest::newRow("while typing, no number reads 0") << "."
                                                     << ""
                                                     << "." << 0.0;
    QTest::newRow("step up") << "1.23"
                             << "up"
                             << "1.24" << 1.24;
    QTest::newRow("step down") << "1.3"
                               << "down"
                               << "1.29" << 1.29;
    QTest::newRow("step from four decimals") << "1.2345"
                                             << "up"
                                             << "1.2445" << 1.2445;
    QTest::newRow("step down at the lower bound") << "0.01"
                                                  << "down"
                                                  << "0.01" << 0.01;
    QTest::newRow("step from above the upper bound") << "250"
                                                     << "up"
                                                     << "100" << 100.0;
    QTest::newRow("step from empty") << ""
                                     << "up"
                                     << "0.01" << 0.01;
    QTest::newRow("page up") << "1.23"
                             << "pageup"
                             << "2.23" << 2.23;
    QTest::newRow("page up to the bound") << "99.5"
                                          << "pageup"
                                          << "100" << 100.0;
    QTest::newRow("page down to the bound") << "0.5"
                                            << "pagedown"
                                            << "0.01" << 0.01;
    QTest::newRow("page down") << "2"
                               << "pagedown"
                               << "1" << 1.0;
}

void TestMainWindow::amountField() {
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(QString, shown);
    QFETCH(double, value);
    Fixture f;
    QVERIFY(f.open());
    platform::SpinEdit* spin = controls::spinPostageNeeded(*f.fm);
    f.typeAmount(typed);
    if (action == u"leave")
        QTest::keyClick(spin, Qt::Key_Tab);
    else if (action == u"up")
        QTest::keyClick(spin, Qt::Key_Up);
    else if (action == u"down")
        QTest::keyClick(spin, Qt::Key_Down);
    else if (action == u"pageup")
        QTest::keyClick(spin, Qt::Key_PageUp);
    else if (action == u"pagedown")
        QTest::keyClick(spin, Qt::Key_PageDown);
    QCOMPARE(spin->text(), shown);
    QCOMPARE(spin->FloatValue(), value);
    QCOMPARE(f.fm->PostageNeededValue(), value);
}

void TestMainWindow::amountFieldRefusesLetters() {
    Fixture f;
    QVERIFY(f.open());
    f.typeAmount(QStringLiteral("1x2,5e"));
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), QStringLiteral("125"));
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->FloatValue(), 125.0);
}

void TestMainWindow::goReadsTheCorrectedAmount_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("read");
    QTest::newRow("above the bound") << "250"
                                     << "100" << 100.0;
    QTest::newRow("zero") << "0"
                          << "0.01" << 0.01;
    QTest::newRow("emptied") << ""
                             << "" << 0.0;
}

void TestMainWindow::goReadsTheCorrectedAmount() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, read);
    Fixture f;
    // A stamp that pays the upper bound alone, so that 100 and 250 differ.
    f.db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("100"), 1);
    QVERIFY(f.open());
    f.typeAmount(typed);
    f.click(controls::btnGo(*f.fm));
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), shown);
    QCOMPARE(f.lines(), testing::runSearch({.postage = read}).lines());
    if (read == 0.0)
        QCOMPARE(f.lines(), QStringList{QStringLiteral("(need more stamps)")});
    else
        QVERIFY(f.lines() != testing::runSearch({.postage = 0.0}).lines());
}

// ---- resizing and closing ---------------------------------------------------

void TestMainWindow::resizingFollowsTheAnchors() {
    Fixture f;
    QVERIFY(f.open());
    QHash<QString, QRect> before;
    for (QWidget* w : f.fm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        before.insert(w->objectName(), w->geometry());
    const QRect label = controls::spinPostageNeeded(*f.fm)->label()->geometry();
    const int dx = 120, dy = 70;
    for (int round = 0; round < 2; ++round) {
        const int sx = round == 0 ? dx : 0, sy = round == 0 ? dy : 0;
        f.fm->resize(scaled(911) + sx, scaled(563) + sy);
        QCOMPARE(controls::lbxSolutions(*f.fm)->geometry(),
                 before["lbxSolutions"].adjusted(0, 0, sx, sy));
        QCOMPARE(controls::dbgridStamps(*f.fm)->geometry(),
                 before["dbgridStamps"].adjusted(0, 0, 0, sy));
        QCOMPARE(controls::dbeditComment(*f.fm)->geometry(),
                 before["dbeditComment"].translated(0, sy));
        QCOMPARE(controls::btnHistory(*f.fm)->geometry(), before["btnHistory"].translated(0, sy));
        QCOMPARE(controls::btnClose(*f.fm)->geometry(), before["btnClose"].translated(sx, 0));
        for (const char* fixed : {"btnGo", "ckbxDeductible", "navStamps", "spinPostageNeeded",
                                  "rgCountry", "ckbxVerbose"})
            QCOMPARE(f.fm->findChild<QWidget*>(QString::fromLatin1(fixed))->geometry(),
                     before[fixed]);
        QCOMPARE(controls::spinPostageNeeded(*f.fm)->label()->geometry(), label);
    }
}

void TestMainWindow::smallestSizeKeepsControlsApart() {
    Fixture f;
    QVERIFY(f.open());
    const QSize stored = f.fm->size();
    f.fm->resize(1, 1);
    const QSize smallest = f.fm->size();
    qInfo("smallest %dx%d of %dx%d", smallest.width(), smallest.height(), stored.width(),
          stored.height());
    QCOMPARE(smallest, f.fm->minimumSize());
    QVERIFY2(smallest.width() < stored.width() && smallest.height() < stored.height() / 2,
             qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));
    QList<QWidget*> controls;
    for (QWidget* w : f.fm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            controls << w;
    for (int i = 0; i < controls.size(); ++i) {
        QVERIFY2(!controls[i]->geometry().isEmpty(), qPrintable(controls[i]->objectName()));
        for (int j = i + 1; j < controls.size(); ++j)
            QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                     qPrintable(controls[i]->objectName() + u' ' + controls[j]->objectName()));
    }
    // Back to the stored size, every control is where it was.
    f.fm->resize(stored);
    QCOMPARE(controls::btnClose(*f.fm)->geometry().right(), stored.width() - 1 - scaled(10));
}

void TestMainWindow::f1ShowsTheManualAndAbout() {
    Fixture f;
    QVERIFY(f.open());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3.4"));
    controls::lbxSolutions(*f.fm)->setFocus();
    QTest::keyClick(controls::lbxSolutions(*f.fm), Qt::Key_F1);
    QWidget* manual = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"manual" && w->isVisible())
            manual = w;
    QVERIFY(manual);
    const QString text = manual->findChild<QTextBrowser*>()->toPlainText();
    // Every control of the window, by the text it shows, and the keys.
    for (const char* said : {"Canada", "USA", "deductible", "grid", "navigator", "comment",
                             "postage needed", "Go", "verbose", "Stop", "Use", "Close", "F1", "F5",
                             "Esc", "Ctrl+Z", "Ctrl+Tab", "aliases.ini", "household.sqlite"})
        QVERIFY2(text.contains(QLatin1String(said)), said);
    manual->close();
    // The About box: the version, a word on the license, and this database's file.
    const QString about = chooser::aboutText();
    QVERIFY2(about.contains(u"version 1.2.3.4"), qPrintable(about));
    QVERIFY2(about.contains(u"License: GPL-3.0-or-later"), qPrintable(about));
    QVERIFY2(about.contains(f.db.databaseFile()), qPrintable(about));
    QCoreApplication::setApplicationVersion(QString());
}

void TestMainWindow::closing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("close button") << "button" << true;
    QTest::newRow("Space on the close button, focused at start") << "space" << true;
    QTest::newRow("Enter on the close button, focused at start") << "enter" << true;
    QTest::newRow("close box") << "box" << false;
}

void TestMainWindow::closing() {
    QFETCH(QString, how);
    QFETCH(bool, shrinks);
    Fixture f;
    QVERIFY(f.open());
    struct CloseLog : QObject {
        int closes = 0;
        int outerHeight = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Close) {
                ++closes;
                outerHeight = static_cast<QWidget*>(o)->frameGeometry().height();
            }
            return false;
        }
    } log;
    f.fm->installEventFilter(&log);
    const int fullHeight = f.fm->frameGeometry().height();
    if (how == u"button")
        f.click(controls::btnClose(*f.fm));
    else if (how == u"space")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    else if (how == u"enter")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    else
        f.fm->close();
    QTRY_COMPARE(log.closes, 1);
    QVERIFY(!f.fm->isVisible());
    if (shrinks)
        QVERIFY2(log.outerHeight < 100, qPrintable(QString::number(log.outerHeight)));
    else
        QCOMPARE(log.outerHeight, fullHeight);
    QVERIFY(f.errors.messages.isEmpty());
}

void TestMainWindow::unpostedRowIsDroppedAtTheEnd() {
    Fixture f;
    QVERIFY(f.open());
    const QStringList before = stored(f.db);
    f.typeInCell(0, 1, QStringLiteral("99"));
    f.typeComment(QStringLiteral("never stored"));
    f.fm->close();
    f.fm.reset();
    QCOMPARE(stored(f.db), before);
}

// ---- what assistive tools and the keyboard reach -----------------------------

void TestMainWindow::everyControlIsNamedForAssistiveTools() {
    Fixture f;
    QVERIFY(f.open());
    for (const StoredControl& c : kStored) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(
            f.fm->findChild<QWidget*>(QString::fromLatin1(c.name)));
        QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(), c.name);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(controls::spinPostageNeeded(*f.fm))
                 ->text(QAccessible::Name),
             QStringLiteral("postage needed"));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(controls::btnClose(*f.fm))->text(QAccessible::Name),
        QStringLiteral("Close"));
    const char* names[] = {"first", "prior", "next", "last", "insert", "delete", "post", "cancel"};
    for (int b = 0; b < platform::DBNavigator::ButtonCount; ++b)
        QCOMPARE(QAccessible::queryAccessibleInterface(controls::navStamps(*f.fm)->button(Nav(b)))
                     ->text(QAccessible::Name),
                 QString::fromLatin1(names[b]));
    QAccessibleTableInterface* grid =
        QAccessible::queryAccessibleInterface(controls::dbgridStamps(*f.fm))->tableInterface();
    QVERIFY(grid);
    QCOMPARE(grid->columnDescription(0), QStringLiteral("denomination"));
    QCOMPARE(grid->columnDescription(1), QStringLiteral("on hand"));
    for (int r = 0; r < 2; ++r)
        QCOMPARE(QAccessible::queryAccessibleInterface(controls::rgCountry(*f.fm)->button(r))
                     ->text(QAccessible::Name),
                 controls::rgCountry(*f.fm)->Items()[r]);
}

void TestMainWindow::solutionLinesAreReadable() {
    Fixture f;
    QVERIFY(f.open());
    f.click(controls::ckbxVerbose(*f.fm));
    f.click(controls::btnGo(*f.fm));
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(controls::lbxSolutions(*f.fm));
    QVERIFY(list);
    QStringList read;
    for (int i = 0; i < list->childCount(); ++i)
        read << list->child(i)->text(QAccessible::Name);
    QCOMPARE(read, f.lines());
}

void TestMainWindow::tabReachesTheControlsInOrder() {
    Fixture f;
    QVERIFY(f.open());
    // The control a focused widget belongs to: itself, or the window's child holding it.
    auto controlOf = [&](QWidget* w) {
        while (w && w->parentWidget() != f.fm.get())
            w = w->parentWidget();
        return w;
    };
    QList<QWidget*> reached{QApplication::focusWidget()};
    for (int i = 0; i < 50; ++i) {
        QWidget* focus = QApplication::focusWidget();
        // The grid keeps Tab for moving between its cells; Ctrl+Tab leaves it.
        QTest::keyClick(focus, Qt::Key_Tab,
                        controlOf(focus) == controls::dbgridStamps(*f.fm) ? Qt::ControlModifier
                                                                          : Qt::NoModifier);
        QWidget* now = controlOf(QApplication::focusWidget());
        if (now == controls::btnClose(*f.fm))
            break;
        if (reached.last() != now)
            reached << now;
    }
    // The buttons below the grid follow it; the letter button follows the field it fills.
    const QList<QWidget*> expected = {
        controls::btnClose(*f.fm),          controls::btnGo(*f.fm),
        controls::lbxSolutions(*f.fm),      controls::dbgridStamps(*f.fm),
        controls::btnHistory(*f.fm),        controls::btnLevels(*f.fm),
        controls::btnShoppingList(*f.fm),   controls::ckbxDeductible(*f.fm),
        controls::dbeditComment(*f.fm),     controls::navStamps(*f.fm),
        controls::spinPostageNeeded(*f.fm), controls::btnLetter(*f.fm),
        controls::rgCountry(*f.fm),         controls::ckbxVerbose(*f.fm),
        controls::ckbxSpendFirst(*f.fm),    controls::editAtMost(*f.fm)};
    QCOMPARE(reached, expected);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
