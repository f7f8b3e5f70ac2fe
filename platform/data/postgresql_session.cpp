// PostgreSQL statements through libpq: prepared once per text, and during a
// search the writes sent in a pipeline.
#include "postgresql_session.h"

#include "driver.h"
#include "error.h"

#include <libpq-fe.h>
#include <utility>

namespace platform::detail {

namespace {

// Writes sent before a sync point reads their outcomes.
constexpr int kWritesPerCommit = 128;

// The server's result types (pg_type.h), as Qt's driver reads them.
enum : Oid {
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
};

// "?" placeholders as the server numbers them ($1, $2, ...), outside quotes.
QByteArray numberedPlaceholders(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

QMetaType metaTypeOf(Oid type) {
    switch (type) {
    case kBool:
        return QMetaType::fromType<bool>();
    case kInt8:
        return QMetaType::fromType<qlonglong>();
    case kInt2:
    case kInt4:
        return QMetaType::fromType<int>();
    case kOid:
        return QMetaType::fromType<uint>();
    default:
        // NUMERIC as its exact decimal text, like everything else.
        return QMetaType::fromType<QString>();
    }
}

QVariant valueOf(const PGresult* result, int row, int column, Oid type) {
    if (PQgetisnull(result, row, column))
        return QVariant(metaTypeOf(type));
    const char* text = PQgetvalue(result, row, column);
    switch (type) {
    case kBool:
        return QVariant(text[0] == 't');
    case kInt8:
        return QVariant(qlonglong(QByteArray(text).toLongLong()));
    case kInt2:
    case kInt4:
        return QVariant(QByteArray(text).toInt());
    case kOid:
        return QVariant(QByteArray(text).toUInt());
    case kNumeric:
        return QVariant(shortestDecimal(QString::fromLatin1(text)));
    case kFloat4:
    case kFloat8:
        return QVariant(QString::fromLatin1(text));
    default:
        return QVariant(storedText(text, PQgetlength(result, row, column)));
    }
}

// The values as libpq takes them in text form: each a C string, or null.
std::vector<const char*> textsOf(const std::vector<PostgresqlSession::Value>& values) {
    std::vector<const char*> texts;
    texts.reserve(values.size());
    for (const auto& v : values)
        texts.push_back(v.null ? nullptr : v.text.constData());
    return texts;
}

// Frees a result however the scope is left.
struct Result {
    PGresult* p;
    explicit Result(PGresult* r) : p(r) {}
    ~Result() {
        if (p)
            PQclear(p);
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ExecStatusType status() const { return PQresultStatus(p); }
};

} // namespace

QString PostgresqlSession::resultMessage(const pg_result* result) const {
    const char* code = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return m_words(code ? QString::fromLatin1(code) : QString(),
                   QString::fromUtf8(PQresultErrorMessage(result)));
}

QString PostgresqlSession::connectionMessage() const {
    const QString text =
        postgresMessage(QString::fromUtf8(PQerrorMessage(m_connection)), QString());
    return text.isEmpty() ? QCoreApplication::translate(
                                "platform", "The connection to the database server was lost")
                          : text;
}

void PostgresqlSession::lost() {
    // Nothing more comes on this session: what was awaited is gone with it.
    m_awaited = 0;
    m_sinceSync = 0;
    m_syncSent = false;
    m_sent = m_confirmed;
    throw DatabaseError(connectionMessage());
}

QByteArray PostgresqlSession::prepare(const QString& sql) {
    if (const auto found = m_prepared.find(sql); found != m_prepared.end())
        return found->second;
    const QByteArray name = "ombrix_" + QByteArray::number(qulonglong(m_prepared.size() + 1));
    const QByteArray text = numberedPlaceholders(sql);
    if (m_pipelined) {
        // In order with the writes sent before it; its outcome is read at once,
        // counted with theirs.
        if (!PQsendPrepare(m_connection, name.constData(), text.constData(), 0, nullptr))
            lost();
        ++m_awaited;
        ++m_sent;
        sync();
    } else {
        Result r(PQprepare(m_connection, name.constData(), text.constData(), 0, nullptr));
        if (!r.p)
            lost();
        if (r.status() != PGRES_COMMAND_OK)
            throw DatabaseError(resultMessage(r.p));
    }
    m_prepared.emplace(sql, name);
    return name;
}

void PostgresqlSession::send(const QByteArray& name, const std::vector<Value>& values) {
    const std::vector<const char*> texts = textsOf(values);
    if (!PQsendQueryPrepared(m_connection, name.constData(), int(values.size()), texts.data(),
                             nullptr, nullptr, 0))
        lost();
}

int PostgresqlSession::run(const QByteArray& name, const std::vector<Value>& values,
                           std::vector<std::vector<QVariant>>* rows, QStringList* columns,
                           bool deferrable) {
    PGresult* raw = nullptr;
    if (m_pipelined) {
        send(name, values);
        if (!rows && deferrable) {
            ++m_awaited;
            ++m_sent;
            // Sent now, so that the server works while the search goes on.
            if (PQflush(m_connection) != 0)
                lost();
            if (++m_sinceSync >= kWritesPerCommit)
                sync();
            return 0;
        }
        raw = awaitResult();
    } else {
        const std::vector<const char*> texts = textsOf(values);
        raw = PQexecPrepared(m_connection, name.constData(), int(values.size()), texts.data(),
                             nullptr, nullptr, 0);
        if (!raw)
            lost();
        if (PQresultStatus(raw) != PGRES_TUPLES_OK && PQresultStatus(raw) != PGRES_COMMAND_OK) {
            const QString message = resultMessage(raw);
            PQclear(raw);
            if (PQstatus(m_connection) != CONNECTION_OK)
                lost();
            throw DatabaseError(message);
        }
    }

    Result r(raw);
    const char* changed = PQcmdTuples(r.p);
    const int affected = changed && *changed ? QByteArray(changed).toInt() : 0;
    if (rows) {
        const int n = PQnfields(r.p);
        if (columns && columns->size() != n) {
            columns->clear();
            for (int c = 0; c < n; ++c)
                *columns << QString::fromUtf8(PQfname(r.p, c));
        }
        std::vector<Oid> types(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c)
            types[std::size_t(c)] = PQftype(r.p, c);
        const int count = PQntuples(r.p);
        rows->clear();
        rows->reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            std::vector<QVariant> row;
            row.reserve(std::size_t(n));
            for (int c = 0; c < n; ++c)
                row.push_back(valueOf(r.p, i, c, types[std::size_t(c)]));
            rows->push_back(std::move(row));
        }
    }
    return affected;
}

PGresult* PostgresqlSession::awaitResult() {
    if (!PQsendFlushRequest(m_connection) || PQflush(m_connection) != 0)
        lost();
    collect();
    PGresult* raw = PQgetResult(m_connection);
    if (!raw)
        lost();
    Result r(raw);
    // The end of this statement's results.
    if (PGresult* more = PQgetResult(m_connection)) {
        PQclear(more);
        recover(QCoreApplication::translate(
            "platform", "The server sent more than one result for a statement"));
    }
    if (r.status() != PGRES_TUPLES_OK && r.status() != PGRES_COMMAND_OK)
        recover(resultMessage(r.p));
    return std::exchange(r.p, nullptr);
}

void PostgresqlSession::exec(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (m_pipelined) {
        // One statement in the extended protocol, in order with the writes before it.
        if (!PQsendQueryParams(m_connection, text.constData(), 0, nullptr, nullptr, nullptr,
                               nullptr, 0))
            lost();
        Result r(awaitResult());
        return;
    }
    Result r(PQexec(m_connection, text.constData()));
    if (!r.p)
        lost();
    if (r.status() != PGRES_TUPLES_OK && r.status() != PGRES_COMMAND_OK) {
        const QString message = resultMessage(r.p);
        if (PQstatus(m_connection) != CONNECTION_OK)
            lost();
        throw DatabaseError(message);
    }
}

void PostgresqlSession::runEach(const QByteArray& name, const std::vector<Value>& values,
                                QStringList* columns,
                                const std::function<void(std::vector<QVariant>&)>& each) {
    if (m_pipelined) {
        std::vector<std::vector<QVariant>> rows;
        run(name, values, &rows, columns, false);
        for (auto& row : rows)
            each(row);
        return;
    }
    send(name, values);
    // One row a result, so that the client holds one row at a time.
    PQsetSingleRowMode(m_connection);
    // Every result is read to the end however the reading ends, so that the
    // session can run the next statement.
    struct Drain {
        pg_conn* connection;
        ~Drain() {
            while (PGresult* more = PQgetResult(connection))
                PQclear(more);
        }
    } drain{m_connection};
    QString failure;
    std::vector<Oid> types;
    std::vector<QVariant> row;
    while (PGresult* raw = PQgetResult(m_connection)) {
        Result r(raw);
        const ExecStatusType status = r.status();
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            const int n = PQnfields(r.p);
            if (types.empty() && n > 0) {
                if (columns) {
                    columns->clear();
                    for (int c = 0; c < n; ++c)
                        *columns << QString::fromUtf8(PQfname(r.p, c));
                }
                for (int c = 0; c < n; ++c)
                    types.push_back(PQftype(r.p, c));
            }
            for (int i = 0; i < PQntuples(r.p); ++i) {
                row.clear();
                for (int c = 0; c < n; ++c)
                    row.push_back(valueOf(r.p, i, c, types[std::size_t(c)]));
                each(row);
            }
        } else if (status != PGRES_COMMAND_OK && failure.isEmpty()) {
            failure = resultMessage(r.p);
        }
    }
    if (PQstatus(m_connection) != CONNECTION_OK)
        lost();
    if (!failure.isEmpty())
        throw DatabaseError(failure);
}

void PostgresqlSession::collect() {
    while (m_awaited > 0) {
        --m_awaited;
        PGresult* raw = PQgetResult(m_connection);
        if (!raw)
            lost();
        Result r(raw);
        while (PGresult* more = PQgetResult(m_connection))
            PQclear(more);
        if (r.status() != PGRES_COMMAND_OK)
            recover(resultMessage(r.p));
        ++m_confirmed;
    }
}

void PostgresqlSession::sync() {
    if (!PQpipelineSync(m_connection))
        lost();
    m_syncSent = true;
    collect();
    Result r(PQgetResult(m_connection));
    if (!r.p)
        lost();
    m_syncSent = false;
    m_sinceSync = 0;
    if (r.status() != PGRES_PIPELINE_SYNC) {
        // A statement of the batch failed at its end: its error comes before
        // the sync point.
        const QString message = resultMessage(r.p);
        while (PGresult* more = PQgetResult(m_connection)) {
            const bool end = PQresultStatus(more) == PGRES_PIPELINE_SYNC;
            PQclear(more);
            if (end)
                break;
        }
        m_sent = m_confirmed;
        throw DatabaseError(message);
    }
}

void PostgresqlSession::recover(const QString& failure) {
    if (PQstatus(m_connection) != CONNECTION_OK)
        lost();
    // The server skips everything up to the next sync point, and the open
    // transaction can only be rolled back; read up to that point.
    m_awaited = 0;
    m_sinceSync = 0;
    m_sent = m_confirmed;
    const bool synced = m_syncSent || PQpipelineSync(m_connection);
    m_syncSent = false;
    if (synced) {
        for (;;) {
            PGresult* raw = PQgetResult(m_connection);
            if (!raw) {
                if (PQstatus(m_connection) != CONNECTION_OK)
                    break;
                continue;
            }
            const bool end = PQresultStatus(raw) == PGRES_PIPELINE_SYNC;
            PQclear(raw);
            if (end)
                break;
        }
    }
    throw DatabaseError(failure);
}

void PostgresqlSession::beginPipeline() {
    if (m_pipelined)
        return;
    if (!PQenterPipelineMode(m_connection))
        throw DatabaseError(connectionMessage());
    m_pipelined = true;
    m_sinceSync = 0;
}

void PostgresqlSession::endPipeline(bool keep) {
    if (!m_pipelined)
        return;
    QString failure;
    if (PQstatus(m_connection) == CONNECTION_OK) {
        try {
            sync();
        } catch (const Error& e) {
            failure = e.message();
        }
    } else {
        failure = connectionMessage();
    }
    m_awaited = 0;
    m_sinceSync = 0;
    m_sent = m_confirmed;
    m_pipelined = false;
    if (PQstatus(m_connection) == CONNECTION_OK)
        PQexitPipelineMode(m_connection);
    if (keep && !failure.isEmpty())
        throw DatabaseError(failure);
}

} // namespace platform::detail
