// The main window reached without the mouse: through the actions and values
// that assistive tools (screen readers, voice control) call, and through the
// keyboard (Enter in the amount field, access keys, typing after insert). A
// change made either way acts as the same change made with the mouse.
#include "dataset.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "postage_search.h"
#include "search_run.h"
#include "test_database.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using chooser::tfmOmbrix;
using Nav = platform::DBNavigator::Button;

namespace {

void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.92"), 5);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 3);
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.24"), 2);
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.10"), 9);
}

QAccessibleActionInterface* actionsOf(QObject* o) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->actionInterface() : nullptr;
}

struct Fixture {
    testing::TestDatabase db;
    std::unique_ptr<tfmOmbrix> fm;
    int refreshes = 0; // times the grid's list was opened

    Fixture() { addStock(db); }
    bool open() {
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
        if (!QTest::qWaitForWindowActive(fm.get()))
            return false;
        QObject::connect(fm->qStamps(), &platform::DataSet::stateChanged, [this] {
            if (fm->qStamps()->State() == platform::DataSetState::Browse)
                ++refreshes;
        });
        return true;
    }
    QStringList lines() const { return controls::lbxSolutions(*fm)->items(); }
    // The grid's rows as "denomination:on hand".
    QStringList gridRows() const {
        QStringList out;
        const QAbstractItemModel* m = controls::dbgridStamps(*fm)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString() + u':' + m->index(r, 1).data().toString();
        return out;
    }
    // The control the focus is in: the focused widget or the window's child holding it.
    QWidget* focusedControl() const {
        QWidget* w = QApplication::focusWidget();
        while (w && w->parentWidget() != fm.get())
            w = w->parentWidget();
        return w;
    }
};

} // namespace

class TestWindowAccess : public QObject {
    Q_OBJECT
private slots:
    void toggleActionActsAsClick_data();
    void toggleActionActsAsClick();
    void amountFieldValueForAssistiveTools();

    void enterInAmountFieldRunsGo_data();
    void enterInAmountFieldRunsGo();
    void accessKeys();
    void typingAfterInsertLandsInTheNewRow();
    void rowIndicatorKeepsItsWidth();
};

void TestWindowAccess::toggleActionActsAsClick_data() {
    QTest::addColumn<bool>("toggleUsa");
    QTest::addColumn<bool>("toggleDeductible");
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("deductible");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("USA") << true << false << "USA" << false << 1;
    QTest::newRow("deductible") << false << true << "Canada" << true << 1;
    QTest::newRow("USA and deductible") << true << true << "USA" << true << 2;
}

void TestWindowAccess::toggleActionActsAsClick() {
    QFETCH(bool, toggleUsa);
    QFETCH(bool, toggleDeductible);
    QFETCH(QString, country);
    QFETCH(bool, deductible);
    QFETCH(int, refreshes);
    Fixture f;
    QVERIFY(f.open());
    const QString toggle = QAccessibleActionInterface::toggleAction();

    // The selected country toggled again is no change, as a click on it is none.
    QAccessibleActionInterface* canada = actionsOf(controls::rgCountry(*f.fm)->button(0));
    QVERIFY(canada && canada->actionNames().contains(toggle));
    canada->doAction(toggle);
    QCOMPARE(f.refreshes, 0);

    if (toggleUsa)
        actionsOf(controls::rgCountry(*f.fm)->button(1))->doAction(toggle);
    if (toggleDeductible) {
        QAccessibleActionInterface* box = actionsOf(controls::ckbxDeductible(*f.fm));
        QVERIFY(box && box->actionNames().contains(toggle));
        box->doAction(toggle);
    }
    QCOMPARE(f.fm->Country(), country);
    QCOMPARE(controls::ckbxDeductible(*f.fm)->isChecked(), deductible);
    QCOMPARE(f.refreshes, refreshes);

    // The grid shows the new class, as after clicks.
    Fixture byMouse;
    QVERIFY(byMouse.open());
    if (toggleUsa)
        QTest::mouseClick(controls::rgCountry(*byMouse.fm)->button(1), Qt::LeftButton);
    if (toggleDeductible)
        QTest::mouseClick(controls::ckbxDeductible(*byMouse.fm), Qt::LeftButton);
    QCOMPARE(f.gridRows(), byMouse.gridRows());

    // Go pressed through the same interface searches the class shown.
    QAccessibleActionInterface* go = actionsOf(controls::btnGo(*f.fm));
    QVERIFY(go);
    go->doAction(QAccessibleActionInterface::pressAction());
    const QStringList expected =
        testing::runSearch({.postage = 1.23, .country = country, .deductible = deductible}).lines();
    QVERIFY(!expected.isEmpty());
    QTRY_COMPARE(f.lines(), expected);
    QTest::mouseClick(controls::btnGo(*byMouse.fm), Qt::LeftButton);
    QCOMPARE(byMouse.lines(), expected);
}

