// A long search in the main window as people run it, on a real X server with
// a window manager: the window keeps answering the window manager's ping
// while the search runs, and Esc, Stop's access key, the window's close box
// and the close button's access key stop it at the next statement, with the
// lines so far in the list and the search's copy dropped.
//
// The search runs in the test's own thread, inside the click on Go, as the
// user's does; a second thread with an X connection of its own plays the
// window manager and the keyboard meanwhile: it sends the ping and waits for
// the answer, then the key or the close request.
#include "main_window.h"
#include "main_window_controls.h"
#include "postage_search.h"
#include "test_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

using chooser::tfmOmbrix;

namespace {

// Twenty kinds of 1 to 20 cents, 5 of each, asked for 100.00: the stock is
// worth less, so no combination ever completes and the verbose search would
// walk 6^20 counts.
void addEndlessStock(testing::TestDatabase& db) {
    for (int cents = 1; cents <= 20; ++cents)
        db.addStamp(QStringLiteral("Canada"), false,
                    QStringLiteral("0.%1").arg(cents, 2, 10, QLatin1Char('0')), 5);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, first, std::uint8_t(count)), nullptr);
    xcb_keycode_t found = 0;
    if (r) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        for (int i = 0; i < count && !found; ++i)
            for (int j = 0; j < r->keysyms_per_keycode; ++j)
                if (syms[i * r->keysyms_per_keycode + j] == keysym) {
                    found = xcb_keycode_t(first + i);
                    break;
                }
        std::free(r);
    }
    return found;
}

// What the second thread does to the window while the search runs.
enum class Act { Escape, AltS, CloseBox, AltC, TabThenEscape };

class WindowManagerThread : public QThread {
public:
    WindowManagerThread(QByteArray display, xcb_window_t window, Act act)
        : m_display(std::move(display)), m_window(window), m_act(act) {}

    std::atomic<qint64> pingAnsweredMs{-1};
    std::atomic<bool> acted{false};
    std::atomic<bool> searchEnded{false};
    std::atomic<int> sent{0};
    QString failure;

protected:
    void run() override {
        xcb_connection_t* c = xcb_connect(m_display.constData(), nullptr);
        if (xcb_connection_has_error(c)) {
            failure = QStringLiteral("no X connection");
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // The answer to a ping goes to the root window, to those who listen
        // there (the toolkit sends it for structure notify or substructure redirect).
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
        const xcb_atom_t ping = atom(c, "_NET_WM_PING");
        const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
        xcb_flush(c);

        // Well into the search first.
        QThread::msleep(800);
        // 12345: a timestamp the answer carries back.
        sendProtocol(c, protocols, ping, 12345, m_window);
        xcb_flush(c);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && pingAnsweredMs < 0) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                QThread::msleep(2);
                continue;
            }
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == protocols && m->data.data32[0] == ping &&
                    m->data.data32[1] == 12345 && m->data.data32[2] == m_window)
                    pingAnsweredMs = clock.elapsed();
            }
            std::free(e);
        }

        // A key sent to a window now and then does not reach it on Xvfb: sent
        // again until the search has ended, a few times at most.
        for (int tries = 0; tries < 8 && !searchEnded; ++tries) {
            act(c, root, protocols, deleteWindow);
            ++sent;
            for (int i = 0; i < 50 && !searchEnded; ++i)
                QThread::msleep(20);
        }
        acted = true;
        xcb_disconnect(c);
    }

private:
    void act(xcb_connection_t* c, xcb_window_t root, xcb_atom_t protocols,
             xcb_atom_t deleteWindow) {
        switch (m_act) {
        case Act::Escape:
            key(c, root, keycodeOf(c, 0xff1b), 0);
            break;
        case Act::AltS:
            key(c, root, keycodeOf(c, 's'), XCB_MOD_MASK_1);
            break;
        case Act::AltC:
            key(c, root, keycodeOf(c, 'c'), XCB_MOD_MASK_1);
            break;
        case Act::TabThenEscape:
            key(c, root, keycodeOf(c, 0xff09), 0);
            key(c, root, keycodeOf(c, 0xff1b), 0);
            break;
        case Act::CloseBox:
            // What the window manager sends when its close button is clicked.
            sendProtocol(c, protocols, deleteWindow, XCB_CURRENT_TIME);
            break;
        }
        xcb_flush(c);
    }

    // A WM_PROTOCOLS message to the window, as the window manager sends one.
    void sendProtocol(xcb_connection_t* c, xcb_atom_t protocols, xcb_atom_t which,
                      std::uint32_t time, std::uint32_t detail = 0) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = protocols;
        message.data.data32[0] = which;
        message.data.data32[1] = time;
        message.data.data32[2] = detail;
        xcb_send_event(c, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
    }

    void key(xcb_connection_t* c, xcb_window_t root, xcb_keycode_t code, std::uint16_t state) {
        for (const std::uint8_t type :
             {std::uint8_t(XCB_KEY_PRESS), std::uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t k{};
            k.response_type = type;
            k.detail = code;
            k.time = XCB_CURRENT_TIME;
            k.root = root;
            k.event = m_window;
            k.state = state;
            k.same_screen = 1;
            xcb_send_event(c, 0, m_window,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                                 : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&k));
        }
    }

    QByteArray m_display;
    xcb_window_t m_window;
    Act m_act;
};

