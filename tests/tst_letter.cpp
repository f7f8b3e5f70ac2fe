// Stating a letter in the window: the letter dialog's postage for each kind
// of letter on a day, the Letter button filling "postage needed" from the
// household's rates (or, in a database made before rates were kept, from the
// shipped rows, leaving the database as it was), and all of it by keyboard
// and through the names assistive tools read.
#include "letter_dialog.h"
#include "letter_steps.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "rate_store.h"
#include "search_run.h"
#include "test_database.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using chooser::LetterDialog;
using chooser::tfmOmbrix;

namespace {

// Every Fixture starts from this same stock, so a Go search in the window and the search it is
// compared with draw on the same few stamps.
void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 4);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.10"), 9);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 3);
}

// Parses the shipped rows afresh on each call. QVERIFY2 expands to a bare return on failure, which
// a function returning a table can't contain, hence the lambda around it. A failure marks the test
// as failed but leaves only the lambda, so a table of the rows that were read is still returned.
chooser::rates::RateTable shipped() {
    const chooser::rates::CsvResult rows = chooser::rates::readCsv(chooser::shippedRatesCsv());
    [&] { QVERIFY2(rows.errors.isEmpty(), qPrintable(rows.errors.join(u'\n'))); }();
    return chooser::rates::RateTable(rows.rows);
}

QString firstLine(const QString& text) {
    return text.section(u'\n', 0, 0);
}

// The control of the dialog or the window that holds the focus.
QWidget* controlOf(QWidget* w, const QWidget* window) {
    // The focus may be in an inner widget, such as a button inside the button box, so this climbs
    // to the direct child of the window. It gives null when w is null, is the window itself or
    // lies outside it, because the climb then runs off the top.
    while (w && w->parentWidget() != window)
        w = w->parentWidget();
    return w;
}

// Opening the window is a separate step, so that a test can write rates or drop tables first and
// see how the window meets that database. db is declared before fm, so the window is destroyed
// before the database it works on.
struct Fixture {
    testing::TestDatabase db;
    std::unique_ptr<tfmOmbrix> fm;

    explicit Fixture(const QString& engine = QStringLiteral("sqlite")) : db(engine) {
        addStock(db);
    }
    // A second call builds the new window before the assignment destroys the old one. A test that
    // wants one window at a time resets fm first.
    bool open() {
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
        return QTest::qWaitForWindowActive(fm.get());
    }
    // Must run before open() if the window is to find these rates as it starts. An empty answer
    // from writeRates counts as success.
    void ownRates() {
        const chooser::rates::CsvResult rows = chooser::rates::readCsv(testing::kOwnRates);
        QVERIFY(rows.errors.isEmpty());
        QVERIFY(chooser::writeRates(db.admin(), rows.rows).isEmpty());
    }
    QStringList lines() const { return controls::lbxSolutions(*fm)->items(); }
    // The window has the keyboard again after a dialog, as a window manager gives it.
    bool active() {
        // activateWindow only asks the window manager, which may be slow or refuse, so Qt's own
        // active window is set as well and then waited for. Without an active window the access
        // keys sent next would not reach their controls.
        fm->activateWindow();
        QApplication::setActiveWindow(fm.get());
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == fm.get(); });
    }
    // Callers install their handler with testing::onLetterDialog before this, then wait on the
    // flag it returned. The handler does the typing in the dialog and also closes it.
    void openLetter() {
        QVERIFY(active());
        QTest::keyClick(fm.get(), Qt::Key_L, Qt::AltModifier);
    }
};

} // namespace

// Two layers are tested. The first slots build a LetterDialog directly from the shipped rates and
// a fixed day, so their prices can be written out. The others go through a Fixture's window, where
// the letter's day is today and the expected price has to be worked out. Each test builds its own
// objects, so none depends on the order they run in.
class TestLetter : public QObject {
    Q_OBJECT
private slots:
    void dialogPricesTheLetter_data();
    void dialogPricesTheLetter();
    void bookletRateOnlyForCanadasStandardDomesticLetter();

    void buttonFillsTheField_data();
    void buttonFillsTheField();
    void escapeAndRefusalLeaveTheField();
    void weightAsPeopleWriteIt_data();
    void weightAsPeopleWriteIt();
    void enterInTheDestinationAnswersOk_data();
    void enterInTheDestinationAnswersOk();
    void buttonStaysOutOfTheStoredControls();