void TestWindowAccess::amountFieldValueForAssistiveTools() {
    Fixture f;
    QVERIFY(f.open());
    QAccessibleInterface* field =
        QAccessible::queryAccessibleInterface(controls::spinPostageNeeded(*f.fm));
    QVERIFY(field);
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("postage needed"));
    QAccessibleValueInterface* value = field->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toDouble(), 1.23);
    QCOMPARE(value->minimumValue().toDouble(), 0.01);
    QCOMPARE(value->maximumValue().toDouble(), 100.0);
    QCOMPARE(value->minimumStepSize().toDouble(), 0.01);

    // A value set from outside is held to the bounds, as a step is.
    value->setCurrentValue(250.0);
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), QStringLiteral("100"));
    value->setCurrentValue(2.5);
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), QStringLiteral("2.5"));
    QCOMPARE(value->currentValue().toDouble(), 2.5);
}

void TestWindowAccess::enterInAmountFieldRunsGo_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("searched");
    QTest::newRow("Return") << "1" << Qt::Key_Return << "1" << 1.0;
    QTest::newRow("keypad Enter") << "0.75" << Qt::Key_Enter << "0.75" << 0.75;
    QTest::newRow("above the bound") << "250" << Qt::Key_Return << "100" << 100.0;
}

void TestWindowAccess::enterInAmountFieldRunsGo() {
    QFETCH(QString, typed);
    QFETCH(Qt::Key, key);
    QFETCH(QString, shown);
    QFETCH(double, searched);
    Fixture f;
    QVERIFY(f.open());
    controls::spinPostageNeeded(*f.fm)->setFocus();
    controls::spinPostageNeeded(*f.fm)->selectAll();
    QTest::keyClick(controls::spinPostageNeeded(*f.fm), Qt::Key_Backspace);
    QTest::keyClicks(controls::spinPostageNeeded(*f.fm), typed);
    QTest::keyClick(controls::spinPostageNeeded(*f.fm), key);
    // Brought into the bounds before the search read it, as a click on Go does.
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), shown);
    QCOMPARE(f.lines(), testing::runSearch({.postage = searched}).lines());
    QCOMPARE(f.focusedControl(), controls::spinPostageNeeded(*f.fm));
}

void TestWindowAccess::accessKeys() {
    Fixture f;
    QVERIFY(f.open());
    // Shown in the captions.
    QCOMPARE(controls::btnGo(*f.fm)->text(), QStringLiteral("&Go"));
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->label()->text(),
             QStringLiteral("&postage needed"));

    QTest::keyClick(f.fm.get(), Qt::Key_P, Qt::AltModifier);
    QCOMPARE(f.focusedControl(), controls::spinPostageNeeded(*f.fm));
    QTest::keyClick(f.fm.get(), Qt::Key_G, Qt::AltModifier);
    QTRY_COMPARE(f.lines(), testing::runSearch({.postage = 1.23}).lines());
}

void TestWindowAccess::typingAfterInsertLandsInTheNewRow() {
    Fixture f;
    QVERIFY(f.open());
    QTest::mouseClick(controls::navStamps(*f.fm)->button(Nav::Insert), Qt::LeftButton);
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Insert);
    QCOMPARE(f.focusedControl(), controls::dbgridStamps(*f.fm));
    const QModelIndex current = controls::dbgridStamps(*f.fm)->currentIndex();
    QCOMPARE(current.row(), f.fm->qStamps()->currentIndex());
    QCOMPARE(current.column(), 0);

    QTest::keyClicks(controls::dbgridStamps(*f.fm), QStringLiteral("0"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(".30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::mouseClick(controls::navStamps(*f.fm)->button(Nav::Post), Qt::LeftButton);
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Browse);
    QCOMPARE(f.db.countRows(QStringLiteral("Country = 'Canada' and OnHand = 7")), 1);
}

void TestWindowAccess::rowIndicatorKeepsItsWidth() {
    Fixture f;
    QVERIFY(f.open());
    QHeaderView* indicator = controls::dbgridStamps(*f.fm)->verticalHeader();
    const auto place = [&] {
        return QList<int>{
            indicator->width(),
            controls::dbgridStamps(*f.fm)->viewport()->mapTo(f.fm.get(), QPoint(0, 0)).x()};
    };
    const QList<int> browsing = place();

    controls::dbgridStamps(*f.fm)->setFocus();
    controls::dbgridStamps(*f.fm)->setCurrentIndex(
        controls::dbgridStamps(*f.fm)->model()->index(0, 1));
    QTest::keyClicks(controls::dbgridStamps(*f.fm), QStringLiteral("5"));
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Edit);
    QCoreApplication::processEvents();
    QCOMPARE(place(), browsing);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::mouseClick(controls::navStamps(*f.fm)->button(Nav::Cancel), Qt::LeftButton);
    QTest::mouseClick(controls::navStamps(*f.fm)->button(Nav::Insert), Qt::LeftButton);
    QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Insert);
    QCoreApplication::processEvents();
    QCOMPARE(place(), browsing);
}

QTEST_MAIN(TestWindowAccess)
#include "tst_window_access.moc"
