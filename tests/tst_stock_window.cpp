// Stock levels and buying in the main window: Levels and Shopping list in
// the strip below the grid, reached by their access keys and through the
// accessibility interface; a kind below its minimum marked in the grid; the
// levels dialog of the current kind; the shopping list as the tool prints
// it; and the note under the solutions list after a search that cannot pay
// exactly, the list's lines and geometry untouched.
//
// Built twice: run offscreen, and (OMBRIX_REAL_WINDOW) on the X display with
// a window manager that scripts/test.sh starts, at scale 1 and 1.5.
#include "confirm.h"
#include "error_reporting.h"
#include "form_layout.h"
#include "handlers.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "purchase_suggestion.h"
#include "rate_store.h"
#include "search_run.h"
#include "shopping_list.h"
#include "shopping_window.h"
#include "stock_levels.h"
#include "test_database.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using chooser::tfmOmbrix;
using platform::Currency;
using testing::Errors;

namespace {

// Only overpaying at 1.00 (0.85 + 0.25); 1.10 is paid exactly.
void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 1);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 0);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 3);
}

// Runs `act` on the modal dialog once it is open, from the event loop that
// its exec() runs; `done` is set when it ran. The keys go to the dialog's
// own focus (a window manager may keep the X focus from a window that
// synthetic input opened); a dialog still open after `act` is closed, so
// that a failure ends the test instead of waiting for ever.
void whenDialogOpens(std::function<void(QDialog&)> act, bool& done) {
    done = false;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act), &done] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (QApplication::activeWindow() != dialog) {
            dialog->activateWindow();
            static_cast<void>(QTest::qWaitForWindowActive(dialog, 5000));
        }
        act(*dialog);
        done = true;
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start();
}

struct Fixture {
    testing::TestDatabase db;
    Errors errors;
    std::unique_ptr<tfmOmbrix> fm;

    Fixture() {
        addStock(db);
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
    }
    bool active() { return QTest::qWaitForWindowActive(fm.get()); }
    void go(const QString& amount, bool verbose = false) {
        if (controls::ckbxVerbose(*fm)->isChecked() != verbose)
            QTest::mouseClick(controls::ckbxVerbose(*fm), Qt::LeftButton);
        controls::spinPostageNeeded(*fm)->setFocus();
        controls::spinPostageNeeded(*fm)->selectAll();
        QTest::keyClicks(controls::spinPostageNeeded(*fm), amount);
        QTest::keyClick(controls::spinPostageNeeded(*fm), Qt::Key_Return);
    }
    // The grid's row of a denomination.
    int row(const char* denomination) const {
        for (int r = 0; r < fm->qStamps()->RecordCount(); ++r)
            if (fm->qStamps()
                    ->fieldAt(fm->qStamps()->fieldIndex(QStringLiteral("Denomination")), r)
                    .AsCurrency() == Currency::parse(QString::fromLatin1(denomination)))
                return r;
        return -1;
    }
    QVariant onHandCell(const char* denomination, int role) const {
        const QAbstractItemModel* m = controls::dbgridStamps(*fm)->model();
        return m->index(row(denomination), 1).data(role);
    }
};

QString accessibleName(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

} // namespace

class TestStockWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buttonsSitInTheirStrip();
    void gridMarksAKindBelowItsMinimum();
    void levelsDialogSetsTheCurrentKind();
    void shoppingListIsTheTools();
    void householdListReadsTheRatesOnce();
    void deletedKindTakesItsLevels();
    void noteSaysWhatToBuy_data();
    void noteSaysWhatToBuy();
};

