// The main window as people run it: on a real X server with a window manager,
// where resizes and moves are requests that the window manager applies later,
// the frame is the window manager's, and painting goes to a real screen. The
// suite runs once at scale 1 and once with QT_SCALE_FACTOR=1.5.
//
// scripts/test.sh starts the display (scripts/x-test-display.sh) and names it
// in OMBRIX_TEST_DISPLAY. Without it the suite skips and says why; under CI
// (CI=true) it fails instead.
#include "main_window.h"
#include "main_window_controls.h"
#include "test_database.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <memory>

using chooser::tfmOmbrix;

namespace {

void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2, QStringLiteral("half"));
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 3);
}

// The window system's frame, asked afresh (the widget's copy may lag behind).
QRect outer(const QWidget* w) {
    return w->geometry().marginsAdded(w->windowHandle()->frameMargins());
}

// The window's outer geometry each time a shrink step begins (that is, as the
// step before left it) and when it is closed.
class ShrinkLog : public QObject {
public:
    explicit ShrinkLog(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    QList<QRect> frames; // before each step
    QRect closedAt;
    bool eventFilter(QObject*, QEvent* e) override {
        // Each step asks for a new size: the program's own resize, where the
        // window manager's reports are spontaneous.
        if (e->type() == QEvent::Resize && !e->spontaneous()) {
            const QRect frame = outer(m_window);
            const QSize margins = frame.size() - m_window->size();
            frames << QRect(frame.topLeft(), static_cast<QResizeEvent*>(e)->oldSize() + margins);
        } else if (e->type() == QEvent::Close)
            closedAt = outer(m_window);
        return false;
    }

private:
    QWidget* m_window;
};

// The steps a window of this client height and frame takes at this rate, by
// the rule worked out apart from the code: (99 - rate) / 100 a step, rounded
// to the nearest pixel, until the outer height is under 100.
int expectedSteps(int clientHeight, int frameHeight, int rate) {
    int steps = 0;
    do {
        clientHeight = (2 * clientHeight * (99 - rate) + 100) / 200;
        ++steps;
    } while (clientHeight + frameHeight >= 100);
    return steps;
}

bool frameKnown(const QWidget* w) {
    return outer(w).height() > w->height();
}

// Whether a border is drawn along a line of device pixels: nearly all of them
// clearly darker than the window's face, on the line or on the one inside it
// (the edge of a control that starts between two device pixels may fall on
// either). The window's face, the lists' white and the grid's headers are not.
bool lineDrawn(const QImage& image, QPoint from, QPoint step, QPoint inward, int length,
               QColor face) {
    for (const QPoint offset : {QPoint(0, 0), inward}) {
        int dark = 0;
        for (int i = 0; i < length; ++i)
            if (QColor(image.pixel(from + offset + step * i)).lightness() < face.lightness() - 32)
                ++dark;
        if (dark > length * 9 / 10)
            return true;
    }
    return false;
}

struct Fixture {
    testing::TestDatabase db;
    std::unique_ptr<tfmOmbrix> fm;

    Fixture() { addStock(db); }
    // Shows the window and waits until the window manager has framed and placed it.
    bool open() {
        fm = std::make_unique<tfmOmbrix>();
        fm->show();
        if (!QTest::qWaitForWindowActive(fm.get())) {
            qWarning("the window did not become active");
            return false;
        }
        if (!QTest::qWaitFor([&] { return frameKnown(fm.get()); }, 5000)) {
            qWarning("the window got no frame");
            return false;
        }
        return true;
    }
};

} // namespace

class TestRealWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void firstShowingIsCentredByTheOuterSize();
    void closeButtonShrinksBelow100_data();
    void closeButtonShrinksBelow100();
    void windowThatCannotShrinkStillCloses();
    void bordersAreDrawn_data();
    void bordersAreDrawn();
};

