// The window as people expect it, run as they run it: on a real X server with
// a window manager, at scale 1 and 1.5. A screen reader reads from the
// accessibility bus what the window shows (the next-change notice under the
// grid, the History window's filters by their labels, buttons by their
// words); a use and a stopped search each leave a word under the list;
// windows open within the screen and come back where they were left; at the
// smallest size nothing covers the grid's rows; titles carry the program's
// name; and the shopping list, the export's folder, the ellipsis and the
// Levels dialog's buttons follow the desktop's conventions.
//
// scripts/test.sh starts the display and names it in OMBRIX_TEST_DISPLAY.
// Without it the suite skips and says why; under CI (CI=true) it fails.
#include "close_button.h"
#include "handlers.h"
#include "history_window.h"
#include "letter_dialog.h"
#include "main_block.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "shopping_window.h"
#include "stamp_use.h"
#include "stock_levels.h"
#include "test_database.h"
#include "transaction.h"
#include "use_confirmation.h"
#include "when_modal.h"
#include "window_place.h"
#ifdef OMBRIX_ACCESSIBILITY_BUS
#include "accessibility_bus.h"
#endif

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using chooser::tfmHistory;
using chooser::tfmOmbrix;

namespace {

// A P stamp at $1.25 now and $1.40 from 2100: the grid's foot names the change.
const QString kRates =
    QStringLiteral("country,service,up_to,step,price,from,until,source\n"
                   "Canada,domestic-letter-booklet,30 g,,1.25,2000-01-01,2099-12-31,household\n"
                   "Canada,domestic-letter-booklet,30 g,,1.40,2100-01-01,,household\n");

struct Fixture {
    testing::TestDatabase db;
    testing::Errors errors;
    std::unique_ptr<tfmOmbrix> fm;

    explicit Fixture(bool pStamps = false) {
        db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
        db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
        db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 3);
        if (pStamps) {
            const chooser::rates::CsvResult rows = chooser::rates::readCsv(kRates);
            if (!rows.errors.isEmpty() || !chooser::writeRates(db.admin(), rows.rows).isEmpty())
                qWarning("the suite's rates are refused");
            platform::Transaction t(db.admin());
            chooser::addRateKind(db.admin(), QStringLiteral("Canada"), false, QStringLiteral("P"),
                                 5, QString());
            t.commit();
        }
    }
    bool open() {
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
        return QTest::qWaitForWindowActive(fm.get());
    }
    void go(const QString& amount, bool verbose = false) {
        if (controls::ckbxVerbose(*fm)->isChecked() != verbose)
            controls::ckbxVerbose(*fm)->click();
        controls::spinPostageNeeded(*fm)->setFocus();
        controls::spinPostageNeeded(*fm)->selectAll();
        QTest::keyClicks(controls::spinPostageNeeded(*fm), amount);
        QTest::keyClick(controls::spinPostageNeeded(*fm), Qt::Key_Return);
    }
    // Access keys reach the window once the window manager has given it the
    // keyboard back from a dialog.
    bool activeAgain() {
        return QTest::qWaitFor(
            [this] { return !QApplication::activeModalWidget() && fm->isActiveWindow(); }, 5000);
    }
    // Uses the selected line, answering its question with OK.
    void useSelected() {
        const chooser::UseConfirmHandler old = chooser::setUseConfirmHandler(
            [](const QString&, const QStringList&) { return std::optional<QString>(QString()); });
        controls::btnUse(*fm)->click();
        chooser::setUseConfirmHandler(old);
    }
};

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Runs `act` on the History window once it is up, then closes it.
void onHistory(std::function<void(tfmHistory&)> act) {
    testing::whenModal([act = std::move(act)](QWidget* modal) {
        if (auto* history = qobject_cast<tfmHistory*>(modal))
            act(*history);
        modal->close();
    });
}

// Runs `act` on the modal dialog of type T once it is open, whether or not
// the window manager has given it the keyboard yet; nothing after 10 s.
template <class T> void onModalOf(QObject* owner, std::function<void(T&)> act) {
    auto* poll = new QTimer(owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act), tries = 0]() mutable {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal && ++tries < 500)
            return;
        poll->stop();
        poll->deleteLater();
        if (modal)
            act(*modal);
    });
    poll->start();
}

