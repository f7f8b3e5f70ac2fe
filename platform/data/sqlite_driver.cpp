// The SQLite driver: a file opened through Qt's QSQLITE, statements through
// SQLite's own API on the same handle.
#include "driver.h"

#include "currency.h"
#include "engine.h"
#include "error.h"
#include "private_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace platform {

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
        return detail::storedText(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                  sqlite3_column_bytes(stmt, column));
    }
}

// SQLite keeps a four-decimal numeric as the double nearest it, so that
// double finds the row again.
QVariant sqliteBindValue(const Param& param) {
    if (param.isCurrency())
        return Currency::fromRaw(param.value().toLongLong()).toDouble();
    return param.value();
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

class SqliteDriver;
// The last error of the handle as the user reads it (see SqliteDriver::worded).
QString lastError(const SqliteDriver& driver, sqlite3* db);
// After each deferrable write (see SqliteDriver::beginSearch).
void afterDeferrableWrite(SqliteDriver& driver);

// A statement prepared once per session, bound by position, its rows read
// and the statement reset at once: the driver's own work at every statement
// costs more than the statement itself.
class SqliteStatement final : public Statement {
public:
    SqliteStatement(SqliteDriver& driver, sqlite3* db, const QString& name, const QString& sql);
    ~SqliteStatement() override { release(); }

    int run(const std::vector<const Param*>& values,
            std::vector<std::vector<QVariant>>* rows) override {
        if (!m_stmt)
            throw DatabaseError(
                QCoreApplication::translate("platform", "The statement's session has closed"));
        sqlite3_stmt* stmt = m_stmt;
        m_boundText.resize(values.size());
        m_boundUtf8.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int rc = bindSQLite(stmt, int(i) + 1, sqliteBindValue(*values[i]), m_boundText[i],
                                      m_boundUtf8[i]);
            if (rc != SQLITE_OK) {
                sqlite3_reset(stmt);
                throw DatabaseError(lastError(m_sqliteDriver, m_db));
            }
        }
        const int n = sqlite3_column_count(stmt);
        if (rows)
            rows->clear();
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!rows)
                continue;
            std::vector<QVariant> row;
            row.reserve(std::size_t(n));
            for (int i = 0; i < n; ++i)
                row.push_back(sqliteValue(stmt, i));
            rows->push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            const QString message = lastError(m_sqliteDriver, m_db);
            sqlite3_reset(stmt);
            if (rows)
                rows->clear();
            throw DatabaseError(message);
        }
        const int affected = sqlite3_stmt_readonly(stmt) ? 0 : sqlite3_changes(m_db);
        // Reset at once: an unreset statement keeps a read snapshot open and the
        // WAL file grows without bound.
        sqlite3_reset(stmt);
        if (deferrable())
            afterDeferrableWrite(m_sqliteDriver);
        return affected;
    }

    void runEach(const std::vector<const Param*>& values, const RowSink& each) override {
        if (!m_stmt)
            throw DatabaseError(
                QCoreApplication::translate("platform", "The statement's session has closed"));
        sqlite3_stmt* stmt = m_stmt;
        // Reset however the reading ends: an unreset statement holds its snapshot.
        struct Reset {
            sqlite3_stmt* stmt;
            ~Reset() { sqlite3_reset(stmt); }
        } reset{stmt};
        bind(values);
        const int n = sqlite3_column_count(stmt);
        std::vector<QVariant> row;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            row.clear();
            for (int i = 0; i < n; ++i)
                row.push_back(sqliteValue(stmt, i));
            each(row);
        }
        if (rc != SQLITE_DONE)
            throw DatabaseError(lastError(m_sqliteDriver, m_db));
    }

private:
    void bind(const std::vector<const Param*>& values) {
        m_boundText.resize(values.size());
        m_boundUtf8.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int rc = bindSQLite(m_stmt, int(i) + 1, sqliteBindValue(*values[i]),
                                      m_boundText[i], m_boundUtf8[i]);
            if (rc != SQLITE_OK)
                throw DatabaseError(lastError(m_sqliteDriver, m_db));
        }
    }

    void release() override {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }

    SqliteDriver& m_sqliteDriver;
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    // Text bound to each position, kept alive while the engine refers to it.
    std::vector<QString> m_boundText;
    std::vector<QByteArray> m_boundUtf8;
};

