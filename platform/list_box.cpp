// ListBox: a list of fixed-height text lines, one of them selectable, cheap to
// append to and to paint line by line.
#include "list_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace platform {

namespace {

// Blank pixels left and right of a line's text.
constexpr int kTextMargin = 2;

// One line as the accessibility interface sees it. It holds the list and an
// index only, so lines need no object of their own until someone asks.
class AccessibleListItem : public QAccessibleInterface {
public:
    AccessibleListItem(ListBox* box, int index) : m_box(box), m_index(index) {}

    bool isValid() const override { return m_box && m_index < m_box->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_box ? m_box->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return m_box ? QAccessible::queryAccessibleInterface(m_box.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!m_box || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        return m_box->item(m_index);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_box)
            return {};
        const QRect r = m_box->itemRect(m_index);
        return QRect(m_box->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!m_box)
            return s;
        s.selectable = true;
        s.focusable = true;
        if (m_index == m_box->itemIndex()) {
            s.selected = true;
            s.focused = m_box->hasFocus();
        }
        if (!m_box->itemRect(m_index).intersects(m_box->viewport()->rect()))
            s.offscreen = true;
        return s;
    }

private:
    QPointer<ListBox> m_box;
    int m_index;
};

class AccessibleListBox : public QAccessibleWidget {
public:
    explicit AccessibleListBox(ListBox* box) : QAccessibleWidget(box, QAccessible::List) {}
    ~AccessibleListBox() override {
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return box()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= box()->count())
            return nullptr;
        // Made on demand and kept: an interface stands for an index, whatever line is there.
        if (const auto found = m_items.constFind(index); found != m_items.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* item = new AccessibleListItem(box(), index);
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < box()->count() ? it.key() : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = box()->viewport()->mapFromGlobal(QPoint(x, y));
        const int index = box()->itemAt(local);
        return index >= 0 ? child(index) : QAccessibleWidget::childAt(x, y);
    }
    QAccessibleInterface* focusChild() const override {
        return box()->hasFocus() && box()->itemIndex() >= 0 ? child(box()->itemIndex()) : nullptr;
    }

private:
    ListBox* box() const { return static_cast<ListBox*>(widget()); }

    mutable QHash<int, QAccessible::Id> m_items;
};

QAccessibleInterface* listBoxAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String(ListBox::staticMetaObject.className()))
        if (auto* box = qobject_cast<ListBox*>(object))
            return new AccessibleListBox(box);
    return nullptr;
}

} // namespace

