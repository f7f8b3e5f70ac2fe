// The window in the user's language as people run it, on a real X server
// with a window manager, at scale 1 and 1.5: in Canadian French each control
// keeps the stored layout's place and size, and its text fits in it without
// running into its neighbour's.
//
// scripts/test.sh starts the display and names it in OMBRIX_TEST_DISPLAY.
// Without it the suite skips and says why; under CI (CI=true) it fails.
#include "history_window.h"
#include "letter_steps.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "postage_rates.h"
#include "rate_store.h"
#include "shopping_window.h"
#include "spin_edit.h"
#include "stamp_use.h"
#include "stock_levels.h"
#include "test_database.h"
#include "translations.h"
#include "use_confirmation.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

using chooser::tfmOmbrix;

namespace {

using testing::rectText;

// The controls that show a text of their own: buttons, boxes and labels.
QList<QWidget*> textControls(QWidget* window) {
    // Unnamed widgets are left out, since textFaults reports a control by its object name.
    // isVisibleTo asks whether the control would show with the window, so a control on a hidden
    // page is not measured.
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window) &&
            (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) &&
            !w->objectName().isEmpty())
            controls << w;
    return controls;
}

// Window coordinates let controls with different parents be compared. mapTo needs window to be an
// ancestor of w.
QRect inWindow(const QWidget* w, const QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The text as it shows, without its access key's mark.
QString shownText(const QWidget* w) {
    // w must be a label or a button: for another kind the second cast gives null and is followed.
    // Callers check the kind first.
    QString text = qobject_cast<const QLabel*>(w) ? qobject_cast<const QLabel*>(w)->text()
                                                  : qobject_cast<const QAbstractButton*>(w)->text();
    // A doubled ampersand is a literal one, so it is set aside before the single marks go. "Save
    // && &Go" becomes "Save \x01 &Go", then "Save \x01 Go", then "Save & Go".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The width the control's text takes, and the width the control leaves it:
// its own width less what the style draws around the text (a box's
// indicator, a button's frame and margins and icon). The stored layout's
// heights are the same in every language and are not measured here.
std::pair<int, int> textRoom(const QWidget* w) {
    int needs = 0;
    // A text of several lines needs the width of its widest line, not the sum of them.
    for (const QString& line : shownText(w).split(u'\n'))
        needs = std::max(needs, w->fontMetrics().horizontalAdvance(line));
    const QStyle* style = w->style();
    int room = w->width();
    // Check boxes and radio buttons are abstract buttons too, so they must be tried before the
    // general button branch, or they would lose a button's frame instead of their indicator.
    if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
        room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    } else if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
        room -= style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // Margin and frame are taken off on both sides. With a margin of 6 and a frame of 2, a
        // button 80 wide leaves 80 - 2 * (6 + 2) = 64 for its text.
        room -= 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                     style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        if (!button->icon().isNull())
            room -= button->iconSize().width() + 4;
    } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
        // contentsRect() already leaves out the label's frame, but not its margin(), which is
        // taken off left and right here.
        room = label->contentsRect().width() - 2 * label->margin();
    }
    return {needs, room};
}

// What of the window's texts cannot show in the room its control has, or runs
// into another control's.
QStringList textFaults(QWidget* window) {
    QStringList faults;
    QList<QWidget*> controls = textControls(window);
    // A control with no text has nothing to cut short, and its empty area may lie under a
    // neighbour without harm, so it is dropped before both the width and the overlap checks.
    controls.removeIf([](const QWidget* w) { return shownText(w).isEmpty(); });
    for (QWidget* w : controls) {
        const auto* label = qobject_cast<const QLabel*>(w);
        // A wrapping label breaks its text to the width it has, so the question is whether the
        // lines then fit its height. The single-line width check below would report it wrongly,
        // hence the continue.
        if (label && label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                faults << QStringLiteral("%1 needs %2 of height, has %3")
                              .arg(w->objectName())
                              .arg(label->heightForWidth(label->width()))
                              .arg(label->height());
            continue;
        }
        const auto [needs, room] = textRoom(w);
        if (needs > room)
            faults << QStringLiteral("%1 (\"%2\") needs %3 pixels of width, has %4")
                          .arg(w->objectName(), shownText(w))
                          .arg(needs)
                          .arg(room);
    }
    // Starting j after i compares each pair once and never a control with itself.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            // A child lies inside its ancestor by nature, so that overlap is no fault.
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            // Controls that merely touch pass: one at x 10 and 20 wide covers pixels 10 to 29, so
            // a neighbour starting at 30 shares none with it.
            if (inWindow(a, window).intersects(inWindow(b, window)))
                faults << QStringLiteral("%1 at %2 runs into %3 at %4")
                              .arg(a->objectName(), rectText(inWindow(a, window)), b->objectName(),
                                   rectText(inWindow(b, window)));
        }
    return faults;
}