    void tabReachesEveryControl_data();
    void tabReachesEveryControl();
    void accessKeys();
    void namesForAssistiveTools();

    void windowSaysWhatTheUpgradeAdded();
};

// ---- the dialog's postage ------------------------------------------------------

void TestLetter::dialogPricesTheLetter_data() {
    // The columns are set on the dialog one by one in dialogPricesTheLetter. The last, text, is
    // the expected label without its closing line about the age of the rates, and its opening
    // words also decide whether OK must be enabled.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QDate>("on");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("oversize");
    QTest::addColumn<bool>("single"); // the single-item rate, not the booklet's
    QTest::addColumn<bool>("nonmachinable");
    QTest::addColumn<QString>("text");

    // The two days lie on either side of the USA change of 2025-07-13, so USA rows using august25
    // meet the newer prices.
    const QDate june25(2025, 6, 1), august25(2025, 8, 1);
    const QString open = QStringLiteral(", from 2025-01-13 until further notice");
    // With single false the booklet box keeps its default, checked, and 30 g still belongs to the
    // band "up to 30 g": a band's upper limit is inside it.
    QTest::newRow("Canada, 30 g, booklet")
        << "Canada" << june25 << "Canada" << 30.0 << "g" << false << false << false
        << "Postage 1.24 for a letter of 30 g from Canada to Canada on 2025-06-01\n"
           "Rate used: Domestic letter, booklet, coil or pane, up to 30 g: $1.24" +
               open;
    QTest::newRow("Canada, 30 g, single stamp")
        << "Canada" << june25 << "Canada" << 30.0 << "g" << false << true << false
        << "Postage 1.44 for a letter of 30 g from Canada to Canada on 2025-06-01\n"
           "Rate used: Domestic letter, up to 30 g: $1.44" +
               open;
    // Past the band the booklet rate covers: the next band, whatever the box says.
    QTest::newRow("Canada, 30.001 g")
        << "Canada" << june25 << "Canada" << 30.001 << "g" << false << false << false
        << "Postage 1.75 for a letter of 30.001 g from Canada to Canada on 2025-06-01\n"
           "Rate used: Domestic letter, up to 50 g: $1.75" +
               open;
    // The until date is inclusive: on 2024-05-05 the old 0.92 still holds. Past rates must
    // therefore stay in the shipped rows beside the current ones.
    QTest::newRow("Canada, last day of the old rate")
        << "Canada" << QDate(2024, 5, 5) << "Canada" << 30.0 << "g" << false << false << false
        << "Postage 0.92 for a letter of 30 g from Canada to Canada on 2024-05-05\n"
           "Rate used: Domestic letter, booklet, coil or pane, up to 30 g: $0.92, from 2020-01-13 "
           "until "
           "2024-05-05";
    // Standard bands end at 50 g, so 60 g moves on to the oversize bands and lands in the one up
    // to 100 g. The note tells the user why a letter stated as standard is priced as oversize.
    QTest::newRow("Canada, standard over the heaviest band")
        << "Canada" << june25 << "Canada" << 60.0 << "g" << false << false << false
        << "Postage 2.61 for a letter of 60 g from Canada to Canada on 2025-06-01\n"
           "Note: a standard letter over 50 g takes the oversize rate\n"
           "Rate used: Domestic oversize letter, up to 100 g: $2.61" +
               open;
    QTest::newRow("Canada, oversize 100 g")
        << "Canada" << june25 << "Canada" << 100.0 << "g" << true << false << false
        << "Postage 2.61 for an oversize letter of 100 g from Canada to Canada on 2025-06-01\n"
           "Rate used: Domestic oversize letter, up to 100 g: $2.61" +
               open;
    // The fallback to oversize ends too: 500.001 g is one thousandth past the last band, the
    // smallest step the weight field can show. The answer is a refusal that names the limit, not
    // the price of the heaviest band.
    QTest::newRow("Canada, beyond the heaviest band")
        << "Canada" << june25 << "Canada" << 500.001 << "g" << false << false << false
        << "No postage: no rate is known for a letter from Canada to Canada of 500.001 g: the "
           "heaviest band known is 500 g.";
    QTest::newRow("Canada to the USA")
        << "Canada" << june25 << "USA" << 30.0 << "g" << false << false << false
        << "Postage 1.75 for a letter of 30 g from Canada to USA on 2025-06-01\n"
           "Rate used: Letter to the USA, up to 30 g: $1.75" +
               open;
    // The spaces around the name are dropped before the country is looked at and shown. France has
    // no rate of its own, so it takes the international one.
    QTest::newRow("Canada to another country")
        << "Canada" << june25 << " France " << 30.0 << "g" << false << false << false
        << "Postage 3.65 for a letter of 30 g from Canada to France on 2025-06-01\n"
           "Rate used: International letter, up to 30 g: $3.65" +
               open;
    QTest::newRow("no destination") << "Canada" << june25 << "" << 30.0 << "g" << false << false
                                    << false << "No postage: the letter needs a destination.";
    // This row and the next differ by one day and pin both ends of a period: 0.73 on its last day,
    // 0.78 on the first day of the following one.
    QTest::newRow("USA, the day before a change")
        << "USA" << QDate(2025, 7, 12) << "USA" << 1.0 << "oz" << false << false << false
        << "Postage 0.73 for a letter of 1 oz from USA to USA on 2025-07-12\n"
           "Rate used: Domestic letter, up to 1 oz: $0.73, from 2024-07-14 until 2025-07-12";
    QTest::newRow("USA, the day of a change")
        << "USA" << QDate(2025, 7, 13) << "USA" << 1.0 << "oz" << false << false << false
        << "Postage 0.78 for a letter of 1 oz from USA to USA on 2025-07-13\n"
           "Rate used: Domestic letter, up to 1 oz: $0.78, from 2025-07-13 until "
           "2026-07-11";
    // 28.35 g is a little over an ounce (28.349523125 g).
    QTest::newRow("USA, in grams just over an ounce")
        << "USA" << august25 << "USA" << 28.35 << "g" << false << false << false
        << "Postage 1.07 for a letter of 28.35 g from USA to USA on 2025-08-01\n"
           "Rate used: Domestic letter, up to 1 oz: $0.78, from 2025-07-13 until "
           "2026-07-11\n"
           "Rate used: Each additional ounce, up to 3.5 oz, per 1 oz: $0.29, from 2025-07-13 until "
           "2026-07-11";
    QTest::newRow("USA, beyond the heaviest band")
        << "USA" << august25 << "USA" << 3.501 << "oz" << false << false << false
        << "No postage: no rate is known for a letter from USA to USA of 3.501 oz: the heaviest "
           "band known is 3.5 oz.";
    // Canada has no rate of its own from the USA and takes the international one, unlike a letter
    // going the other way, which has a "Letter to the USA" rate.
    QTest::newRow("USA to Canada")
        << "USA" << august25 << "Canada" << 1.0 << "oz" << false << false << false
        << "Postage 1.70 for a letter of 1 oz from USA to Canada on 2025-08-01\n"
           "Rate used: International letter, up to 1 oz: $1.70, from 2025-07-13 until "
           "2026-07-11";
    // The shipped surcharge is known from 2026-07-12 only.
    QTest::newRow("USA, nonmachinable")
        << "USA" << august25 << "USA" << 1.0 << "oz" << false << false << true
        << "No postage: no nonmachinable surcharge is known for USA on 2025-08-01.";
}