// The same search without a window, stopped once it has shown `lines` lines.
class StopAfter : public chooser::HeadlessHost {
public:
    explicit StopAfter(qsizetype lines) : m_lines(lines) {}
    bool StopRequested() override { return lines.size() >= m_lines; }

private:
    qsizetype m_lines;
};

} // namespace

class TestRealSearch : public QObject {
    Q_OBJECT
private slots:
    void stopsAndKeepsAnswering_data();
    void stopsAndKeepsAnswering();
};

void TestRealSearch::stopsAndKeepsAnswering_data() {
    QTest::addColumn<int>("act");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Esc") << int(Act::Escape) << false;
    QTest::newRow("Stop by Alt+S") << int(Act::AltS) << false;
    QTest::newRow("the window's close box") << int(Act::CloseBox) << true;
    QTest::newRow("the close button by Alt+C") << int(Act::AltC) << true;
    // Tab, given during the search, moves the focus once the search has ended.
    QTest::newRow("Tab waits, Esc stops") << int(Act::TabThenEscape) << false;
}

void TestRealSearch::stopsAndKeepsAnswering() {
    QFETCH(int, act);
    QFETCH(bool, closes);
    testing::TestDatabase db;
    addEndlessStock(db);
    tfmOmbrix fm;
    fm.show();
    QVERIFY(QTest::qWaitForWindowActive(&fm));
    controls::ckbxVerbose(fm)->setChecked(true);
    controls::spinPostageNeeded(fm)->setProperty("Value", 100.0);
    const QRect goPlace = controls::btnGo(fm)->geometry();
    const QString goText = controls::btnGo(fm)->text();

    // What the window shows while the search runs, read between its statements.
    QString textDuringSearch;
    QRect placeDuringSearch;
    QTimer::singleShot(300, &fm, [&] {
        textDuringSearch = controls::btnGo(fm)->text();
        placeDuringSearch = controls::btnGo(fm)->geometry();
    });
    // Where the focus goes, and whether a search was running then.
    QList<QPair<QWidget*, bool>> focusMoves;
    const auto watchFocus =
        connect(qApp, &QApplication::focusChanged, &fm, [&](QWidget*, QWidget* now) {
            focusMoves.append({now, fm.searching()});
        });
    WindowManagerThread wm(qgetenv("DISPLAY"), xcb_window_t(fm.winId()), Act(act));
    wm.start();
    QElapsedTimer clock;
    clock.start();
    controls::btnGo(fm)->click(); // returns when the search has ended
    const qint64 searchMs = clock.elapsed();
    wm.searchEnded = true;
    QVERIFY(wm.wait(10000));
    QVERIFY2(wm.failure.isEmpty(), qPrintable(wm.failure));
    QVERIFY(wm.acted);
    qInfo("stopped after %lld ms, the key or request sent %d times", searchMs, int(wm.sent));

    QVERIFY2(wm.pingAnsweredMs >= 0 && wm.pingAnsweredMs < 1000,
             qPrintable(QStringLiteral("ping answered after %1 ms").arg(wm.pingAnsweredMs)));
    QVERIFY2(searchMs < 30000, qPrintable(QString::number(searchMs)));
    QCOMPARE(textDuringSearch, QStringLiteral("&Stop"));
    QCOMPARE(placeDuringSearch, goPlace);
    QCOMPARE(controls::btnGo(fm)->text(), goText);

    // The lines shown are the start of the whole trace.
    const QStringList shown = controls::lbxSolutions(fm)->items();
    QVERIFY(shown.size() > 100);
    chooser::StampStore store;
    store.Connect();
    StopAfter headless(shown.size());
    headless.postage = 100.0;
    headless.verbose = true;
    QVERIFY_THROWS_EXCEPTION(chooser::SearchStopped, chooser::FindSolutions(store, headless));
    QCOMPARE(headless.lines.mid(0, shown.size()), shown);
    // The lock was released (that search ran) and the trial combination undone.
    for (const QString& n : db.nUsed())
        QVERIFY2(n.endsWith(u"=0"), qPrintable(n));

    if (closes)
        QVERIFY(QTest::qWaitFor([&] { return !fm.isVisible(); }, 60000));
    else {
        QTest::qWait(200);
        QVERIFY(fm.isVisible());
    }
    disconnect(watchFocus);
    // No input was handled while the search ran.
    for (const auto& move : focusMoves)
        QVERIFY2(!move.second, qPrintable(move.first ? move.first->objectName() : QString()));
    if (Act(act) == Act::TabThenEscape) {
        QVERIFY(!focusMoves.isEmpty());
        QCOMPARE(focusMoves.first().first, static_cast<QWidget*>(controls::btnGo(fm)));
    }
}

int main(int argc, char** argv) {
    if (const std::optional<int> skipped = testing::useTestDisplay())
        return *skipped;
    QApplication app(argc, argv);
    TestRealSearch test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_real_search.moc"