// A control as a fault names it: its name, or its kind and text.
QString controlName(const QWidget* w) {
    // Dialog controls may have no object name, so the class and shown text stand in, as in QLabel
    // "Country". The kind is checked before shownText, which takes only labels and buttons.
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w))
        name += QStringLiteral(" \"%1\"").arg(shownText(w));
    return name;
}

// What of a dialog's texts does not show whole: each visible control that
// shows a text or takes one (labels, buttons, boxes, fields) against the room
// it has, each heading of a table against its column, and any two controls
// that run into each other.
QStringList dialogFaults(QDialog* dialog) {
    QStringList faults;
    QList<QWidget*> controls;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Names starting with qt_ are those Qt gives its own inner widgets, such as a scroll
        // area's viewport.
        if (!w->isVisibleTo(dialog) || w->objectName().startsWith(u"qt_"))
            continue;
        // The parts of a box or a field (its line edit, its arrows) are the control's.
        if (qobject_cast<QComboBox*>(w->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            controls << w;
    }
    // Unlike textFaults, this keeps a button that has an icon but no text, since the icon can be
    // cut off or run into a neighbour too. Combo and spin boxes are kept whatever they hold; the
    // kind test keeps them away from shownText.
    controls.removeIf([](const QWidget* w) {
        return (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w)) &&
               shownText(w).isEmpty() &&
               !(qobject_cast<const QAbstractButton*>(w) &&
                 !qobject_cast<const QAbstractButton*>(w)->icon().isNull());
    });
    // An empty answer from clipped means no fault.
    for (QWidget* w : std::as_const(controls))
        if (QString why = testing::clipped(w, dialog); !why.isEmpty()) {
            // For an unnamed control the class name in the message is widened to class and text,
            // so that two unnamed labels can be told apart in the failure.
            if (w->objectName().isEmpty())
                why.replace(QString::fromLatin1(w->metaObject()->className()), controlName(w));
            faults << why;
        }
    for (const QTableWidget* table : dialog->findChildren<QTableWidget*>()) {
        const QHeaderView* header = table->horizontalHeader();
        for (int c = 0; c < table->columnCount(); ++c) {
            // A column without a heading item gives null here, and a hidden one has no width to
            // measure against; both are passed over.
            const QTableWidgetItem* item = table->horizontalHeaderItem(c);
            if (!item || header->isSectionHidden(c))
                continue;
            // The heading's text plus the style's header margin on both sides: a text of 60 with a
            // margin of 4 needs a section of at least 68.
            const int needs =
                header->fontMetrics().horizontalAdvance(item->text()) +
                2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            if (needs > header->sectionSize(c))
                faults << QStringLiteral("%1's heading \"%2\" needs %3 pixels of width, has %4")
                              .arg(controlName(table), item->text())
                              .arg(needs)
                              .arg(header->sectionSize(c));
        }
    }
    // The same pairwise check as in textFaults, with controlName in place of the object name
    // because controls here may be unnamed.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (inWindow(a, dialog).intersects(inWindow(b, dialog)))
                faults << QStringLiteral("%1 at %2 runs into %3 at %4")
                              .arg(controlName(a), rectText(inWindow(a, dialog)), controlName(b),
                                   rectText(inWindow(b, dialog)));
        }
    return faults;
}

