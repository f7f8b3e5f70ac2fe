// Connection: a database reached through an alias of the client configuration.
//
// It stands in for the alias-resolved connection the program's statements run
// through. The engine is chosen by the alias (engine.h), and its driver
// (driver.h) does everything that engine does its own way. Each Connection
// owns one Qt SQL connection of its own name.
//
// Error contract: Open() throws Error("TAdsConnection.AliasName is not valid")
// for an alias that is not defined, and DatabaseError with the engine's own
// message when the database cannot be opened. Nothing is ever created by Open().
//
// A server can drop the session (it restarted, the network went away). A
// statement that meets this fails with the engine's message like any other.
// Before each statement outside a search, a session that the engine knows (or
// learns from what has arrived) to be gone is opened again; the program goes
// on without a restart. Inside a search it never is: the search's private
// copy went with the old session, and the search ends with the engine's
// message instead.
// While the server cannot be reached, each statement tries anew and fails
// (with unreachableText when it is set); the connection stays open, and the
// first statement after the server is back runs on a new session, every
// statement prepared again there.
#pragma once

#include "aliases.h"

#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Driver;
class Statement;
struct Column;
struct TableColumns;

class Connection {
public:
    explicit Connection(QString objectName = QStringLiteral("connection"));
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& objectName() const { return m_objectName; }

    QString AliasName;
    // Milliseconds a statement waits for a lock another process holds.
    int busyTimeoutMs = 30000;
    // For work that only reads: the database may be a read-only file or in a
    // read-only folder, and nothing is written to it or left beside it.
    bool readOnly = false;
    // The message of a session that could not be opened again, with %1 the
    // server and %2 why (the engine's words); empty, the engine's message.
    QString unreachableText;

    // Resolves AliasName and connects.
    void Open();
    // Connects to a definition directly (the command-line tool's set-up work).
    // With `create`, a missing database file is created (an engine whose
    // database is no file of its own creates nothing).
    void OpenDefinition(const AliasDefinition& alias, bool create = false);
    void Close();
    bool IsConnected() const;
    // The files of the database last opened, where the engine keeps it in a
    // file of its own: that file and what lies beside it (empty otherwise).
    // An export never replaces one of them.
    QStringList files() const;

    QSqlDatabase database() const;
    // Changes whenever the connection is (re)opened, so statements know to prepare again.
    std::uint64_t generation() const { return m_generation; }

    // Runs one statement that needs no parameters and returns no rows we keep.
    void execDirect(const QString& sql);

    // Prepares a statement on the open session, in the engine's own way; it
    // dies with the session (see generation()).
    std::unique_ptr<Statement> prepare(const QString& name, const QString& sql);

    // Called before every statement: throws when the connection is not open,
    // and opens again a session the server has dropped, unless a search holds
    // the lock (then it throws, and the search ends with the error).
    void beforeStatement();

    // The search lock, which uses, undos and replaces of the stock hold
    // among themselves (searches take none; see beginSearch). Each engine's
    // driver takes it its own way, and a second holder waits for the first
    // (see Driver::beginSearchLock).
    void beginSearchLock();
    void endSearchLock(bool commit);
    bool inSearch() const { return m_inSearch; }
    // A search: its statements on a private table (see createPrivateTable),
    // under no lock, committed as they run or in batches (see
    // Driver::beginSearch). As under the lock, a dropped session is not
    // replaced while it runs: the private table went with it.
    void beginSearch();
    void endSearch(bool keep);
    // Writes of deferrable statements sent, and those known to have succeeded
    // (see Statement::setDeferrable): what followed a write that failed did
    // not happen, so work that depends on the writes waits for them.
    std::uint64_t writesSent() const;
    std::uint64_t writesConfirmed() const;
    // The search lock with one transaction of the engine inside it: changes
    // made under it land together, and the counts read are the counts changed.
    // While it is held a dropped session is not replaced, as in a search.
    void beginLockedTransaction();
    void endLockedTransaction(bool commit);

    // A transaction of the engine (see Transaction). A session lost inside one
    // is not opened again: the transaction's work went with it.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    // A dry run: while `beforeRollback` is set, each commit the connection is
    // asked for (a transaction's, a locked transaction's, the search lock's) calls
    // it, to read what the work did, and rolls the work back instead. The
    // work runs as it would, refusals and all, and leaves nothing behind.
    void setDryRun(std::function<void()> beforeRollback) { m_dryRun = std::move(beforeRollback); }
    // Inside a transaction, makes the other writers of `table` wait (see
    // Driver::lockTable).
    void lockTable(const QString& table);

