// Anchors: the edges of its parent that a control follows when the parent is resized.
#include "anchors.h"

#include "error.h"

#include <QEvent>
#include <QRegularExpression>
#include <QWidget>
#include <cmath>

namespace platform {

AnchorSet parseAnchors(const QString& text) {
    AnchorSet set;
    const QStringList names =
        text.split(QRegularExpression(QStringLiteral("[,|\\s]+")), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return AnchorSet(Anchor::Left) | Anchor::Top;
    for (const QString& name : names) {
        const QString n = name.toLower();
        if (n == u"left")
            set |= Anchor::Left;
        else if (n == u"top")
            set |= Anchor::Top;
        else if (n == u"right")
            set |= Anchor::Right;
        else if (n == u"bottom")
            set |= Anchor::Bottom;
        else
            throw Error(
                QStringLiteral("'%1' is not an edge a control can be anchored to").arg(name));
    }
    return set;
}

namespace {

// One axis: where a span of `size` at `pos` goes when the parent's extent goes from `from` to `to`.
void follow(int& pos, int& size, bool near, bool far, int from, int to) {
    const int delta = to - from;
    if (near && far)
        size = std::max(0, size + delta);
    else if (far)
        pos += delta;
    else if (!near && from > 0)
        pos = int(std::lround((pos + size / 2.0) * to / from - size / 2.0));
}

} // namespace

QRect anchoredRect(const QRect& rect, AnchorSet anchors, const QSize& from, const QSize& to) {
    int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    follow(x, w, anchors & Anchor::Left, anchors & Anchor::Right, from.width(), to.width());
    follow(y, h, anchors & Anchor::Top, anchors & Anchor::Bottom, from.height(), to.height());
    return QRect(x, y, w, h);
}

Anchors::Anchors(QWidget* parent) : QObject(parent), m_parent(parent) {}

Anchors* Anchors::attach(QWidget* parent) {
    auto* anchors = new Anchors(parent);
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        const AnchorSet set = parseAnchors(w->property("anchors").toString());
        if (set == (AnchorSet(Anchor::Left) | Anchor::Top))
            continue; // keeps its place and size: nothing to follow
        anchors->m_entries.push_back(Entry{w, set, w->geometry(), parent->size(), w->geometry()});
    }
    anchors->m_parentSize = parent->size();
    parent->installEventFilter(anchors);
    return anchors;
}

void Anchors::rebase() {
    for (Entry& e : m_entries) {
        if (!e.control)
            continue;
        e.base = e.placed = e.control->geometry();
        e.baseParent = m_parent->size();
    }
    m_parentSize = m_parent->size();
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_parent && event->type() == QEvent::Resize)
        follow(m_parent->size());
    return QObject::eventFilter(watched, event);
}

void Anchors::follow(const QSize& parentSize) {
    for (Entry& e : m_entries) {
        if (!e.control)
            continue;
        if (e.control->geometry() != e.placed) {
            // Moved by code since it was last placed: that is where it now belongs.
            e.base = e.control->geometry();
            e.baseParent = m_parentSize;
        }
        e.placed = anchoredRect(e.base, e.anchors, e.baseParent, parentSize);
        e.control->setGeometry(e.placed);
    }
    m_parentSize = parentSize;
}

} // namespace platform