// One test's world: database, language and main window. Members are destroyed in reverse order, so
// the window goes before the translations and the database it was opened with. The window is not
// built until open(), which lets a test use the database and language alone.
struct Fixture {
    testing::TestDatabase db;
    // A default-constructed QLocale is a copy of the current default. Being a member, it is taken
    // before the constructor's body changes that default, so the destructor can put it back.
    QLocale old;
    // Optional so that it is built in the constructor's body, after the default locale is set,
    // instead of during member initialisation.
    std::optional<platform::Translations> translations;
    std::unique_ptr<tfmOmbrix> fm;

    explicit Fixture(const QString& locale) {
        // The tests count on this 0.50 denomination: amountFollowsTheRegion reads it in the grid's
        // first cell, and useStatus makes 1.00 out of two of them.
        db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 4);
        const chooser::rates::CsvResult rows = chooser::rates::readCsv(testing::kOwnRates);
        // Rows are written only if the file parsed without errors. A refusal merely warns, so
        // tests that need no rate still run, while a missing price shows up in letterDialogFits.
        if (!rows.errors.isEmpty() || !chooser::writeRates(db.admin(), rows.rows).isEmpty())
            qWarning("the suite's rates are refused");
        // Locale and translations are both in place before open() builds the window, whose texts
        // and number formats are what the tests examine.
        QLocale::setDefault(QLocale(locale));
        translations.emplace(QStringLiteral("ombrix"), QLocale(locale));
    }
    ~Fixture() {
        // The window is closed while its locale is still the default; only then is the earlier one
        // restored for the next Fixture.
        fm.reset();
        QLocale::setDefault(old);
    }
    bool open() {
        // Showing is not enough for tests that type: the window must also be active to have the
        // keyboard. The result is false if that does not happen in time, so callers verify it
        // before going on.
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
        return QTest::qWaitForWindowActive(fm.get());
    }
    std::map<QString, QRect> geometry() const {
        // Keyed by object name, so that two runs of the window can be matched control by control.
        // open() must have been called, as fm is null until then.
        std::map<QString, QRect> places;
        for (QWidget* w : fm->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && w->isVisibleTo(fm.get()))
                places[w->objectName()] = inWindow(w, fm.get());
        return places;
    }
};

} // namespace

// Qt Test runs each test slot once per row of its _data slot. Each run builds its own Fixture, so
// stamps, uses and locale do not carry over from one row to the next.
class TestRealFrench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void textsFit_data();
    void textsFit();
    void letterDialogFits_data();
    void letterDialogFits();
    void amountFollowsTheRegion_data();
    void amountFollowsTheRegion();
    void dialogsFit_data();
    void dialogsFit();
    void useStatus_data();
    void useStatus();
};

void TestRealFrench::initTestCase() {
    // Other platforms, such as offscreen, have no window manager to activate and size windows. A
    // failure here keeps Qt Test from running the other slots.
    QVERIFY2(QGuiApplication::platformName() == u"xcb",
             qPrintable(QGuiApplication::platformName()));
    qInfo("scale %.2f", QGuiApplication::primaryScreen()->devicePixelRatio());
}

void TestRealFrench::textsFit_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("go");
    // English is compared with a second English window, which shows that the layout repeats from
    // one opening to the next before French is judged by it.
    QTest::newRow("en_CA") << "en_CA"
                           << "&Go";
    QTest::newRow("fr_CA") << "fr_CA"
                           << "&Trouver";
}

