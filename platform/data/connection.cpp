// Connection over Qt SQL.
#include "connection.h"

#include "error.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <sqlite3.h>
#include <utility>
#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace platform {

namespace {

QAtomicInteger<quint64> g_serial;

// The search lock's key. Advisory locks belong to one database of a server,
// so households sharing a server but not a database never wait for each other.
constexpr qint64 kSearchLockKey = 0x4F6D627269780001; // "Ombrix", 1

// libpq starts a message with its severity ("ERROR:  "), may add detail,
// hint and context lines, and Qt appends the error code in brackets.
QString postgresMessage(QString text, const QString& code) {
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

// A libpq connection setting in key/value form; QPSQL passes these on as they
// are, except that it turns ';' into a blank, so a value may not hold one.
QString connectOptions(const QMap<QString, QString>& settings, const QString& alias) {
    for (auto it = settings.begin(); it != settings.end(); ++it)
        if (it.value().contains(u';'))
            throw DatabaseError(
                QStringLiteral("The alias %1: the setting %2 holds a ';', which the PostgreSQL "
                               "driver of Qt SQL cannot pass on")
                    .arg(alias, it.key()));
    return ConnInfo::format(settings);
}

// The libpq calls that tell whether a session is still there. The driver's
// isOpen() only says that it was opened; libpq learns that the server dropped
// the session from what waits on its socket. The driver plugin has loaded
// libpq already, so this finds the same library.
struct LibPq {
    using NoticeProcessor = void (*)(void*, const char*);
    int (*status)(const void*) = nullptr;
    int (*socket)(const void*) = nullptr;
    int (*consumeInput)(void*) = nullptr;
    const char* (*errorMessage)(const void*) = nullptr;
    NoticeProcessor (*setNoticeProcessor)(void*, NoticeProcessor, void*) = nullptr;

    bool complete() const {
        return status && socket && consumeInput && errorMessage && setNoticeProcessor;
    }

    static const LibPq& get() {
        static const LibPq pq = [] {
            QLibrary library(QStringLiteral("pq"), 5);
            if (!library.load()) {
                library.setFileName(QStringLiteral("pq"));
                if (!library.load())
                    library.setFileName(QStringLiteral("libpq"));
            }
            LibPq p;
            resolve(library, "PQstatus", p.status);
            resolve(library, "PQsocket", p.socket);
            resolve(library, "PQconsumeInput", p.consumeInput);
            resolve(library, "PQerrorMessage", p.errorMessage);
            resolve(library, "PQsetNoticeProcessor", p.setNoticeProcessor);
            return p;
        }();
        return pq;
    }

private:
    template <typename F> static void resolve(QLibrary& library, const char* name, F& function) {
        function = reinterpret_cast<F>(library.resolve(name));
    }
};

constexpr int kConnectionOk = 0; // libpq's CONNECTION_OK

// The session's PGconn*, which QSqlDriver::handle() gives for this kind of use.
void* pgConnection(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Registered as PGconn*, which the metatype system spells as the struct it names.
    const char* type = handle.typeName();
    if (!handle.isValid() || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<void* const*>(handle.constData());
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

} // namespace

// Whether the server still holds the session; when it does not, *lost gets
// libpq's message (with the server's goodbye, when it sent one).
bool Connection::sessionAlive(QString* lost) {
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    const LibPq& pq = LibPq::get();
    void* connection = pgConnection(db);
    if (!connection || !pq.complete())
        return true; // nothing to ask: the next statement will tell
    // Read what has arrived, without waiting. The server's goodbye to an idle
    // session is a message and then the end of the stream, so it can take two reads.
    for (int reads = 0;
         reads < 8 && pq.status(connection) == kConnectionOk && readable(pq.socket(connection));
         ++reads) {
        if (!pq.consumeInput(connection))
            break;
    }
    const QString notices = std::exchange(*m_notices, QString());
    if (pq.status(connection) == kConnectionOk)
        return true;
    if (lost) {
        QStringList goodbye;
        for (const QString& line : notices.split(u'\n'))
            if (line.startsWith(QStringLiteral("FATAL:")))
                goodbye << line;
        goodbye << QString::fromLocal8Bit(pq.errorMessage(connection));
        *lost = postgresMessage(goodbye.join(u'\n'), QString());
    }
    return false;
}

QString engineMessage(const QSqlError& error) {
    const QString db = error.databaseText().trimmed();
    if (db.isEmpty())
        return error.text().trimmed();
    static const QStringList libpqStarts = {QStringLiteral("ERROR:"), QStringLiteral("FATAL:"),
                                            QStringLiteral("PANIC:")};
    const QString code = error.nativeErrorCode();
    const bool postgres = std::any_of(libpqStarts.begin(), libpqStarts.end(),
                                      [&](const QString& p) { return db.startsWith(p); }) ||
                          (code.size() == 5 && db.endsWith(u'(' + code + u')'));
    return postgres ? postgresMessage(db, code) : db;
}

Connection::Connection(QString objectName)
    : m_objectName(std::move(objectName)),
      m_qtBaseName(
          QStringLiteral("ombrix-%1-%2").arg(m_objectName).arg(g_serial.fetchAndAddRelaxed(1))) {}

Connection::~Connection() {
    Close();
    removeQtConnection();
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(m_qtName, false);
}

bool Connection::IsConnected() const {
    return m_open;
}

void Connection::removeQtConnection() {
    if (m_qtName.isEmpty() || !QSqlDatabase::contains(m_qtName)) {
        m_qtName.clear();
        return;
    }
    // The driver may outlive this object in a copy held elsewhere: its
    // notices must no longer come here.
    if (void* connection = pgConnection(database()); connection && LibPq::get().complete())
        LibPq::get().setNoticeProcessor(connection, &collectNotice, nullptr);
    QSqlDatabase::removeDatabase(m_qtName);
    m_qtName.clear();
}

void Connection::Open() {
    const auto alias = AliasConfig::find(AliasName);
    if (!alias)
        throw Error(QStringLiteral("TAdsConnection.AliasName is not valid"),
                    QStringLiteral("EADSDatabaseError"));
    OpenDefinition(*alias);
}

void Connection::OpenDefinition(const AliasDefinition& alias, bool create) {
    Close();
    removeQtConnection();
    // Each session gets a Qt connection of its own name: statements prepared
    // on an earlier session then never touch the new one.
    m_qtName = QStringLiteral("%1-%2").arg(m_qtBaseName).arg(++m_sessions);
    if (alias.engine == u"sqlite" || alias.engine.isEmpty()) {
        openSQLite(alias, create);
    } else if (alias.engine == u"postgresql") {
        openPostgreSQL(alias);
    } else {
        throw DatabaseError(QStringLiteral("The alias %1 names an unknown engine '%2'")
                                .arg(alias.name, alias.engine));
    }
    m_definition = alias;
}

void Connection::openSQLite(const AliasDefinition& alias, bool create) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw DatabaseError(QStringLiteral("The SQLite driver of Qt SQL is not installed"));
    if (alias.database.isEmpty())
        throw DatabaseError(QStringLiteral("The alias %1 names no database file").arg(alias.name));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_qtName);
    // A URI with mode=rw opens an existing file only: the program never
    // creates a database by opening it.
    const QString path = QFileInfo(alias.database).absoluteFilePath();
    if (create)
        QDir().mkpath(QFileInfo(path).absolutePath());
    const QString uri = QStringLiteral("file:%1?mode=%2")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(path, "/")),
                                 create ? QStringLiteral("rwc") : QStringLiteral("rw"));
    db.setDatabaseName(uri);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open())
        throw DatabaseError(engineMessage(db.lastError()));
    m_engine = Engine::SQLite;
    m_open = true;
    ++m_generation;
    try {
        // The statements go to the engine directly (Query): the driver's own
        // work at every statement costs more than the statement itself. Only
        // the handle of the very library linked here may be used so.
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            sqlite3* access = *static_cast<sqlite3* const*>(handle.constData());
            QSqlQuery q(db);
            if (access && q.exec(QStringLiteral("select sqlite_source_id()")) && q.next() &&
                q.value(0).toString() == QString::fromLatin1(sqlite3_sourceid()))
                m_sqlite = access;
            q.finish();
        }
        // A posted row must survive a power cut; WAL lets another process
        // read while a search writes.
        execDirect(QStringLiteral("PRAGMA journal_mode=WAL"));
        execDirect(QStringLiteral("PRAGMA synchronous=FULL"));
        // Fail now, with the engine's text, if the file is not a database.
        execDirect(QStringLiteral("select count(*) from sqlite_master"));
    } catch (...) {
        Close();
        throw;
    }
}