void TestLetter::dialogPricesTheLetter() {
    QFETCH(QString, from);
    QFETCH(QDate, on);
    QFETCH(QString, to);
    QFETCH(double, weight);
    QFETCH(QString, unit);
    QFETCH(bool, oversize);
    QFETCH(bool, single);
    QFETCH(bool, nonmachinable);
    QFETCH(QString, text);
    // The dialog gets its rates and its day as arguments, so these rows need neither a window nor
    // a database and give the same prices whenever they run.
    LetterDialog dialog(shipped(), from, on);
    dialog.cbTo->setCurrentText(to);
    dialog.cbUnit->setCurrentText(unit);
    dialog.spinWeight->setValue(weight);
    dialog.cbSize->setCurrentIndex(oversize ? 1 : 0);
    if (single)
        dialog.ckbxBooklet->setChecked(false);
    if (nonmachinable)
        dialog.ckbxNonmachinable->setChecked(true);
    // The day the rates are known on follows, as of the letter's day.
    QCOMPARE(dialog.lblPostage->text(), text + u'\n' + chooser::ratesAgeText(shipped(), from, on));
    // The comparison above takes the age line from ratesAgeText itself and so could not notice a
    // wrong date. Here the dates are written out, and they must be changed when the shipped rows
    // are brought up to date.
    QVERIFY(dialog.lblPostage->text().endsWith(
        from + QStringLiteral(" rates as known on ") +
        (from == u"USA" ? QStringLiteral("2026-11-13") : QStringLiteral("2025-07-24"))));
    // OK only with a price to put into the field.
    const bool priced = text.startsWith(u"Postage ");
    QCOMPARE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled(), priced);
    QCOMPARE(dialog.postage().ok(), priced);
    // Sections 0 to 1 are the first two words, for example "Postage 1.24". This ties the price
    // handed to the window to the price the user reads.
    if (priced)
        QCOMPARE(QStringLiteral("Postage ") + dialog.postage().price.toString(2),
                 firstLine(text).section(u' ', 0, 1));
}