void TestRealFrench::textsFit() {
    QFETCH(QString, locale);
    QFETCH(QString, go);
    std::map<QString, QRect> english;
    {
        // The inner block ends this Fixture before the next begins, so the English translations
        // and locale are gone when the second window is built. Only the rectangles are kept.
        Fixture f(QStringLiteral("en_CA"));
        QVERIFY(f.open());
        english = f.geometry();
    }
    Fixture f(locale);
    QVERIFY(f.open());
    // Proves that the wanted language is really loaded. Without it, a window left in English would
    // pass the layout comparison below.
    QCOMPARE(controls::btnGo(*f.fm)->text(), go);
    // The variable names a folder that must exist already, as save() does not create it. The
    // picture is taken before the layout checks, so it is there to look at when they fail.
    if (!qEnvironmentVariableIsEmpty("OMBRIX_TEST_SHOTS"))
        f.fm->grab().save(qEnvironmentVariable("OMBRIX_TEST_SHOTS") +
                          QStringLiteral("/window-%1-%2.png")
                              .arg(locale)
                              .arg(QGuiApplication::primaryScreen()->devicePixelRatio()));
    // The stored layout is the same in every language; only the texts change.
    QStringList moved;
    // Only names found in both windows are compared. Moves are gathered first, so one failure
    // lists them all.
    for (const auto& [name, place] : f.geometry())
        if (const auto it = english.find(name);
            it != english.end() && it->second != place && !name.startsWith(u"qt_"))
            moved << QStringLiteral("%1 at %2, in English at %3")
                         .arg(name, rectText(place), rectText(it->second));
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(u'\n')));
    const QStringList faults = textFaults(f.fm.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestRealFrench::letterDialogFits_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("weight");
    QTest::addColumn<QString>("postage"); // its first line, the day left out
    // The strings are compared exactly, so a plain space where the window shows a no-break one
    // fails the row.
    const QString nbsp = QStringLiteral("\u00A0");
    // Rows end just before the date because the test appends today's, in ISO form, when it
    // compares.
    QTest::newRow("en_CA") << "en_CA" << 20.5
                           << "Postage 0.99 for a letter of 20.5 g from Canada to Canada on ";
    QTest::newRow("fr_CA, a price")
        << "fr_CA" << 20.5
        << QStringLiteral("Affranchissement de 0,99") + nbsp +
               QStringLiteral("$ pour une lettre de 20,5 g, origine") + nbsp +
               QStringLiteral(": Canada, destination") + nbsp + QStringLiteral(": Canada, le ");
    // An empty postage skips the price comparison; the row still checks the title and that the
    // texts fit.
    QTest::newRow("fr_CA, no rate") << "fr_CA" << 900.0 << QString();
}

