// The shrinking close button: the steps a click takes, its properties and
// defaults, its errors and its glyph. Scaling a window has a suite of its own.
#include "close_button.h"
#include "error.h"
#include "error_reporting.h"
#include "scale_by.h"

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <memory>

using myutils::tMOXCloseBtn;

// Resources are registered from the global namespace only.
static void dropGlyphResource() {
    Q_CLEANUP_RESOURCE(close_button);
}
static void restoreGlyphResource() {
    Q_INIT_RESOURCE(close_button);
}

namespace {

// The shrink loop's rule, worked out independently of the code under test:
// each step multiplies the client area by (99 - rate) / 100, rounded to the
// nearest pixel with halves up (all values here are positive), and a size
// constraint holds the height at its minimum; the loop stops when the outer
// height (client plus frame) is under 100, or when a step did not lower it.
QList<QSize> expectedSteps(QSize client, int frameHeight, int rate, int minHeight = 0) {
    const auto scaled = [rate](int v) { return (2 * v * (99 - rate) + 100) / 200; };
    QList<QSize> steps;
    for (;;) {
        const QSize next(scaled(client.width()), std::max(minHeight, scaled(client.height())));
        steps << next;
        const bool lower = next.height() < client.height();
        client = next;
        if (client.height() + frameHeight < 100 || !lower)
            return steps;
    }
}

// Watches a window: the client sizes it takes, how often it is closed.
class WindowLog : public QObject {
public:
    explicit WindowLog(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    QList<QSize> sizes;
    int closes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            if (sizes.isEmpty() || sizes.last() != size)
                sizes << size;
        } else if (watched == m_window && event->type() == QEvent::Close) {
            ++closes;
        }
        return false;
    }

private:
    QWidget* m_window;
};

// A shown window of the main window's size with a close button on it.
struct ButtonWindow {
    explicit ButtonWindow(QSize client = QSize(911, 563)) : window(std::make_unique<QWidget>()) {
        window->resize(client);
        button = new tMOXCloseBtn(window.get());
        button->setGeometry(782, 12, 119, 61);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        log = std::make_unique<WindowLog>(window.get());
    }
    ButtonWindow(const ButtonWindow&) = delete;
    ButtonWindow& operator=(const ButtonWindow&) = delete;
    int frameHeight() const { return window->frameGeometry().height() - window->height(); }
    std::unique_ptr<QWidget> window;
    tMOXCloseBtn* button = nullptr;
    std::unique_ptr<WindowLog> log;
};

QPoint centredOnScreen(const QWidget* window) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = window->frameGeometry().size();
    return {screen.x() + (screen.width() - outer.width()) / 2,
            screen.y() + (screen.height() - outer.height()) / 2};
}

// A button with properties of its own, to see which ones ResetToDefaults
// assigns and in which order.
class RecordingButton : public tMOXCloseBtn {
    Q_OBJECT
    Q_CLASSINFO("default:beta", "7")
    Q_CLASSINFO("default:Alpha", "yes")
    Q_CLASSINFO("default:Gamma", "Right")
    Q_CLASSINFO("default:Caption", "none")
    Q_PROPERTY(int beta READ beta WRITE setBeta)
    Q_PROPERTY(bool Alpha READ alpha WRITE setAlpha)
    Q_PROPERTY(Side Gamma READ gamma WRITE setGamma)
    Q_PROPERTY(int delta READ delta WRITE setDelta)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    enum Side { Left, Right };
    Q_ENUM(Side)

    using tMOXCloseBtn::tMOXCloseBtn;
    QStringList writes;

    int beta() const { return m_beta; }
    void setBeta(int v) { writes << QStringLiteral("beta=%1").arg(v), m_beta = v; }
    bool alpha() const { return m_alpha; }
    void setAlpha(bool v) { writes << QStringLiteral("Alpha=%1").arg(v), m_alpha = v; }
    Side gamma() const { return m_gamma; }
    void setGamma(Side v) { writes << QStringLiteral("Gamma=%1").arg(v), m_gamma = v; }
    int delta() const { return m_delta; }
    void setDelta(int v) { writes << QStringLiteral("delta=%1").arg(v), m_delta = v; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& v) { writes << QStringLiteral("Caption=") + v, m_caption = v; }

private:
    int m_beta = 0;
    bool m_alpha = false;
    Side m_gamma = Left;
    int m_delta = 0;
    QString m_caption;
};

} // namespace

