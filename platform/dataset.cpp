// DataSet over Query and Qt SQL.
#include "dataset.h"

#include "connection.h"
#include "error.h"

namespace platform {

const QString& DataField::name() const { return m_set->m_columns[std::size_t(m_column)].name; }
FieldKind DataField::kind() const { return m_set->m_columns[std::size_t(m_column)].kind; }
bool DataField::canModify() const { return m_set->m_columns[std::size_t(m_column)].writable; }
const QVariant* DataField::raw() const { return m_set->valueAt(m_row, m_column); }
QString DataField::AsString() const { return {}; }
bool DataField::AsBoolean() const { return false; }
Currency DataField::AsCurrency() const { return {}; }
std::int32_t DataField::AsInteger() const { return 0; }
bool DataField::IsNull() const { return true; }
QVariant DataField::value() const { return {}; }
void DataField::setAsString(const QString&) {}
void DataField::setAsBoolean(bool) {}
void DataField::setAsCurrency(Currency) {}
void DataField::setAsInteger(std::int32_t) {}
void DataField::setNull() {}

DataSet::DataSet(QString name, Connection* connection, QStringList lines, QString updateTable,
                 QString keyColumn, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_connection(connection), m_lines(std::move(lines)),
      m_updateTable(std::move(updateTable)), m_keyColumn(std::move(keyColumn)) {}
DataSet::~DataSet() = default;
void DataSet::setSQL(QStringList lines) { m_lines = std::move(lines); }
Param& DataSet::ParamByName(const QString& name) {
    throw Error(QStringLiteral("%1: Parameter '%2' not found").arg(m_name, name));
}
DataField DataSet::FieldByName(const QString& name) {
    throw Error(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
}
int DataSet::fieldIndex(const QString&) const { return -1; }
DataField DataSet::fieldAt(int column, int row) { return DataField(this, column, row); }
void DataSet::Open() {}
void DataSet::Close() {}
void DataSet::First() {}
void DataSet::Prior() {}
void DataSet::Next() {}
void DataSet::Last() {}
void DataSet::MoveTo(int) {}
void DataSet::Insert() {}
void DataSet::Append() {}
void DataSet::Edit() {}
void DataSet::Post() {}
void DataSet::Cancel() {}
void DataSet::Delete() {}
void DataSet::UpdateRecord() {}
void DataSet::CheckBrowseMode() {}
QString DataSet::displayText(int, int) const { return {}; }
void DataSet::addUpdateRecordHook(const QObject*, std::function<void()>) {}
void DataSet::removeUpdateRecordHooks(const QObject*) {}
const QVariant* DataSet::valueAt(int, int) const { return nullptr; }

} // namespace platform