void TestLetter::bookletRateOnlyForCanadasStandardDomesticLetter() {
    const QDate on(2025, 6, 1);
    LetterDialog canada(shipped(), QStringLiteral("Canada"), on);
    // isVisible is false for a child of a dialog that is not shown, so without show() the checks
    // for a hidden box would pass for the wrong reason.
    canada.show();
    // Booklet by default: the rate a P stamp pays.
    QVERIFY(canada.ckbxBooklet->isChecked());
    QVERIFY(canada.ckbxBooklet->isVisible());
    QVERIFY(canada.ckbxBooklet->isEnabled());
    QVERIFY(!canada.ckbxNonmachinable->isVisible());
    QCOMPARE(canada.cbTo->currentText(), QStringLiteral("Canada"));
    QCOMPARE(canada.cbUnit->currentText(), QStringLiteral("g"));
    // Abroad there is no such rate to choose: the box goes.
    canada.cbTo->setCurrentText(QStringLiteral("USA"));
    QVERIFY(!canada.ckbxBooklet->isVisible());
    canada.cbTo->setCurrentText(QStringLiteral("France"));
    QVERIFY(!canada.ckbxBooklet->isVisible());
    canada.cbTo->setCurrentText(QStringLiteral("Canada"));
    QVERIFY(canada.ckbxBooklet->isVisible());
    QVERIFY(canada.ckbxBooklet->isEnabled());
    // An oversize letter within Canada has one rate: the box is there, greyed.
    canada.cbSize->setCurrentIndex(1);
    QVERIFY(canada.ckbxBooklet->isVisible());
    QVERIFY(!canada.ckbxBooklet->isEnabled());

    LetterDialog usa(shipped(), QStringLiteral("USA"), on);
    usa.show();
    QVERIFY(!usa.ckbxBooklet->isVisible());
    QVERIFY(usa.ckbxNonmachinable->isVisible());
    QCOMPARE(usa.cbTo->currentText(), QStringLiteral("USA"));
    QCOMPARE(usa.cbUnit->currentText(), QStringLiteral("oz"));
    // The starting weight follows the country as the unit does: one ounce from the USA. It is
    // compared as a Weight, so the unit is part of the check.
    QCOMPARE(usa.letter().weight, chooser::rates::Weight::ounces(1));
}

// ---- the window ------------------------------------------------------------------

void TestLetter::buttonFillsTheField_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("ownRates");
    // Each engine is tested both with the household's own rates and with the rates table dropped,
    // the state in which the window has to fall back on the shipped rows.
    for (const QString& engine : testing::engines()) {
        QTest::addRow("%s, older database", qPrintable(engine)) << engine << false;
        QTest::addRow("%s, household's rates", qPrintable(engine)) << engine << true;
    }
}

