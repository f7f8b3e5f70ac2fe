// Query over Qt SQL.
#include "query.h"

#include "connection.h"
#include "error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace platform {

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

std::int32_t low32(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Rounds decimal text to the nearest integer, halves to even, exactly.
std::int32_t roundTextHalfEven(const QString& text) {
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    std::uint64_t whole = 0;
    bool any = false;
    for (; i < s.size() && s[i].isDigit(); ++i, any = true)
        whole = whole * 10 + std::uint64_t(s[i].unicode() - u'0');
    QString fraction;
    if (i < s.size() && s[i] == u'.') {
        for (++i; i < s.size() && s[i].isDigit(); ++i, any = true)
            fraction += s[i];
    }
    if (!any || i != s.size()) {
        // Not plain decimal text (an exponent, say): take the engine's double.
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
        return low32(static_cast<std::int64_t>(std::nearbyint(d)));
    }
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty()) {
        const bool aboveHalf = fraction[0] > u'5' || (fraction[0] == u'5' && fraction.size() > 1);
        const bool half = fraction == u"5";
        if (aboveHalf || (half && whole % 2 == 1))
            ++whole;
    }
    const std::int64_t v = negative ? -std::int64_t(whole) : std::int64_t(whole);
    return low32(v);
}

} // namespace

// --- Param -------------------------------------------------------------------

void Param::setAsCurrency(Currency value) {
    m_value = QVariant::fromValue(value.raw());
    m_kind = Kind::Currency;
    m_set = true;
}
void Param::setAsString(const QString& value) {
    m_value = value;
    m_kind = Kind::Other;
    m_set = true;
}
void Param::setAsBoolean(bool value) {
    m_value = value;
    m_kind = Kind::Other;
    m_set = true;
}
void Param::setAsInteger(std::int32_t value) {
    m_value = value;
    m_kind = Kind::Other;
    m_set = true;
}

void Param::setAsLargeInt(std::int64_t value) {
    m_value = QVariant::fromValue<qlonglong>(value);
    m_kind = Kind::Other;
    m_set = true;
}
void Param::setNull() {
    m_value = QVariant();
    m_kind = Kind::Other;
    m_set = true;
}

QVariant Param::engineValue(Engine engine) const {
    if (m_kind != Kind::Currency)
        return m_value;
    const Currency c = Currency::fromRaw(m_value.toLongLong());
    // SQLite keeps a four-decimal numeric as the double nearest it, so that
    // double finds the row again; PostgreSQL compares NUMERIC exactly from text.
    if (engine == Engine::SQLite)
        return c.toDouble();
    return c.toFixed4();
}

// --- Field -------------------------------------------------------------------

QVariant Field::value() const {
    const QVariant* v = m_query->current(m_column);
    return v ? *v : QVariant();
}
bool Field::IsNull() const {
    const QVariant* v = m_query->current(m_column);
    return !v || v->isNull();
}
Currency Field::AsCurrency() const {
    const QVariant* v = m_query->current(m_column);
    return v ? Query::readCurrency(*v) : Currency();
}
std::int32_t Field::AsInteger() const {
    const QVariant* v = m_query->current(m_column);
    return v ? Query::readInteger(*v) : 0;
}
QString Field::AsString() const {
    const QVariant* v = m_query->current(m_column);
    return v && !v->isNull() ? v->toString() : QString();
}
bool Field::AsBoolean() const {
    const QVariant* v = m_query->current(m_column);
    if (!v || v->isNull())
        return false;
    if (v->typeId() == QMetaType::QString) {
        const QString s = v->toString().trimmed().toLower();
        return s == u"t" || s == u"true" || s == u"1" || s == u"yes";
    }
    return v->toBool();
}

Currency Query::readCurrency(const QVariant& v) {
    if (v.isNull())
        return Currency();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n > std::numeric_limits<std::int64_t>::max() / Currency::Scale ||
            n < std::numeric_limits<std::int64_t>::min() / Currency::Scale)
            throw ConvertError(
                QStringLiteral("'%1' is not a valid currency value").arg(v.toString()));
        return Currency::fromRaw(n * Currency::Scale);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        if (auto c = Currency::fromDouble(v.toDouble()))
            return *c;
        throw ConvertError(QStringLiteral("'%1' is not a valid currency value").arg(v.toString()));
    }
    case QMetaType::Bool:
        return Currency::fromRaw(v.toBool() ? Currency::Scale : 0);
    default:
        break;
    }
    // PostgreSQL hands a NUMERIC as its text at the column's scale: zeros
    // beyond the fourth decimal are not digits of the value.
    QString text = v.toString().trimmed();
    if (const qsizetype point = text.indexOf(u'.'); point >= 0) {
        while (text.size() > point + 5 && text.endsWith(u'0'))
            text.chop(1);
    }
    QString why;
    if (auto c = Currency::tryParse(text, &why))
        return *c;
    throw ConvertError(why);
}

