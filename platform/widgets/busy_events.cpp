// BusyEvents: the window system answered during a long step, the user's input kept.
#include "busy_events.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

// The toolkit's entries for input as a window system reports it (what QtTest
// drives windows through): a key goes through the shortcuts first, a press
// through double-click detection, exactly as when it first came.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers modifiers, const QString& text,
                                    bool autorep, ushort count);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers modifiers,
                                      int timestamp);

namespace platform {

namespace {

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

void replay(QWindow* window, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        qt_handleKeyEvent(window, key->type(), key->key(), key->modifiers(), key->text(),
                          key->isAutoRepeat(), ushort(key->count()));
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        qt_handleMouseEvent(window, mouse->position(), mouse->globalPosition(), mouse->buttons(),
                            mouse->button(), mouse->type(), mouse->modifiers(),
                            int(mouse->timestamp()));
        break;
    }
    default:
        QCoreApplication::sendEvent(window, event);
        break;
    }
}

} // namespace

BusyEvents::BusyEvents(Judge judge, int intervalMs)
    : m_judge(std::move(judge)), m_interval(intervalMs) {
    QCoreApplication::instance()->installEventFilter(this);
    m_clock.start();
}

BusyEvents::~BusyEvents() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_kept.empty())
        return;
    // Given when the event loop runs again, after the handler that made this
    // one has returned: input given during the step comes after the step.
    auto kept = std::make_shared<std::vector<Kept>>(std::move(m_kept));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [kept] {
            for (Kept& k : *kept)
                if (k.window && k.window->isVisible())
                    replay(k.window, k.event.get());
        },
        Qt::QueuedConnection);
}

void BusyEvents::pump() {
    if (m_pumping || !m_clock.hasExpired(m_interval))
        return;
    m_pumping = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_pumping = false;
    m_clock.start();
}

bool BusyEvents::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // Taken by the focus: no shortcut fires now, and the key comes to
        // its window as a key press, to be judged and kept.
        event->accept();
        return true;
    }
    if (type == QEvent::Shortcut)
        return true;
    if (!isInput(type) || !watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    if (type == QEvent::MouseButtonDblClick)
        return true;
    const Verdict verdict = m_judge(window, *static_cast<QInputEvent*>(event));
    if (verdict == Verdict::Stop || verdict == Verdict::StopAndKeep)
        m_stop = true;
    if (verdict != Verdict::Keep && verdict != Verdict::StopAndKeep)
        return true;
    // Of the pointer's moves in a row only the last counts: a long step
    // would otherwise keep thousands of them.
    if (type == QEvent::MouseMove && !m_kept.empty() && m_kept.back().window == window &&
        m_kept.back().event->type() == QEvent::MouseMove &&
        static_cast<const QMouseEvent*>(m_kept.back().event.get())->buttons() ==
            static_cast<const QMouseEvent*>(event)->buttons())
        m_kept.back().event.reset(event->clone());
    else
        m_kept.push_back(Kept{window, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

} // namespace platform
