// The letter dialog as people run it: on a real X server with a window
// manager, which gives the dialog the keyboard when it opens and the window
// back when it closes. Stated by keyboard alone, its postage reaches the
// amount field and Go; and at every letter it shows, the dialog fits the
// screen with nothing cut off. The suite runs at scale 1 and at 1.5.
//
// scripts/test.sh starts the display and names it in OMBRIX_TEST_DISPLAY.
// Without it the suite skips and says why; under CI (CI=true) it fails.
#include "letter_dialog.h"
#include "letter_steps.h"
#include "main_window.h"
#include "main_window_controls.h"
#include "rate_store.h"
#include "search_run.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#ifdef OMBRIX_ACCESSIBILITY_BUS
#include "accessibility_bus.h"
#endif

#include <functional>
#include <memory>
#include <optional>

using chooser::LetterDialog;
using chooser::tfmOmbrix;

namespace {

QString firstLineOf(const QString& text) {
    return text.section(u'\n', 0, 0);
}

using testing::clipped;
using testing::rectText;

#ifdef OMBRIX_ACCESSIBILITY_BUS
using testing::BusReader;
using testing::SessionBus;
#endif

struct Fixture {
    testing::TestDatabase db;
    std::unique_ptr<tfmOmbrix> fm;

    Fixture() {
        db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 4);
        db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.10"), 9);
        db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 3);
        const chooser::rates::CsvResult rows = chooser::rates::readCsv(testing::kOwnRates);
        if (!rows.errors.isEmpty() || !chooser::writeRates(db.admin(), rows.rows).isEmpty())
            qWarning("the suite's rates are refused");
    }
    bool open() {
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
        return QTest::qWaitForWindowActive(fm.get());
    }
    // The window manager gives the window back once the dialog has gone.
    bool windowActiveAgain() {
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == fm.get(); }, 5000);
    }
};

} // namespace

class TestRealLetter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void letterByKeyboardReachesGo();
    void buttonShowsItsText();
    void dialogFitsAtEveryLetter_data();
    void dialogFitsAtEveryLetter();
    void controlsNamedOnTheAccessibilityBus();
};

void TestRealLetter::initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == u"xcb",
             qPrintable(QGuiApplication::platformName()));
    qInfo("scale %.2f", QGuiApplication::primaryScreen()->devicePixelRatio());
}

void TestRealLetter::letterByKeyboardReachesGo() {
    Fixture f;
    QVERIFY(f.open());
    QString stated;
    const auto done = testing::onLetterDialog(
        [&](LetterDialog& d) {
            QTest::keyClick(&d, Qt::Key_W, Qt::AltModifier);
            QWidget* weight = QApplication::focusWidget();
            QVERIFY(weight && (weight == d.spinWeight || d.spinWeight->isAncestorOf(weight)));
            QTest::keyClick(weight, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(weight, QStringLiteral("45"));
            stated = d.lblPostage->text();
            QTest::keyClick(weight, Qt::Key_Return);
        },
        testing::Activation::AwaitWindowManager);
    QTest::keyClick(f.fm.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY2(*done, "the letter dialog opened and had the keyboard");
    QCOMPARE(firstLineOf(stated), QStringLiteral("Postage 1.60 for a letter of 45 g from Canada to "
                                                 "Canada on %1")
                                      .arg(QDate::currentDate().toString(Qt::ISODate)));
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), QStringLiteral("1.6"));
    QVERIFY(f.windowActiveAgain());
    QCOMPARE(QApplication::focusWidget(), controls::spinPostageNeeded(*f.fm));
    // Enter in the field is Go, on the amount the letter needs.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(controls::lbxSolutions(*f.fm)->items(),
                 testing::runSearch({.postage = 1.6}).lines());

    // Esc leaves the field as it is.
    const auto again = testing::onLetterDialog(
        [](LetterDialog& d) {
            d.spinWeight->setValue(10);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        },
        testing::Activation::AwaitWindowManager);
    QTest::keyClick(f.fm.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(*again);
    QVERIFY(f.windowActiveAgain());
    QCOMPARE(controls::spinPostageNeeded(*f.fm)->text(), QStringLiteral("1.6"));

    // One Enter where the dialog opens, in the destination, answers OK, and
    // the next one is Go.
    const auto atOnce = testing::onLetterDialog(
        [](LetterDialog& d) {
            QCOMPARE(QApplication::focusWidget(), d.cbTo);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        },
        testing::Activation::AwaitWindowManager);
    QTest::keyClick(f.fm.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(*atOnce);
    QTRY_COMPARE(controls::spinPostageNeeded(*f.fm)->text(), QStringLiteral("0.99"));
    QVERIFY(f.windowActiveAgain());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(controls::lbxSolutions(*f.fm)->items(),
                 testing::runSearch({.postage = 0.99}).lines());
}

void TestRealLetter::buttonShowsItsText() {
    Fixture f;
    QVERIFY(f.open());
    QPushButton* button = controls::btnLetter(*f.fm);
    QVERIFY(button->isVisible());
    // Its caption fits inside the button's frame, as Use's does in its own.
    const int text = button->fontMetrics().horizontalAdvance(QStringLiteral("Letter…"));
    QVERIFY2(text + 8 <= button->width(),
             qPrintable(QStringLiteral("%1 of %2").arg(text).arg(button->width())));
    QCOMPARE(button->height(), controls::btnUse(*f.fm)->height());
}

void TestRealLetter::dialogFitsAtEveryLetter_data() {
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("weight");
    QTest::newRow("Canada, booklet") << 0 << "Canada" << 30.0;
    QTest::newRow("Canada, international") << 0 << "Federated States of Micronesia" << 30.0;
    QTest::newRow("Canada, refused") << 0 << "Canada" << 99999.999;
    QTest::newRow("USA, additional ounces") << 1 << "USA" << 3.5;
    QTest::newRow("USA, no rate to Canada") << 1 << "Canada" << 1.0;
}

void TestRealLetter::dialogFitsAtEveryLetter() {
    QFETCH(int, country);
    QFETCH(QString, to);
    QFETCH(double, weight);
    Fixture f;
    QVERIFY(f.open());
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(country), Qt::LeftButton);
    QStringList faults;
    QRect frame;
    const auto done = testing::onLetterDialog(
        [&](LetterDialog& d) {
            d.cbTo->setCurrentText(to);
            d.spinWeight->setValue(weight);
            // The layout's new size is a request the window manager grants later.
            QTest::qWait(300);
            QApplication::processEvents();
            frame = d.frameGeometry();
            if (!qEnvironmentVariableIsEmpty("OMBRIX_TEST_SHOTS"))
                d.grab().save(qEnvironmentVariable("OMBRIX_TEST_SHOTS") +
                              QStringLiteral("/letter-%1-%2.png")
                                  .arg(QGuiApplication::primaryScreen()->devicePixelRatio())
                                  .arg(QString::fromLatin1(QTest::currentDataTag())
                                           .replace(QRegularExpression(QStringLiteral("\\W+")),
                                                    QStringLiteral("-"))));
            for (QWidget* w : d.findChildren<QWidget*>())
                if (w->isVisibleTo(&d) && w->parentWidget() != nullptr &&
                    (w->parentWidget() == &d || w->parentWidget() == d.buttons))
                    if (const QString why = clipped(w, &d); !why.isEmpty())
                        faults << why;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        },
        testing::Activation::AwaitWindowManager);
    QTest::mouseClick(controls::btnLetter(*f.fm), Qt::LeftButton);
    QTRY_VERIFY2(*done, "the letter dialog opened and had the keyboard");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(screen.contains(frame),
             qPrintable(rectText(frame) + QStringLiteral(" on ") + rectText(screen)));
}