// The letter dialog lays itself out: in French its texts take the room they
// need, and it stays on the screen.
void TestRealFrench::letterDialogFits() {
    QFETCH(QString, locale);
    QFETCH(double, weight);
    QFETCH(QString, postage);
    Fixture f(locale);
    QVERIFY(f.open());
    QStringList faults;
    QString title, shownPostage;
    // Set up before the click that opens the dialog. The callback only collects into the locals,
    // and the checks follow it: QVERIFY and QCOMPARE return from the function they stand in, which
    // inside the lambda would end the lambda and not the test.
    const auto done = testing::onLetterDialog(
        [&](chooser::LetterDialog& d) {
            d.spinWeight->setValue(weight);
            // Gives timers and layout set off by the new weight time to run before the texts are
            // read and measured.
            QTest::qWait(300);
            QApplication::processEvents();
            title = d.windowTitle();
            shownPostage = d.lblPostage->text().section(u'\n', 0, 0);
            // Only the dialog's own children and the buttons in its button box are measured;
            // deeper widgets, such as the line edit in a spin box, are parts of those.
            for (QWidget* w : d.findChildren<QWidget*>())
                if (w->isVisibleTo(&d) && w->parentWidget() != nullptr &&
                    (w->parentWidget() == &d || w->parentWidget() == d.buttons))
                    if (const QString why = testing::clipped(w, &d); !why.isEmpty())
                        faults << why;
            // Escape goes to whatever widget has the keyboard, so the dialog must be active by
            // now, which is why AwaitWindowManager is asked for.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        },
        testing::Activation::AwaitWindowManager);
    QTest::mouseClick(controls::btnLetter(*f.fm), Qt::LeftButton);
    QTRY_VERIFY2(*done, "the letter dialog opened and had the keyboard");
    QCOMPARE(title, locale.startsWith(u"fr") ? QStringLiteral("Lettre") : QStringLiteral("Letter"));
    // The price as the language writes money, the weight with its digits.
    if (!postage.isEmpty())
        QCOMPARE(shownPostage, postage + QDate::currentDate().toString(Qt::ISODate));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestRealFrench::amountFollowsTheRegion_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("denomination");
    QTest::addColumn<QString>("typedShown");
    QTest::newRow("en_CA") << "en_CA"
                           << "1.35"
                           << "0.85"
                           << "0.50"
                           << "0.85";
    QTest::newRow("fr_CA") << "fr_CA"
                           << "1,35"
                           << "0,85"
                           << "0,50"
                           << "0,85";
    // The point typed in French must be read as 0.85 and come back with a comma, in the amount's
    // value as in the grid.
    QTest::newRow("fr_CA takes a point too") << "fr_CA"
                                             << "1,35"
                                             << "0.85"
                                             << "0,50"
                                             << "0,85";
}

// The amount and the grid's denominations are shown and typed with the
// region's decimal separator.
void TestRealFrench::amountFollowsTheRegion() {
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, denomination);
    QFETCH(QString, typedShown);
    Fixture f(locale);
    QVERIFY(f.open());
    platform::SpinEdit* spin = controls::spinPostageNeeded(*f.fm);
    spin->setValue(1.35);
    auto* edit = spin->findChild<QLineEdit*>();
    QVERIFY(edit);
    QCOMPARE(edit->text(), shown);
    // Focus comes before the selection, and the selection before the keys: without it the typed
    // digits would be added to 1.35 instead of replacing it.
    spin->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    // The value is 0.85 in every row, however it was typed.
    QCOMPARE(spin->FloatValue(), 0.85);
    QAbstractItemModel* grid = controls::dbgridStamps(*f.fm)->model();
    QCOMPARE(grid->index(0, 0).data().toString(), denomination);
    // A denomination typed the region's way is stored as that amount.
    QVERIFY(grid->setData(grid->index(0, 0), typed, Qt::EditRole));
    // The edit is posted before the cell is read again, so the comparison is made on the row as
    // posted and not on one still being edited.
    f.fm->dataStamps()->dataSet()->Post();
    QCOMPARE(grid->index(0, 0).data().toString(), typedShown);
}

void TestRealFrench::dialogsFit_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title");
    // Two languages by three dialogs give six rows. The second column picks the dialog in
    // dialogsFit.
    for (const char* locale : {"en_CA", "fr_CA"}) {
        const bool french = QByteArray(locale).startsWith("fr");
        QTest::addRow("%s, History", locale)
            << locale << "history"
            << (french ? QStringLiteral("Historique des utilisations")
                       : QStringLiteral("History of uses"));
        QTest::addRow("%s, Levels", locale)
            << locale << "levels"
            << (french ? QStringLiteral("Niveaux du stock") : QStringLiteral("Stock levels"));
        QTest::addRow("%s, Shopping list", locale)
            << locale << "shopping"
            << (french ? QStringLiteral("Liste d’achats") : QStringLiteral("Shopping list"));
    }
}