std::int32_t Query::readInteger(const QVariant& v) {
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return low32(v.toLongLong());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            throw ConvertError(
                QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        // nearbyint under the default rounding mode rounds halves to even.
        return low32(static_cast<std::int64_t>(std::nearbyint(d)));
    }
    default:
        return roundTextHalfEven(v.toString());
    }
}

// --- Query -------------------------------------------------------------------

Query::Query(QString name, Connection* connection, QStringList lines)
    : m_name(std::move(name)), m_connection(connection) {
    setSQL(std::move(lines));
}

Query::~Query() {
    releaseSQLite();
}

void Query::setSQL(QStringList lines) {
    Close();
    m_lines = std::move(lines);
    m_prepared.reset();
    releaseSQLite();
    parseText();
}

void Query::releaseSQLite() {
    // A statement of an earlier session was finalized when that session closed.
    if (m_sqlite && m_connection && m_sqliteGeneration == m_connection->generation())
        m_connection->releaseStatement(m_sqlite);
    m_sqlite = nullptr;
}

void Query::parseText() {
    m_params.clear();
    m_bindOrder.clear();
    const QString t = text();
    QString out;
    out.reserve(t.size());
    QChar quote;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
            continue;
        }
        if (c == u':' && i + 1 < t.size() && t[i + 1] == u':') {
            out += QStringLiteral("::"); // a PostgreSQL cast, not a parameter
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < t.size() && isNameChar(t[i + 1])) {
            qsizetype j = i + 1;
            while (j < t.size() && isNameChar(t[j]))
                ++j;
            const QString name = t.mid(i + 1, j - i - 1);
            int index = -1;
            for (std::size_t k = 0; k < m_params.size(); ++k)
                if (m_params[k]->name().compare(name, Qt::CaseInsensitive) == 0)
                    index = int(k);
            if (index < 0) {
                m_params.push_back(std::unique_ptr<Param>(new Param(name)));
                index = int(m_params.size()) - 1;
            }
            m_bindOrder.push_back(index);
            out += u'?';
            i = j - 1;
            continue;
        }
        out += c;
    }
    m_engineText = out;
}

Param& Query::ParamByName(const QString& name) {
    // The name as written in the text is the common case, and the cheap one.
    for (auto& p : m_params)
        if (p->name() == name)
            return *p;
    for (auto& p : m_params)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return *p;
    throw Error(QStringLiteral("%1: Parameter '%2' not found").arg(m_name, name));
}

Field Query::FieldByName(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == name)
            return Field(this, i);
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return Field(this, i);
    throw Error(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
}

const QVariant* Query::current(int column) const {
    if (!m_active || m_pos >= m_rows.size())
        return nullptr;
    const auto& row = m_rows[m_pos];
    return column < int(row.size()) ? &row[column] : nullptr;
}

void Query::run(bool keepRows) {
    if (!m_connection || !m_connection->IsConnected())
        throw DatabaseError(QStringLiteral("%1: the connection is not open").arg(m_name));
    // A session the server dropped is opened again here, outside a search only.
    m_connection->beforeStatement();
    for (const auto& p : m_params)
        if (!p->isSet())
            throw Error(QStringLiteral("%1: Parameter '%2' has no value").arg(m_name, p->name()));
    if (m_connection->sqliteHandle()) {
        runSQLite(keepRows);
        return;
    }
    const bool fresh = !m_prepared || m_preparedGeneration != m_connection->generation();
    if (fresh) {
        m_prepared = std::make_unique<QSqlQuery>(m_connection->database());
        m_prepared->setForwardOnly(true);
        if (!m_prepared->prepare(m_engineText)) {
            const QString message = engineMessage(m_prepared->lastError());
            m_prepared.reset();
            throw DatabaseError(message);
        }
        m_preparedGeneration = m_connection->generation();
    }
    QSqlQuery& q = *m_prepared;
    const Engine engine = m_connection->engine();
    for (std::size_t i = 0; i < m_bindOrder.size(); ++i)
        q.bindValue(int(i), m_params[std::size_t(m_bindOrder[i])]->engineValue(engine));
    ++m_runs;
    if (!q.exec()) {
        const QString message = engineMessage(q.lastError());
        q.finish();
        throw DatabaseError(message);
    }
    m_rowsAffected = q.isSelect() ? 0 : q.numRowsAffected();
    if (keepRows) {
        const QSqlRecord record = q.record();
        const int n = record.count();
        // The names are read again with every new preparation (a new text may
        // have as many columns under other names).
        if (fresh || m_columns.size() != n) {
            m_columns.clear();
            for (int i = 0; i < n; ++i)
                m_columns << record.fieldName(i);
        }
        m_rows.clear();
        while (q.next()) {
            std::vector<QVariant> row;
            row.reserve(std::size_t(n));
            for (int i = 0; i < n; ++i)
                row.push_back(q.value(i));
            m_rows.push_back(std::move(row));
        }
        if (q.lastError().isValid()) {
            const QString message = engineMessage(q.lastError());
            q.finish();
            m_rows.clear();
            throw DatabaseError(message);
        }
    }
    // Release the engine's cursor at once: an unreset SQLite statement keeps a
    // read snapshot open and the WAL file grows without bound.
    q.finish();
}

