// Driver: everything one database engine does its own way, behind a Connection.
//
// A Connection owns one driver, made by the Engine its alias names: it opens the
// session, holds the search lock, prepares, binds, steps and resets
// statements, converts values both ways, spells a table's columns and a text
// ordering in its dialect, and says whether a table exists. Nothing outside
// the drivers asks which engine is behind a connection.
//
// Error contract: every member throws DatabaseError with the engine's own
// message; nothing else is thrown.
#pragma once

#include "aliases.h"
#include "param.h"
#include "schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QSqlError;

namespace platform {

class Statement;

class Driver {
public:
    virtual ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Opens a session under the Qt connection name given. With `create`, a
    // missing database file is created (an engine without one creates nothing).
    virtual void open(const QString& qtName, const AliasDefinition& alias, bool create,
                      int busyTimeoutMs) = 0;
    // Whether the next open() is for reading only (a SQLite file that may be
    // read-only, in a folder that may be): nothing is written, and nothing
    // is left beside the file. Set before open().
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Ends the session; every statement prepared on it is released first.
    void close();
    QSqlDatabase database() const;

    // Whether the engine still holds the session; when it does not, *lost
    // gets the engine's message. Asked before every statement.
    virtual bool sessionAlive(QString* lost);
    // The server the session is on as the engine names it (a host, or the
    // folder of a local socket), known once open() has succeeded; empty for
    // an engine without a server.
    virtual QString serverName() const { return {}; }
    // Why the last open() started no session on the server, in the engine's
    // own few words ("connection refused"); empty when it did.
    virtual QString openFailure() const { return {}; }

    virtual std::unique_ptr<Statement> prepare(const QString& name, const QString& sql);
    // Deferred writes (see Statement::setDeferrable) sent so far, and those
    // known to have succeeded; equal on an engine that runs every one at once.
    virtual std::uint64_t writesSent() const { return 0; }
    virtual std::uint64_t writesConfirmed() const { return 0; }
    // Runs one statement that needs no parameters, its rows read and dropped.
    virtual void execDirect(const QString& sql);

    virtual void beginTransaction();
    virtual void commitTransaction();
    virtual void rollbackTransaction();
    // Inside a transaction: another transaction that writes `table` waits
    // for this one's end (and this one for it), so that every row the
    // statements after it read or delete is there, those another one just
    // committed included. Readers do not wait. By default a transaction of
    // the engine does that already.
    virtual void lockTable(const QString& table) { static_cast<void>(table); }

    // The search lock (see Connection). endSearchLock(false) after an error
    // releases it as far as the session still allows.
    virtual void beginSearchLock() = 0;
    virtual void endSearchLock(bool commit) = 0;
    // A search's statements, on a private table of the session (see
    // createPrivateTable): no lock that anything waits for, each statement
    // committed as it runs, or in batches where the engine sends writes
    // without waiting. endSearch(false) after an error ends it as far as the
    // session still allows.
    virtual void beginSearch() {}
    virtual void endSearch(bool keep) { static_cast<void>(keep); }
    // The search lock with one transaction inside it, for changes that land
    // together or not at all. endLockedTransaction(false) rolls back and
    // releases the lock as far as the session still allows.
    virtual void beginLockedTransaction();
    virtual void endLockedTransaction(bool commit);

    // The dialect of creating and ordering: a column's definition in a
    // "create table", and what each engine adds of its own to it.
    QString columnDefinition(const Column& column) const;
    // An order by `column` on its characters, whatever the database's collation.
    virtual QString textOrder(const QString& column) const { return column; }
    virtual bool tableExists(const QString& table) = 0;
    // Whether the schema holds an index of that name (on any table).
    virtual bool indexExists(const QString& index) = 0;
    // Whether the table has a column of that name, in any case.
    virtual bool columnExists(const QString& table, const QString& column);
    // A table of this session alone that every statement naming `table`
    // reads and writes in its place, those prepared before included, until
    // dropPrivateTable; `columns` is the body of its "create table". One
    // left behind by work cut short is replaced.
    virtual void createPrivateTable(const QString& table, const QString& columns);
    virtual void dropPrivateTable(const QString& table);
    // Once the private table holds its rows: what the engine needs to know
    // of them to plan its statements (nothing where it plans by indexes alone).
    virtual void privateTableFilled(const QString& table) { static_cast<void>(table); }

