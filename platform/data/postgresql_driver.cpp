// The PostgreSQL driver: a server session opened through Qt's QPSQL, its
// statements and transactions all run through libpq on the same handle
// (postgresql_session.h), and libpq asked directly whether the server still
// holds the session. Qt's driver prepares no statement and begins no
// transaction on it, so nothing of Qt's waits to be freed or rolled back on a
// session the server dropped.
#include "driver.h"

#include "currency.h"
#include "engine.h"
#include "error.h"
#include "postgresql_conninfo.h"
#include "postgresql_session.h"

#include <libpq-fe.h>

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace platform {

namespace {

// The search lock's key. Advisory locks belong to one database of a server,
// so households sharing a server but not a database never wait for each other.
constexpr qint64 kSearchLockKey = 0x4F6D627269780001; // "Ombrix", 1

// A libpq connection setting in key/value form; QPSQL passes these on as they
// are, except that it turns ';' into a blank, so a value may not hold one.
QString connectOptions(const QMap<QString, QString>& settings, const QString& alias) {
    for (auto it = settings.begin(); it != settings.end(); ++it)
        if (it.value().contains(u';'))
            throw DatabaseError(
                QCoreApplication::translate(
                    "platform", "The alias %1: the setting %2 holds a ';', which the PostgreSQL "
                                "driver of Qt SQL cannot pass on")
                    .arg(alias, it.key()));
    return ConnInfo::format(settings);
}

// The session's PGconn*, which QSqlDriver::handle() gives for this kind of use.
PGconn* pgConnection(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Registered as PGconn*, which the metatype system spells as the struct it names.
    const char* type = handle.typeName();
    if (!handle.isValid() || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// The server's notices (a goodbye among them) are kept for the message of a
// lost session instead of going to standard error.
void collectNotice(void* notices, const char* message) {
    if (auto* text = static_cast<QString*>(notices)) {
        *text += QString::fromUtf8(message);
        if (text->size() > 4096)
            text->remove(0, text->size() - 4096);
    }
}

bool readable(int socket) {
#ifdef Q_OS_UNIX
    pollfd fd{socket, POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
#else
    Q_UNUSED(socket);
    return true;
#endif
}

// The cause that ends the first line of libpq's message of a connection
// that failed ("... failed: Connection refused", "... failed: FATAL:  the
// database system is starting up"), in the message's language. A local
// socket that is not there means, as a refused one does, that no server runs.
QString failureCause(const QString& text) {
    QString cause = text.section(u'\n', 0, 0);
    if (const qsizetype colon = cause.lastIndexOf(QStringLiteral(": ")); colon >= 0)
        cause = cause.mid(colon + 2);
    cause = cause.trimmed();
    if (cause == QString::fromLocal8Bit(std::strerror(ENOENT)))
        cause = QString::fromLocal8Bit(std::strerror(ECONNREFUSED));
    // "Connection refused" is a sentence's start there, and a clause here.
    if (cause.size() > 1 && cause[0].isUpper() && cause[1].isLower())
        cause[0] = cause[0].toLower();
    return cause;
}

QString lostMessage(const QString& lost) {
    return lost.isEmpty() ? QCoreApplication::translate(
                                "platform", "The connection to the database server was lost")
                          : lost;
}

// A statement prepared on the server through libpq.
class PostgresqlStatement final : public Statement {
public:
    PostgresqlStatement(Driver& driver, detail::PostgresqlSession& session, const QString& sql)
        : Statement(driver), m_engine(driver), m_session(&session), m_name(session.prepare(sql)) {}

    int run(const std::vector<const Param*>& values,
            std::vector<std::vector<QVariant>>* rows) override {
        if (!m_session)
            throw DatabaseError(
                QCoreApplication::translate("platform", "The statement's session has closed"));
        m_values.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            m_values[i] = textOf(m_engine.bindValue(*values[i]));
        return m_session->run(m_name, m_values, rows, &m_columns, deferrable());
    }

    void runEach(const std::vector<const Param*>& values, const RowSink& each) override {
        if (!m_session)
            throw DatabaseError(
                QCoreApplication::translate("platform", "The statement's session has closed"));
        m_values.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            m_values[i] = textOf(m_engine.bindValue(*values[i]));
        m_session->runEach(m_name, m_values, &m_columns, each);
    }

private:
    void release() override { m_session = nullptr; }

    // A value as the server reads it from text.
    static detail::PostgresqlSession::Value textOf(const QVariant& value) {
        detail::PostgresqlSession::Value v;
        if (value.isNull())
            return v;
        v.null = false;
        switch (value.typeId()) {
        case QMetaType::Bool:
            v.text = value.toBool() ? "true" : "false";
            break;
        case QMetaType::Double:
            v.text = QByteArray::number(value.toDouble(), 'g', 17);
            break;
        default:
            // Text holds no NUL here: Query refuses it before any engine sees it.
            v.text = value.toString().toUtf8();
        }
        return v;
    }

    Driver& m_engine;
    detail::PostgresqlSession* m_session; // the driver's, while its session is open
    QByteArray m_name;
    std::vector<detail::PostgresqlSession::Value> m_values;
};

// The channel on which the changes to a table are told (a name of the program's own).
QString changeChannel(const QString& table) {
    return QStringLiteral("ombrix_%1_changed").arg(table.toLower());
}

class PostgresqlDriver final : public Driver {
public:
    ~PostgresqlDriver() override {
        // The Qt connection may outlive the driver in a copy held elsewhere:
        // its notices must no longer come here.
        if (PGconn* connection = pgConnection(database()))
            PQsetNoticeProcessor(connection, &collectNotice, nullptr);
    }

    void open(const QString& qtName, const AliasDefinition& alias, bool,
              int busyTimeoutMs) override {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            throw DatabaseError(QCoreApplication::translate(
                "platform", "The PostgreSQL driver of Qt SQL is not installed"));
        if (!alias.database.isEmpty())
            throw DatabaseError(QCoreApplication::translate(
                                    "platform",
                                    "The alias %1 names a database file, which only a SQLite "
                                    "alias has; a PostgreSQL alias names its database with dbname")
                                    .arg(alias.name));
        try {
            ConnInfo::check(alias.settings);
        } catch (const Error& e) {
            throw DatabaseError(QCoreApplication::translate("platform", "The alias %1: %2")
                                    .arg(alias.name, e.message()));
        }
        QMap<QString, QString> options = ConnInfo::withDefaults(alias.settings);
        m_qtName = qtName;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), qtName);
        // These three the driver quotes itself; everything else goes as options.
        if (options.contains(QStringLiteral("host")))
            db.setHostName(options.take(QStringLiteral("host")));
        if (options.contains(QStringLiteral("dbname")))
            db.setDatabaseName(options.take(QStringLiteral("dbname")));
        if (options.contains(QStringLiteral("user")))
            db.setUserName(options.take(QStringLiteral("user")));
        db.setConnectOptions(connectOptions(options, alias.name));
        // NUMERIC arrives as its decimal text, read exactly; a double would lose
        // digits of a large NUMERIC(19,4).
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        m_failure.clear();
        if (!db.open()) {
            m_failure = failureCause(db.lastError().databaseText());
            throw DatabaseError(message(db.lastError()));
        }
        m_notices->clear();
        try {
            PGconn* connection = pgConnection(db);
            if (!connection)
                throw DatabaseError(QCoreApplication::translate(
                    "platform", "The PostgreSQL driver of Qt SQL gives no libpq session"));
            m_server = QString::fromLocal8Bit(PQhost(connection));
            PQsetNoticeProcessor(connection, &collectNotice, m_notices.get());
            m_session = std::make_unique<detail::PostgresqlSession>(
                connection, [this](const QString& code, const QString& text) {
                    return serverMessage(code, text);
                });
            // A search waits for another one as long as SQLite's busy timeout
            // would, then fails with the engine's message.
            firstValue(QStringLiteral("select set_config('lock_timeout', ?, false)"),
                       QStringLiteral("%1ms").arg(busyTimeoutMs));
        } catch (...) {
            close();
            throw;
        }
    }

    // Whether the server still holds the session; when it does not, *lost gets
    // libpq's message (with the server's goodbye, when it sent one).
    bool sessionAlive(QString* lost) override {
        const QSqlDatabase db = database();
        if (!db.isOpen())
            return false;
        PGconn* connection = pgConnection(db);
        if (!connection)
            return true; // nothing to ask: the next statement will tell
        // Read what has arrived, without waiting. The server's goodbye to an idle
        // session is a message and then the end of the stream, so it can take two reads.
        for (int reads = 0;
             reads < 8 && PQstatus(connection) == CONNECTION_OK && readable(PQsocket(connection));
             ++reads) {
            if (!PQconsumeInput(connection))
                break;
        }
        const QString notices = std::exchange(*m_notices, QString());
        if (PQstatus(connection) == CONNECTION_OK)
            return true;
        if (lost) {
            QStringList goodbye;
            for (const QString& line : notices.split(u'\n'))
                if (line.startsWith(QStringLiteral("FATAL:")))
                    goodbye << line;
            goodbye << QString::fromLocal8Bit(PQerrorMessage(connection));
            *lost = detail::postgresMessage(goodbye.join(u'\n'), QString());
        }
        return false;
    }

    QString serverName() const override { return m_server; }
    QString openFailure() const override { return m_failure; }

    std::unique_ptr<Statement> prepare(const QString&, const QString& sql) override {
        return std::make_unique<PostgresqlStatement>(*this, session(), sql);
    }

    void execDirect(const QString& sql) override { session().exec(sql); }
    void beginTransaction() override { session().exec(QStringLiteral("begin")); }
    void commitTransaction() override { session().exec(QStringLiteral("commit")); }
    void rollbackTransaction() override {
        if (sessionKnownLost())
            return; // the server ended the transaction with the session
        session().exec(QStringLiteral("rollback"));
    }
    // A statement sees the rows committed when it began: a delete that
    // waited for another writer misses the rows that writer inserted. The
    // lock makes the other writer finish first. Readers take a lock it lets
    // through.
    void lockTable(const QString& table) override {
        session().exec(QStringLiteral("lock table %1 in exclusive mode").arg(table));
    }

    // A session advisory lock, and the search's statements in one
    // transaction, as SQLite's: no other session sees the trial counts, and
    // a search cut short (an error, a lost session, a killed process) leaves
    // none. The writes go in a pipeline (see postgresql_session.h), flushed
    // every few dozen writes. The lock comes first, so two searches never
    // hold such transactions at once.
    void beginSearchLock() override {
        lock();
        try {
            beginTransaction();
            session().beginPipeline();
        } catch (...) {
            endSearchTransaction(false);
            unlock(false);
            throw;
        }
    }
    void endSearchLock(bool commit) override {
        try {
            if (m_session && m_session->pipelined())
                m_session->endPipeline(commit);
            endSearchTransaction(commit);
        } catch (...) {
            endSearchTransaction(false);
            unlock(false);
            throw;
        }
        unlock(commit);
    }
    // A search on its private table: no lock and no transaction of its own.
    // The writes go in a pipeline (see postgresql_session.h), each sync point
    // after a few dozen writes committing the batch before it.
    void beginSearch() override { session().beginPipeline(); }
    void endSearch(bool keep) override {
        if (m_session && m_session->pipelined())
            m_session->endPipeline(keep);
    }
    // A use's transaction, under the lock, without the pipeline: each of its
    // statements is read before the next.
    void beginLockedTransaction() override {
        lock();
        try {
            beginTransaction();
        } catch (...) {
            unlock(false);
            throw;
        }
    }

    std::uint64_t writesSent() const override { return m_session ? m_session->writesSent() : 0; }
    std::uint64_t writesConfirmed() const override {
        return m_session ? m_session->writesConfirmed() : 0;
    }

    QString rowKeyDefinition() const override {
        return QStringLiteral("bigint generated by default as identity primary key");
    }
    QString booleanLiteral(bool value) const override {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
    // NUMERIC(19,4) and integer hold nothing else: only the sign is checked.
    QString columnChecks(const Column& c) const override {
        if (c.type == Column::Type::Money && c.positive)
            return QStringLiteral(" check (%1 > 0)").arg(c.name);
        if (c.type == Column::Type::StrictInteger && c.nonNegative)
            return QStringLiteral(" check (%1 >= 0)").arg(c.name);
        return QString();
    }

    // Country texts sort by their characters: a database's own collation may
    // sort by language.
    QString textOrder(const QString& column) const override {
        return column + QStringLiteral(" collate \"C\"");
    }

    // A trigger on the table notifies every change of its rows' columns but
    // the search's NUsed; the notices of other sessions are read as they come.
    QStringList changeNoticeSchema(const QString& table) const override {
        const QString channel = changeChannel(table);
        return {QStringLiteral("create or replace function %1() returns trigger\n"
                               "language plpgsql as $$\n"
                               "begin\n"
                               "  perform pg_notify('%1', '');\n"
                               "  return null;\n"
                               "end\n"
                               "$$")
                    .arg(channel),
                QStringLiteral("create trigger %1\n"
                               "after insert or delete or truncate or update of Country, "
                               "Deductible, Denomination, OnHand, TheComment on %2\n"
                               "for each statement execute procedure %1()")
                    .arg(channel, table)};
    }

    bool hasChangeNotices(const QString& table) override {
        return firstValue(QStringLiteral("select count(*) from pg_trigger where tgname = ?"),
                          changeChannel(table))
                   .toLongLong() > 0;
    }

    void watchChanges(const QString& table) override {
        const QString channel = changeChannel(table);
        if (!hasChangeNotices(table) && !m_readOnly) {
            // A database made before the trigger: made now, where this user
            // may; where not, changes elsewhere show on F5 only.
            try {
                beginTransaction();
                for (const QString& sql : changeNoticeSchema(table))
                    execDirect(sql);
                commitTransaction();
            } catch (const DatabaseError&) {
                rollbackTransaction();
            }
        }
        execDirect(QStringLiteral("listen ") + channel);
        m_channel = channel.toUtf8();
    }

    bool changedElsewhere() override {
        PGconn* connection = pgConnection(database());
        if (!connection || m_channel.isEmpty())
            return false;
        if (readable(PQsocket(connection)))
            PQconsumeInput(connection);
        bool changed = false;
        const int self = PQbackendPID(connection);
        while (PGnotify* notice = PQnotifies(connection)) {
            if (notice->be_pid != self && m_channel == notice->relname)
                changed = true;
            PQfreemem(notice);
        }
        return changed;
    }

    bool tableExists(const QString& table) override {
        // An unquoted name is kept in lower case.
        return firstValue(QStringLiteral("select count(*) from information_schema.tables\n"
                                         "where table_schema = current_schema() and "
                                         "table_name = ?"),
                          table.toLower())
                   .toLongLong() > 0;
    }

    bool indexExists(const QString& index) override {
        return firstValue(QStringLiteral("select count(*) from pg_indexes\n"
                                         "where schemaname = current_schema() and indexname = ?"),
                          index.toLower())
                   .toLongLong() > 0;
    }

    // The session's temporary schema is searched first, but a statement the
    // server prepared earlier keeps the table it found then: a new table of
    // the same name elsewhere invalidates nothing. Discarding the session's
    // plans makes each one look its names up again at its next run; the drop
    // invalidates those that found the private table.
    void createPrivateTable(const QString& table, const QString& columns) override {
        session().exec(QStringLiteral("drop table if exists pg_temp.%1").arg(table));
        session().exec(QStringLiteral("create temporary table %1 (%2)").arg(table, columns));
        session().exec(QStringLiteral("discard plans"));
    }
    // A temporary table is never analyzed by the server: without its
    // figures the planner scans every row where an index of a few would do.
    void privateTableFilled(const QString& table) override {
        session().exec(QStringLiteral("analyze pg_temp.%1").arg(table));
    }
    void dropPrivateTable(const QString& table) override {
        session().exec(QStringLiteral("drop table pg_temp.%1").arg(table));
    }

    // A refused value says which column and what it accepts, without the
    // row's values that the server's detail shows.
    QString message(const QSqlError& error) const override {
        if (error.databaseText().isEmpty())
            return Driver::message(error);
        return serverMessage(error.nativeErrorCode(), error.databaseText());
    }
    // The same of the server's text of an error and its SQLSTATE `code`.
    QString serverMessage(const QString& code, const QString& text) const {
        auto quoted = [&](const QString& before) {
            static const QRegularExpression names(QStringLiteral("\"([^\"]*)\""));
            const qsizetype at = text.indexOf(before);
            const auto m = names.match(text, at < 0 ? 0 : at + before.size());
            return at >= 0 && m.hasMatch() ? m.captured(1) : QString();
        };
        if (code == u"23502") // not_null_violation
            return refusedValue(quoted(QStringLiteral("relation ")),
                                quoted(QStringLiteral("column ")));
        if (code == u"23514") { // check_violation: the constraint is named after its column
            const QString table = quoted(QStringLiteral("relation "));
            const QString constraint = quoted(QStringLiteral("constraint "));
            const QString column =
                constraint.startsWith(table + u'_', Qt::CaseInsensitive)
                    ? columnIn(
                          constraint.mid(table.size() + 1).section(QStringLiteral("_check"), 0, 0))
                    : QString();
            return refusedValue(table, column);
        }
        if (code == u"23505") { // unique_violation: "Key (a, b)=(values) already exists."
            static const QRegularExpression key(QStringLiteral("Key \\(([^)]*)\\)="));
            const auto m = key.match(text);
            QStringList columns;
            for (const QString& c : m.captured(1).split(u',', Qt::SkipEmptyParts))
                columns << c.trimmed().remove(u'"');
            if (!columns.isEmpty())
                return duplicateValues(QString(), columns);
        }
        if (code == u"22001") { // string_data_right_truncation
            static const QRegularExpression width(QStringLiteral("varying\\((\\d+)\\)"));
            if (const auto m = width.match(text); m.hasMatch())
                return textTooLong(m.captured(1).toInt());
        }
        return detail::postgresMessage(text.trimmed(), code);
    }

    // PostgreSQL compares a NUMERIC exactly from its text.
    QVariant bindValue(const Param& param) const override {
        if (param.isCurrency())
            return Currency::fromRaw(param.value().toLongLong()).toFixed4();
        return param.value();
    }

private:
    QByteArray m_channel; // listened to, once watching
    QString m_server;     // as libpq named it for the session
    QString m_failure;    // why the last open() started no session
    // Commits the search's transaction, or rolls it back as far as the
    // session still allows.
    void endSearchTransaction(bool commit) {
        if (commit) {
            execDirect(QStringLiteral("commit"));
            return;
        }
        if (sessionKnownLost())
            return; // the server ended the transaction with the session
        try {
            execDirect(QStringLiteral("rollback"));
        } catch (...) {
        }
    }
    void lock() { execDirect(QStringLiteral("select pg_advisory_lock(%1)").arg(kSearchLockKey)); }
    void unlock(bool commit) {
        // A lost session took its advisory lock with it: nothing to release.
        QString lost;
        if (!sessionAlive(&lost)) {
            if (commit)
                throw DatabaseError(lostMessage(lost));
            return;
        }
        try {
            execDirect(QStringLiteral("select pg_advisory_unlock(%1)").arg(kSearchLockKey));
        } catch (...) {
            if (commit)
                throw;
        }
    }
    void closing() override { m_session.reset(); }
    // Whether libpq knows already that the session is gone, without reading
    // anything from it.
    bool sessionKnownLost() const {
        PGconn* connection = pgConnection(database());
        return !database().isOpen() || (connection && PQstatus(connection) != CONNECTION_OK);
    }
    detail::PostgresqlSession& session() {
        if (!m_session)
            throw DatabaseError(
                QCoreApplication::translate("platform", "The PostgreSQL session is not open"));
        return *m_session;
    }
    // The first value of the one row of a statement with one text parameter.
    QVariant firstValue(const QString& sql, const QString& value) {
        detail::PostgresqlSession& s = session();
        std::vector<std::vector<QVariant>> rows;
        s.run(s.prepare(sql), {{false, value.toUtf8()}}, &rows, nullptr, false);
        return rows.empty() || rows.front().empty() ? QVariant() : rows.front().front();
    }

    std::unique_ptr<QString> m_notices = std::make_unique<QString>(); // the server's
    std::unique_ptr<detail::PostgresqlSession> m_session;             // on Qt's handle, while open
};

} // namespace

namespace {

// A server's database, named by libpq's connection settings; the set-up
// never makes or replaces one.
class PostgresqlEngine final : public Engine {
public:
    QString name() const override { return QStringLiteral("postgresql"); }
    std::unique_ptr<Driver> makeDriver() const override {
        return std::make_unique<PostgresqlDriver>();
    }
    AliasDefinition alias(const QString& aliasName, const QString& target) const override {
        AliasDefinition alias;
        alias.name = aliasName;
        alias.engine = name();
        alias.settings = ConnInfo::parse(target);
        return alias;
    }
    void checkAlias(const AliasDefinition& alias) const override {
        ConnInfo::check(alias.settings);
    }
    QString where(const AliasDefinition& alias) const override {
        return QCoreApplication::translate("platform", "the PostgreSQL database %1")
            .arg(ConnInfo::format(alias.settings));
    }
    QString warning(const AliasDefinition& alias) const override {
        if (!ConnInfo::passwordMayGoUnprotected(alias.settings))
            return {};
        return QCoreApplication::translate(
                   "platform", "with sslmode=%1 the password may cross the network unprotected")
            .arg(alias.settings.value(QStringLiteral("sslmode")));
    }
};

} // namespace

const Engine& detail::postgresqlEngine() {
    static const PostgresqlEngine engine;
    return engine;
}

// libpq starts a message with its severity ("ERROR:  "), may add detail,
// hint and context lines, and Qt appends the error code in brackets.
QString detail::postgresMessage(QString text, const QString& code) {
    if (text.endsWith(u'(' + code + u')'))
        text.chop(code.size() + 2);
    QStringList kept;
    bool skipping = false;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        static const QStringList severities = {QStringLiteral("ERROR:"), QStringLiteral("FATAL:"),
                                               QStringLiteral("PANIC:"), QStringLiteral("DETAIL:"),
                                               QStringLiteral("HINT:")};
        static const QStringList dropped = {QStringLiteral("CONTEXT:"), QStringLiteral("QUERY:"),
                                            QStringLiteral("LOCATION:"),
                                            QStringLiteral("STATEMENT:")};
        if (std::any_of(dropped.begin(), dropped.end(),
                        [&](const QString& p) { return line.startsWith(p); })) {
            skipping = true;
            continue;
        }
        // The statement's text around an error ("LINE 1: EXECUTE ... ('values')"
        // and its caret) and a detail that shows a row's values are never shown.
        static const QRegularExpression statementLine(QStringLiteral("^LINE \\d+:"));
        static const QStringList valueDetails = {QStringLiteral("Failing row contains"),
                                                 QStringLiteral("Key (")};
        const QString detail =
            line.startsWith(QStringLiteral("DETAIL:")) ? line.mid(7).trimmed() : QString();
        if (statementLine.match(line).hasMatch() ||
            std::any_of(valueDetails.begin(), valueDetails.end(),
                        [&](const QString& p) { return detail.startsWith(p); })) {
            skipping = true;
            continue;
        }
        bool labelled = false;
        for (const QString& p : severities) {
            if (line.startsWith(p)) {
                kept << line.mid(p.size()).trimmed();
                labelled = true;
                break;
            }
        }
        if (labelled) {
            skipping = false;
        } else if (!skipping) {
            // An unlabelled line continues the one before (libpq indents those with a tab).
            if (raw.startsWith(u'\t') && !kept.isEmpty())
                kept.last() += u' ' + line;
            else
                kept << line;
        }
    }
    return kept.join(u'\n');
}

} // namespace platform