void TestRealWindow::initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == u"xcb",
             qPrintable(QGuiApplication::platformName()));
    qInfo("screen %dx%d, scale %.2f, window manager %s",
          QGuiApplication::primaryScreen()->geometry().width(),
          QGuiApplication::primaryScreen()->geometry().height(),
          QGuiApplication::primaryScreen()->devicePixelRatio(), "openbox");
}

void TestRealWindow::firstShowingIsCentredByTheOuterSize() {
    Fixture f;
    QVERIFY(f.open());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The placement may follow the frame by one configure of the window manager.
    const auto centred = [&] {
        const QRect frame = outer(f.fm.get());
        // On a scaled screen the place goes through device pixels and may round by one.
        const int slack = QGuiApplication::primaryScreen()->devicePixelRatio() == 1.0 ? 0 : 1;
        return std::abs(frame.x() - (screen.width() - frame.width()) / 2) <= slack &&
               std::abs(frame.y() - (screen.height() - frame.height()) / 2) <= slack;
    };
    [[maybe_unused]] const bool settled = QTest::qWaitFor(centred, 3000);
    const QRect frame = outer(f.fm.get());
    QVERIFY2(frame.height() > f.fm->height(), "the window manager gives the window a frame");
    QVERIFY2(centred(), qPrintable(QStringLiteral("frame at %1,%2 size %3x%4 on %5x%6")
                                       .arg(frame.x())
                                       .arg(frame.y())
                                       .arg(frame.width())
                                       .arg(frame.height())
                                       .arg(screen.width())
                                       .arg(screen.height())));
}

void TestRealWindow::closeButtonShrinksBelow100_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("default rate, Alt+C") << 3 << true;
    QTest::newRow("default rate, click") << 3 << false;
    QTest::newRow("rate 1, click") << 1 << false;
    QTest::newRow("rate 20, Alt+C") << 20 << true;
}

void TestRealWindow::closeButtonShrinksBelow100() {
    QFETCH(int, rate);
    QFETCH(bool, byKey);
    Fixture f;
    QVERIFY(f.open());
    controls::btnClose(*f.fm)->SetShrinkRate(rate);
    const int frameHeight = outer(f.fm.get()).height() - f.fm->height();
    const int steps = expectedSteps(f.fm->height(), frameHeight, rate);
    ShrinkLog log(f.fm.get());

    if (byKey)
        QTest::keyClick(f.fm.get(), Qt::Key_C, Qt::AltModifier);
    else
        QTest::mouseClick(controls::btnClose(*f.fm), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !f.fm->isVisible(); }, 60000));

    // Closed at the first step that took it under 100 pixels, not before.
    QVERIFY2(log.closedAt.height() < 100, qPrintable(QString::number(log.closedAt.height())));
    for (int i = 1; i < int(log.frames.size()); ++i)
        QVERIFY2(log.frames[i].height() >= 100, qPrintable(QString::number(i)));
    // On a scaled screen each size goes through device pixels and back, which
    // may round a step's height by a pixel; at scale 1 the count is exact.
    if (QGuiApplication::primaryScreen()->devicePixelRatio() == 1.0)
        QCOMPARE(log.frames.size(), steps);
    else
        QVERIFY2(std::abs(int(log.frames.size()) - steps) <= steps / 8,
                 qPrintable(
                     QStringLiteral("%1 steps, %2 by the rule").arg(log.frames.size()).arg(steps)));
    // Every step made the window lower by its rate, and each left it centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QList<QRect> after = log.frames.mid(1);
    after << log.closedAt;
    for (int i = 0; i < int(after.size()); ++i) {
        const QRect& r = after[i];
        const int before = log.frames[i].height() - frameHeight;
        const int scaled = (2 * before * (99 - rate) + 100) / 200;
        QVERIFY2(r.height() < log.frames[i].height() &&
                     std::abs(r.height() - frameHeight - scaled) <= 1,
                 qPrintable(QStringLiteral("step %1: client height %2 to %3")
                                .arg(i + 1)
                                .arg(before)
                                .arg(r.height() - frameHeight)));
        QVERIFY2(std::abs(r.x() - (screen.width() - r.width()) / 2) <= 1 &&
                     std::abs(r.y() - (screen.height() - r.height()) / 2) <= 1,
                 qPrintable(QStringLiteral("step %1: %2,%3 %4x%5")
                                .arg(i + 1)
                                .arg(r.x())
                                .arg(r.y())
                                .arg(r.width())
                                .arg(r.height())));
    }
}