class SqliteDriver final : public Driver {
public:
    void open(const QString& qtName, const AliasDefinition& alias, bool create,
              int busyTimeoutMs) override {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            throw DatabaseError(QCoreApplication::translate(
                "platform", "The SQLite driver of Qt SQL is not installed"));
        if (alias.database.isEmpty())
            throw DatabaseError(
                QCoreApplication::translate("platform", "The alias %1 names no database file")
                    .arg(alias.name));
        m_qtName = qtName;
        // A reading connection may meet the file in passing: its -wal and
        // -shm made or removed by another process between the look at the
        // folder and the open, or the other's log being set up. That is
        // waited out as a lock is, then reported as the busy database it
        // is, never as a write refused.
        QElapsedTimer waited;
        waited.start();
        for (int pause = 5;; pause = std::min(pause * 2, 100)) {
            QString transient;
            try {
                openOnce(qtName, alias, create, busyTimeoutMs, &transient);
                return;
            } catch (const DatabaseError&) {
                if (transient.isEmpty())
                    throw;
                if (waited.elapsed() >= busyTimeoutMs)
                    throw DatabaseError(QStringLiteral("%1: %2").arg(
                        QDir::toNativeSeparators(m_file),
                        QCoreApplication::translate(
                            "platform", "the database is busy (another program is writing it); "
                                        "try again")));
            }
            QSqlDatabase::removeDatabase(qtName);
            QThread::msleep(static_cast<unsigned long>(pause));
        }
    }