ListBox::ListBox(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(listBoxAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_itemHeight = std::max(1, fontMetrics().height());
    verticalScrollBar()->setSingleStep(m_itemHeight);
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
}

void ListBox::clear() {
    m_lines.clear();
    m_current = -1;
    m_widest = 0;
    updateScrollBars();
    invalidateAll();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

int ListBox::add(const QString& line) {
    const int index = count();
    m_lines.append(line);
    // Only a line that might be wider than the widest so far is measured.
    const int bound = int(line.size()) * fontMetrics().maxWidth() + 2 * kTextMargin;
    if (bound > m_widest) {
        const int width = textWidth(line);
        if (width > m_widest) {
            m_widest = width;
            QScrollBar* bar = horizontalScrollBar();
            bar->setRange(0, std::max(0, m_widest - viewport()->width()));
        }
    }
    {
        // The range only grows here, so the value stays; Qt's own reaction to a
        // range change is queued for the event loop, settleScrollBars does it now.
        QScrollBar* bar = verticalScrollBar();
        const QSignalBlocker quiet(bar);
        bar->setRange(0, std::max(0, count() * m_itemHeight - viewport()->height()));
    }
    m_barsChanged = true;
    settleScrollBars();
    invalidate(itemRect(index));
    notifyAccessibility(QAccessible::ObjectCreated, index);
    return index;
}

QString ListBox::item(int index) const {
    return index >= 0 && index < count() ? m_lines.at(index) : QString();
}

void ListBox::setItemIndex(int index) {
    if (index < 0 || index >= count())
        index = -1;
    if (index >= 0)
        ensureVisible(index);
    if (index == m_current)
        return;
    const int previous = m_current;
    m_current = index;
    invalidate(itemRect(previous));
    invalidate(itemRect(index));
    if (previous < 0 && hasFocus())
        invalidate(QRect(0, 0, viewport()->width(), m_itemHeight)); // the focus frame of no line
    if (index >= 0) {
        notifyAccessibility(QAccessible::Selection, index);
        if (hasFocus())
            notifyAccessibility(QAccessible::Focus, index);
    }
}

void ListBox::setItemHeight(int height) {
    height = std::max(1, height);
    if (height == m_itemHeight)
        return;
    m_itemHeight = height;
    verticalScrollBar()->setSingleStep(m_itemHeight);
    updateScrollBars();
    invalidateAll();
}

QRect ListBox::itemRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    const int width = std::max(viewport()->width(), m_widest);
    return QRect(-horizontalScrollBar()->value(),
                 index * m_itemHeight - verticalScrollBar()->value(), width, m_itemHeight);
}

int ListBox::itemAt(const QPoint& point) const {
    if (!viewport()->rect().contains(point))
        return -1;
    const int index = (point.y() + verticalScrollBar()->value()) / m_itemHeight;
    return index < count() ? index : -1;
}

void ListBox::repaint() {
    if (!m_dirty.isEmpty())
        viewport()->repaint(m_dirty);
    else if (m_barsChanged)
        verticalScrollBar()->repaint(); // paints whatever else of the window waits, too
    m_barsChanged = false;
}

void ListBox::paintEvent(QPaintEvent* event) {
    m_dirty -= event->region();
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int offset = verticalScrollBar()->value();
    const int first = std::max(0, (area.top() + offset) / m_itemHeight);
    const int last = std::min(count() - 1, (area.bottom() + offset) / m_itemHeight);
    const QFontMetrics metrics = fontMetrics();
    const int baseline = (m_itemHeight - metrics.height()) / 2 + metrics.ascent();
    const QPalette& colours = palette();
    for (int i = first; i <= last; ++i) {
        const QRect line = itemRect(i);
        if (i == m_current) {
            painter.fillRect(line, colours.brush(QPalette::Highlight));
            painter.setPen(colours.color(QPalette::HighlightedText));
        } else {
            painter.setPen(colours.color(QPalette::Text));
        }
        painter.drawText(QPoint(line.left() + kTextMargin, line.top() + baseline), m_lines.at(i));
    }
    if (hasFocus()) {
        // With no line selected the frame stands where the first line goes.
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = m_current >= 0 ? itemRect(m_current)
                                    : QRect(0, 0, viewport()->width(), m_itemHeight);
        frame.backgroundColor =
            colours.color(m_current >= 0 ? QPalette::Highlight : QPalette::Base);
        if (frame.rect.intersects(area))
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    invalidateAll();
}

void ListBox::scrollContentsBy(int dx, int dy) {
    // Move what is painted and paint only the strip that comes into view.
    viewport()->scroll(dx, dy);
    const QRect view = viewport()->rect();
    // What waited to be painted has moved with the pixels.
    m_dirty.translate(dx, dy);
    m_dirty &= view;
    if (dy < 0)
        invalidate(QRect(0, view.height() + dy, view.width(), -dy));
    else if (dy > 0)
        invalidate(QRect(0, 0, view.width(), dy));
    if (dx < 0)
        invalidate(QRect(view.width() + dx, 0, -dx, view.height()));
    else if (dx > 0)
        invalidate(QRect(0, 0, dx, view.height()));
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    if (count() == 0 || event->modifiers() & ~Qt::KeypadModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int page = std::max(1, pageLines() - 1);
    int index = m_current;
    switch (event->key()) {
    case Qt::Key_Up:
        index = m_current < 0 ? 0 : m_current - 1;
        break;
    case Qt::Key_Down:
        index = m_current + 1;
        break;
    case Qt::Key_PageUp:
        index = m_current < 0 ? 0 : m_current - page;
        break;
    case Qt::Key_PageDown:
        index = m_current < 0 ? 0 : m_current + page;
        break;
    case Qt::Key_Home:
        index = 0;
        break;
    case Qt::Key_End:
        index = count() - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    setItemIndex(std::clamp(index, 0, count() - 1));
    event->accept();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const int index = itemAt(event->position().toPoint());
    if (index >= 0)
        setItemIndex(index);
    event->accept();
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || count() == 0) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Dragging with the button held follows the pointer, also past the edges.
    const int y = event->position().toPoint().y() + verticalScrollBar()->value();
    setItemIndex(std::clamp(y / m_itemHeight, 0, count() - 1));
    event->accept();
}

void ListBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    invalidate(m_current >= 0 ? itemRect(m_current) : QRect(0, 0, viewport()->width(), m_itemHeight));
    if (m_current >= 0)
        notifyAccessibility(QAccessible::Focus, m_current);
}

void ListBox::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    invalidate(m_current >= 0 ? itemRect(m_current) : QRect(0, 0, viewport()->width(), m_itemHeight));
}

void ListBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        remeasure();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        invalidateAll();
        break;
    default:
        break;
    }
}