void TestRealWindow::windowThatCannotShrinkStillCloses() {
    Fixture f;
    QVERIFY(f.open());
    f.fm->setMinimumHeight(300);
    ShrinkLog log(f.fm.get());
    QTest::mouseClick(controls::btnClose(*f.fm), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !f.fm->isVisible(); }, 60000));
    // It shrank to its minimum, tried once more in vain, and closed.
    QCOMPARE(f.fm->height(), 300);
    QVERIFY(log.frames.size() > 1);
    QCOMPARE(log.frames.last().height(), log.closedAt.height());
}

void TestRealWindow::bordersAreDrawn_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("as shown") << QString();
    QTest::newRow("list scrolled, grid editing") << QStringLiteral("busy");
}

void TestRealWindow::bordersAreDrawn() {
    QFETCH(QString, state);
    Fixture f;
    QVERIFY(f.open());
    if (!state.isEmpty()) {
        // Lines wider and more than the list shows: both scroll bars, the last line in view.
        for (int i = 0; i < 200; ++i)
            controls::lbxSolutions(*f.fm)->add(QStringLiteral("line %1 ").arg(i).repeated(12));
        controls::lbxSolutions(*f.fm)->setItemIndex(199);
        controls::dbgridStamps(*f.fm)->setFocus();
        QTest::keyClick(controls::dbgridStamps(*f.fm), Qt::Key_7);
        QCOMPARE(f.fm->qStamps()->State(), platform::DataSetState::Edit);
    }
    QTest::qWait(200);
    QScreen* screen = QGuiApplication::primaryScreen();
    // What the X server shows, in device pixels.
    const QImage shot = screen->grabWindow(0).toImage();
    const double ratio = screen->devicePixelRatio();
    const QColor face = f.fm->palette().color(QPalette::Window);
    if (!qEnvironmentVariableIsEmpty("OMBRIX_TEST_SHOTS"))
        shot.save(qEnvironmentVariable("OMBRIX_TEST_SHOTS") +
                  QStringLiteral("/main-window-%1%2.png").arg(ratio).arg(state));

    for (QWidget* w : {static_cast<QWidget*>(controls::lbxSolutions(*f.fm)),
                       static_cast<QWidget*>(controls::dbgridStamps(*f.fm))}) {
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        const int left = int(std::floor(r.left() * ratio)), top = int(std::floor(r.top() * ratio));
        const int right = int(std::ceil((r.left() + r.width()) * ratio)) - 1;
        const int bottom = int(std::ceil((r.top() + r.height()) * ratio)) - 1;
        // Along each edge, short of the corners.
        const int width = right - left - 8, height = bottom - top - 8;
        const QString name = w->objectName();
        QVERIFY2(lineDrawn(shot, {left, top + 4}, {0, 1}, {1, 0}, height, face),
                 qPrintable(name + " left"));
        QVERIFY2(lineDrawn(shot, {left + 4, top}, {1, 0}, {0, 1}, width, face),
                 qPrintable(name + " top"));
        QVERIFY2(lineDrawn(shot, {right, top + 4}, {0, 1}, {-1, 0}, height, face),
                 qPrintable(name + " right"));
        QVERIFY2(lineDrawn(shot, {left + 4, bottom}, {1, 0}, {0, -1}, width, face),
                 qPrintable(name + " bottom"));
    }
}

int main(int argc, char** argv) {
    if (const std::optional<int> skipped = testing::useTestDisplay())
        return *skipped;
    QApplication app(argc, argv);
    TestRealWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_window.moc"
