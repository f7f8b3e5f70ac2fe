// Scaling and placing a window: mulDiv's rounding, ScaleBy on controls placed
// by hand and by layouts, AutoScroll, and centring on the primary screen.
#include "error.h"
#include "scale_by.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

class TestScaling : public QObject {
    Q_OBJECT

private slots:
    void mulDiv_data();
    void mulDiv();
    void scaleBy_data();
    void scaleBy();
    void scaleByLeavesPlacedControls();
    void scaleByWithAutoScroll();
    void centring_data();
    void centring();
};

// --- Scaling a window --------------------------------------------------------

void TestScaling::mulDiv_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("expected");
    QTest::newRow("down") << 563 << 96 << 100 << 540;
    QTest::newRow("up") << 911 << 96 << 100 << 875;
    QTest::newRow("half away from zero") << 25 << 1 << 2 << 13;
    QTest::newRow("negative half away from zero") << -25 << 1 << 2 << -13;
    QTest::newRow("negative denominator") << 25 << 1 << -2 << -13;
    QTest::newRow("just under half") << 149 << 1 << 100 << 1;
    QTest::newRow("zero factor") << 563 << 0 << 100 << 0;
    QTest::newRow("no 32-bit overflow inside") << 2000000000 << 3 << 4 << 1500000000;
}

void TestScaling::mulDiv() {
    QFETCH(int, value);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, expected);
    QCOMPARE(platform::mulDiv(value, numerator, denominator), expected);
}

void TestScaling::scaleBy_data() {
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("button");  // at 782, 12, 119 x 61
    QTest::addColumn<QRect>("inner");   // at 25, -5, 10 x 15 inside a group box
    QTest::addColumn<int>("pixelFont"); // 13 pixels
    QTest::addColumn<int>("pointFont"); // 9 points
    // Edges are scaled, not widths: 782 + 119 = 901 -> 864.96 -> 865, so 114 wide.
    QTest::newRow("96/100") << 96 << 100 << QSize(875, 540) << QRect(751, 12, 114, 58)
                            << QRect(24, -5, 10, 15) << 12 << 9;
    QTest::newRow("halves") << 1 << 2 << QSize(456, 282) << QRect(391, 6, 60, 31)
                            << QRect(13, -3, 5, 8) << 7 << 5;
    QTest::newRow("to nothing") << 0 << 100 << QSize(0, 0) << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0)
                                << 1 << 1;
    QTest::newRow("growing") << 3 << 2 << QSize(1367, 845) << QRect(1173, 18, 179, 92)
                             << QRect(38, -8, 15, 23) << 20 << 14;
}