void TestStockWindow::initTestCase() {
    platform::installFontSubstitutes();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestStockWindow::buttonsSitInTheirStrip() {
    Fixture f;
    QVERIFY(f.active());
    tfmOmbrix& fm = *f.fm;
    const double factor = platform::layoutScaleFactor(fm.screen());
    QCOMPARE(controls::btnLevels(fm)->geometry(), platform::scaledRect({123, 486, 96, 28}, factor));
    QCOMPARE(controls::btnShoppingList(fm)->geometry(),
             platform::scaledRect({225, 486, 124, 28}, factor));
    for (QPushButton* button : {controls::btnLevels(fm), controls::btnShoppingList(fm)}) {
        // Its text fits, and it covers no other control.
        QString text = button->text();
        text.remove(u'&');
        QVERIFY2(button->fontMetrics().horizontalAdvance(text) + 4 <= button->width(),
                 qPrintable(text));
        for (QWidget* w : fm.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != button && w->isVisible())
                QVERIFY2(!w->geometry().intersects(button->geometry()),
                         qPrintable(w->objectName() + u' ' + button->objectName()));
    }
    QCOMPARE(accessibleName(controls::btnLevels(fm)), QStringLiteral("Levels"));
    QCOMPARE(accessibleName(controls::btnShoppingList(fm)), QStringLiteral("Shopping list"));
    // They follow the bottom edge, as the comment box below them does.
    const QRect levels = controls::btnLevels(fm)->geometry();
    const QRect comment = controls::dbeditComment(fm)->geometry();
    fm.resize(fm.width() + 40, fm.height() + 60);
    QTRY_COMPARE(controls::dbeditComment(fm)->geometry().top(), comment.top() + 60);
    QCOMPARE(controls::btnLevels(fm)->geometry(), levels.translated(0, 60));
    QVERIFY(f.errors.messages.isEmpty());
}

void TestStockWindow::gridMarksAKindBelowItsMinimum() {
    Fixture f;
    QVERIFY(f.active());
    chooser::setLevels(f.db.admin(), QStringLiteral("Canada"), false,
                       Currency::parse(QStringLiteral("0.50")), 2, 6);
    chooser::setLevels(f.db.admin(), QStringLiteral("Canada"), false,
                       Currency::parse(QStringLiteral("0.25")), 1, 4);
    QTest::keyClick(f.fm.get(), Qt::Key_F5);
    QTRY_VERIFY(f.onHandCell("0.50", Qt::BackgroundRole).isValid());
    QCOMPARE(f.onHandCell("0.50", Qt::ToolTipRole).toString(),
             QStringLiteral("Below its minimum: 0 on hand, minimum 2, wanted 6"));
    QCOMPARE(f.onHandCell("0.50", Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("below its minimum of 2"));
    // At its minimum, or without levels: not marked; the text is the count.
    QVERIFY(!f.onHandCell("0.25", Qt::BackgroundRole).isValid());
    QVERIFY(!f.onHandCell("0.85", Qt::ToolTipRole).isValid());
    QCOMPARE(f.onHandCell("0.50", Qt::DisplayRole).toString(), QStringLiteral("0"));
    // Read through the accessibility interface as a screen reader does.
    QAccessibleInterface* grid =
        QAccessible::queryAccessibleInterface(controls::dbgridStamps(*f.fm));
    QAccessibleInterface* cell = grid->tableInterface()->cellAt(f.row("0.50"), 1);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Description), QStringLiteral("below its minimum of 2"));
    // The other class has levels of its own: none here.
    QTest::mouseClick(controls::rgCountry(*f.fm)->findChildren<QAbstractButton*>().value(1),
                      Qt::LeftButton);
    QTRY_COMPARE(f.fm->Country(), QStringLiteral("USA"));
    QVERIFY(!f.onHandCell("0.73", Qt::BackgroundRole).isValid());
    QVERIFY(f.errors.messages.isEmpty());
}