    // The tables whose columns the message of a refused value names, with
    // what each accepts; kept for every session opened after.
    void describeTables(QList<TableColumns> tables);
    // A column's name as its description spells it (an engine may give it in
    // lower case); the name as given when no description has it.
    QString columnName(const QString& table, const QString& column) const;
    // The description of a column, matched without regard to case; null when
    // no description has it.
    const Column* describedColumn(const QString& table, const QString& column) const;

    // The engine's dialect, for the set-up's tables and orderings.
    QString columnDefinition(const Column& column) const;
    // An order by a text column on its characters, on every engine.
    QString textOrder(const QString& column) const;
    bool tableExists(const QString& table);
    bool indexExists(const QString& index);
    bool columnExists(const QString& table, const QString& column);
    // A table of this session alone in place of `table` (see
    // Driver::createPrivateTable), for work that must see a changed copy of
    // it without another session seeing it. While it is there, changes made
    // elsewhere are not asked for: what would be read again is the copy.
    void createPrivateTable(const QString& table, const QString& columns);
    void dropPrivateTable(const QString& table);
    // Once it holds its rows (see Driver::privateTableFilled).
    void privateTableFilled(const QString& table);
    bool hasPrivateTable() const { return !m_privateTable.isEmpty(); }

    // Changes that other sessions, processes and machines make to `table`
    // (see Driver::watchChanges): changedElsewhere() is true when one came
    // since it was last asked, or when the session had been opened anew. It
    // never opens a session itself (that may wait on the network): while
    // the session is gone it is false.
    void watchChanges(const QString& table);
    bool changedElsewhere();
    QStringList changeNoticeSchema(const QString& table) const;
    bool hasChangeNotices(const QString& table);

private:
    void removeQtConnection();
    // Whether a commit asked for commits: not in a dry run, which reads what
    // the work did first.
    bool commits(bool commit);
    Driver& driver() const;
    // Opens again what was opened last, in place of a lost session.
    void reopen();
    [[noreturn]] void notOpen() const;

    QString m_objectName;
    QString m_qtBaseName;
    QString m_qtName;
    std::unique_ptr<Driver> m_driver; // the engine's, made by each opening
    AliasDefinition m_definition;     // what was opened, to open it again
    QList<TableColumns> m_tables;
    std::uint64_t m_generation = 0;
    std::uint64_t m_sessions = 0;
    bool m_open = false;
    bool m_lost = false; // open, but a session could not be opened again
    QString m_server;    // as the last session's engine named it
    bool m_inSearch = false;
    bool m_inTransaction = false;
    QString m_privateTable;              // the table a private one stands in for
    QString m_watched;                   // the table whose changes are watched
    std::uint64_t m_watchGeneration = 0; // the session that watches it
    std::function<void()> m_dryRun;
};

// A search for a scope (see Connection::beginSearch): ended by finish(), or
// as far as the session allows when the scope is left by an error.
class SearchScope {
public:
    explicit SearchScope(Connection& connection) : m_connection(connection) {
        m_connection.beginSearch();
    }
    ~SearchScope() {
        if (!m_done) {
            try {
                m_connection.endSearch(false);
            } catch (...) {
                // Already leaving by an error; the first error is the one to report.
            }
        }
    }
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;
    void finish() {
        m_done = true;
        m_connection.endSearch(true);
    }

private:
    Connection& m_connection;
    bool m_done = false;
};

// Holds the search lock for a scope: committed by commit(), released with a
// rollback when the scope is left by an error. With WithTransaction, one
// transaction of the engine inside it (see beginLockedTransaction).
class SearchLock {
public:
    enum Scope { Search, WithTransaction };
    explicit SearchLock(Connection& connection, Scope scope = Search)
        : m_connection(connection), m_scope(scope) {
        if (m_scope == WithTransaction)
            m_connection.beginLockedTransaction();
        else
            m_connection.beginSearchLock();
    }
    ~SearchLock() {
        if (!m_done) {
            try {
                end(false);
            } catch (...) {
                // Already leaving by an error; the first error is the one to report.
            }
        }
    }
    SearchLock(const SearchLock&) = delete;
    SearchLock& operator=(const SearchLock&) = delete;
    void commit() {
        m_done = true;
        end(true);
    }

private:
    void end(bool commit) {
        if (m_scope == WithTransaction)
            m_connection.endLockedTransaction(commit);
        else
            m_connection.endSearchLock(commit);
    }

    Connection& m_connection;
    Scope m_scope;
    bool m_done = false;
};

} // namespace platform