void Connection::openPostgreSQL(const AliasDefinition& alias) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw DatabaseError(QStringLiteral("The PostgreSQL driver of Qt SQL is not installed"));
    if (!alias.database.isEmpty())
        throw DatabaseError(
            QStringLiteral("The alias %1 names a database file, which only a SQLite "
                           "alias has; a PostgreSQL alias names its database with dbname")
                .arg(alias.name));
    try {
        ConnInfo::check(alias.settings);
    } catch (const Error& e) {
        throw DatabaseError(QStringLiteral("The alias %1: %2").arg(alias.name, e.message()));
    }
    QMap<QString, QString> options = alias.settings;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_qtName);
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
    if (!db.open())
        throw DatabaseError(engineMessage(db.lastError()));
    m_engine = Engine::PostgreSQL;
    m_open = true;
    ++m_generation;
    m_notices->clear();
    if (void* connection = pgConnection(db); connection && LibPq::get().complete())
        LibPq::get().setNoticeProcessor(connection, &collectNotice, m_notices.get());
    try {
        // A search waits for another one as long as SQLite's busy timeout
        // would, then fails with the engine's message.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select set_config('lock_timeout', ?, false)"));
        q.addBindValue(QStringLiteral("%1ms").arg(busyTimeoutMs));
        if (!q.exec())
            throw DatabaseError(engineMessage(q.lastError()));
        q.finish();
    } catch (...) {
        Close();
        throw;
    }
}