void TestLetter::buttonFillsTheField() {
    QFETCH(QString, engine);
    QFETCH(bool, ownRates);
    SKIP_UNLESS_ENGINE(engine);
    Fixture f(engine);
    // Both changes come before open(), so the window finds the database in this state from its
    // start.
    if (ownRates)
        f.ownRates();
    else
        f.db.exec(QStringLiteral("drop table PostageRates"));
    QVERIFY(f.open());
    // Taken after the window has opened, so that a difference found later comes from stating the
    // letter and not from starting up.
    const QStringList before = testing::stored(f.db);

    // The household's booklet rate, or the shipped one in force today.
    chooser::rates::Letter expected;
    expected.to = QStringLiteral("Canada");
    expected.weight = chooser::rates::Weight::grams(30);
    expected.on = QDate::currentDate();
    // The shipped price depends on the day the test runs, so it is worked out from the same rows
    // the window should use. Only the household's price is fixed, and 0.99 is checked to show that
    // its own rates were really read.
    const chooser::rates::Postage postage =
        ownRates ? chooser::readRates(f.db.admin()).postage(expected) : shipped().postage(expected);
    QVERIFY2(postage.ok(), qPrintable(postage.error));
    if (ownRates)
        QCOMPARE(postage.price.toString(2), QStringLiteral("0.99"));

    QString shown;
    const auto done = testing::onLetterDialog([&](LetterDialog& d) {
        shown = d.lblPostage->text();
        // Enter accepts, from the field the user typed in last.
        d.spinWeight->setFocus();
        QTest::keyClick(d.spinWeight, Qt::Key_Return);
    });
    f.openLetter();
    QTRY_VERIFY(*done);
    const chooser::rates::RateTable rates = ownRates ? chooser::readRates(f.db.admin()) : shipped();
    QCOMPARE(shown, chooser::postageText(expected, postage,
                                         chooser::ratesAgeText(rates, QStringLiteral("Canada"),
                                                               QDate::currentDate())));
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), postage.price.toString());
    // Which rate that is, where the field is.
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->toolTip(), shown);
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->accessibleDescription(), shown);
    // After OK the focus has to be on the amount just filled in, ready to be changed or searched.
    QCOMPARE(controlOf(f.fm->focusWidget(), f.fm.get()), controls::spinPostageNeeded(*f.fm));

    // The database is as it was: no table made behind the user's back.
    QCOMPARE(chooser::hasPostageRates(f.db.admin()), ownRates);
    QCOMPARE(testing::stored(f.db), before);

    // Go searches the amount shown, and the field stays the user's.
    QVERIFY(f.active());
    QTest::keyClick(f.fm.get(), Qt::Key_G, Qt::AltModifier);
    // The expected lines come from a separate search for the same amount, since a price that moves
    // with the date rules out a written list.
    QTRY_COMPARE(f.lines(), testing::runSearch({.postage = postage.price.toDouble()}).lines());
    controls::spinPostageNeeded(*f.fm)->selectAll();
    QTest::keyClicks(controls::spinPostageNeeded(*f.fm), QStringLiteral("2.5"));
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), QStringLiteral("2.5"));
    // The description names the rate behind the amount. Once the user types 2.5 over it, it would
    // be untrue, so both the tooltip and the accessible text must go.
    QVERIFY(controls::spinPostageNeeded(*f.fm)->toolTip().isEmpty());
    QVERIFY(controls::spinPostageNeeded(*f.fm)->accessibleDescription().isEmpty());
    QTest::keyClick(controls::spinPostageNeeded(*f.fm), Qt::Key_Return);
    QCOMPARE(f.lines(), testing::runSearch({.postage = 2.5}).lines());
}

void TestLetter::escapeAndRefusalLeaveTheField() {
    Fixture f;
    f.ownRates();
    QVERIFY(f.open());
    bool stayedOpen = false;
    const auto done = testing::onLetterDialog([&](LetterDialog& d) {
        // 60 g is past the household's heaviest band: Enter does nothing.
        d.spinWeight->setFocus();
        d.spinWeight->selectAll();
        QTest::keyClicks(d.spinWeight, QStringLiteral("60"));
        QVERIFY(d.lblPostage->text().startsWith(u"No postage: "));
        QTest::keyClick(d.spinWeight, Qt::Key_Return);
        // Noted before Esc is sent, because after that the dialog is closed in either case and the
        // refused Enter could no longer be told from an accepted one.
        stayedOpen = d.isVisible();
        QTest::keyClick(d.spinWeight, Qt::Key_Escape);
    });
    f.openLetter();
    QTRY_VERIFY(*done);
    QVERIFY(stayedOpen);
    // 1.23 is what the field holds when the window opens; nothing in this test types into it.
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), QStringLiteral("1.23"));
    QVERIFY(controls::spinPostageNeeded(*f.fm)->toolTip().isEmpty());

    // A priced letter, then Esc: nothing changes either.
    const auto again =
        testing::onLetterDialog([](LetterDialog& d) { QTest::keyClick(d.cbTo, Qt::Key_Escape); });
    // This time the letter is left as the dialog states it, so it is Esc alone that must keep the
    // price out of the field.
    f.openLetter();
    QTRY_VERIFY(*again);
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), QStringLiteral("1.23"));
}