class TestCloseButton : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void construction();
    void resetToDefaults();
    void shrinkRate_data();
    void shrinkRate();
    void storedProperties_data();
    void storedProperties();

    void shrinkRule();
    void shrinkSteps_data();
    void shrinkSteps();
    void changesDuringShrink();
    void shrinkAwayOff();
    void beforeClose_data();
    void beforeClose();
    void ownerNotAWindow_data();
    void ownerNotAWindow();
    void windowThatCannotGetLow_data();
    void windowThatCannotGetLow();
    void secondClickDuringShrink();
    void windowDestroyedDuringShrink();
    void modalDialogIsCancelled();

    void glyphBitmap();
    void glyph();
    void missingGlyph();

private:
    QStringList m_errors;
};

void TestCloseButton::init() {
    m_errors.clear();
    platform::setErrorHandler([this](const platform::Error& e) { m_errors << e.message(); });
}

void TestCloseButton::cleanup() {
    platform::setErrorHandler({});
}

// --- Properties ----------------------------------------------------------------

void TestCloseButton::construction() {
    QWidget window;
    const tMOXCloseBtn btn(&window);
    QCOMPARE(btn.size(), QSize(97, 49));
    QCOMPARE(btn.text(), QStringLiteral("&Close"));
    QCOMPARE(btn.font().family(), QStringLiteral("Arial"));
    QCOMPARE(btn.font().pixelSize(), 12);
    QVERIFY(btn.font().bold());
    QVERIFY(btn.testAttribute(Qt::WA_SetFont));
    QCOMPARE(btn.ShrinkAway(), false);
    QCOMPARE(btn.ShrinkRate(), 3);
    QCOMPARE(btn.owner(), &window);
    QVERIFY(!btn.OnBeforeClose);
    // Made at run time and never read from a stored layout: no glyph.
    QVERIFY(btn.icon().isNull());
}

void TestCloseButton::resetToDefaults() {
    tMOXCloseBtn btn;
    btn.setShrinkAway(true);
    btn.SetShrinkRate(40);
    btn.ResetToDefaults();
    QCOMPARE(btn.ShrinkAway(), false);
    QCOMPARE(btn.ShrinkRate(), 3);

    // Ordinal properties with a declared default, by name with letter case
    // ignored, through their writers; a property without a declared default
    // and one that is not ordinal are left alone.
    RecordingButton rec;
    rec.writes.clear();
    rec.ResetToDefaults();
    QCOMPARE(rec.writes, QStringList({QStringLiteral("Alpha=1"), QStringLiteral("beta=7"),
                                      QStringLiteral("Gamma=1")}));
    QCOMPARE(rec.ShrinkRate(), 3);
}

void TestCloseButton::shrinkRate_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("expectedRate");
    QTest::addColumn<bool>("expectedShrinkAway");
    QTest::newRow("1") << 1 << 1 << true;
    QTest::newRow("50") << 50 << 50 << true;
    QTest::newRow("99") << 99 << 99 << true;
    QTest::newRow("0") << 0 << 20 << false;
    QTest::newRow("-5") << -5 << 20 << false;
    QTest::newRow("100") << 100 << 20 << false;
    QTest::newRow("1000") << 1000 << 20 << false;
}

void TestCloseButton::shrinkRate() {
    QFETCH(int, rate);
    QFETCH(int, expectedRate);
    QFETCH(bool, expectedShrinkAway);
    tMOXCloseBtn btn;
    btn.SetShrinkRate(20);
    btn.setShrinkAway(true);
    btn.SetShrinkRate(rate);
    QCOMPARE(btn.ShrinkRate(), expectedRate);
    QCOMPARE(btn.ShrinkAway(), expectedShrinkAway);
}

void TestCloseButton::storedProperties_data() {
    // Properties as a stored layout applies them, by name, in stored order.
    QTest::addColumn<QVariantList>("stored"); // name, value, name, value, ...
    QTest::addColumn<bool>("shrinkAway");
    QTest::addColumn<int>("rate");
    QTest::newRow("main window's button") << QVariantList{"ShrinkAway", true} << true << 3;
    QTest::newRow("own rate") << QVariantList{"ShrinkAway", true, "ShrinkRate", 10} << true << 10;
    QTest::newRow("out-of-range rate")
        << QVariantList{"ShrinkAway", true, "ShrinkRate", 1000} << false << 3;
}