void TestRealLetter::controlsNamedOnTheAccessibilityBus() {
#ifndef OMBRIX_ACCESSIBILITY_BUS
    QSKIP("built without Qt's D-Bus module");
#else
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no session bus: dbus-daemon did not start");
    Fixture f;
    QVERIFY(f.open());
    QTest::mouseClick(controls::rgCountry(*f.fm)->button(1), Qt::LeftButton);
    BusReader reader;
    const auto done = testing::onLetterDialog(
        [&](LetterDialog& d) {
            reader.start();
            // This thread answers the reader's questions meanwhile.
            QVERIFY(QTest::qWaitFor([&] { return reader.isFinished(); }, 60000));
            QTest::keyClick(&d, Qt::Key_Escape);
        },
        testing::Activation::AwaitWindowManager);
    QTest::mouseClick(controls::btnLetter(*f.fm), Qt::LeftButton);
    QTRY_VERIFY2(*done, "the letter dialog opened and had the keyboard");
    reader.wait();
    if (!reader.why.isEmpty())
        QSKIP(qPrintable(reader.why));
    // The window's button and the dialog (by the words they show), and each
    // of the dialog's controls: by its own name, or (a combo box, whose name
    // is its value) by its label.
    for (const QString& expected :
         {QStringLiteral("Letter"), QStringLiteral("USA (to)"), QStringLiteral("weight (weight)"),
          QStringLiteral("oz (unit)"), QStringLiteral("standard (size)"),
          QStringLiteral("nonmachinable"), QStringLiteral("OK"), QStringLiteral("Cancel")})
        QVERIFY2(reader.spoken.contains(expected),
                 qPrintable(expected + QStringLiteral(" not in: ") +
                            reader.spoken.join(QStringLiteral(" | "))));
    QVERIFY2(!reader.spoken.contains(QStringLiteral("letter")),
             qPrintable(reader.spoken.join(QStringLiteral(" | "))));
    // The price is named by what it says.
    const QString price = QStringLiteral("Postage 0.78 for a letter of 1 oz from USA to USA on %1")
                              .arg(QDate::currentDate().toString(Qt::ISODate));
    QVERIFY2(std::any_of(reader.spoken.cbegin(), reader.spoken.cend(),
                         [&](const QString& name) { return name.startsWith(price); }),
             qPrintable(price + QStringLiteral(" not in: ") +
                        reader.spoken.join(QStringLiteral(" | "))));
#endif
}

int main(int argc, char** argv) {
    if (const std::optional<int> skipped = testing::useTestDisplay())
        return *skipped;
        // The accessibility bus the controls are read from, whether or not a
        // screen reader runs.
#ifdef OMBRIX_ACCESSIBILITY_BUS
    SessionBus session;
    if (!session.start())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
#endif
    QApplication app(argc, argv);
    TestRealLetter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_letter.moc"