void Connection::adoptStatement(sqlite3_stmt* statement) {
    m_statements.push_back(statement);
}

void Connection::releaseStatement(sqlite3_stmt* statement) {
    const auto it = std::find(m_statements.begin(), m_statements.end(), statement);
    if (it != m_statements.end()) {
        m_statements.erase(it);
        sqlite3_finalize(statement);
    }
}

void Connection::Close() {
    m_inSearch = false;
    // The statements go first: SQLite does not close under unfinalized ones.
    for (sqlite3_stmt* statement : m_statements)
        sqlite3_finalize(statement);
    m_statements.clear();
    m_sqlite = nullptr;
    if (!m_open)
        return;
    m_open = false;
    ++m_generation;
    QSqlDatabase db = database();
    if (db.isValid())
        db.close();
}

void Connection::beforeStatement() {
    if (!m_open)
        throw DatabaseError(QStringLiteral("The connection %1 is not open").arg(m_objectName));
    QString lost;
    if (m_engine == Engine::SQLite || sessionAlive(&lost))
        return;
    // The server dropped the session. Outside a search nothing depends on it
    // (every statement is in autocommit), so a new one takes its place; a
    // search ends here with the engine's message.
    if (m_inSearch)
        throw DatabaseError(lost.isEmpty()
                                ? QStringLiteral("The connection to the database server was lost")
                                : lost);
    OpenDefinition(AliasDefinition(m_definition));
}

void Connection::execDirect(const QString& sql) {
    beforeStatement();
    QSqlQuery q(database());
    if (!q.exec(sql))
        throw DatabaseError(engineMessage(q.lastError()));
    while (q.next()) {
    }
    q.finish();
}

void Connection::beginSearchLock() {
    if (m_engine == Engine::SQLite) {
        execDirect(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        execDirect(QStringLiteral("select pg_advisory_lock(%1)").arg(kSearchLockKey));
    }
    m_inSearch = true;
}

void Connection::endSearchLock(bool commit) {
    if (!m_inSearch)
        return;
    if (m_engine == Engine::SQLite) {
        m_inSearch = false;
        execDirect(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
        return;
    }
    // A lost session took its advisory lock with it: nothing to release.
    QString lost;
    const bool alive = m_open && sessionAlive(&lost);
    m_inSearch = false;
    if (!alive) {
        if (commit)
            throw DatabaseError(
                lost.isEmpty() ? QStringLiteral("The connection to the database server was lost")
                               : lost);
        return;
    }
    execDirect(QStringLiteral("select pg_advisory_unlock(%1)").arg(kSearchLockKey));
}

} // namespace platform
