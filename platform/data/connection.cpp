// Connection over the engine's driver.
#include "connection.h"

#include "driver.h"
#include "engine.h"
#include "error.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlQuery>
#include <utility>

namespace platform {

namespace {

QAtomicInteger<quint64> g_serial;

} // namespace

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

void Connection::notOpen() const {
    throw DatabaseError(
        QCoreApplication::translate("platform", "The connection %1 is not open").arg(m_objectName));
}

Driver& Connection::driver() const {
    if (!m_driver)
        notOpen();
    return *m_driver;
}

void Connection::removeQtConnection() {
    // The driver lets go of the Qt connection before it is removed.
    m_driver.reset();
    if (!m_qtName.isEmpty() && QSqlDatabase::contains(m_qtName))
        QSqlDatabase::removeDatabase(m_qtName);
    m_qtName.clear();
}

void Connection::Open() {
    const auto alias = AliasConfig::find(AliasName);
    if (!alias)
        throw Error(
            QCoreApplication::translate("platform", "TAdsConnection.AliasName is not valid"),
            QStringLiteral("EADSDatabaseError"));
    OpenDefinition(*alias);
}

void Connection::OpenDefinition(const AliasDefinition& alias, bool create) {
    Close();
    removeQtConnection();
    m_driver = Engine::of(alias).makeDriver();
    m_driver->describeTables(m_tables);
    m_driver->setReadOnly(readOnly);
    // Each session gets a Qt connection of its own name: statements prepared
    // on an earlier session then never touch the new one.
    m_qtName = QStringLiteral("%1-%2").arg(m_qtBaseName).arg(++m_sessions);
    m_driver->open(m_qtName, alias, create, busyTimeoutMs);
    m_open = true;
    m_lost = false;
    m_server = m_driver->serverName();
    ++m_generation;
    m_privateTable.clear();
    m_definition = alias;
}

void Connection::Close() {
    m_inSearch = false;
    m_inTransaction = false;
    m_lost = false;
    if (!m_open)
        return;
    m_open = false;
    ++m_generation;
    m_privateTable.clear();
    if (m_driver)
        m_driver->close();
}

QStringList Connection::files() const {
    if (m_definition.database.isEmpty())
        return {};
    const Engine& engine = Engine::of(m_definition);
    if (!engine.keepsFile())
        return {};
    QStringList files{m_definition.database};
    for (const QString& suffix : engine.companionSuffixes())
        files << m_definition.database + suffix;
    return files;
}

void Connection::beforeStatement() {
    if (!m_open)
        notOpen();
    if (!m_lost) {
        QString lost;
        if (m_driver->sessionAlive(&lost))
            return;
        // The server dropped the session. Outside a search and a transaction
        // nothing depends on it, so a new one takes its place; a search or a
        // transaction ends here with the engine's message, since what it did
        // so far went with the old session.
        if (m_inSearch || m_inTransaction)
            throw DatabaseError(
                lost.isEmpty() ? QCoreApplication::translate(
                                     "platform", "The connection to the database server was lost")
                               : lost);
    }
    reopen();
}

void Connection::reopen() {
    try {
        OpenDefinition(AliasDefinition(m_definition));
    } catch (const Error&) {
        // Still open as the program sees it: the next statement tries again.
        m_open = true;
        m_lost = true;
        const QString cause = m_driver ? m_driver->openFailure() : QString();
        if (unreachableText.isEmpty() || cause.isEmpty())
            throw;
        throw DatabaseError(unreachableText.arg(m_server, cause));
    }
}

void Connection::execDirect(const QString& sql) {
    beforeStatement();
    m_driver->execDirect(sql);
}

std::unique_ptr<Statement> Connection::prepare(const QString& name, const QString& sql) {
    if (!m_open)
        notOpen();
    if (m_lost)
        reopen();
    return m_driver->prepare(name, sql);
}

void Connection::beginSearchLock() {
    beforeStatement();
    m_driver->beginSearchLock();
    m_inSearch = true;
}

void Connection::endSearchLock(bool commit) {
    if (!m_inSearch)
        return;
    // No new session here: a lost one took the lock with it, and the driver
    // says so when the search would have committed.
    try {
        commit = commits(commit);
    } catch (...) {
        m_inSearch = false;
        m_driver->endSearchLock(false);
        throw;
    }
    m_inSearch = false;
    m_driver->endSearchLock(commit);
}

bool Connection::commits(bool commit) {
    if (!commit || !m_dryRun)
        return commit;
    m_dryRun();
    return false;
}

void Connection::beginSearch() {
    beforeStatement();
    m_driver->beginSearch();
    m_inSearch = true;
}

void Connection::endSearch(bool keep) {
    if (!m_inSearch)
        return;
    m_inSearch = false;
    m_driver->endSearch(keep);
}

std::uint64_t Connection::writesSent() const {
    return m_driver ? m_driver->writesSent() : 0;
}

std::uint64_t Connection::writesConfirmed() const {
    return m_driver ? m_driver->writesConfirmed() : 0;
}

void Connection::beginLockedTransaction() {
    beforeStatement();
    m_driver->beginLockedTransaction();
    m_inSearch = true;
}

void Connection::endLockedTransaction(bool commit) {
    if (!m_inSearch)
        return;
    try {
        commit = commits(commit);
    } catch (...) {
        m_inSearch = false;
        m_driver->endLockedTransaction(false);
        throw;
    }
    m_inSearch = false;
    m_driver->endLockedTransaction(commit);
}

void Connection::beginTransaction() {
    beforeStatement();
    m_driver->beginTransaction();
    m_inTransaction = true;
}

void Connection::commitTransaction() {
    if (!m_open)
        notOpen();
    bool commit = true;
    try {
        commit = commits(true);
    } catch (...) {
        rollbackTransaction();
        throw;
    }
    if (!commit) {
        rollbackTransaction();
        return;
    }
    m_inTransaction = false;
    m_driver->commitTransaction();
}

void Connection::rollbackTransaction() {
    m_inTransaction = false;
    if (m_open)
        m_driver->rollbackTransaction();
}

void Connection::describeTables(QList<TableColumns> tables) {
    m_tables = std::move(tables);
    if (m_driver)
        m_driver->describeTables(m_tables);
}

QString Connection::columnName(const QString& table, const QString& column) const {
    const Column* c = describedColumn(table, column);
    return c ? c->name : column;
}

const Column* Connection::describedColumn(const QString& table, const QString& column) const {
    for (const TableColumns& t : m_tables)
        if (t.table.compare(table, Qt::CaseInsensitive) == 0)
            for (const Column& c : t.columns)
                if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                    return &c;
    return nullptr;
}

QString Connection::columnDefinition(const Column& column) const {
    return driver().columnDefinition(column);
}

QString Connection::textOrder(const QString& column) const {
    return driver().textOrder(column);
}

void Connection::lockTable(const QString& table) {
    beforeStatement();
    m_driver->lockTable(table);
}

bool Connection::tableExists(const QString& table) {
    beforeStatement();
    return m_driver->tableExists(table);
}

bool Connection::indexExists(const QString& index) {
    beforeStatement();
    return m_driver->indexExists(index);
}

bool Connection::columnExists(const QString& table, const QString& column) {
    beforeStatement();
    return m_driver->columnExists(table, column);
}

void Connection::watchChanges(const QString& table) {
    beforeStatement();
    m_watched = table;
    m_driver->watchChanges(table);
    m_watchGeneration = m_generation;
}

void Connection::createPrivateTable(const QString& table, const QString& columns) {
    beforeStatement();
    m_driver->createPrivateTable(table, columns);
    m_privateTable = table;
}

void Connection::dropPrivateTable(const QString& table) {
    // Gone with the session when that is lost.
    m_privateTable.clear();
    beforeStatement();
    m_driver->dropPrivateTable(table);
}

void Connection::privateTableFilled(const QString& table) {
    beforeStatement();
    m_driver->privateTableFilled(table);
}

bool Connection::changedElsewhere() {
    if (m_watched.isEmpty() || hasPrivateTable())
        return false;
    if (!m_open)
        notOpen();
    if (m_lost || !m_driver->sessionAlive(nullptr))
        return false; // the next statement opens a session again
    if (m_watchGeneration != m_generation) {
        // A new session: what changed while there was none is not known.
        m_driver->watchChanges(m_watched);
        m_watchGeneration = m_generation;
        return true;
    }
    return m_driver->changedElsewhere();
}

QStringList Connection::changeNoticeSchema(const QString& table) const {
    return driver().changeNoticeSchema(table);
}

bool Connection::hasChangeNotices(const QString& table) {
    beforeStatement();
    return m_driver->hasChangeNotices(table);
}

} // namespace platform
