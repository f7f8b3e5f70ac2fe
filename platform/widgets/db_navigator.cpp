// DBNavigator: eight tool buttons over a DataSet.
#include "db_navigator.h"

#include "confirm.h"
#include "data_source.h"
#include "dataset.h"
#include "error_reporting.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace platform {

namespace {

struct ButtonText {
    const char* name;
    const char* hint;
};
constexpr ButtonText kTexts[DBNavigator::ButtonCount] = {
    {"first", QT_TRANSLATE_NOOP("platform", "First record")},
    {"prior", QT_TRANSLATE_NOOP("platform", "Prior record")},
    {"next", QT_TRANSLATE_NOOP("platform", "Next record")},
    {"last", QT_TRANSLATE_NOOP("platform", "Last record")},
    {"insert", QT_TRANSLATE_NOOP("platform", "Insert record")},
    {"delete", QT_TRANSLATE_NOOP("platform", "Delete record")},
    {"post", QT_TRANSLATE_NOOP("platform", "Post edit")},
    {"cancel", QT_TRANSLATE_NOOP("platform", "Cancel edit")},
};

// Plain drawn glyphs: they need no image files and stay sharp at any scale.
QIcon glyph(DBNavigator::Button which) {
    constexpr int size = 64;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    auto triangle = [&p](qreal tipX, qreal baseX) {
        QPainterPath path;
        path.moveTo(tipX, 32);
        path.lineTo(baseX, 14);
        path.lineTo(baseX, 50);
        path.closeSubpath();
        p.drawPath(path);
    };
    QPen stroke(Qt::black, 8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    using B = DBNavigator::Button;
    switch (which) {
    case B::First:
        p.drawRect(QRectF(16, 14, 6, 36));
        triangle(22, 46);
        break;
    case B::Prior:
        triangle(20, 44);
        break;
    case B::Next:
        triangle(44, 20);
        break;
    case B::Last:
        triangle(42, 18);
        p.drawRect(QRectF(42, 14, 6, 36));
        break;
    case B::Insert:
        p.drawRect(QRectF(28, 14, 8, 36));
        p.drawRect(QRectF(14, 28, 36, 8));
        break;
    case B::Delete:
        p.drawRect(QRectF(14, 28, 36, 8));
        break;
    case B::Post:
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(14, 34), QPointF(26, 46), QPointF(50, 18)}));
        break;
    case B::Cancel:
        p.setPen(stroke);
        p.drawLine(QPointF(18, 18), QPointF(46, 46));
        p.drawLine(QPointF(46, 18), QPointF(18, 46));
        break;
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        const auto which = Button(i);
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kTexts[i].name));
        b->setAccessibleName(QString::fromLatin1(kTexts[i].name));
        b->setToolTip(QCoreApplication::translate("platform", kTexts[i].hint));
        b->setIcon(glyph(which));
        b->setIconSize(QSize(12, 12));
        // Reachable by Tab for keyboard users, but a click leaves the focus
        // where it is, so a cell being edited keeps its text.
        b->setFocusPolicy(Qt::TabFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setMinimumSize(1, 1);
        connect(b, &QToolButton::clicked, this,
                [this, which] { guarded([this, which] { BtnClick(which); }); });
        layout->addWidget(b, 1);
        m_buttons[std::size_t(i)] = b;
    }
    updateButtons();
}

DataSet* DBNavigator::set() const {
    return linkedDataSet(m_dataSource);
}

QAbstractButton* DBNavigator::button(Button which) const {
    return m_buttons[std::size_t(which)];
}

void DBNavigator::setDataSource(DataSource* dataSource) {
    linkDataSource(this, m_dataSource, dataSource, [this] { attach(); });
}

void DBNavigator::attach() {
    detachDataSet(this, m_attached);
    m_attached = set();
    if (m_attached) {
        connect(m_attached, &DataSet::stateChanged, this, [this] { updateButtons(); });
        connect(m_attached, &DataSet::dataChanged, this, [this] { updateButtons(); });
        connect(m_attached, &DataSet::currentChanged, this, [this] { updateButtons(); });
        connect(m_attached, &QObject::destroyed, this, [this] { attach(); });
    }
    updateButtons();
}

void DBNavigator::updateButtons() {
    DataSet* s = set();
    const bool active = s && s->Active();
    const int count = active ? s->RecordCount() : 0;
    const int at = active ? s->currentIndex() : -1;
    const bool editing = active && s->Editing();
    // From a new row every move applies: it leaves the row, posting or dropping it.
    const bool leavesNewRow = active && s->State() == DataSetState::Insert && count > 1;
    const bool back = (active && at > 0) || leavesNewRow;
    const bool forward = (active && at >= 0 && at < count - 1) || leavesNewRow;
    const bool enabled[ButtonCount] = {
        back, back, forward, forward, active, active && count > 0, editing, editing,
    };
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[std::size_t(i)]->setEnabled(enabled[i]);
}

void DBNavigator::BtnClick(Button which) {
    DataSet* s = set();
    if (!s)
        return;
    switch (which) {
    case Button::First:
        s->First();
        break;
    case Button::Prior:
        s->Prior();
        break;
    case Button::Next:
        s->Next();
        break;
    case Button::Last:
        s->Last();
        break;
    case Button::Insert:
        s->Insert();
        break;
    case Button::Delete:
        if (confirm(QCoreApplication::translate("platform", "Delete record?"), window()))
            s->Delete();
        break;
    case Button::Post:
        s->Post();
        break;
    case Button::Cancel:
        s->Cancel();
        break;
    }
}

} // namespace platform
