// Connection over Qt SQL.
#include "connection.h"

#include "error.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace platform {

namespace {
QAtomicInteger<quint64> g_serial;
}

QString engineMessage(const QSqlError& error) {
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

Connection::Connection(QString objectName)
    : m_objectName(std::move(objectName)),
      m_qtName(QStringLiteral("ombrix-%1-%2").arg(m_objectName).arg(g_serial.fetchAndAddRelaxed(1))) {}

Connection::~Connection() {
    Close();
    if (QSqlDatabase::contains(m_qtName))
        QSqlDatabase::removeDatabase(m_qtName);
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_qtName, false); }

bool Connection::IsConnected() const { return m_open; }

void Connection::Open() {
    const auto alias = AliasConfig::find(AliasName);
    if (!alias)
        throw Error(QStringLiteral("TAdsConnection.AliasName is not valid"), QStringLiteral("EADSDatabaseError"));
    OpenDefinition(*alias);
}

void Connection::OpenDefinition(const AliasDefinition& alias, bool create) {
    Close();
    if (QSqlDatabase::contains(m_qtName))
        QSqlDatabase::removeDatabase(m_qtName);
    if (alias.engine == u"sqlite" || alias.engine.isEmpty()) {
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
        return;
    }
    if (alias.engine == u"postgresql") {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            throw DatabaseError(QStringLiteral("The PostgreSQL driver of Qt SQL is not installed"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_qtName);
        const auto& s = alias.settings;
        if (s.contains(QStringLiteral("host")))
            db.setHostName(s.value(QStringLiteral("host")));
        if (s.contains(QStringLiteral("port")))
            db.setPort(s.value(QStringLiteral("port")).toInt());
        if (s.contains(QStringLiteral("dbname")))
            db.setDatabaseName(s.value(QStringLiteral("dbname")));
        if (s.contains(QStringLiteral("user")))
            db.setUserName(s.value(QStringLiteral("user")));
        if (s.contains(QStringLiteral("service")))
            db.setConnectOptions(QStringLiteral("service=%1").arg(s.value(QStringLiteral("service"))));
        if (!db.open())
            throw DatabaseError(engineMessage(db.lastError()));
        m_engine = Engine::PostgreSQL;
        m_open = true;
        ++m_generation;
        return;
    }
    throw DatabaseError(QStringLiteral("The alias %1 names an unknown engine '%2'").arg(alias.name, alias.engine));
}

void Connection::Close() {
    if (!m_open)
        return;
    m_open = false;
    ++m_generation;
    QSqlDatabase db = database();
    if (db.isValid())
        db.close();
}

void Connection::execDirect(const QString& sql) {
    if (!m_open)
        throw DatabaseError(QStringLiteral("The connection %1 is not open").arg(m_objectName));
    QSqlQuery q(database());
    if (!q.exec(sql))
        throw DatabaseError(engineMessage(q.lastError()));
    while (q.next()) {
    }
    q.finish();
}

void Connection::beginSearchLock() {
    if (m_engine == Engine::SQLite)
        execDirect(QStringLiteral("BEGIN IMMEDIATE"));
    else
        execDirect(QStringLiteral("select pg_advisory_lock(7236001)"));
}

void Connection::endSearchLock(bool commit) {
    if (m_engine == Engine::SQLite)
        execDirect(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    else
        execDirect(QStringLiteral("select pg_advisory_unlock(7236001)"));
}

} // namespace platform