    void openOnce(const QString& qtName, const AliasDefinition& alias, bool create,
                  int busyTimeoutMs, QString* transient) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName);
        // A URI with mode=rw opens an existing file only: the program never
        // creates a database by opening it.
        const QString path = QFileInfo(alias.database).absoluteFilePath();
        m_file = path;
        // A file this user cannot write, or whose folder cannot take its log,
        // is opened as one that is only read: a search writes nothing but its
        // own copy, and a write to the file is refused, naming it, with
        // nothing left beside it.
        m_cannotWrite = !create && !m_readOnly && QFileInfo::exists(path) &&
                        !(QFileInfo(path).isWritable() &&
                          QFileInfo(QFileInfo(path).absolutePath()).isWritable());
        // A new database, and its folders, for its owner's eyes only; its
        // -wal and -shm take the file's mode from SQLite.
        if (create && (!PrivateFiles::makeFolder(QFileInfo(path).absolutePath()) ||
                       !PrivateFiles::makeFile(path)))
            throw DatabaseError(
                QCoreApplication::translate("platform", "%1: cannot create the database file")
                    .arg(QDir::toNativeSeparators(path)));
        const QString uri = QStringLiteral("file:%1?%2")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(path, "/")),
                                     openParameters(path, create));
        db.setDatabaseName(uri);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open())
            throw DatabaseError(message(db.lastError()));
        try {
            // The statements go to the engine directly: only the handle of
            // the very library linked here may be used so.
            const QVariant handle = db.driver()->handle();
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
                sqlite3* access = *static_cast<sqlite3* const*>(handle.constData());
                QSqlQuery q(db);
                if (access && q.exec(QStringLiteral("select sqlite_source_id()")) && q.next() &&
                    q.value(0).toString() == QString::fromLatin1(sqlite3_sourceid()))
                    m_sqlite = access;
                q.finish();
            }
            if (m_readOnly) {
                // Reading changes nothing, not even the journal mode.
                execDirect(QStringLiteral("PRAGMA query_only=1"));
            } else if (!m_cannotWrite) {
                // A posted row must survive a power cut; WAL lets another
                // process read while a search writes.
                execDirect(QStringLiteral("PRAGMA journal_mode=WAL"));
                execDirect(QStringLiteral("PRAGMA synchronous=FULL"));
            }
            // Fail now, with the engine's text, if the file is not a database.
            execDirect(QStringLiteral("select count(*) from sqlite_master"));
        } catch (const DatabaseError& e) {
            const int code = m_sqlite ? sqlite3_errcode(m_sqlite) & 0xff : SQLITE_OK;
            if ((m_readOnly || m_cannotWrite) &&
                (code == SQLITE_READONLY || code == SQLITE_BUSY || code == SQLITE_CANTOPEN))
                *transient = e.message();
            close();
            throw;
        } catch (...) {
            close();
            throw;
        }
    }

    // The URI's parameters: "mode=rw" opens an existing file only, the
    // program never creating a database by opening it.
    QString openParameters(const QString& path, bool create) const {
        if (create)
            return QStringLiteral("mode=rwc");
        if (!m_readOnly && !m_cannotWrite)
            return QStringLiteral("mode=rw");
        const QFileInfo file(path);
        const bool writable = file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
        // Where the file and its folder can be written, the last connection
        // to close removes the -wal and -shm files it made.
        if (writable)
            return QStringLiteral("mode=rw");
        // Where they cannot, a reading connection of a WAL database would fail
        // to make them (a read-only folder) or leave them behind (a read-only
        // file). With no -wal file no connection has the database open in WAL
        // mode, and none can write it here: it is read as the unchanging file
        // it is.
        if (!QFileInfo::exists(path + QStringLiteral("-wal")))
            return QStringLiteral("mode=ro&immutable=1");
        return QStringLiteral("mode=ro");
    }

    std::unique_ptr<Statement> prepare(const QString& name, const QString& sql) override {
        if (!m_sqlite)
            return Driver::prepare(name, sql);
        return std::make_unique<SqliteStatement>(*this, m_sqlite, name, sql);
    }

    // A search writes to its private table alone, which lives in the
    // session's temporary database: in transactions of that database only,
    // a few hundred writes each, it takes no lock of the file, holds no
    // snapshot of it (so the log can be emptied meanwhile), and a search
    // stopped halfway holds up nobody. Its end commits whatever happened,
    // so that the private table it dropped stays dropped.
    void beginSearch() override {
        execDirect(QStringLiteral("BEGIN"));
        m_searchWrites = 0;
        m_searching = true;
    }
    void endSearch(bool) override {
        m_searching = false;
        try {
            execDirect(QStringLiteral("COMMIT"));
        } catch (...) {
            try {
                execDirect(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            throw;
        }
    }
    void afterDeferrableWrite() {
        if (!m_searching || ++m_searchWrites < kSearchWritesPerCommit)
            return;
        m_searchWrites = 0;
        execDirect(QStringLiteral("COMMIT"));
        execDirect(QStringLiteral("BEGIN"));
    }

    // One BEGIN IMMEDIATE transaction: changes that land together, and two
    // of them never interleave.
    void beginSearchLock() override { execDirect(QStringLiteral("BEGIN IMMEDIATE")); }
    void endSearchLock(bool commit) override {
        execDirect(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    }
    // Every transaction here writes, and takes the write lock at its start:
    // one that read first and asked for the lock at its first write would be
    // refused at once ("database is locked") while another connection holds
    // it, since SQLite does not wait for a lock that a reader asks to upgrade.
    void beginTransaction() override { execDirect(QStringLiteral("BEGIN IMMEDIATE")); }
    // The lock is itself a transaction, so that the rows read are the rows changed.
    void beginLockedTransaction() override { beginSearchLock(); }
    void endLockedTransaction(bool commit) override {
        try {
            endSearchLock(commit);
        } catch (...) {
            // A commit that failed leaves nothing half done behind it.
            if (commit) {
                try {
                    execDirect(QStringLiteral("ROLLBACK"));
                } catch (...) {
                }
            }
            throw;
        }
    }

    QString rowKeyDefinition() const override { return QStringLiteral("integer primary key"); }
    QString booleanLiteral(bool value) const override {
        return value ? QStringLiteral("1") : QStringLiteral("0");
    }
    QString columnChecks(const Column& c) const override {
        // SQLite stores what it is given: the checks keep each column to its type.
        switch (c.type) {
        case Column::Type::Boolean:
            return QStringLiteral(" check (%1 in (0, 1))").arg(c.name);
        case Column::Type::Money:
            return QStringLiteral("\n    check (typeof(%1) in ('integer', 'real')%2\n"
                                  "           and abs(%1 * 10000 - round(%1 * 10000)) < 0.000001)")
                .arg(c.name, c.positive ? QStringLiteral(" and %1 > 0").arg(c.name) : QString());
        case Column::Type::VarChar:
        case Column::Type::Text:
            // What PostgreSQL's text takes: no NUL, and no more characters than
            // the width (SQLite's length() counts characters, as PostgreSQL does).
            return QStringLiteral("\n    check (%1 is null or (typeof(%1) = 'text'%2\n"
                                  "           and instr(cast(%1 as blob), x'00') = 0))")
                .arg(c.name, c.type == Column::Type::VarChar
                                 ? QStringLiteral(" and length(%1) <= %2").arg(c.name).arg(c.length)
                                 : QString());
        case Column::Type::StrictInteger:
            return QStringLiteral("\n    check (%1 is null or (typeof(%1) = 'integer'\n"
                                  "           and %1 between %2 and 2147483647))")
                .arg(c.name, c.nonNegative ? QStringLiteral("0") : QStringLiteral("-2147483648"));
        default:
            return QString();
        }
    }

    // The file's data version changes with every commit of another connection.
    void watchChanges(const QString&) override { m_dataVersion = dataVersion(); }
    bool changedElsewhere() override {
        const qint64 now = dataVersion();
        return std::exchange(m_dataVersion, now) != now;
    }

    bool tableExists(const QString& table) override {
        return inSchema(QStringLiteral("table"), table);
    }
    bool indexExists(const QString& index) override {
        return inSchema(QStringLiteral("index"), index);
    }
    bool inSchema(const QString& type, const QString& name) {
        QSqlQuery q(database());
        q.prepare(QStringLiteral(
            "select count(*) from sqlite_master where type = ? and name = ? collate nocase"));
        q.addBindValue(type);
        q.addBindValue(name);
        if (!q.exec() || !q.next())
            throw DatabaseError(message(q.lastError()));
        const bool exists = q.value(0).toLongLong() > 0;
        q.finish();
        return exists;
    }

    QVariant bindValue(const Param& param) const override { return sqliteBindValue(param); }

    QString message(const QSqlError& error) const override {
        return worded(Driver::message(error));
    }

    // SQLite's text as the user reads it: a refused value says which column
    // and what it accepts (never the constraint's SQL), and a trouble with the
    // file names the file.
    QString worded(const QString& text) const {
        static const QString notNull = QStringLiteral("NOT NULL constraint failed: ");
        static const QString check = QStringLiteral("CHECK constraint failed: ");
        static const QString unique = QStringLiteral("UNIQUE constraint failed: ");
        if (text.startsWith(notNull)) {
            const QString column = text.mid(notNull.size()).trimmed();
            return refusedValue(column.section(u'.', 0, 0), column.section(u'.', 1));
        }
        if (text.startsWith(check))
            return refusedValue(QString(), columnIn(text.mid(check.size())));
        if (text.startsWith(unique)) {
            QString table;
            QStringList columns;
            for (const QString& c : text.mid(unique.size()).split(u',')) {
                table = c.trimmed().section(u'.', 0, 0);
                columns << c.trimmed().section(u'.', 1);
            }
            return duplicateValues(table, columns);
        }
        static const QStringList ofTheFile = {
            QStringLiteral("unable to open database file"),
            QStringLiteral("file is not a database"),
            QStringLiteral("attempt to write a readonly database"),
            QStringLiteral("database disk image is malformed"),
            QStringLiteral("disk I/O error"),
            QStringLiteral("database or disk is full"),
        };
        if (!m_file.isEmpty() && ofTheFile.contains(text))
            return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_file), text);
        return text;
    }

private:
    qint64 dataVersion() {
        QSqlQuery q(database());
        if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
            throw DatabaseError(message(q.lastError()));
        const qint64 version = q.value(0).toLongLong();
        q.finish();
        return version;
    }
    qint64 m_dataVersion = 0;
    static constexpr int kSearchWritesPerCommit = 256;
    bool m_searching = false;
    int m_searchWrites = 0;

    void closing() override { m_sqlite = nullptr; }

    sqlite3* m_sqlite = nullptr;
    QString m_file;             // the database file, for messages that concern it
    bool m_cannotWrite = false; // the file is opened for reading only, not by request
};

