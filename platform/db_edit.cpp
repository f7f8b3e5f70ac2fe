// DBEdit.
#include "db_edit.h"

#include "data_source.h"
#include "dataset.h"

namespace platform {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {}
DBEdit::~DBEdit() = default;
void DBEdit::setDataSource(DataSource* dataSource) { m_dataSource = dataSource; }
void DBEdit::setDataField(const QString& field) { m_dataField = field; }
void DBEdit::focusOutEvent(QFocusEvent* event) { QLineEdit::focusOutEvent(event); }
void DBEdit::keyPressEvent(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }

} // namespace platform