void TestStockWindow::levelsDialogSetsTheCurrentKind() {
    Fixture f;
    QVERIFY(f.active());
    f.fm->qStamps()->MoveTo(f.row("0.50"));
    bool done = false;
    QString about;
    QString first, second;
    whenDialogOpens(
        [&](QDialog& dialog) {
            about = dialog.findChild<QLabel*>()->text();
            // Typed: the minimum has the focus; Tab goes on to the wanted count.
            QWidget* focus = dialog.focusWidget();
            first = focus ? focus->accessibleName() : QString();
            QTest::keyClicks(focus, QStringLiteral("3"));
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = dialog.focusWidget();
            second = focus ? focus->accessibleName() : QString();
            // As Tab leaves it in an active window: the value selected.
            if (auto* box = qobject_cast<QAbstractSpinBox*>(focus))
                box->selectAll();
            QTest::keyClicks(focus, QStringLiteral("8"));
            QTest::keyClick(focus ? focus : &dialog, Qt::Key_Return);
        },
        done);
    QTest::keyClick(f.fm.get(), Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(done);
    QCOMPARE(first, QStringLiteral("minimum"));
    QCOMPARE(second, QStringLiteral("wanted"));
    QCOMPARE(about, QStringLiteral("$0.50 in Canada, not deductible: 0 on hand"));
    QList<chooser::StockKind> kinds =
        chooser::classStock(f.db.admin(), QStringLiteral("Canada"), false);
    QCOMPARE(kinds[1].Minimum, std::optional<std::int32_t>(3));
    QCOMPARE(kinds[1].Wanted, std::optional<std::int32_t>(8));
    QTRY_VERIFY(f.onHandCell("0.50", Qt::BackgroundRole).isValid());

    // Again, through the button's accessible press: No levels takes them away.
    int minimum = 0, wanted = 0;
    whenDialogOpens(
        [&](QDialog& dialog) {
            auto& levels = static_cast<chooser::LevelsDialog&>(dialog);
            minimum = levels.minimumBox()->value();
            wanted = levels.wantedBox()->value();
            for (QAbstractButton* b : levels.buttons()->buttons())
                if (b->text() == u"&No levels")
                    b->click();
        },
        done);
    QAccessibleInterface* button =
        QAccessible::queryAccessibleInterface(controls::btnLevels(*f.fm));
    QTimer::singleShot(0,
                       [button] { button->actionInterface()->doAction(QStringLiteral("Press")); });
    QTRY_VERIFY(done);
    QCOMPARE(minimum, 3);
    QCOMPARE(wanted, 8);
    kinds = chooser::classStock(f.db.admin(), QStringLiteral("Canada"), false);
    QVERIFY(!kinds[1].Minimum);
    QTRY_VERIFY(!f.onHandCell("0.50", Qt::BackgroundRole).isValid());
    QVERIFY2(f.errors.messages.isEmpty(), qPrintable(f.errors.messages.join(u'\n')));
}

void TestStockWindow::shoppingListIsTheTools() {
    Fixture f;
    QVERIFY(f.active());
    chooser::setLevels(f.db.admin(), QStringLiteral("Canada"), false,
                       Currency::parse(QStringLiteral("0.50")), 2, 6);
    chooser::setLevels(f.db.admin(), QStringLiteral("USA"), false,
                       Currency::parse(QStringLiteral("0.73")), 5, 10);
    // Each class the household keeps, as the tool prints it, one after another.
    const auto toolLines = [&](const char* country) {
        return chooser::shoppingListLines(chooser::shoppingList(
            f.db.admin(), QString::fromLatin1(country), false, QDateTime::currentDateTime()));
    };
    const QStringList expected = toolLines("Canada") + QStringList{QString()} + toolLines("USA");
    QCOMPARE(expected.value(1), QStringLiteral("  $0.50: 0 on hand, minimum 2; buy 6 to reach 6: "
                                               "$3.00; not used in 90 days"));
    QCOMPARE(expected.value(4).left(28), QStringLiteral("Shopping list for USA, not d"));
    QCOMPARE(expected.value(5), QStringLiteral("  $0.73: 3 on hand, minimum 5; buy 7 to reach 10: "
                                               "$5.11; not used in 90 days"));
    bool done = false;
    QString shown, name, copied;
    QStringList buttons;
    bool focused = false;
    QApplication::clipboard()->clear();
    whenDialogOpens(
        [&](QDialog& dialog) {
            auto* text = dialog.findChild<QPlainTextEdit*>();
            shown = text->toPlainText();
            name = accessibleName(text);
            focused = dialog.focusWidget() == text;
            for (QPushButton* b : dialog.findChildren<QPushButton*>())
                buttons << b->text();
            if (auto* list = qobject_cast<chooser::ShoppingListDialog*>(&dialog))
                list->copyButton()->click();
            copied = QApplication::clipboard()->text();
            QTest::keyClick(text, Qt::Key_Escape);
        },
        done);
    QTest::keyClick(f.fm.get(), Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(done);
    QCOMPARE(shown, expected.join(u'\n'));
    QCOMPARE(copied, shown);
    QVERIFY2(buttons.contains(u"C&opy") && buttons.contains(u"&Print…"),
             qPrintable(buttons.join(u' ')));
    QCOMPARE(name, QStringLiteral("shopping list"));
    QVERIFY(focused);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(f.errors.messages.isEmpty());
}

// Every class of the list is priced on one reading of the household's rates.
void TestStockWindow::householdListReadsTheRatesOnce() {
    testing::TestDatabase db;
    addStock(db);
    chooser::setLevels(db.admin(), QStringLiteral("Canada"), false,
                       Currency::parse(QStringLiteral("0.50")), 2, 6);
    chooser::setLevels(db.admin(), QStringLiteral("USA"), false,
                       Currency::parse(QStringLiteral("0.73")), 5, 10);
    const std::uint64_t before = chooser::rateTableReads();
    const QStringList lines = chooser::householdShoppingLines(db.admin(), QStringLiteral("Canada"),
                                                              false, QDateTime::currentDateTime());
    QCOMPARE(chooser::rateTableReads() - before, std::uint64_t(1));
    // Both classes, a blank line between them.
    QCOMPARE(lines.count(QString()), 1);
    QVERIFY(lines.first().startsWith(u"Shopping list for Canada"));
}

void TestStockWindow::deletedKindTakesItsLevels() {
    Fixture f;
    QVERIFY(f.active());
    const platform::ConfirmHandler old =
        platform::setConfirmHandler([](const QString&) { return true; });
    chooser::setLevels(f.db.admin(), QStringLiteral("Canada"), false,
                       Currency::parse(QStringLiteral("0.85")), 2, 5);
    QTest::keyClick(f.fm.get(), Qt::Key_F5);
    controls::dbgridStamps(*f.fm)->setFocus();
    f.fm->qStamps()->MoveTo(f.row("0.85"));
    QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_Delete, Qt::ControlModifier);
    QTRY_COMPARE(f.fm->qStamps()->RecordCount(), 2);
    // Gone with it: a kind made next under its key (SQLite gives it again) has none.
    QCOMPARE(f.db.countRows(), 3);
    f.db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.90"), 1);
    QList<chooser::StockKind> kinds =
        chooser::classStock(f.db.admin(), QStringLiteral("Canada"), false);
    QCOMPARE(kinds.size(), 3);
    QVERIFY(!kinds[2].Minimum);
    f.db.exec(QStringLiteral("delete from Stamps where Denomination = 0.9"));
    // Ctrl+Z puts the kind back with its levels.
    QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(f.fm->qStamps()->RecordCount(), 3);
    kinds = chooser::classStock(f.db.admin(), QStringLiteral("Canada"), false);
    QCOMPARE(kinds[2].Denomination, Currency::parse(QStringLiteral("0.85")));
    QCOMPARE(kinds[2].Minimum, std::optional<std::int32_t>(2));
    QCOMPARE(kinds[2].Wanted, std::optional<std::int32_t>(5));
    QTRY_VERIFY(f.onHandCell("0.85", Qt::BackgroundRole).isValid());
    platform::setConfirmHandler(old);
    QVERIFY2(f.errors.messages.isEmpty(), qPrintable(f.errors.messages.join(u'\n')));
}

void TestStockWindow::noteSaysWhatToBuy_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<QString>("note");
    const QString buy = QStringLiteral(
        "Buy 1 x $0.50, 1 x $0.25 ($0.75) to pay $1.00 exactly: 1 x $0.50, 2 x $0.25");
    QTest::newRow("overpaying") << "1.00" << false << buy;
    QTest::newRow("overpaying, verbose") << "1.00" << true << buy;
    QTest::newRow("paid exactly") << "1.10" << false << "";
    QTest::newRow("never exactly")
        << "1.01" << false
        << "No stamps of the kinds kept pay $1.01 exactly (tried $0.25, $0.50, $0.85): a smaller "
           "denomination is needed";
}