void TestLetter::weightAsPeopleWriteIt_data() {
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << 30.0 << "30";
    QTest::newRow("a tenth") << 45.5 << "45.5";
    QTest::newRow("thousandths") << 2.125 << "2.125";
    QTest::newRow("the least") << 0.001 << "0.001";
    // Guards the trimming of zeros: "500.000" must lose only those after the decimal point and
    // become "500", not "5".
    QTest::newRow("tens") << 500.0 << "500";
}

// The weight field shows a weight without the zeros its three decimals would
// add, and reads back what it shows.
void TestLetter::weightAsPeopleWriteIt() {
    QFETCH(double, weight);
    QFETCH(QString, shown);
    LetterDialog d(shipped(), QStringLiteral("Canada"), QDate(2025, 6, 1));
    d.spinWeight->setValue(weight);
    QCOMPARE(d.spinWeight->text(), shown);
    // A field that shows fewer digits than it stores must still read its own text back as the same
    // number, or an edit would alter the weight. The next check follows the weight into the
    // letter, whose text must have the same digits plus the unit.
    QCOMPARE(d.spinWeight->valueFromText(shown), weight);
    QCOMPARE(d.letter().weight.toString(), shown + QStringLiteral(" g"));
}

void TestLetter::enterInTheDestinationAnswersOk_data() {
    QTest::addColumn<QString>("typed"); // into the destination as the dialog opens
    QTest::addColumn<QString>("to");
    QTest::newRow("as it opens") << QString() << QStringLiteral("Canada");
    // The typed "u" replaces the selected "Canada" and is completed to "USA", so the completion
    // has to ignore case.
    QTest::newRow("completed") << QStringLiteral("u") << QStringLiteral("USA");
    QTest::newRow("another country") << QStringLiteral("Japan") << QStringLiteral("Japan");
}

// One Enter in the destination answers OK, as in every other field, also
// where the field shows a completion (its text selected) that the Enter takes.
void TestLetter::enterInTheDestinationAnswersOk() {
    QFETCH(QString, typed);
    QFETCH(QString, to);
    Fixture f;
    QVERIFY(f.open());
    QString stated;
    bool closedByTheKey = false;
    const auto done = testing::onLetterDialog([&](LetterDialog& d) {
        // Keys go where a real key goes: to the combo box, which hands them
        // to its line edit itself.
        QWidget* focus = QApplication::focusWidget();
        // If the focus were on the inner line edit, the keys would take another path than a user's
        // keys and the test would prove less. The selected text checked next is what lets typing
        // replace the default without deleting it first.
        QCOMPARE(focus, d.cbTo);
        QCOMPARE(d.cbTo->lineEdit()->selectedText(), QStringLiteral("Canada"));
        QTest::keyClicks(focus, typed);
        QTest::keyClick(focus, Qt::Key_Return);
        stated = d.letter().to;
        // The key's own turn of the event loop, no more.
        QCoreApplication::processEvents();
        // Read after a single turn of events, so a dialog that needed a second Enter is still
        // visible here and fails. The result is checked too, because a cancelled dialog would also
        // be hidden.
        closedByTheKey = !d.isVisible() && d.result() == QDialog::Accepted;
    });
    f.openLetter();
    QTRY_VERIFY(*done);
    QCOMPARE(stated, to);
    QVERIFY(closedByTheKey);
    chooser::rates::Letter letter;
    letter.to = to;
    letter.weight = chooser::rates::Weight::grams(30);
    // Matches the box's default in the dialog. It makes a difference only for the Canada row, as
    // there is no booklet rate abroad.
    letter.booklet = true;
    letter.on = QDate::currentDate();
    const chooser::rates::Postage postage = shipped().postage(letter);
    QVERIFY2(postage.ok(), qPrintable(postage.error));
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), postage.price.toString());
}