void TestScaling::scaleBy() {
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(QSize, client);
    QFETCH(QRect, button);
    QFETCH(QRect, inner);
    QFETCH(int, pixelFont);
    QFETCH(int, pointFont);

    QWidget window;
    window.resize(911, 563);
    QFont windowFont = window.font();
    windowFont.setPointSize(9);
    window.setFont(windowFont);
    auto* btn = new QPushButton(QStringLiteral("Go"), &window);
    btn->setGeometry(782, 12, 119, 61);
    QFont pixels(QStringLiteral("Arial"));
    pixels.setPixelSize(13);
    btn->setFont(pixels);
    auto* box = new QGroupBox(&window);
    box->setGeometry(21, 101, 328, 381);
    auto* label = new QLabel(QStringLiteral("inside"), box);
    label->setGeometry(25, -5, 10, 15);
    window.move(30, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect frameBefore = window.frameGeometry();
    const QMargins frame(window.geometry().left() - frameBefore.left(),
                         window.geometry().top() - frameBefore.top(),
                         frameBefore.right() - window.geometry().right(),
                         frameBefore.bottom() - window.geometry().bottom());

    platform::ScaleBy(&window, numerator, denominator);
    QCoreApplication::processEvents();

    QCOMPARE(window.size(), client);
    QCOMPARE(window.frameGeometry().topLeft(), frameBefore.topLeft());
    QCOMPARE(window.frameGeometry().size(), client.grownBy(frame));
    QCOMPARE(btn->geometry(), button);
    QCOMPARE(label->geometry(), inner);
    QCOMPARE(btn->font().pixelSize(), pixelFont);
    QCOMPARE(window.font().pointSize(), pointFont);
    // Controls that inherit their font follow the window's without being scaled twice.
    QCOMPARE(label->font().pointSize(), pointFont);
    QCOMPARE(box->font().pointSize(), pointFont);
}

void TestScaling::scaleByLeavesPlacedControls() {
    // Controls placed by a layout follow the layout, and the parts of a
    // compound widget follow their widget: scaling them as well would leave
    // them where no widget of the new size has them.
    QWidget window;
    window.resize(400, 300);
    auto* box = new QGroupBox(&window);
    box->setGeometry(10, 10, 200, 200);
    auto* layout = new QVBoxLayout(box);
    auto* inLayout = new QListWidget;
    layout->addWidget(inLayout);
    auto* spin = new QSpinBox(&window);
    spin->setGeometry(220, 10, 151, 41);
    auto* list = new QListWidget(&window);
    list->setGeometry(220, 60, 151, 151);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    platform::ScaleBy(&window, 1, 2);
    QCoreApplication::processEvents();

    QCOMPARE(box->geometry(), QRect(5, 5, 100, 100));
    QCOMPARE(inLayout->geometry(), layout->contentsRect());
    QCOMPARE(spin->geometry(), QRect(110, 5, 76, 21));
    QCOMPARE(list->geometry(), QRect(110, 30, 76, 76));

    // The same widgets made at the new size show where the parts belong.
    QWidget reference;
    reference.setFont(window.font());
    auto* spinAtSize = new QSpinBox(&reference);
    spinAtSize->setGeometry(spin->geometry());
    auto* listAtSize = new QListWidget(&reference);
    listAtSize->setGeometry(list->geometry());
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    const auto* edit = spin->findChild<QLineEdit*>();
    QVERIFY(edit);
    QCOMPARE(edit->geometry(), spinAtSize->findChild<QLineEdit*>()->geometry());
    QCOMPARE(list->viewport()->geometry(), listAtSize->viewport()->geometry());
}

void TestScaling::scaleByWithAutoScroll() {
    QWidget window;
    window.resize(400, 300);
    auto* btn = new QPushButton(&window);
    btn->setGeometry(100, 100, 50, 50);
    platform::setAutoScroll(&window, true);
    platform::ScaleBy(&window, 1, 2);
    QCOMPARE(window.size(), QSize(400, 300));
    QCOMPARE(btn->geometry(), QRect(50, 50, 25, 25));

    platform::setAutoScroll(&window, false);
    platform::ScaleBy(&window, 1, 2);
    QCOMPARE(window.size(), QSize(200, 150));

    QVERIFY_THROWS_EXCEPTION(platform::DivByZeroError, platform::ScaleBy(&window, 1, 0));
    QCOMPARE(window.size(), QSize(200, 150));
}

void TestScaling::centring_data() {
    QTest::addColumn<QSize>("client");
    QTest::newRow("main window") << QSize(911, 563);
    QTest::newRow("small") << QSize(101, 57);
    // Wider than the screen, with an odd overhang: left is negative and the
    // half pixel is dropped toward zero.
    QTest::newRow("wider than the screen") << QSize(2001, 57);
}

void TestScaling::centring() {
    QFETCH(QSize, client);
    QWidget window;
    window.resize(client);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Read back before events run: the test platform's window manager then
    // nudges a window that starts left of or above the screen into view.
    platform::centreOnPrimaryScreen(&window);

    // Half of what the screen has to spare, the half pixel dropped toward zero.
    const auto half = [](int spare) { return int(std::trunc(spare / 2.0)); };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect outer = window.frameGeometry();
    QCOMPARE(outer.left() - screen.left(), half(screen.width() - outer.width()));
    QCOMPARE(outer.top() - screen.top(), half(screen.height() - outer.height()));
}

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