// The title the window manager shows for a window: the X property, read by
// xdotool. Empty when xdotool is missing.
QString shownTitle(const QWidget* window) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return {};
    QProcess tool;
    tool.start(xdotool, {QStringLiteral("getwindowname"), QString::number(window->winId())});
    tool.waitForFinished(5000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

class TestRealConventions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void screenReaderReadsWhatShows();
    void letterPriceAnnouncesItsChange();
    void useAndStopLeaveAWord();
    void windowsFitAndComeBack();
    void smallestWindowShowsTwoRows();
    void titlesEllipsesAndButtons();
    void shoppingListOfTheHousehold();
    void exportStartsInTheDocuments();
};

void TestRealConventions::initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == u"xcb",
             qPrintable(QGuiApplication::platformName()));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qInfo("scale %.2f", QGuiApplication::primaryScreen()->devicePixelRatio());
}

void TestRealConventions::screenReaderReadsWhatShows() {
#ifndef OMBRIX_ACCESSIBILITY_BUS
    QSKIP("built without Qt's D-Bus module");
#else
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no session bus: dbus-daemon did not start");
    Fixture f(true);
    QVERIFY(f.open());
    testing::BusReader reader;
    bool read = false;
    onHistory([&](tfmHistory&) {
        reader.start();
        // This thread answers the reader's questions meanwhile.
        read = QTest::qWaitFor([&] { return reader.isFinished(); }, 60000);
    });
    QTest::keyClick(f.fm.get(), Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY2(read, "the History window opened and the bus was read");
    reader.wait();
    if (!reader.why.isEmpty())
        QSKIP(qPrintable(reader.why));
    const QString all = reader.spoken.join(QStringLiteral(" | ")) + QStringLiteral("\n") +
                        reader.described.join(QStringLiteral(" | "));
    // The notice at the grid's foot is the grid's description.
    const QString notice = controls::dbgridStamps(*f.fm)->footnote();
    QVERIFY2(notice.contains(u"worth"), qPrintable(notice));
    QVERIFY2(reader.described.contains(QStringLiteral("stamps [%1]").arg(notice)), qPrintable(all));
    // Buttons by the words they show; filters by their labels.
    for (const QString& expected :
         {QStringLiteral("History"), QStringLiteral("Letter"), QStringLiteral("Levels"),
          QStringLiteral("Shopping list"), QStringLiteral("All years (Year:)"),
          QStringLiteral("All classes (Class:)")})
        QVERIFY2(reader.spoken.contains(expected), qPrintable(expected + u'\n' + all));
    QVERIFY2(!reader.spoken.contains(QStringLiteral("history of uses")), qPrintable(all));
    QCOMPARE(f.errors.messages, QStringList());
#endif
}

void TestRealConventions::letterPriceAnnouncesItsChange() {
    // As while a screen reader runs, with or without the bus.
    QAccessible::setActive(true);
    Fixture f;
    QVERIFY(f.open());
    QStringList names, announced;
    bool done = false;
    testing::whenModal([&](QWidget* modal) {
        auto* letter = qobject_cast<chooser::LetterDialog*>(modal);
        if (!letter) {
            modal->close();
            return;
        }
        QAccessibleInterface* price = QAccessible::queryAccessibleInterface(letter->lblPostage);
        names << price->text(QAccessible::Name);
        // What the bridge is told, as a screen reader would hear of it.
        static QStringList* heard = nullptr;
        heard = &announced;
        static QObject* watched = nullptr;
        watched = letter->lblPostage;
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (event->object() == watched && (event->type() == QAccessible::NameChanged ||
                                               event->type() == QAccessible::ValueChanged))
                *heard << QAccessible::queryAccessibleInterface(watched)->text(QAccessible::Name);
        });
        letter->spinWeight->setValue(45);
        QAccessible::installUpdateHandler(nullptr);
        names << price->text(QAccessible::Name);
        done = true;
        letter->reject();
    });
    QTest::keyClick(f.fm.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(done);
    QCOMPARE(names.size(), 2);
    QVERIFY2(names[0].startsWith(u"No postage") || names[0].startsWith(u"Postage"),
             qPrintable(names[0]));
    QVERIFY2(names[1] != names[0], qPrintable(names[1]));
    QVERIFY2(announced.contains(names[1]), qPrintable(announced.join(u'\n')));
}

