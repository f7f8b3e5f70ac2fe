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
            throw Error(QCoreApplication::translate(
                            "platform", "'%1' is not an edge a control can be anchored to")
                            .arg(name));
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

QSize minimumSizeWithoutOverlap(QWidget* parent) {
    struct Control {
        QRect rect;
        AnchorSet anchors;
        QSize least;
    };
    std::vector<Control> controls;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || w->isHidden())
            continue;
        controls.push_back(Control{w->geometry(), parseAnchors(w->property("anchors").toString()),
                                   w->minimumSizeHint().boundedTo(w->size())});
    }
    const QSize from = parent->size();
    int minWidth = 1, minHeight = 1;
    // Each axis on its own: a control's place across depends on the width only.
    const auto across = [&](const Control& c, int width) {
        return anchoredRect(c.rect, c.anchors, from, QSize(width, from.height()));
    };
    const auto down = [&](const Control& c, int height) {
        return anchoredRect(c.rect, c.anchors, from, QSize(from.width(), height));
    };
    for (const Control& c : controls) {
        int w = from.width();
        while (w > 1 && across(c, w - 1).width() >= c.least.width())
            --w;
        minWidth = std::max(minWidth, w);
        int h = from.height();
        while (h > 1 && down(c, h - 1).height() >= c.least.height())
            --h;
        minHeight = std::max(minHeight, h);
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Control &a = controls[i], &b = controls[j];
            if (a.rect.intersects(b.rect))
                continue;
            // The largest width (height) below the present one at which they
            // would meet across (down), if any.
            const auto meets = [&](auto place, int size) {
                for (int s = size; s >= 1; --s) {
                    const QRect ra = place(a, s), rb = place(b, s);
                    if (ra.left() <= rb.right() && rb.left() <= ra.right() &&
                        ra.top() <= rb.bottom() && rb.top() <= ra.bottom())
                        return s;
                }
                return 0;
            };
            const auto xOnly = [&](const Control& c, int width) {
                QRect r = across(c, width);
                r.setTop(0);
                r.setBottom(0);
                return r;
            };
            const auto yOnly = [&](const Control& c, int height) {
                QRect r = down(c, height);
                r.setLeft(0);
                r.setRight(0);
                return r;
            };
            const int wMeet = meets(xOnly, from.width());
            const int hMeet = meets(yOnly, from.height());
            if (wMeet == 0 || hMeet == 0)
                continue; // never side by side and one above the other at once
            if (double(wMeet) / from.width() <= double(hMeet) / from.height())
                minWidth = std::max(minWidth, wMeet + 1);
            else
                minHeight = std::max(minHeight, hMeet + 1);
        }
    }
    return QSize(minWidth, minHeight);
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