void TestCloseButton::storedProperties() {
    QFETCH(QVariantList, stored);
    QFETCH(bool, shrinkAway);
    QFETCH(int, rate);
    tMOXCloseBtn btn;
    for (qsizetype i = 0; i + 1 < stored.size(); i += 2)
        QVERIFY(btn.setProperty(stored[i].toByteArray().constData(), stored[i + 1]));
    QCOMPARE(btn.property("ShrinkAway").toBool(), shrinkAway);
    QCOMPARE(btn.property("ShrinkRate").toInt(), rate);
}

// --- A click -------------------------------------------------------------------

void TestCloseButton::shrinkRule() {
    // The rule the step tests use gives the known numbers for a window of
    // 911 x 563 whose frame adds 40 to the height.
    const QList<QSize> rate3 = expectedSteps(QSize(911, 563), 40, 3);
    QCOMPARE(rate3.size(), 55);
    QList<int> heights;
    for (const QSize& s : rate3)
        heights << s.height();
    QCOMPARE(heights.first(5), QList<int>({540, 518, 497, 477, 458}));
    QCOMPARE(heights.last(4), QList<int>({67, 64, 61, 59}));
    QCOMPARE(expectedSteps(QSize(911, 563), 40, 1).size(), 115);
}

void TestCloseButton::shrinkSteps_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("rate");
    QTest::newRow("rate 3") << QSize(911, 563) << 3;
    QTest::newRow("rate 1") << QSize(911, 563) << 1;
    QTest::newRow("rate 99") << QSize(911, 563) << 99;
    QTest::newRow("already under 100") << QSize(300, 60) << 3;
}

void TestCloseButton::shrinkSteps() {
    QFETCH(QSize, client);
    QFETCH(int, rate);
    ButtonWindow w(client);
    if (QTest::currentTestFailed())
        return;
    w.button->setShrinkAway(true);
    w.button->SetShrinkRate(rate);
    platform::setAutoScroll(w.window.get(), true);

    w.button->click();

    const QList<QSize> expected = expectedSteps(client, w.frameHeight(), rate);
    QCOMPARE(w.log->sizes, expected);
    QCOMPARE(w.window->size(), expected.last());
    QCOMPARE(w.window->pos(), centredOnScreen(w.window.get()));
    QCOMPARE(w.log->closes, 1);
    QVERIFY(!w.window->isVisible());
    QVERIFY(!platform::autoScroll(w.window.get()));
    QVERIFY(m_errors.isEmpty());
    if (rate == 99) {
        // Everything went to nothing but the frame, fonts to the smallest size.
        QCOMPARE(w.button->geometry(), QRect(0, 0, 0, 0));
        QCOMPARE(w.button->font().pixelSize(), 1);
    }
}

void TestCloseButton::changesDuringShrink() {
    // A handler that runs between the steps changes the pace from the next step
    // on; switching ShrinkAway off does not stop the shrink under way.
    ButtonWindow w;
    w.button->setShrinkAway(true);
    w.button->OnBeforeClose = [&](QObject*) {
        QTimer::singleShot(0, w.button, [&] {
            w.button->SetShrinkRate(49);
            w.button->setShrinkAway(false);
        });
    };
    w.button->click();

    QList<QSize> expected = expectedSteps(QSize(911, 563), w.frameHeight(), 3).first(1);
    expected += expectedSteps(expected.last(), w.frameHeight(), 49);
    QCOMPARE(w.log->sizes, expected);
    QCOMPARE(w.log->closes, 1);
}

void TestCloseButton::shrinkAwayOff() {
    ButtonWindow w;
    platform::setAutoScroll(w.window.get(), true);
    int calls = 0;
    w.button->OnBeforeClose = [&](QObject*) { ++calls; };
    w.button->click();
    QCOMPARE(calls, 1);
    QVERIFY(!platform::autoScroll(w.window.get()));
    QCOMPARE(w.window->size(), QSize(911, 563));
    QVERIFY(w.log->sizes.isEmpty());
    QCOMPARE(w.log->closes, 1);
    QVERIFY(!w.window->isVisible());
}