// The History, Levels and Shopping list dialogs as the window opens them, on
// the screen with the window manager: in French every text shows whole in
// the room its control has, and no control runs into another.
void TestRealFrench::dialogsFit() {
    QFETCH(QString, locale);
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    // open() is not called, so f.fm stays null: the dialogs are built directly on the fixture's
    // database, in its language.
    Fixture f(locale);
    const platform::Currency half = platform::Currency::parse(QStringLiteral("0.50"));
    chooser::StampUse use;
    use.Country = QStringLiteral("Canada");
    use.Amount = platform::Currency::parse(QStringLiteral("1.00"));
    // Two stamps of 0.50 make up the 1.00 of the use. It is recorded before the dialogs are built
    // so that the history has an entry to show.
    use.Kinds = {{half, 2}};
    use.Line = QStringLiteral("2 stamps totalling $1.00: 2 x $0.50");
    use.Note = QStringLiteral("Invoice 3");
    chooser::useStamps(f.db.admin(), use);
    // The returned kind feeds the levels dialog, and the levels are stored before the shopping
    // lines are read from the same database.
    const chooser::StockKind kind =
        chooser::setLevels(f.db.admin(), QStringLiteral("Canada"), false, half, 3, 6);
    // Declared after f, so the dialog is destroyed before the database and translations.
    std::unique_ptr<QDialog> shown;
    if (dialog == u"history")
        shown = std::make_unique<chooser::tfmHistory>(
            f.db.admin(), [] {}, [] {});
    else if (dialog == u"levels")
        shown = std::make_unique<chooser::LevelsDialog>(
            kind, chooser::className(QStringLiteral("Canada"), false));
    else
        shown = std::make_unique<chooser::ShoppingListDialog>(chooser::householdShoppingLines(
            f.db.admin(), QStringLiteral("Canada"), false, QDateTime::currentDateTime()));
    // show() returns at once, where exec() would hold the test until the dialog closed. The short
    // wait after exposure lets the window manager's sizing and the layout settle before anything
    // is measured.
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    QTest::qWait(100);
    QCOMPARE(shown->windowTitle(), title);
    if (!qEnvironmentVariableIsEmpty("OMBRIX_TEST_SHOTS"))
        shown->grab().save(qEnvironmentVariable("OMBRIX_TEST_SHOTS") +
                           QStringLiteral("/%1-%2-%3.png")
                               .arg(dialog, locale)
                               .arg(QGuiApplication::primaryScreen()->devicePixelRatio()));
    const QStringList faults = dialogFaults(shown.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestRealFrench::useStatus_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("status");
    const QString nbsp = QStringLiteral("\u00A0");
    QTest::newRow("en_CA") << "en_CA"
                           << "1.00"
                           << "Used 2 stamps ($1.00). Undo: Ctrl+Z";
    // The amount is typed with a comma and must come back with one; two stamps of 0,50 give the
    // count and the 1,00.
    QTest::newRow("fr_CA") << "fr_CA"
                           << "1,00"
                           << QStringLiteral("Utilisé") + nbsp +
                                  QStringLiteral(": 2 timbres (1,00") + nbsp +
                                  QStringLiteral("$). Annuler") + nbsp + QStringLiteral(": Ctrl+Z");
}

// What the window says under its list once a combination is used: the count
// phrase of the user's language, its money.
void TestRealFrench::useStatus() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, status);
    Fixture f(locale);
    QVERIFY(f.open());
    controls::spinPostageNeeded(*f.fm)->setFocus();
    // Selecting all makes the typed amount replace what the field holds.
    controls::spinPostageNeeded(*f.fm)->selectAll();
    QTest::keyClicks(controls::spinPostageNeeded(*f.fm), typed);
    QTest::keyClick(controls::spinPostageNeeded(*f.fm), Qt::Key_Return);
    // The button is polled, since its becoming enabled is the sign that there is a combination to
    // use; a click on a disabled button does nothing.
    QTRY_VERIFY(controls::btnUse(*f.fm)->isEnabled());
    const chooser::UseConfirmHandler old = chooser::setUseConfirmHandler(
        [](const QString&, const QStringList&) { return std::optional<QString>(QString()); });
    controls::btnUse(*f.fm)->click();
    chooser::setUseConfirmHandler(old);
    // note() and the label's text are compared separately, because the label could hold a
    // shortened form while note() still gives the full one.
    QCOMPARE(controls::lbxSolutions(*f.fm)->note(), status);
    // Whole under the list, not cut short to its width.
    const auto* shown = controls::lbxSolutions(*f.fm)->findChild<QLabel*>(QStringLiteral("note"));
    QVERIFY(shown);
    QCOMPARE(shown->text(), status);
}

// The display is chosen before QApplication is constructed, as that is when Qt connects to it. A
// value from useTestDisplay is the exit code to end with, without running a test.
int main(int argc, char** argv) {
    if (const std::optional<int> skipped = testing::useTestDisplay())
        return *skipped;
    QApplication app(argc, argv);
    TestRealFrench test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_french.moc"
