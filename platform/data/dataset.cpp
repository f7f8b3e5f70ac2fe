// DataSet over Query: rows by Query, writes by Query, kinds by the schema.
#include "dataset.h"

#include "boolean_text.h"
#include "connection.h"
#include "error.h"
#include "format.h"
#include "schema.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <optional>

namespace platform {

namespace {

bool isIdentifier(const QString& s) {
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

FieldKind kindOf(QMetaType::Type type) {
    switch (type) {
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldKind::Integer;
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return FieldKind::LargeInt;
    // The platform holds no binary floating point: a numeric column is money.
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Currency;
    case QMetaType::QString:
    case QMetaType::QChar:
        return FieldKind::Text;
    default:
        return FieldKind::Other;
    }
}

// A described column's kind: the description the table was created from.
FieldKind kindOf(platform::Column::Type type) {
    switch (type) {
    case platform::Column::Type::RowKey:
        return FieldKind::LargeInt;
    case platform::Column::Type::Text:
    case platform::Column::Type::VarChar:
        return FieldKind::Text;
    case platform::Column::Type::Boolean:
        return FieldKind::Boolean;
    case platform::Column::Type::Money:
        return FieldKind::Currency;
    case platform::Column::Type::Integer:
    case platform::Column::Type::StrictInteger:
        return FieldKind::Integer;
    }
    return FieldKind::Other;
}

QString textOf(FieldKind kind, const QVariant& v) {
    if (v.isNull())
        return QString();
    switch (kind) {
    case FieldKind::Currency:
        return Query::readCurrency(v).toString();
    case FieldKind::Integer:
        return QString::number(Query::readInteger(v));
    case FieldKind::Boolean:
        return Query::readBoolean(v) ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

std::int64_t parseWhole(const QString& text, std::int64_t low, std::int64_t high) {
    qsizetype i = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    bool digits = i < text.size();
    for (; i < text.size(); ++i)
        digits = digits && text[i] >= u'0' && text[i] <= u'9';
    if (!digits)
        throw ConvertError(
            QCoreApplication::translate("platform", "'%1' is not a valid integer value").arg(text));
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < low || n > high)
        throw ConvertError(
            QCoreApplication::translate("platform", "'%1' is outside the range %2 to %3")
                .arg(text)
                .arg(low)
                .arg(high));
    return n;
}

// 2147483647 as "2,147,483,647", whatever the user's locale.
QString grouped(std::int64_t n) {
    QString digits = QString::number(n);
    const qsizetype first = n < 0 ? 1 : 0;
    for (qsizetype i = digits.size() - 3; i > first; i -= 3)
        digits.insert(i, u',');
    return digits;
}

// parseWhole, with a refusal in words for a column the user knows by `label`.
std::int64_t parseWholeNamed(const QString& text, std::int64_t low, std::int64_t high,
                             const QString& label) {
    if (label.isEmpty())
        return parseWhole(text, low, high);
    try {
        return parseWhole(text, low, high);
    } catch (const ConvertError&) {
        const bool negative = text.size() > 1 && text.startsWith(u'-') &&
                              std::all_of(text.begin() + 1, text.end(),
                                          [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (negative && low >= 0)
            throw ConvertError(
                QCoreApplication::translate("platform", "%1 cannot be negative").arg(label));
        throw ConvertError(
            QCoreApplication::translate("platform", "%1 must be a whole number from %2 to %3")
                .arg(label, grouped(low), grouped(high)));
    }
}

// The update table's declared columns, as the engine tells them. An unquoted
// name is matched without regard to case, as the engines do (an engine may
// keep it in lower case, and Qt's driver look a name up only as spelled).
QSqlRecord tableRecord(const QSqlDatabase& db, const QString& table) {
    const QSqlRecord record = db.record(table);
    if (!record.isEmpty())
        return record;
    const QStringList tables = db.tables();
    for (const QString& t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return db.record(t);
    return record;
}

void bindKey(Param& p, const QVariant& key) {
    bool ok = false;
    const qlonglong n = key.toLongLong(&ok);
    if (ok)
        p.setAsLargeInt(n);
    else
        p.setAsString(key.toString());
}

void bindValue(Param& p, const QString& column, FieldKind kind, const QVariant& v) {
    if (v.isNull()) {
        p.setNull();
        return;
    }
    switch (kind) {
    case FieldKind::Currency:
        p.setAsCurrency(Query::readCurrency(v));
        break;
    case FieldKind::Integer:
        p.setAsInteger(Query::readInteger(v));
        break;
    case FieldKind::LargeInt:
        p.setAsLargeInt(v.toLongLong());
        break;
    case FieldKind::Boolean:
        p.setAsBoolean(Query::readBoolean(v));
        break;
    default:
        // Named by its column here: the statement's parameters are not.
        if (!isStorableText(v.toString()))
            throw DatabaseError(unstorableText(column));
        p.setAsString(v.toString());
        break;
    }
}

} // namespace

// --- DataField -----------------------------------------------------------------

const QString& DataField::name() const {
    return m_set->m_columns[std::size_t(m_column)].name;
}
FieldKind DataField::kind() const {
    return m_set->m_columns[std::size_t(m_column)].kind;
}
bool DataField::canModify() const {
    return m_set->m_columns[std::size_t(m_column)].writable;
}
const QVariant* DataField::raw() const {
    return m_set->valueAt(m_row, m_column);
}

QString DataField::AsString() const {
    const QVariant* v = raw();
    return v ? textOf(kind(), *v) : QString();
}
bool DataField::AsBoolean() const {
    const QVariant* v = raw();
    return v && Query::readBoolean(*v);
}
Currency DataField::AsCurrency() const {
    const QVariant* v = raw();
    return v ? Query::readCurrency(*v) : Currency();
}
std::int32_t DataField::AsInteger() const {
    const QVariant* v = raw();
    return v ? Query::readInteger(*v) : 0;
}
bool DataField::IsNull() const {
    const QVariant* v = raw();
    return !v || v->isNull();
}
QVariant DataField::value() const {
    const QVariant* v = raw();
    return v ? *v : QVariant();
}

void DataField::setAsString(const QString& value) {
    const QString t = value.trimmed();
    QVariant v;
    switch (kind()) {
    case FieldKind::Currency: {
        if (t.isEmpty())
            break;
        // Typed as the region writes numbers ("0,92" in French), or with a point.
        QString typed = t;
        if (const QString sep = FormatSettings::current().decimalSeparator;
            sep != u"." && !t.contains(u'.'))
            typed.replace(sep, QStringLiteral("."));
        QString why;
        const auto c = Currency::tryParse(typed, &why);
        if (!c) {
            // The message names the text as it was typed.
            Currency::tryParse(t, &why);
            throw ConvertError(why);
        }
        v = c->toFixed4();
        break;
    }
    case FieldKind::Integer:
        if (!t.isEmpty()) {
            const std::int64_t low =
                m_set->minValue(name()).value_or(std::numeric_limits<std::int32_t>::min());
            v = int(parseWholeNamed(t, low, std::numeric_limits<std::int32_t>::max(),
                                    m_set->displayLabel(name())));
        }
        break;
    case FieldKind::LargeInt:
        if (!t.isEmpty())
            v = qlonglong(parseWhole(t, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max()));
        break;
    case FieldKind::Boolean:
        if (!t.isEmpty()) {
            const auto b = parseBooleanText(t);
            if (!b)
                throw ConvertError(
                    QCoreApplication::translate("platform", "'%1' is not a valid boolean value")
                        .arg(t));
            v = *b;
        }
        break;
    default:
        v = value;
        break;
    }
    m_set->setValue(m_column, std::move(v));
}

void DataField::setAsBoolean(bool value) {
    switch (kind()) {
    case FieldKind::Boolean:
        m_set->setValue(m_column, value);
        break;
    case FieldKind::Integer:
        m_set->setValue(m_column, int(value));
        break;
    case FieldKind::LargeInt:
        m_set->setValue(m_column, qlonglong(value));
        break;
    case FieldKind::Currency:
        m_set->fail(
            QCoreApplication::translate("platform", "Field '%1' cannot hold a logical value")
                .arg(name()));
    default:
        m_set->setValue(m_column, value ? QStringLiteral("True") : QStringLiteral("False"));
        break;
    }
}

void DataField::setAsCurrency(Currency value) {
    switch (kind()) {
    case FieldKind::Currency:
        m_set->setValue(m_column, value.toFixed4());
        break;
    case FieldKind::Integer:
        m_set->setValue(m_column, Query::readInteger(value.toFixed4()));
        break;
    case FieldKind::LargeInt:
    case FieldKind::Boolean:
        m_set->fail(
            QCoreApplication::translate("platform", "Field '%1' cannot hold a currency value")
                .arg(name()));
    default:
        m_set->setValue(m_column, value.toString());
        break;
    }
}

void DataField::setAsInteger(std::int32_t value) {
    switch (kind()) {
    case FieldKind::Integer:
        if (const auto low = m_set->minValue(name()); low && value < *low)
            parseWholeNamed(QString::number(value), *low, std::numeric_limits<std::int32_t>::max(),
                            m_set->displayLabel(name()));
        m_set->setValue(m_column, int(value));
        break;
    case FieldKind::LargeInt:
        m_set->setValue(m_column, qlonglong(value));
        break;
    case FieldKind::Currency:
        m_set->setValue(m_column,
                        Currency::fromRaw(std::int64_t(value) * Currency::Scale).toFixed4());
        break;
    case FieldKind::Boolean:
        m_set->setValue(m_column, value != 0);
        break;
    default:
        m_set->setValue(m_column, QString::number(value));
        break;
    }
}

void DataField::setNull() {
    m_set->setValue(m_column, QVariant());
}

// --- DataSet -------------------------------------------------------------------

DataSet::DataSet(QString name, Connection* connection, QStringList lines, QString updateTable,
                 QString keyColumn, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_connection(connection), m_lines(std::move(lines)),
      m_updateTable(std::move(updateTable)), m_keyColumn(std::move(keyColumn)) {
    m_select = std::make_unique<Query>(m_name, m_connection, keyedText());
}

DataSet::~DataSet() {
    m_hooks.clear();
    const QSignalBlocker quiet(this);
    Close();
}

void DataSet::fail(const QString& message) const {
    throw DatabaseError(QStringLiteral("%1: %2").arg(m_name, message));
}

void DataSet::checkActive() const {
    if (!Active())
        fail(QCoreApplication::translate("platform",
                                         "Cannot perform this operation on a closed dataset"));
}

void DataSet::checkIdentifiers() const {
    if (!isIdentifier(m_updateTable))
        fail(QCoreApplication::translate("platform", "'%1' is not a valid table name")
                 .arg(m_updateTable));
    if (!isIdentifier(m_keyColumn))
        fail(QCoreApplication::translate("platform", "'%1' is not a valid key column name")
                 .arg(m_keyColumn));
}

// The statement with the key column selected first, so rows can be written back.
QStringList DataSet::keyedText() const {
    QString t = text();
    qsizetype i = 0;
    while (i < t.size() && t[i].isSpace())
        ++i;
    const bool select = t.mid(i, 6).compare(u"select", Qt::CaseInsensitive) == 0 &&
                        (i + 6 == t.size() || t[i + 6].isSpace());
    if (!select || !isIdentifier(m_keyColumn))
        return m_lines; // Open refuses it
    t.insert(i + 6, QStringLiteral(" %1,").arg(m_keyColumn));
    return t.split(QLatin1Char('\n'));
}

void DataSet::setSQL(QStringList lines) {
    Close();
    m_lines = std::move(lines);
    m_select->setSQL(keyedText());
}

Param& DataSet::ParamByName(const QString& name) {
    return m_select->ParamByName(name);
}

int DataSet::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

DataField DataSet::FieldByName(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0)
        fail(QCoreApplication::translate("platform", "Field '%1' not found").arg(name));
    return DataField(this, i, -1);
}

DataField DataSet::fieldAt(int column, int row) {
    if (column < 0 || column >= m_fields.size())
        fail(QCoreApplication::translate("platform", "Field index %1 out of range").arg(column));
    return DataField(this, column, row);
}

const QVariant* DataSet::valueAt(int row, int column) const {
    if (!Active() || m_rows.empty())
        return nullptr;
    const int r = row < 0 ? m_current : row;
    if (r < 0 || r >= int(m_rows.size()) || column < 0 || column >= int(m_columns.size()))
        return nullptr;
    const Row& source = Editing() && r == m_current ? m_buffer : m_rows[std::size_t(r)];
    return &source.values[std::size_t(column)];
}

void DataSet::setMinValue(const QString& field, std::int64_t minimum) {
    m_minValues.insert(field.toLower(), minimum);
}

void DataSet::setDisplayLabel(const QString& field, const QString& label) {
    m_labels.insert(field.toLower(), label);
}

QString DataSet::displayLabel(const QString& field) const {
    return m_labels.value(field.toLower());
}

std::optional<std::int64_t> DataSet::minValue(const QString& field) const {
    const auto it = m_minValues.constFind(field.toLower());
    if (it == m_minValues.constEnd())
        return std::nullopt;
    return *it;
}

QVariant DataSet::keyAt(int row) const {
    if (!Active() || row < 0 || row >= int(m_rows.size()))
        return QVariant();
    return m_rows[std::size_t(row)].key;
}

QString DataSet::displayText(int row, int column) const {
    const QVariant* v = valueAt(row, column);
    if (!v)
        return QString();
    if (OnGetText)
        if (std::optional<QString> own = OnGetText(row < 0 ? m_current : row, column))
            return *own;
    try {
        const FieldKind kind = m_columns[std::size_t(column)].kind;
        // Money reads best with its cents: 0.10, 1.30, and 0.125 kept exact.
        if (kind == FieldKind::Currency && !v->isNull())
            return RegionalNumber(Query::readCurrency(*v).toString(2));
        return textOf(kind, *v);
    } catch (const Error&) {
        return v->toString(); // shown as the engine holds it, for the user to correct
    }
}

void DataSet::Open() {
    Close();
    const QString t = text().trimmed();
    if (!t.startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
        fail(
            QCoreApplication::translate("platform", "An editable result needs a select statement"));
    checkIdentifiers();
    m_select->Open();
    const QStringList names = m_select->fieldNames();
    const QSqlRecord table = tableRecord(m_connection->database(), m_updateTable);

    std::vector<Column> columns;
    QStringList fields;
    for (int i = 1; i < names.size(); ++i) {
        Column c;
        c.name = names[i];
        // A table the set-up described has its kinds from that description,
        // the one its "create table" came from; any other from the engine's.
        const platform::Column* described = m_connection->describedColumn(m_updateTable, c.name);
        for (int k = 0; k < table.count(); ++k) {
            if (table.fieldName(k).compare(c.name, Qt::CaseInsensitive) == 0) {
                c.kind = described ? kindOf(described->type)
                                   : kindOf(QMetaType::Type(table.field(k).metaType().id()));
                c.writable = c.kind != FieldKind::Other &&
                             c.name.compare(m_keyColumn, Qt::CaseInsensitive) != 0 &&
                             isIdentifier(c.name);
            }
        }
        columns.push_back(c);
        fields << c.name;
    }
    std::vector<Row> rows;
    rows.reserve(std::size_t(m_select->RecordCount()));
    for (; !m_select->Eof(); m_select->Next()) {
        Row r;
        r.key = m_select->fieldAt(0).value();
        for (int i = 1; i < names.size(); ++i)
            r.values.push_back(m_select->fieldAt(i).value());
        rows.push_back(std::move(r));
    }
    m_select->Close();

    m_columns = std::move(columns);
    m_fields = fields;
    m_rows = std::move(rows);
    m_current = 0;
    m_state = DataSetState::Browse;
    m_modified = false;
    m_bof = true;
    m_eof = m_rows.empty();
    emit rowsReset();
    emit stateChanged();
    emit currentChanged();
    emit dataChanged();
}

void DataSet::Close() {
    if (!Active())
        return;
    m_state = DataSetState::Inactive;
    m_rows.clear();
    m_buffer = Row();
    m_changed.clear();
    m_columns.clear();
    m_fields.clear();
    m_current = 0;
    m_modified = false;
    m_bof = m_eof = true;
    emit rowsReset();
    emit stateChanged();
    emit currentChanged();
    emit dataChanged();
}

void DataSet::setCurrent(int index) {
    if (m_rows.empty())
        index = 0;
    else
        index = std::clamp(index, 0, int(m_rows.size()) - 1);
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged();
}

// Every move first posts a modified row and drops an untouched new one; the
// target is counted in the rows as they were, the new row included.
void DataSet::moveToIndex(int index) {
    const bool newRow = m_state == DataSetState::Insert;
    const int newRowAt = m_current;
    const std::size_t before = m_rows.size();
    CheckBrowseMode();
    // An untouched new row was dropped: the rows after it moved up by one.
    if (newRow && m_rows.size() < before && index > newRowAt)
        --index;
    setCurrent(index);
}

void DataSet::First() {
    checkActive();
    moveToIndex(0);
    m_bof = true;
    m_eof = m_rows.empty();
}

void DataSet::Last() {
    checkActive();
    moveToIndex(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void DataSet::Next() {
    checkActive();
    const bool atEnd = m_current + 1 >= int(m_rows.size());
    moveToIndex(m_current + 1);
    m_bof = m_rows.empty();
    m_eof = atEnd;
}

void DataSet::Prior() {
    checkActive();
    const bool atStart = m_current <= 0;
    moveToIndex(m_current - 1);
    m_bof = atStart;
    m_eof = m_rows.empty();
}

void DataSet::MoveTo(int index) {
    checkActive();
    if (m_rows.empty() || index == m_current)
        return;
    moveToIndex(index);
    m_bof = m_eof = m_rows.empty();
}

void DataSet::Insert() {
    checkActive();
    CheckBrowseMode();
    beginNewRow(m_rows.empty() ? 0 : m_current);
}

void DataSet::Append() {
    checkActive();
    CheckBrowseMode();
    beginNewRow(int(m_rows.size()));
}

void DataSet::beginNewRow(int position) {
    m_beforeInsert = m_current;
    Row r;
    r.values.assign(m_columns.size(), QVariant());
    m_rows.insert(m_rows.begin() + position, r);
    m_buffer = std::move(r);
    m_changed.assign(m_columns.size(), false);
    m_current = position;
    m_state = DataSetState::Insert;
    m_modified = false;
    m_bof = m_eof = false;
    emit rowInserted(position);
    emit stateChanged();
    emit currentChanged();
    emit dataChanged();
    if (OnNewRecord) {
        m_inNewRecord = true;
        try {
            OnNewRecord(*this);
        } catch (...) {
            m_inNewRecord = false;
            cancelInternal();
            throw;
        }
        m_inNewRecord = false;
    }
    // The presets are the row's starting point, not the user's change.
    m_modified = false;
}

void DataSet::Edit() {
    checkActive();
    if (Editing())
        return;
    if (m_rows.empty()) {
        Insert();
        return;
    }
    m_buffer = m_rows[std::size_t(m_current)];
    m_changed.assign(m_columns.size(), false);
    m_state = DataSetState::Edit;
    m_modified = false;
    emit stateChanged();
}

void DataSet::setValue(int column, QVariant value) {
    checkActive();
    if (!Editing())
        fail(QCoreApplication::translate("platform", "Dataset not in edit or insert mode"));
    const Column& c = m_columns[std::size_t(column)];
    if (!c.writable)
        fail(QCoreApplication::translate("platform", "Field '%1' cannot be modified").arg(c.name));
    m_buffer.values[std::size_t(column)] = std::move(value);
    m_changed[std::size_t(column)] = true;
    if (!m_inNewRecord)
        m_modified = true;
    emit fieldChanged(c.name);
    emit rowUpdated(m_current);
    emit dataChanged();
}

void DataSet::UpdateRecord() {
    std::erase_if(m_hooks, [](const Hook& h) { return h.owner.isNull(); });
    const std::vector<Hook> hooks = m_hooks;
    for (const Hook& h : hooks)
        if (h.owner && h.run)
            h.run();
}

void DataSet::addUpdateRecordHook(const QObject* owner, std::function<void()> hook) {
    m_hooks.push_back(Hook{owner, std::move(hook)});
}

void DataSet::removeUpdateRecordHooks(const QObject* owner) {
    std::erase_if(m_hooks, [owner](const Hook& h) { return h.owner.isNull() || h.owner == owner; });
}

void DataSet::CheckBrowseMode() {
    checkActive();
    if (!Editing())
        return;
    UpdateRecord();
    if (m_modified)
        Post();
    else
        cancelInternal();
}

void DataSet::postEdit() {
    QStringList assignments;
    std::vector<int> changed;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_changed[i]) {
            assignments << QStringLiteral("%1 = :v%2").arg(m_columns[i].name).arg(changed.size());
            changed.push_back(int(i));
        }
    }
    if (changed.empty())
        return;
    Query q(m_name, m_connection,
            {QStringLiteral("update %1 set").arg(m_updateTable),
             assignments.join(QStringLiteral(", ")),
             QStringLiteral("where %1 = :k").arg(m_keyColumn)});
    for (std::size_t n = 0; n < changed.size(); ++n) {
        const auto i = std::size_t(changed[n]);
        bindValue(q.ParamByName(QStringLiteral("v%1").arg(n)),
                  m_connection->columnName(m_updateTable, m_columns[i].name), m_columns[i].kind,
                  m_buffer.values[i]);
    }
    bindKey(q.ParamByName(QStringLiteral("k")), m_buffer.key);
    q.ExecSQL();
    if (q.RowsAffected() == 0)
        fail(QCoreApplication::translate("platform", "The row is no longer in table %1")
                 .arg(m_updateTable));
}

void DataSet::postInsert() {
    QStringList names, values;
    std::vector<int> set;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_changed[i]) {
            names << m_columns[i].name;
            values << QStringLiteral(":v%1").arg(set.size());
            set.push_back(int(i));
        }
    }
    QStringList lines;
    if (set.empty())
        lines << QStringLiteral("insert into %1 default values").arg(m_updateTable);
    else
        lines << QStringLiteral("insert into %1 (%2)")
                     .arg(m_updateTable, names.join(QStringLiteral(", ")))
              << QStringLiteral("values (%1)").arg(values.join(QStringLiteral(", ")));
    lines << QStringLiteral("returning %1").arg(m_keyColumn);
    Query q(m_name, m_connection, lines);
    for (std::size_t n = 0; n < set.size(); ++n) {
        const auto i = std::size_t(set[n]);
        bindValue(q.ParamByName(QStringLiteral("v%1").arg(n)),
                  m_connection->columnName(m_updateTable, m_columns[i].name), m_columns[i].kind,
                  m_buffer.values[i]);
    }
    q.Open();
    m_buffer.key = q.fieldAt(0).value();
    q.Close();
}

void DataSet::Post() {
    checkActive();
    if (!Editing())
        return;
    UpdateRecord();
    // A refusal leaves the row as it is, in Edit or Insert, for correcting or cancelling.
    if (m_state == DataSetState::Edit)
        postEdit();
    else if (const std::optional<QVariant> key = OnPostNewRow ? OnPostNewRow(*this) : std::nullopt)
        m_buffer.key = *key;
    else
        postInsert();
    m_rows[std::size_t(m_current)] = m_buffer;
    m_buffer = Row();
    m_changed.clear();
    m_state = DataSetState::Browse;
    m_modified = false;
    emit stateChanged();
    emit rowUpdated(m_current);
    emit dataChanged();
}

void DataSet::cancelInternal() {
    const DataSetState was = m_state;
    m_state = DataSetState::Browse;
    m_modified = false;
    m_buffer = Row();
    m_changed.clear();
    if (was == DataSetState::Insert) {
        const int at = m_current;
        m_rows.erase(m_rows.begin() + at);
        m_current = m_rows.empty() ? 0 : std::clamp(m_beforeInsert, 0, int(m_rows.size()) - 1);
        m_bof = m_eof = m_rows.empty();
        emit rowRemoved(at);
        emit stateChanged();
        emit currentChanged();
    } else {
        emit stateChanged();
        emit rowUpdated(m_current);
    }
    emit dataChanged();
}

void DataSet::Cancel() {
    checkActive();
    if (Editing())
        cancelInternal();
}

void DataSet::Delete() {
    checkActive();
    if (m_state == DataSetState::Insert) {
        cancelInternal();
        return;
    }
    if (m_rows.empty())
        fail(QCoreApplication::translate("platform",
                                         "Cannot perform this operation on an empty dataset"));
    if (m_state == DataSetState::Edit)
        cancelInternal();
    if (BeforeDelete)
        BeforeDelete(*this);
    const int at = m_current;
    Query q(m_name, m_connection,
            {QStringLiteral("delete from %1 where %2 = :k").arg(m_updateTable, m_keyColumn)});
    bindKey(q.ParamByName(QStringLiteral("k")), m_rows[std::size_t(at)].key);
    q.ExecSQL();
    m_rows.erase(m_rows.begin() + at);
    if (m_current >= int(m_rows.size()))
        m_current = std::max(0, int(m_rows.size()) - 1);
    m_bof = m_eof = m_rows.empty();
    emit rowRemoved(at);
    emit currentChanged();
    emit dataChanged();
    if (AfterDelete)
        AfterDelete(*this);
}

} // namespace platform