void TestRealConventions::useAndStopLeaveAWord() {
    Fixture f;
    QVERIFY(f.open());
    f.go(QStringLiteral("1.00"));
    QTRY_VERIFY(controls::btnUse(*f.fm)->isEnabled());
    QCOMPARE(controls::lbxSolutions(*f.fm)->note(), QString());
    f.useSelected();
    QCOMPARE(chooser::useLedger(f.db.admin()).size(), 1);
    const QString used = QStringLiteral("Used 2 stamps ($1.00). Undo: Ctrl+Z");
    QCOMPARE(controls::lbxSolutions(*f.fm)->note(), used);
    // Shown under the list, and read as its description.
    QVERIFY(controls::lbxSolutions(*f.fm)->noteRect().isValid());
    if (!qEnvironmentVariableIsEmpty("OMBRIX_TEST_SHOTS"))
        f.fm->grab().save(qEnvironmentVariable("OMBRIX_TEST_SHOTS") +
                          QStringLiteral("/used-%1.png")
                              .arg(QGuiApplication::primaryScreen()->devicePixelRatio()));
    QCOMPARE(QAccessible::queryAccessibleInterface(controls::lbxSolutions(*f.fm))
                 ->text(QAccessible::Description),
             used);
    // Until the next action: here the class changes.
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(1), Qt::LeftButton);
    QTRY_COMPARE(controls::lbxSolutions(*f.fm)->note(), QString());

    // A verbose search stopped by the user: its lines stay exactly the
    // search's, and the status under them says that they end early.
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(0), Qt::LeftButton);
    for (int cents = 1; cents <= 20; ++cents)
        f.db.addStamp(QStringLiteral("Canada"), true,
                      QStringLiteral("0.%1").arg(cents, 2, 10, QLatin1Char('0')), 5);
    controls::ckbxDeductible(*f.fm)->click();
    QStringList atStop;
    QTimer::singleShot(300, f.fm.get(), [&] {
        atStop = controls::lbxSolutions(*f.fm)->items();
        controls::btnGo(*f.fm)->click();
    });
    f.go(QStringLiteral("100"), true);
    QTRY_VERIFY(!f.fm->searching());
    QVERIFY(!atStop.isEmpty());
    const QStringList lines = controls::lbxSolutions(*f.fm)->items();
    QVERIFY2(lines.mid(0, atStop.size()) == atStop, qPrintable(lines.join(u'\n')));
    for (const QString& line : lines)
        QVERIFY2(!line.contains(u"stopped", Qt::CaseInsensitive), qPrintable(line));
    QCOMPARE(controls::lbxSolutions(*f.fm)->note(),
             QStringLiteral("Search stopped: the lines are those found before it stopped"));
    // The next search starts without it.
    controls::ckbxDeductible(*f.fm)->click();
    f.go(QStringLiteral("0.50"));
    QTRY_VERIFY(!controls::lbxSolutions(*f.fm)->items().isEmpty());
    QCOMPARE(controls::lbxSolutions(*f.fm)->note(), QString());
    QCOMPARE(f.errors.messages, QStringList());
}