namespace {

// A value as Qt's SQLite driver delivers it, so that reading stays the same.
QVariant sqliteValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

int bindSQLite(sqlite3_stmt* stmt, int position, const QVariant& v, QString& text,
               QByteArray& utf8) {
    if (v.isNull())
        return sqlite3_bind_null(stmt, position);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, position, v.toBool() ? 1 : 0);
    case QMetaType::Int:
        return sqlite3_bind_int(stmt, position, v.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(stmt, position, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, position, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(stmt, position, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    default: {
        // The search binds the same text over and over: it is converted once,
        // and the engine reads it where it is until the parameter is bound again.
        const QString value = v.toString();
        if (value != text || utf8.isNull()) {
            text = value;
            utf8 = value.toUtf8();
        }
        return sqlite3_bind_text(stmt, position, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    }
    }
}

} // namespace

void Query::runSQLite(bool keepRows) {
    sqlite3* db = m_connection->sqliteHandle();
    if (!m_sqlite || m_sqliteGeneration != m_connection->generation()) {
        m_sqlite = nullptr; // an earlier session's, finalized with it
        const QByteArray sql = m_engineText.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            throw DatabaseError(message);
        }
        if (!stmt) // the text holds no statement
            throw DatabaseError(QStringLiteral("%1: the statement is empty").arg(m_name));
        m_connection->adoptStatement(stmt);
        m_sqlite = stmt;
        m_sqliteGeneration = m_connection->generation();
        const int n = sqlite3_column_count(stmt);
        m_columns.clear();
        for (int i = 0; i < n; ++i)
            m_columns << QString::fromUtf8(sqlite3_column_name(stmt, i));
    }
    sqlite3_stmt* stmt = m_sqlite;
    m_boundText.resize(m_bindOrder.size());
    m_boundUtf8.resize(m_bindOrder.size());
    for (std::size_t i = 0; i < m_bindOrder.size(); ++i) {
        const int rc = bindSQLite(
            stmt, int(i) + 1, m_params[std::size_t(m_bindOrder[i])]->engineValue(Engine::SQLite),
            m_boundText[i], m_boundUtf8[i]);
        if (rc != SQLITE_OK) {
            sqlite3_reset(stmt);
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
        }
    }
    ++m_runs;
    const int n = sqlite3_column_count(stmt);
    if (keepRows)
        m_rows.clear();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!keepRows)
            continue;
        std::vector<QVariant> row;
        row.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            row.push_back(sqliteValue(stmt, i));
        m_rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_reset(stmt);
        m_rows.clear();
        throw DatabaseError(message);
    }
    m_rowsAffected = sqlite3_stmt_readonly(stmt) ? 0 : sqlite3_changes(db);
    // Reset at once: an unreset statement keeps a read snapshot open and the
    // WAL file grows without bound.
    sqlite3_reset(stmt);
}

void Query::Open() {
    Close();
    run(true);
    m_pos = 0;
    m_active = true;
}

void Query::Close() {
    m_active = false;
    m_rows.clear();
    m_pos = 0;
}

void Query::ExecSQL() {
    Close();
    run(false);
}

void Query::Next() {
    if (m_active && m_pos < m_rows.size())
        ++m_pos;
}

bool Query::Eof() const {
    return !m_active || m_pos >= m_rows.size();
}

} // namespace platform