void TestLetter::buttonStaysOutOfTheStoredControls() {
    Fixture f;
    QVERIFY(f.open());
    QPushButton* letter = controls::btnLetter(*f.fm);
    QCOMPARE(letter->text(), QStringLiteral("&Letter…"));
    QCOMPARE(letter->font(), controls::btnUse(*f.fm)->font());
    // In the free space above the amount field, clear of every other control,
    // at the stored size and at the smallest.
    for (const QSize size : {f.fm->size(), QSize(1, 1)}) {
        f.fm->resize(size);
        // geometry() is relative to the parent, so rectangles can be compared only between
        // siblings. Nested widgets are left out for that reason.
        for (QWidget* w : f.fm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != letter && w->isVisible())
                QVERIFY2(!w->geometry().intersects(letter->geometry()),
                         qPrintable(w->objectName()));
        QVERIFY(f.fm->rect().contains(letter->geometry()));
    }
}

// ---- keyboard and assistive tools ---------------------------------------------

void TestLetter::tabReachesEveryControl_data() {
    // country is the index of the button in the window's country group, clicked before the dialog
    // opens. It decides which of the two check boxes is a stop on the way round.
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("box");
    QTest::newRow("Canada") << 0 << "ckbxBooklet";
    QTest::newRow("USA") << 1 << "ckbxNonmachinable";
}

