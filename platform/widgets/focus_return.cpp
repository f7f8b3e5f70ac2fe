// FocusReturn: see focus_return.h.
#include "focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace platform {

FocusReturn::FocusReturn(QWidget* fallback) : QObject(fallback), m_fallback(fallback) {
    qApp->installEventFilter(this);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto* closing = static_cast<QWidget*>(watched);
    if (!closing->isWindow() || !closing->isModal())
        return false;
    QPointer<QWidget> owner =
        closing->parentWidget() ? closing->parentWidget()->window() : m_fallback.data();
    // After the window manager has had its turn: only a focus it gave to no
    // window of the program is taken back.
    QTimer::singleShot(0, this, [owner] {
        const QWidget* active = QApplication::activeWindow();
        if (owner && owner->isVisible() && !QApplication::activeModalWidget() &&
            (!active || !active->isVisible()))
            owner->activateWindow();
    });
    return false;
}

} // namespace platform