void TestStockWindow::noteSaysWhatToBuy() {
    QFETCH(QString, amount);
    QFETCH(bool, verbose);
    QFETCH(QString, note);
    Fixture f;
    QVERIFY(f.active());
    platform::ListBox& list = *controls::lbxSolutions(*f.fm);
    const QRect stored = list.geometry();
    f.go(amount, verbose);
    const testing::SearchRun headless =
        testing::runSearch({.postage = amount.toDouble(), .verbose = verbose});
    // The list keeps exactly the search's lines and its place; the note is apart.
    QTRY_COMPARE(list.items(), headless.lines());
    QCOMPARE(list.note(), note);
    QCOMPARE(list.geometry(), stored);
    QCOMPARE(QAccessible::queryAccessibleInterface(&list)->text(QAccessible::Description), note);
    QCOMPARE(QAccessible::queryAccessibleInterface(&list)->childCount(), list.count());
    if (note.isEmpty()) {
        QVERIFY(list.noteRect().isEmpty());
    } else {
        // Inside the frame, below the lines.
        QVERIFY(list.rect().contains(list.noteRect()));
        QVERIFY(list.noteRect().top() > list.viewport()->geometry().bottom());
        QVERIFY(list.noteRect().height() >= list.itemHeight());
    }
    // The next search takes it away with its lines; one that pays exactly leaves none.
    f.go(QStringLiteral("1.10"));
    QTRY_COMPARE(list.note(), QString());
    QVERIFY(list.noteRect().isEmpty());
    QVERIFY(f.errors.messages.isEmpty());
}

#ifdef OMBRIX_REAL_WINDOW
int main(int argc, char** argv) {
    if (const std::optional<int> skipped = testing::useTestDisplay())
        return *skipped;
    QApplication app(argc, argv);
    TestStockWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#else
QTEST_MAIN(TestStockWindow)
#endif
#include "tst_stock_window.moc"