void TestCloseButton::beforeClose_data() {
    QTest::addColumn<bool>("byClick");
    QTest::newRow("mouse click") << true;
    QTest::newRow("called with another sender") << false;
}

void TestCloseButton::beforeClose() {
    QFETCH(bool, byClick);
    ButtonWindow w;
    w.button->setShrinkAway(true);
    QObject other;
    QObject* seen = nullptr;
    QSize sizeSeen;
    bool visibleSeen = false;
    w.button->OnBeforeClose = [&](QObject* sender) {
        seen = sender;
        sizeSeen = w.window->size();
        visibleSeen = w.window->isVisible();
    };
    if (byClick)
        QTest::mouseClick(w.button, Qt::LeftButton);
    else
        w.button->CloseClick(&other);
    QCOMPARE(seen, byClick ? static_cast<QObject*>(w.button) : &other);
    QCOMPARE(sizeSeen, QSize(911, 563));
    QVERIFY(visibleSeen);
    QVERIFY(!w.window->isVisible());
}

void TestCloseButton::ownerNotAWindow_data() {
    QTest::addColumn<QString>("owner");
    QTest::newRow("plain object") << "object";
    QTest::newRow("control on the window") << "control";
    QTest::newRow("no owner") << "none";
}

void TestCloseButton::ownerNotAWindow() {
    QFETCH(QString, owner);
    ButtonWindow w;
    QObject object;
    auto* box = new QGroupBox(w.window.get());
    if (owner == QLatin1String("object"))
        w.button->setOwner(&object);
    else if (owner == QLatin1String("control"))
        w.button->setOwner(box);
    else
        w.button->setOwner(nullptr);
    w.button->setShrinkAway(true);
    platform::setAutoScroll(w.window.get(), true);
    int calls = 0;
    w.button->OnBeforeClose = [&](QObject*) { ++calls; };

    w.button->click();

    QCOMPARE(calls, 1);
    QCOMPARE(m_errors, QStringList{QStringLiteral("Invalid class typecast")});
    QCOMPARE(w.window->size(), QSize(911, 563));
    QVERIFY(w.window->isVisible());
    QCOMPARE(w.log->closes, 0);
    QVERIFY(platform::autoScroll(w.window.get()));
}

void TestCloseButton::windowThatCannotGetLow_data() {
    QTest::addColumn<int>("minimumHeight");
    QTest::addColumn<int>("rate");
    QTest::newRow("held at 150 pixels") << 150 << 3;
    QTest::newRow("held at 563 pixels") << 563 << 1;
}

void TestCloseButton::windowThatCannotGetLow() {
    QFETCH(int, minimumHeight);
    QFETCH(int, rate);
    ButtonWindow w;
    w.window->setMinimumHeight(minimumHeight);
    w.button->setShrinkAway(true);
    w.button->SetShrinkRate(rate);

    w.button->click();

    QCOMPARE(w.log->sizes, expectedSteps(QSize(911, 563), w.frameHeight(), rate, minimumHeight));
    QCOMPARE(w.window->height(), minimumHeight);
    QCOMPARE(w.log->closes, 1);
    QVERIFY(!w.window->isVisible());
}

void TestCloseButton::secondClickDuringShrink() {
    ButtonWindow w;
    w.button->setShrinkAway(true);
    int calls = 0;
    w.button->OnBeforeClose = [&](QObject*) {
        if (++calls == 1) // a second click waits in the queue while the first shrinks
            QTimer::singleShot(0, w.button, [&] { w.button->click(); });
    };
    w.button->click();
    QCOMPARE(calls, 1);
    QCOMPARE(w.log->closes, 1);
    QCOMPARE(w.log->sizes, expectedSteps(QSize(911, 563), w.frameHeight(), 3));
    QVERIFY(m_errors.isEmpty());

    // The button takes clicks again once a click is over.
    w.window->show();
    w.button->click();
    QCOMPARE(calls, 2);
}