    // Changes other sessions make to a table. watchChanges starts watching
    // (what the engine needs in the database for it is made when missing and
    // the session may); changedElsewhere says whether a change came since it
    // was last asked. Neither waits for anything. By default nothing is seen.
    virtual void watchChanges(const QString& table) { static_cast<void>(table); }
    virtual bool changedElsewhere() { return false; }
    // The statements that make the engine tell of every change to the table's
    // rows (the set-up runs them with the table's); none where it needs none.
    virtual QStringList changeNoticeSchema(const QString& table) const {
        static_cast<void>(table);
        return {};
    }
    // Whether the database holds what changeNoticeSchema makes for the table
    // (always, where the engine needs nothing).
    virtual bool hasChangeNotices(const QString& table) {
        static_cast<void>(table);
        return true;
    }

    // A parameter's value as this engine binds it (a Currency so that the
    // engine compares it with a stored one correctly).
    virtual QVariant bindValue(const Param& param) const = 0;
    // The engine's text of an error of Qt's driver.
    virtual QString message(const QSqlError& error) const;

    // The tables whose columns a refused value's message names.
    void describeTables(QList<TableColumns> tables) { m_tables = std::move(tables); }

protected:
    Driver() = default;
    // A refused value in words: the column and what it accepts, never the
    // value or the statement. The table may be empty when the engine does
    // not name it.
    QString refusedValue(const QString& table, const QString& column) const;
    // The column whose name the engine's text holds first, as a whole word
    // (SQLite names an unnamed check by its expression).
    QString columnIn(const QString& text) const;
    // A value that another row holds already in a unique set of columns.
    QString duplicateValues(const QString& table, const QStringList& columns) const;
    // A text longer than a column of `length` characters takes.
    QString textTooLong(int length) const;
    virtual QString rowKeyDefinition() const = 0;
    virtual QString booleanLiteral(bool value) const = 0;
    // The checks after a column's type, default and "not null".
    virtual QString columnChecks(const Column& column) const = 0;
    // Called by close() before the Qt connection closes.
    virtual void closing() {}
    QString m_qtName;
    bool m_readOnly = false;

private:
    const Column* findColumn(const QString& table, const QString& column) const;

    friend class Statement;
    std::vector<Statement*> m_statements; // prepared on the open session
    QList<TableColumns> m_tables;
};

// A statement prepared on one session of a driver. When that session closes
// the engine's resources are released at once and the statement is dead: the
// owner prepares it again on the next session.
class Statement {
public:
    virtual ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the values by position, runs, reads the rows into `rows` (when
    // given; otherwise they are dropped) and releases the engine's cursor
    // before it returns, whatever happens. Returns the rows changed, 0 for a
    // select.
    virtual int run(const std::vector<const Param*>& values,
                    std::vector<std::vector<QVariant>>* rows) = 0;
    // The same, each row handed to `each` as the engine delivers it, so that
    // a result of any size is read in little memory. The columns are known
    // by the first row. When `each` throws, the engine's cursor is released
    // and the error goes on.
    using RowSink = std::function<void(std::vector<QVariant>& row)>;
    virtual void runEach(const std::vector<const Param*>& values, const RowSink& each);
    // The result's column names: known after preparing or, on engines that
    // tell them only with a result, after a run that read rows.
    const QStringList& columns() const { return m_columns; }
    // A deferrable statement returns no rows and its caller reads no count:
    // an engine may send it without waiting, and report its failure with a
    // later statement (Connection::writesConfirmed tells which succeeded).
    void setDeferrable(bool deferrable) { m_deferrable = deferrable; }
    bool deferrable() const { return m_deferrable; }

protected:
    explicit Statement(Driver& driver);
    // Frees what the engine holds for the statement (the session is closing).
    virtual void release() = 0;
    QStringList m_columns;

private:
    friend class Driver;
    Driver* m_driver;
    bool m_deferrable = false;
};

// The engine's own text of the last error of a Qt SQL object. Of a
// PostgreSQL error it keeps the message with its detail and hint, without the
// severity word, the error code or the server's context lines.
QString engineMessage(const QSqlError& error);

namespace detail {
// A text as the engine stored it, from its UTF-8 bytes: a leading U+FEFF is
// a character of the text, not a byte-order mark to drop.
QString storedText(const char* utf8, qsizetype size);
// A decimal that an engine hands as text, without the zeros its column's
// scale adds ("0.9200" is "0.92", "3.0000" is "3"): as a double of the value
// reads, so that a value reads alike from every engine.
QString shortestDecimal(QString text);
// A PostgreSQL message as libpq and Qt give it, without the severity word,
// the error code or the server's context lines.
QString postgresMessage(QString text, const QString& code);
} // namespace detail

} // namespace platform
