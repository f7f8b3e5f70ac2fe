// Query: named statements with ":Name" parameters, run by the connection's driver.
#include "query.h"

#include "boolean_text.h"
#include "connection.h"
#include "driver.h"
#include "error.h"
#include "low32.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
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
            throw ConvertError(
                QCoreApplication::translate("platform", "'%1' is not a valid integer value")
                    .arg(s));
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
    return v && Query::readBoolean(*v);
}

bool Query::readBoolean(const QVariant& v) {
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString)
        return parseBooleanText(v.toString()).value_or(false);
    return v.toBool();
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
                QCoreApplication::translate("platform", "'%1' is not a valid currency value")
                    .arg(v.toString()));
        return Currency::fromRaw(n * Currency::Scale);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        if (auto c = Currency::fromDouble(v.toDouble()))
            return *c;
        throw ConvertError(
            QCoreApplication::translate("platform", "'%1' is not a valid currency value")
                .arg(v.toString()));
    }
    case QMetaType::Bool:
        return Currency::fromRaw(v.toBool() ? Currency::Scale : 0);
    default:
        break;
    }
    // A decimal's text, which the drivers hand at its shortest.
    QString why;
    if (auto c = Currency::tryParse(v.toString().trimmed(), &why))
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
                QCoreApplication::translate("platform", "'%1' is not a valid integer value")
                    .arg(v.toString()));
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

Query::~Query() = default;

void Query::setSQL(QStringList lines) {
    Close();
    m_lines = std::move(lines);
    m_prepared.reset();
    parseText();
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
            out += QStringLiteral("::"); // a cast, never a parameter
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
            m_bindOrder.push_back(m_params[std::size_t(index)].get());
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
    throw Error(
        QCoreApplication::translate("platform", "%1: Parameter '%2' not found").arg(m_name, name));
}

Field Query::FieldByName(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == name)
            return Field(this, i);
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return Field(this, i);
    throw Error(
        QCoreApplication::translate("platform", "%1: Field '%2' not found").arg(m_name, name));
}

const QVariant* Query::current(int column) const {
    if (!m_active || m_pos >= m_rows.size())
        return nullptr;
    const auto& row = m_rows[m_pos];
    return column < int(row.size()) ? &row[column] : nullptr;
}

Statement& Query::ready() {
    if (!m_connection || !m_connection->IsConnected())
        throw DatabaseError(
            QCoreApplication::translate("platform", "%1: the connection is not open").arg(m_name));
    // A session the server dropped is opened again here, outside a search only.
    m_connection->beforeStatement();
    for (const auto& p : m_params) {
        if (!p->isSet())
            throw Error(QCoreApplication::translate("platform", "%1: Parameter '%2' has no value")
                            .arg(m_name, p->name()));
        // One engine would store such a text and another refuse it: none gets it.
        if (p->value().typeId() == QMetaType::QString && !isStorableText(p->value().toString()))
            throw DatabaseError(unstorableText(p->name()));
    }
    Statement& statement = prepared();
    ++m_runs;
    return statement;
}

void Query::run(bool keepRows) {
    Statement& statement = ready();
    if (keepRows) {
        m_rowsAffected = statement.run(m_bindOrder, &m_rows);
        m_columns = statement.columns();
    } else {
        m_rowsAffected = statement.run(m_bindOrder, nullptr);
    }
}

Statement& Query::prepared() {
    if (!m_prepared || m_preparedGeneration != m_connection->generation()) {
        m_prepared.reset(); // an earlier session's, released with it
        m_prepared = m_connection->prepare(m_name, m_engineText);
        m_preparedGeneration = m_connection->generation();
        m_prepared->setDeferrable(m_deferred);
        m_columns = m_prepared->columns();
    }
    return *m_prepared;
}

void Query::Open() {
    Close();
    run(true);
    m_pos = 0;
    m_active = true;
}

void Query::OpenEach(const std::function<void()>& each) {
    Close();
    Statement& statement = ready();
    struct Closing {
        Query& q;
        ~Closing() { q.Close(); }
    } closing{*this};
    m_rowsAffected = 0;
    statement.runEach(m_bindOrder, [&](std::vector<QVariant>& row) {
        if (!m_active) {
            m_columns = statement.columns();
            m_rows.resize(1);
            m_active = true;
        }
        m_rows[0].swap(row);
        m_pos = 0;
        each();
    });
}

void Query::Close() {
    m_active = false;
    m_rows.clear();
    m_pos = 0;
}

void Query::setDeferred(bool deferred) {
    m_deferred = deferred;
    if (m_prepared)
        m_prepared->setDeferrable(deferred);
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