void TestLetter::tabReachesEveryControl() {
    QFETCH(int, country);
    QFETCH(QString, box);
    Fixture f;
    QVERIFY(f.open());
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(country), Qt::LeftButton);
    QStringList reached;
    const auto done = testing::onLetterDialog([&](LetterDialog& d) {
        // The round ends at the first name seen twice. The limit of 12 is above the seven expected
        // stops and keeps a broken tab order from looping for ever.
        for (int i = 0; i < 12; ++i) {
            QWidget* at = controlOf(QApplication::focusWidget(), &d);
            if (!at)
                break;
            // OK and Cancel share one button box, so controlOf gives the same widget for both.
            // Taking the button's own name keeps them apart; otherwise the round would stop at
            // Cancel as a repeat.
            const QString name =
                at == d.buttons ? QApplication::focusWidget()->objectName() : at->objectName();
            if (reached.contains(name))
                break;
            reached << name;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    f.openLetter();
    QTRY_VERIFY(*done);
    QCOMPARE(reached, QStringList({"cbTo", "spinWeight", "cbUnit", "cbSize", box, "ok", "cancel"}));
}

void TestLetter::accessKeys() {
    Fixture f;
    QVERIFY(f.open());
    QStringList focused;
    QString single;
    const auto done = testing::onLetterDialog([&](LetterDialog& d) {
        for (const Qt::Key key : {Qt::Key_W, Qt::Key_Z, Qt::Key_T}) {
            QTest::keyClick(&d, key, Qt::AltModifier);
            const QWidget* at = controlOf(QApplication::focusWidget(), &d);
            focused << (at ? at->objectName() : QString());
        }
        // The booklet box's key gives the single-item rate.
        QTest::keyClick(&d, Qt::Key_B, Qt::AltModifier);
        // Qt answers a button's access key with an animated click, so the box may change a moment
        // after the key, and the label is read only once it has.
        QTRY_VERIFY(!d.ckbxBooklet->isChecked());
        single = d.lblPostage->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    f.openLetter();
    QTRY_VERIFY(*done);
    QCOMPARE(focused, QStringList({"spinWeight", "cbSize", "cbTo"}));
    // The booklet rate's line reads "Domestic letter, booklet, ...", so this text appears only for
    // the single-item rate. The price is left out because it depends on today's date.
    QVERIFY2(single.contains(u"Rate used: Domestic letter, up to 30 g: "), qPrintable(single));
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->toolTip(), single);
}

void TestLetter::namesForAssistiveTools() {
    Fixture f;
    QVERIFY(f.open());
    // With the USA chosen the nonmachinable box is the one on show, and it takes its place in the
    // list of controls below.
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(1), Qt::LeftButton);
    QAccessibleInterface* button =
        QAccessible::queryAccessibleInterface(controls::btnLetter(*f.fm));
    QVERIFY(button);
    // The spoken name is without the access key mark and the ellipsis of the visible "&Letter…".
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Letter"));
    QVERIFY(!button->text(QAccessible::Description).isEmpty());

    // What a screen reader says for each control: the label it is labelled
    // by (how the bridge names a combo box on this platform) and its own name.
    QStringList names;
    QString postage, postageName;
    const QString nonmachinable = QStringLiteral("nonmachinable");
    const auto done = testing::onLetterDialog([&](LetterDialog& d) {
        for (QWidget* w :
             QList<QWidget*>{d.cbTo, d.spinWeight, d.cbUnit, d.cbSize, d.ckbxNonmachinable}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            const auto labels = a->relations(QAccessible::Label);
            // relations() gives pairs of an interface and its relation, so first().first is the
            // label's interface. A control with no label, such as a check box, is heard by its own
            // name.
            names << (labels.isEmpty() ? a->text(QAccessible::Name)
                                       : labels.first().first->text(QAccessible::Name));
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
            QVERIFY2(!a->text(QAccessible::Description).isEmpty(), qPrintable(w->objectName()));
        }
        QAccessibleInterface* result = QAccessible::queryAccessibleInterface(d.lblPostage);
        // The label's name is the postage text itself, so a reader speaks the result, while the
        // fixed title goes into the description.
        postage = result->text(QAccessible::Name);
        postageName = result->text(QAccessible::Description);
        // Pressed as a screen reader presses it.
        QAccessibleInterface* ok =
            QAccessible::queryAccessibleInterface(d.buttons->button(QDialogButtonBox::Ok));
        ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    // Pressed the same way.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(*done);
    // The flag only says that the handler has run. The press on OK and the filling of the field
    // may come after that, so the field needs a wait of its own.
    QTRY_VERIFY(!controls::spinPostageNeeded(*f.fm)->toolTip().isEmpty());

    QCOMPARE(names, QStringList({"to", "weight", "unit", "size", nonmachinable}));
    QCOMPARE(postageName, QStringLiteral("the letter's postage"));
    QVERIFY2(postage.startsWith(u"Postage ") && postage.contains(u"from USA to USA"),
             qPrintable(postage));
    QCOMPARE(QAccessible::queryAccessibleInterface(controls::spinPostageNeeded(*f.fm))
                 ->text(QAccessible::Description),
             postage);
}

// ---- the shipped rates of a newer program -----------------------------------

void TestLetter::windowSaysWhatTheUpgradeAdded() {
    Fixture f;
    // The rows the program before this one shipped, with no record of origins.
    QList<chooser::rates::RateRow> older;
    const chooser::rates::RateTable all = shipped();
    for (const chooser::rates::RateRow& row : all.rows())
        if (row.country != u"Canada" || row.from.year() != 2024)
            older << row;
    QVERIFY(chooser::writeRates(f.db.admin(), older).isEmpty());
    // Dropping the column and the layout version makes the database look like one from the older
    // program. Both must happen before open(), which does the upgrade.
    f.db.exec(QStringLiteral("alter table PostageRates drop column Origin"));
    f.db.forgetLayoutVersion();
    QVERIFY(f.open());
    // The version is the last word of shippedOrigin(), so a new release needs no change here. The
    // count of 18 is fixed and must follow the shipped Canadian rows that start in 2024.
    const QString added =
        QStringLiteral("Added 18 postage rates shipped with Ombrix %1: Canada from 2024-05-06")
            .arg(chooser::shippedOrigin().section(u' ', -1));
    QCOMPARE(controls::dbgridStamps(*f.fm)->footnote(), added);
    // Equal counts show that the missing rows came back and that the ones already there were not
    // added twice.
    QCOMPARE(chooser::readRates(f.db.admin()).rows().size(), shipped().rows().size());
    // Once: the next window finds the rates up to date.
    f.fm.reset();
    QVERIFY(f.open());
    QCOMPARE(controls::dbgridStamps(*f.fm)->footnote(), QString());
}

// Supplies main() with a QApplication and runs the private slots. The moc output is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestLetter)
#include "tst_letter.moc"