SqliteStatement::SqliteStatement(SqliteDriver& driver, sqlite3* db, const QString& name,
                                 const QString& sql)
    : Statement(driver), m_sqliteDriver(driver), m_db(db) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_stmt, nullptr) != SQLITE_OK) {
        const QString message = lastError(driver, db);
        release();
        throw DatabaseError(message);
    }
    if (!m_stmt) // the text holds no statement
        throw DatabaseError(
            QCoreApplication::translate("platform", "%1: the statement is empty").arg(name));
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i)
        m_columns << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString lastError(const SqliteDriver& driver, sqlite3* db) {
    return driver.worded(QString::fromUtf8(sqlite3_errmsg(db)));
}

void afterDeferrableWrite(SqliteDriver& driver) {
    driver.afterDeferrableWrite();
}

} // namespace

namespace {

// The embedded engine: its database is one file, beside which it keeps its
// write-ahead log and that log's index while sessions are open.
class SqliteEngine final : public Engine {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    std::unique_ptr<Driver> makeDriver() const override { return std::make_unique<SqliteDriver>(); }
    AliasDefinition alias(const QString& aliasName, const QString& target) const override {
        AliasDefinition alias;
        alias.name = aliasName;
        alias.engine = name();
        alias.database = QFileInfo(target).absoluteFilePath();
        return alias;
    }
    QString where(const AliasDefinition& alias) const override {
        return QCoreApplication::translate("platform", "the SQLite file %1").arg(alias.database);
    }
    bool keepsFile() const override { return true; }
    // It begins with SQLite's own header.
    bool isDatabaseFile(const QString& path) const override {
        static const QByteArray header("SQLite format 3", 16); // with its closing NUL
        QFile file(path);
        return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) &&
               file.read(header.size()) == header;
    }
    QStringList companionSuffixes() const override {
        return {QStringLiteral("-wal"), QStringLiteral("-shm")};
    }
};

} // namespace

const Engine& detail::sqliteEngine() {
    static const SqliteEngine engine;
    return engine;
}

} // namespace platform
