// DBEdit: a QLineEdit that follows one column of the current row.
#include "db_edit.h"

#include "data_source.h"
#include "dataset.h"
#include "error_reporting.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace platform {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] { guarded([this] { onTextEdited(); }); });
    load();
}

DBEdit::~DBEdit() {
    detachDataSet(this, m_attached);
}

DataSet* DBEdit::set() const {
    return linkedDataSet(m_dataSource);
}

void DBEdit::setDataSource(DataSource* dataSource) {
    linkDataSource(this, m_dataSource, dataSource, [this] { attach(); });
}

void DBEdit::setDataField(const QString& field) {
    m_dataField = field;
    m_typed = false;
    load();
}

void DBEdit::attach() {
    detachDataSet(this, m_attached);
    m_attached = set();
    m_typed = false;
    if (m_attached) {
        // A new row, another row, or the end of an edit: show the row's value.
        auto reload = [this] {
            if (m_loading)
                return;
            if (!m_attached || !m_attached->Editing())
                m_typed = false;
            load();
        };
        connect(m_attached, &DataSet::stateChanged, this, reload);
        connect(m_attached, &DataSet::rowsReset, this, reload);
        connect(m_attached, &DataSet::currentChanged, this, [this] {
            if (m_loading)
                return;
            m_typed = false;
            load();
        });
        connect(m_attached, &DataSet::fieldChanged, this, [this](const QString& name) {
            if (!m_loading && name.compare(m_dataField, Qt::CaseInsensitive) == 0)
                load();
        });
        connect(m_attached, &QObject::destroyed, this, [this] { attach(); });
        m_attached->addUpdateRecordHook(this, [this] { handOver(); });
    }
    load();
}

// Shows the current row's value, unless the user's typing is still to be handed over.
void DBEdit::load() {
    DataSet* s = set();
    const bool active = s && s->Active() && s->fieldIndex(m_dataField) >= 0;
    setReadOnly(!active || !(s->Editing() || (m_dataSource && m_dataSource->AutoEdit)));
    if (m_typed)
        return;
    QString value;
    if (active && !s->IsEmpty()) {
        try {
            value = s->FieldByName(m_dataField).AsString();
        } catch (const Error&) {
            value = s->FieldByName(m_dataField).value().toString();
        }
    }
    if (text() != value)
        setText(value);
}

void DBEdit::onTextEdited() {
    DataSet* s = set();
    if (!s || !s->Active() || s->fieldIndex(m_dataField) < 0)
        return;
    bool editing = false;
    {
        // Starting the edit (or, on an empty set, a new row) must not overwrite what was typed.
        const QScopedValueRollback<bool> quiet(m_loading, true);
        editing = m_dataSource->Edit();
    }
    if (!editing) {
        m_typed = false;
        load();
        return;
    }
    m_typed = true;
    load();
}

void DBEdit::handOver() {
    if (!m_typed)
        return;
    DataSet* s = set();
    if (!s || !s->Editing()) {
        m_typed = false;
        return;
    }
    const QScopedValueRollback<bool> quiet(m_loading, true);
    s->FieldByName(m_dataField).setAsString(text());
    m_typed = false;
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A switch to another window or a popup is not leaving the control.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        guarded([this] { handOver(); });
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        guarded([this] { handOver(); });
    } else if (event->key() == Qt::Key_Escape && m_typed) {
        m_typed = false;
        load();
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace platform
