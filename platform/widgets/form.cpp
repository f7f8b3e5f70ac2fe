// Form: a window built from a stored layout.
#include "form.h"

#include "anchors.h"
#include "data_source.h"
#include "dataset.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_navigator.h"
#include "error.h"
#include "error_reporting.h"
#include "form_layout.h"
#include "radio_group.h"
#include "scale_by.h"

#include <QAbstractButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <cmath>

namespace platform {

namespace {

Qt::Alignment alignmentNamed(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == u"center" || n == u"centre")
        return Qt::AlignCenter;
    if (n == u"right")
        return Qt::AlignRight | Qt::AlignVCenter;
    if (n.isEmpty() || n == u"left")
        return Qt::AlignLeft | Qt::AlignVCenter;
    throw Error(QCoreApplication::translate("platform", "'%1' is not an alignment").arg(name));
}

QList<QWidget*> controlsOf(QWidget* form) {
    QList<QWidget*> out;
    for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow())
            out << w;
    return out;
}

} // namespace

Form::Form(QWidget* parent) : QWidget(parent) {}

void Form::addComponent(const QString& name, QObject* component) {
    m_components.insert(name, component);
}

void Form::addHandler(const QString& name, Handler handler) {
    m_handlers.insert(name, std::move(handler));
}

void Form::finishLoading() {
    installFontSubstitutes();
    const QVariant storedDpi = property("PixelsPerInch");
    const double factor = layoutScaleFactor(screen(), storedDpi.isValid() ? storedDpi.toDouble()
                                                                          : kStoredPixelsPerInch);
    const QVariant onShow = property("OnShow");
    if (onShow.isValid() && !m_handlers.contains(onShow.toString()))
        throw Error(QCoreApplication::translate("platform", "%1: method '%2' not found")
                        .arg(objectName(), onShow.toString()));
    scaleForm(this, factor);
    applyColumns(factor);
    linkData();
    bindEvents();
    Anchors::attach(this);
}

void Form::applyColumns(double factor) {
    for (QWidget* w : controlsOf(this)) {
        auto* grid = qobject_cast<DBGrid*>(w);
        const QVariant columns = w->property("Columns");
        if (!grid || !columns.isValid())
            continue;
        grid->clearColumns();
        for (const QString& column : columns.toStringList()) {
            const QStringList part = column.split(u';');
            if (part.size() != 4)
                throw Error(QCoreApplication::translate(
                                "platform", "%1: '%2' is no column (field;title;width;alignment)")
                                .arg(w->objectName(), column));
            bool ok = false;
            const int width = part[2].toInt(&ok);
            if (!ok || width < 0)
                throw Error(QCoreApplication::translate("platform", "%1: '%2' is no column width")
                                .arg(w->objectName(), part[2]));
            grid->addColumn(part[0], part[1], int(std::lround(width * factor)),
                            alignmentNamed(part[3]));
        }
    }
}

void Form::linkData() {
    for (QWidget* w : controlsOf(this)) {
        const QVariant name = w->property("DataSource");
        if (!name.isValid())
            continue;
        auto* source = qobject_cast<DataSource*>(m_components.value(name.toString()));
        if (!source)
            throw Error(QCoreApplication::translate("platform", "%1: DataSource '%2' not found")
                            .arg(w->objectName(), name.toString()));
        if (auto* grid = qobject_cast<DBGrid*>(w))
            grid->setDataSource(source);
        else if (auto* nav = qobject_cast<DBNavigator*>(w))
            nav->setDataSource(source);
        else if (auto* edit = qobject_cast<DBEdit*>(w)) {
            edit->setDataField(w->property("DataField").toString());
            edit->setDataSource(source);
        } else
            throw Error(QCoreApplication::translate("platform", "%1 is not a data-aware control")
                            .arg(w->objectName()));
    }
}

void Form::bindEvents() {
    for (QWidget* w : controlsOf(this)) {
        const QVariant name = w->property("OnClick");
        if (!name.isValid())
            continue;
        const auto found = m_handlers.constFind(name.toString());
        if (found == m_handlers.constEnd())
            throw Error(QCoreApplication::translate("platform", "%1: method '%2' not found")
                            .arg(w->objectName(), name.toString()));
        const Handler handler = *found;
        auto run = [handler, w] { guarded([&] { handler(w); }); };
        if (auto* group = qobject_cast<RadioGroup*>(w))
            connect(group, &RadioGroup::Click, this, run);
        else if (auto* box = qobject_cast<QAbstractButton*>(w); box && box->isCheckable())
            // A check box's click is its change of state, whatever makes it: an
            // assistive tool's toggle action changes it without a click.
            connect(box, &QAbstractButton::toggled, this, run);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            connect(button, &QAbstractButton::clicked, this, run);
        else
            throw Error(QCoreApplication::translate("platform", "%1 has no click event")
                            .arg(w->objectName()));
    }
}

void Form::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        const QVariant name = property("OnShow");
        if (name.isValid()) {
            const Handler handler = m_handlers.value(name.toString());
            if (handler)
                guarded([&] { handler(this); });
        }
        // Placed only once the show handler has returned, and only the first time.
        if (!m_placed) {
            m_placed = true;
            place();
        }
    }
    QWidget::showEvent(event);
}

void Form::place() {
    if (property("Position").toString().compare(u"screenCenter", Qt::CaseInsensitive) != 0)
        return;
    centreOnScreen(this);
    if (outerSize(this) == size() && !windowFlags().testFlag(Qt::FramelessWindowHint))
        placeOnceFramed(200, geometry().topLeft());
}

void Form::placeOnceFramed(int triesLeft, QPoint placedAt) {
    // Under an X11 window manager the frame is known only some time after the
    // first showing, once the window manager has put it round the window, and
    // nothing tells the window when: it looks again shortly, for a bounded
    // time, and centres itself by its outer size once, unless it was moved
    // meanwhile (its client area stays where it was when the frame comes).
    QTimer::singleShot(10, this, [this, triesLeft, placedAt] {
        if (!isVisible() || geometry().topLeft() != placedAt)
            return;
        if (outerSize(this) != size())
            centreOnScreen(this);
        else if (triesLeft > 1)
            placeOnceFramed(triesLeft - 1, placedAt);
    });
}

} // namespace platform
