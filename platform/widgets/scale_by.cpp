// Scaling and placing a whole window.
#include "scale_by.h"

#include "error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLayout>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

const char* const autoScrollProperty = "AutoScroll";

bool inLayout(const QLayout* layout, const QWidget* widget) {
    if (layout->menuBar() == widget)
        return true;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item)
            continue;
        if (item->widget() == widget)
            return true;
        if (const QLayout* inner = item->layout(); inner && inLayout(inner, widget))
            return true;
    }
    return false;
}

bool placedByLayout(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    return parent && parent->layout() && inLayout(parent->layout(), control);
}

// Widgets whose children are the user's controls rather than parts of the
// widget itself. Anything else (views, spin boxes, combo boxes, tab widgets)
// arranges its children on its own when it is resized.
bool holdsControls(const QWidget* widget) {
    const QMetaObject* type = widget->metaObject();
    return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox*>(widget) || widget->layout();
}

void collectControls(QWidget* container, std::vector<QWidget*>& controls) {
    for (QObject* child : container->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (!control || control->isWindow())
            continue;
        controls.push_back(control);
        if (holdsControls(control))
            collectControls(control, controls);
    }
}

QFont scaledFont(QFont font, int numerator, int denominator) {
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, mulDiv(font.pixelSize(), numerator, denominator)));
    else if (font.pointSizeF() > 0) {
        // A point size may be fractional; the scaled one is whole, as a pixel size is.
        const double size = std::round(font.pointSizeF() * numerator / denominator);
        font.setPointSize(std::max(1, int(size)));
    }
    return font;
}

} // namespace

int mulDiv(int value, int numerator, int denominator) {
    if (denominator == 0)
        throw DivByZeroError();
    const std::int64_t product = std::int64_t{value} * numerator;
    const std::uint64_t magnitude =
        product < 0 ? 0 - std::uint64_t(product) : std::uint64_t(product);
    const std::uint64_t divisor =
        denominator < 0 ? 0 - std::uint64_t(std::int64_t{denominator}) : std::uint64_t(denominator);
    std::uint64_t quotient = magnitude / divisor;
    if (2 * (magnitude % divisor) >= divisor)
        ++quotient;
    const bool negative = (product < 0) != (denominator < 0) && quotient != 0;
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (quotient > limit)
        throw IntOverflowError();
    return negative ? int(0 - std::int64_t(quotient)) : int(quotient);
}

void ScaleBy(QWidget* window, int numerator, int denominator) {
    if (denominator == 0)
        throw DivByZeroError();

    std::vector<QWidget*> controls;
    collectControls(window, controls);

    // Everything is computed from the sizes before the change, so that neither
    // a font inherited from an already scaled parent nor a control moved by
    // its container's resize is scaled twice.
    struct Change {
        QWidget* widget;
        bool setGeometry;
        QRect geometry;
        bool setFont;
        QFont font;
    };
    std::vector<Change> changes;
    changes.reserve(controls.size());
    for (QWidget* control : controls) {
        Change change{control, false, {}, false, {}};
        if (!placedByLayout(control)) {
            const QRect g = control->geometry();
            const int left = mulDiv(g.x(), numerator, denominator);
            const int top = mulDiv(g.y(), numerator, denominator);
            const int right = mulDiv(g.x() + g.width(), numerator, denominator);
            const int bottom = mulDiv(g.y() + g.height(), numerator, denominator);
            change.setGeometry = true;
            change.geometry =
                QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
        }
        if (control->testAttribute(Qt::WA_SetFont)) {
            change.setFont = true;
            change.font = scaledFont(control->font(), numerator, denominator);
        }
        changes.push_back(std::move(change));
    }
    const QFont windowFont = scaledFont(window->font(), numerator, denominator);
    const QSize client(mulDiv(window->width(), numerator, denominator),
                       mulDiv(window->height(), numerator, denominator));

    window->setFont(windowFont);
    for (const Change& change : changes) {
        if (change.setFont)
            change.widget->setFont(change.font);
    }
    // The window first: whatever reacts to its resize by moving controls has
    // had its turn when the controls get their scaled places.
    if (!autoScroll(window))
        window->resize(std::max(0, client.width()), std::max(0, client.height()));
    for (const Change& change : changes) {
        if (change.setGeometry)
            change.widget->setGeometry(change.geometry);
    }
}

namespace {

// The frame the window system reports now, or none while it has none that
// holds. Right after an X11 window manager has reparented a window its frame
// window may still be 1 x 1, smaller than the client it holds, and the margins
// read from it come out negative: until the frame is sized it counts as none.
QMargins settledFrame(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (!handle || !window->isVisible())
        return {};
    const QMargins m = handle->frameMargins();
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return {};
    return m;
}

} // namespace

QSize outerSize(const QWidget* window) {
    // The window system's frame, asked afresh: the widget's own copy of it is
    // brought up to date only when the window moves or is resized, and the
    // frame an X11 window manager puts round a window comes without either.
    if (const QWindow* handle = window->windowHandle(); handle && window->isVisible())
        return window->size().grownBy(settledFrame(window));
    return window->frameGeometry().size();
}

void moveOuterTo(QWidget* window, QPoint position) {
    // QWidget::move() places the frame by the widget's own copy of it, which
    // may still say there is none although the window manager has put one
    // round the window: the window would then land a frame's width off. The
    // client area goes where the frame reported now puts it instead. Before
    // the frame is there, the two agree.
    const QMargins frame = settledFrame(window);
    if (frame.isNull())
        window->move(position);
    else
        window->setGeometry(QRect(position + QPoint(frame.left(), frame.top()), window->size()));
}

void centreOnPrimaryScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = outerSize(window);
    // Integer division truncates toward zero, as the placement rule wants.
    moveOuterTo(window, QPoint(area.x() + (area.width() - outer.width()) / 2,
                               area.y() + (area.height() - outer.height()) / 2));
}

bool autoScroll(const QWidget* window) {
    return window->property(autoScrollProperty).toBool();
}

void setAutoScroll(QWidget* window, bool on) {
    window->setProperty(autoScrollProperty, on);
}

WindowSystemGeometry::WindowSystemGeometry(QWidget* window)
    : m_window(window ? window->windowHandle() : nullptr) {
    if (!m_window)
        return;
    // Taken as settled: nothing asked for before is still on its way.
    m_reported = m_window->geometry();
    m_window->installEventFilter(this);
}

QRect WindowSystemGeometry::requested() const {
    return m_window ? m_window->geometry() : QRect();
}

bool WindowSystemGeometry::eventFilter(QObject* watched, QEvent* event) {
    // The window's own resize and move events are the window system's reports.
    if (watched == m_window) {
        if (event->type() == QEvent::Resize)
            m_reported.setSize(static_cast<QResizeEvent*>(event)->size());
        else if (event->type() == QEvent::Move)
            m_reported.moveTopLeft(static_cast<QMoveEvent*>(event)->pos());
    }
    return false;
}

bool WindowSystemGeometry::settle(const QRect& wanted, int timeoutMs) {
    // On a scaled screen the report comes back through device pixels and may
    // differ from the request by rounding.
    const auto reported = [&] {
        return std::abs(m_reported.x() - wanted.x()) <= 1 &&
               std::abs(m_reported.y() - wanted.y()) <= 1 &&
               std::abs(m_reported.width() - wanted.width()) <= 1 &&
               std::abs(m_reported.height() - wanted.height()) <= 1;
    };
    const QDeadlineTimer deadline(timeoutMs);
    while (m_window && !reported()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        if (!reported())
            QThread::msleep(1);
    }
    return true;
}

} // namespace platform