void TestRealConventions::windowsFitAndComeBack() {
    Fixture f;
    QVERIFY(f.open());
    const QRect screen = f.fm->screen()->availableGeometry();
    // The History window opens within the screen, frame and all.
    QRect history;
    QSize resized;
    onHistory([&](tfmHistory& h) {
        QTest::qWait(300);
        history = h.frameGeometry();
        resized = QSize(h.width() - 60, h.height() - 40);
        h.resize(resized);
        QTest::qWait(300);
        resized = h.size();
    });
    QTest::keyClick(f.fm.get(), Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(history.isValid());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY2(screen.contains(history), qPrintable(rectText(history) + u' ' + rectText(screen)));

    // The main window, moved and resized, comes back so at the next start;
    // so does the History window.
    const QSize bigger = f.fm->size() + QSize(50, 40);
    f.fm->resize(bigger);
    f.fm->move(screen.topLeft() + QPoint(30, 20));
    QTRY_COMPARE(f.fm->size(), bigger);
    QTest::qWait(300);
    const QRect left = f.fm->geometry();
    f.fm->close();
    f.fm.reset();
    QVERIFY(f.open());
    QTest::qWait(300);
    QCOMPARE(f.fm->size(), left.size());
    QVERIFY2((f.fm->geometry().topLeft() - left.topLeft()).manhattanLength() <= 2,
             qPrintable(rectText(f.fm->geometry()) + u' ' + rectText(left)));
    QSize again;
    onHistory([&](tfmHistory& h) { again = h.size(); });
    QVERIFY(f.activeAgain());
    QTest::keyClick(f.fm.get(), Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(again.isValid());
    QCOMPARE(again, resized);

    // Closed by the close button, it comes back at the size it had before it
    // shrank away.
    QVERIFY(f.activeAgain());
    const QSize before = f.fm->size() - QSize(30, 20);
    f.fm->resize(before);
    QTRY_COMPARE(f.fm->size(), before);
    QTest::qWait(300);
    controls::btnClose(*f.fm)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f.fm->isVisible(), 20000);
    f.fm.reset();
    QVERIFY(f.open());
    QTest::qWait(300);
    QCOMPARE(f.fm->size(), before);

    // Left last time where no screen is now (a screen since unplugged): it
    // comes back on the screen.
    f.fm->close();
    f.fm.reset();
    {
        QWidget gone;
        gone.setGeometry(6000, 5000, 700, 400);
        QSettings(platform::windowPlacesFile(), QSettings::IniFormat)
            .setValue(QStringLiteral("windows/main"), gone.saveGeometry());
    }
    QVERIFY(f.open());
    QTest::qWait(300);
    QVERIFY2(screen.contains(f.fm->frameGeometry().topLeft()) &&
                 screen.intersects(f.fm->frameGeometry()),
             qPrintable(rectText(f.fm->frameGeometry()) + u' ' + rectText(screen)));
    QCOMPARE(f.errors.messages, QStringList());
}

void TestRealConventions::smallestWindowShowsTwoRows() {
    Fixture f(true);
    QVERIFY(f.open());
    platform::DBGrid* grid = controls::dbgridStamps(*f.fm);
    QVERIFY(!grid->footnote().isEmpty());
    f.fm->resize(f.fm->minimumSize());
    QTRY_COMPARE(f.fm->size(), f.fm->minimumSize());
    QTest::qWait(300);
    if (!qEnvironmentVariableIsEmpty("OMBRIX_TEST_SHOTS"))
        f.fm->grab().save(qEnvironmentVariable("OMBRIX_TEST_SHOTS") +
                          QStringLiteral("/smallest-%1.png")
                              .arg(QGuiApplication::primaryScreen()->devicePixelRatio()));
    // The first two rows show whole, and the note lies over neither.
    const QRect rows = grid->viewport()->geometry();
    const QLabel* note = grid->findChild<QLabel*>(QStringLiteral("footnote"));
    QVERIFY(note);
    for (int row = 0; row < 2; ++row) {
        const QRect cell =
            grid->visualRect(grid->model()->index(row, 0)).translated(rows.topLeft());
        QVERIFY2(rows.contains(cell), qPrintable(rectText(cell) + u' ' + rectText(rows)));
        QVERIFY2(!note->isVisible() || !note->geometry().intersects(cell),
                 qPrintable(rectText(note->geometry()) + u' ' + rectText(cell)));
    }
    // Whole again at the stored size, and read in full all the while.
    QCOMPARE(grid->accessibleDescription(), grid->footnote());
    f.fm->resize(f.fm->minimumSize() + QSize(0, 200));
    QTRY_VERIFY(grid->findChild<QLabel*>(QStringLiteral("footnote"))->isVisible());
}

void TestRealConventions::titlesEllipsesAndButtons() {
    Fixture f;
    QVERIFY(f.open());
    const QString main = shownTitle(f.fm.get());
    if (main.isEmpty())
        QSKIP("xdotool is not installed");
    QCOMPARE(main, QStringLiteral("Ombrix"));
    QString history;
    QStringList texts;
    onHistory([&](tfmHistory& h) {
        history = shownTitle(&h);
        for (const QAbstractButton* b : h.findChildren<QAbstractButton*>())
            texts << b->text();
    });
    QTest::keyClick(f.fm.get(), Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(!history.isEmpty());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(history, QStringLiteral("History of uses — Ombrix"));
    // One ellipsis, the layout's own ("Letter…"), on every button and action.
    for (const QAbstractButton* b : f.fm->findChildren<QAbstractButton*>())
        texts << b->text();
    for (const QAction* a : f.fm->findChildren<QAction*>())
        texts << a->text();
    QVERIFY(texts.contains(QStringLiteral("&Letter…")));
    QVERIFY(texts.contains(QStringLiteral("&Export CSV…")));
    for (const QString& text : std::as_const(texts))
        QVERIFY2(!text.contains(QStringLiteral("...")), qPrintable(text));

    // The Levels dialog's "No levels" stands apart from OK and Cancel.
    QRect none, ok, cancel;
    QDialogButtonBox::ButtonRole role = QDialogButtonBox::InvalidRole;
    testing::whenModal([&](QWidget* modal) {
        if (auto* levels = qobject_cast<chooser::LevelsDialog*>(modal)) {
            for (QAbstractButton* b : levels->buttons()->buttons()) {
                const QRect at(b->mapTo(levels, QPoint(0, 0)), b->size());
                if (b->text() == u"&No levels") {
                    none = at;
                    role = levels->buttons()->buttonRole(b);
                } else if (levels->buttons()->buttonRole(b) == QDialogButtonBox::AcceptRole) {
                    ok = at;
                } else {
                    cancel = at;
                }
            }
        }
        modal->close();
    });
    QVERIFY(f.activeAgain());
    QTest::keyClick(f.fm.get(), Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(none.isValid());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(role, QDialogButtonBox::ResetRole);
    // On the far side, not between the two answers.
    const bool apart = none.right() < std::min(ok.left(), cancel.left()) ||
                       none.left() > std::max(ok.right(), cancel.right());
    QVERIFY2(apart, qPrintable(rectText(none) + u' ' + rectText(ok) + u' ' + rectText(cancel)));
    QCOMPARE(f.errors.messages, QStringList());
}

void TestRealConventions::shoppingListOfTheHousehold() {
    Fixture f;
    QVERIFY(f.open());
    chooser::setLevels(f.db.admin(), QStringLiteral("Canada"), false,
                       platform::Currency::parse(QStringLiteral("0.50")), 3, 6);
    chooser::setLevels(f.db.admin(), QStringLiteral("USA"), false,
                       platform::Currency::parse(QStringLiteral("0.73")), 5, 10);
    QString shown, printedTo;
    bool printAsked = false;
    QTemporaryDir out;
    testing::whenModal([&](QWidget* modal) {
        auto* list = qobject_cast<chooser::ShoppingListDialog*>(modal);
        if (!list) {
            modal->close();
            return;
        }
        shown = list->text()->toPlainText();
        // Print asks where, in the desktop's print dialog.
        onModalOf<QPrintDialog>(list, [&](QPrintDialog& print) {
            printAsked = true;
            print.reject();
        });
        list->printButton()->click();
        // What it prints, to a file here.
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printedTo = out.filePath(QStringLiteral("list.pdf"));
        printer.setOutputFileName(printedTo);
        list->print(printer);
        list->close();
    });
    QTest::keyClick(f.fm.get(), Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(!shown.isEmpty());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Every class the household keeps, each under its own heading.
    QVERIFY2(shown.contains(u"Shopping list for Canada, not deductible") &&
                 shown.contains(u"Shopping list for USA, not deductible") &&
                 shown.contains(u"\n\n"),
             qPrintable(shown));
    QVERIFY(printAsked);
    QVERIFY(QFileInfo(printedTo).size() > 0);
    QCOMPARE(f.errors.messages, QStringList());
}

void TestRealConventions::exportStartsInTheDocuments() {
    Fixture f;
    // The user's documents folder, as the desktop names it.
    QTemporaryDir documents;
    QDir(documents.path()).mkdir(QStringLiteral("taxes"));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config);
    {
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents.path()).toUtf8());
    }
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents.path());
    QVERIFY(f.open());
    f.go(QStringLiteral("1.00"));
    QTRY_VERIFY(controls::btnUse(*f.fm)->isEnabled());
    f.useSelected();
    QStringList started;
    const auto exportOnce = [&](const QString& folder) {
        bool done = false;
        onHistory([&](tfmHistory& h) {
            onModalOf<QFileDialog>(&h, [&](QFileDialog& dialog) {
                started << dialog.directory().absolutePath();
                dialog.setDirectory(folder);
                static_cast<QDialog&>(dialog).accept();
            });
            h.btnExport->click();
            done = true;
        });
        QVERIFY(f.activeAgain());
        QTest::keyClick(f.fm.get(), Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(done);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    };
    exportOnce(documents.filePath(QStringLiteral("taxes")));
    exportOnce(documents.path());
    // The documents first, then the folder used last.
    QCOMPARE(started,
             QStringList({QDir(documents.path()).absolutePath(),
                          QDir(documents.filePath(QStringLiteral("taxes"))).absolutePath()}));
    QCOMPARE(f.errors.messages, QStringList());
    // Written where it was asked to go.
    QCOMPARE(QDir(documents.filePath(QStringLiteral("taxes")))
                 .entryList({QStringLiteral("*.csv")}, QDir::Files)
                 .size(),
             1);
}

int main(int argc, char** argv) {
    if (const std::optional<int> skipped = testing::useTestDisplay())
        return *skipped;
#ifdef OMBRIX_ACCESSIBILITY_BUS
    testing::SessionBus session;
    if (!session.start())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
#endif
    QApplication app(argc, argv);
    // As the program's own start names it.
    chooser::showProgramName();
    QApplication::setQuitOnLastWindowClosed(false);
    TestRealConventions test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_conventions.moc"