void TestCloseButton::windowDestroyedDuringShrink() {
    ButtonWindow w;
    w.button->setShrinkAway(true);
    QPointer<QWidget> window = w.window.get();
    w.log.reset();
    w.button->OnBeforeClose = [&](QObject*) { QTimer::singleShot(0, [&] { w.window.reset(); }); };
    w.button->click();
    QVERIFY(window.isNull());
    QVERIFY(m_errors.isEmpty());
}

void TestCloseButton::modalDialogIsCancelled() {
    QDialog dialog;
    dialog.resize(300, 200);
    auto* btn = new tMOXCloseBtn(&dialog);
    btn->setShrinkAway(true);
    QTimer::singleShot(0, btn, [btn] { btn->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(dialog.frameGeometry().height() < 100);
}

// --- The glyph -------------------------------------------------------------------

void TestCloseButton::glyphBitmap() {
    QFile file(QStringLiteral(":/MYCLOSEBUTTON"));
    QVERIFY2(file.open(QIODevice::ReadOnly), "the glyph is compiled into the program");
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 630);
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };

    // The file header in front of the bitmap.
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(u32(2), 630u);
    QCOMPARE(u32(10), 14u + 40u + 64u);

    // The device-independent bitmap: 616 bytes from here.
    const int dib = 14;
    QCOMPARE(bytes.size() - dib, 616);
    QCOMPARE(u32(dib + 0), 40u); // header size
    QCOMPARE(i32(dib + 4), 32);  // width
    QCOMPARE(i32(dib + 8), 32);  // height, positive: bottom-up
    QCOMPARE(u16(dib + 12), 1);  // planes
    QCOMPARE(u16(dib + 14), 4);  // bits per pixel
    QCOMPARE(u32(dib + 16), 0u); // uncompressed
    QCOMPARE(u32(dib + 20), 512u);
    QVERIFY(u32(dib + 32) == 0 || u32(dib + 32) == 16); // colours used

    const QList<QRgb> standard = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) {
        const char* entry = bytes.constData() + dib + 40 + 4 * i; // blue, green, red, 0
        const QRgb colour = quint8(entry[2]) << 16 | quint8(entry[1]) << 8 | quint8(entry[0]);
        QCOMPARE(colour, standard[i]);
        QCOMPARE(entry[3], '\0');
    }

    // The picture uses the colours it shows: black, green, teal, grey, yellow,
    // aqua, white; the first stored pixel is the bottom-left one, white.
    const QByteArray pixels = bytes.mid(dib + 40 + 64);
    QCOMPARE(pixels.size(), 512);
    QSet<int> used;
    for (char byte : pixels) {
        used << (quint8(byte) >> 4) << (quint8(byte) & 0xF);
    }
    QCOMPARE(used, QSet<int>({0, 2, 6, 8, 11, 14, 15}));
    QCOMPARE(quint8(pixels[0]) >> 4, 15);
}

void TestCloseButton::glyph() {
    QWidget window;
    auto* btn = new tMOXCloseBtn(&window);
    QVERIFY(btn->icon().isNull());
    btn->Loaded();
    QVERIFY(!btn->icon().isNull());
    QCOMPARE(btn->iconSize(), QSize(32, 32));

    QImage bitmap;
    QVERIFY(bitmap.load(QStringLiteral(":/MYCLOSEBUTTON"), "BMP"));
    const QImage drawn =
        btn->icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(drawn.size(), QSize(32, 32));
    const QRgb background = bitmap.pixel(0, 31);
    QCOMPARE(background, qRgb(255, 255, 255));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb source = bitmap.pixel(x, y);
            const QRgb shown = drawn.pixel(x, y);
            if (source == background)
                QCOMPARE(qAlpha(shown), 0);
            else
                QCOMPARE(shown, source | 0xFF000000u);
        }
    }
}

void TestCloseButton::missingGlyph() {
    tMOXCloseBtn btn;
    btn.Loaded(); // the resource is there
    dropGlyphResource();
    try {
        btn.Loaded();
        restoreGlyphResource();
        QFAIL("Loaded without its resource did not fail");
    } catch (const platform::ResourceNotFoundError& e) {
        restoreGlyphResource();
        QCOMPARE(e.message(), QStringLiteral("Resource MYCLOSEBUTTON not found"));
    }
    btn.Loaded();
    QVERIFY(!btn.icon().isNull());
}

QTEST_MAIN(TestCloseButton)
#include "tst_close_button.moc"
