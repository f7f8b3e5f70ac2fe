// BusyEvents: keeps the program's windows answering the window system while
// a long step runs on the user-interface thread, and keeps the user's input
// for afterwards.
//
// While one lives, pump() (cheap enough to call before every statement) lets
// the toolkit handle what is pending, at most once per interval: painting,
// moves and resizes, the window manager's ping and close requests, timers.
// Input that reaches a window then (keys, mouse buttons and moves, wheel,
// touch and tablet) is not handled: each event is shown to the owner's judge,
// which may ask to stop the step and says whether the event is kept. Kept
// events are given again, in the order they came and through the toolkit's
// own path for input (shortcuts included), once the BusyEvents is gone and the
// event loop runs again: to the user it is input that waited in the queue.
// A double click is never kept: the toolkit makes it again from the presses.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

class QInputEvent;

namespace platform {

class BusyEvents : public QObject {
    Q_OBJECT
public:
    enum class Verdict {
        Keep,        // waits, and is handled after the step
        Stop,        // asks the step to stop; the event is spent
        StopAndKeep, // asks the step to stop, and is handled after it
        Drop,        // spent, without stopping
    };
    using Judge = std::function<Verdict(QWindow* window, const QInputEvent& event)>;

    explicit BusyEvents(Judge judge, int intervalMs = 20);
    // Removes the filter and hands the kept input to the event loop.
    ~BusyEvents() override;
    BusyEvents(const BusyEvents&) = delete;
    BusyEvents& operator=(const BusyEvents&) = delete;

    // Handles the window system's pending events when the interval has passed.
    void pump();
    bool stopAsked() const { return m_stop; }
    void askStop() { m_stop = true; }
    // Forgets the kept input (its window is closing).
    void dropKept() { m_kept.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Kept {
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
    };

    Judge m_judge;
    int m_interval;
    QElapsedTimer m_clock;
    bool m_pumping = false;
    bool m_stop = false;
    std::vector<Kept> m_kept;
};

} // namespace platform