int ListBox::pageLines() const {
    return std::max(1, viewport()->height() / m_itemHeight);
}

int ListBox::textWidth(const QString& line) const {
    return fontMetrics().horizontalAdvance(line) + 2 * kTextMargin;
}

void ListBox::updateScrollBars() {
    const QSize view = viewport()->size();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, std::max(0, count() * m_itemHeight - view.height()));
    vertical->setPageStep(std::max(1, view.height()));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, m_widest - view.width()));
    horizontal->setPageStep(std::max(1, view.width()));
    m_barsChanged = true;
    settleScrollBars();
}

void ListBox::settleScrollBars() {
    if (m_settling || !isVisible())
        return;
    const auto needs = [](const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
        return policy == Qt::ScrollBarAlwaysOn ||
               (policy == Qt::ScrollBarAsNeeded && bar->maximum() > bar->minimum());
    };
    const bool changed =
        needs(verticalScrollBar(), verticalScrollBarPolicy()) !=
            verticalScrollBar()->isVisibleTo(this) ||
        needs(horizontalScrollBar(), horizontalScrollBarPolicy()) !=
            horizontalScrollBar()->isVisibleTo(this);
    if (!changed)
        return;
    m_settling = true;
    // Setting a policy lays the scroll bars and the viewport out at once.
    setVerticalScrollBarPolicy(verticalScrollBarPolicy());
    m_settling = false;
    updateScrollBars();
}

void ListBox::ensureVisible(int index) {
    QScrollBar* bar = verticalScrollBar();
    const int top = index * m_itemHeight;
    const int bottom = top + m_itemHeight;
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(std::min(top, bottom - viewport()->height()));
}

void ListBox::invalidate(const QRect& rect) {
    const QRect visible = rect & viewport()->rect();
    if (visible.isEmpty())
        return;
    m_dirty += visible;
    viewport()->update(visible);
}

void ListBox::invalidateAll() {
    invalidate(viewport()->rect());
}

void ListBox::remeasure() {
    m_widest = 0;
    for (const QString& line : std::as_const(m_lines))
        m_widest = std::max(m_widest, textWidth(line));
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    updateScrollBars();
    invalidateAll();
}

void ListBox::notifyAccessibility(int event, int child) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent update(this, QAccessible::Event(event));
    update.setChild(child);
    QAccessible::updateAccessibility(&update);
}

} // namespace platform
