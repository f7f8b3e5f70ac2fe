// A throwaway database per test case: a temporary folder that holds the
// configuration and data folders, the alias "Household" and the table Stamps.
//
// On SQLite the database is a file in that folder. On PostgreSQL it is a new
// database in the throwaway cluster that scripts/test.sh starts and names by
// the environment (OMBRIX_TEST_PG_SOCKET_DIR, OMBRIX_TEST_PG_PORT,
// OMBRIX_TEST_PG_USER); it is dropped again when the fixture goes.
#pragma once

#include "aliases.h"
#include "connection.h"
#include "currency.h"
#include "search_host.h"
#include "stamp_store.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace testing {

// The engines the store, search and CLI suites run on: "sqlite" and "postgresql".
QStringList engines();
// A data table of one column "engine", a row per engine.
void engineColumn();
// Why an engine's rows cannot run here (empty when they can).
QString engineUnavailable(const QString& engine);
// Skips the current test for the reason given; under CI (CI=true) what
// cannot run here fails instead.
#define SKIP_OR_FAIL(why)                                                                          \
    do {                                                                                           \
        if (testing::underCI())                                                                    \
            QFAIL(qPrintable(why));                                                                \
        QSKIP(qPrintable(why));                                                                    \
    } while (false)
// Skips (or fails, under CI) the current data row when its engine cannot run here.
#define SKIP_UNLESS_ENGINE(engine)                                                                 \
    do {                                                                                           \
        const QString why_ = testing::engineUnavailable(engine);                                   \
        if (!why_.isEmpty())                                                                       \
            SKIP_OR_FAIL(why_);                                                                    \
    } while (false)
bool underCI();
// For a suite that runs on the X display scripts/test.sh starts: points
// DISPLAY and Qt at it and returns nothing; without one, says why and returns
// the exit code that marks the suite skipped for ctest (under CI, failed).
std::optional<int> useTestDisplay();

// Where a throwaway PostgreSQL server listens.
struct PostgresServer {
    QString socketDir;
    QString port;
    QString user;
    // The server scripts/test.sh started, if any.
    static std::optional<PostgresServer> fromEnvironment();
    // libpq settings for one of its databases.
    QMap<QString, QString> settings(const QString& dbname) const;
};

class TestDatabase {
public:
    // Creates a database on `engine` with the schema (unless `withSchema` is
    // false) and defines the alias `aliasName` for it.
    explicit TestDatabase(const QString& engine = QStringLiteral("sqlite"), bool withSchema = true,
                          const QString& aliasName = QStringLiteral("Household"));
    // The same on a PostgreSQL server of the test's own.
    explicit TestDatabase(const PostgresServer& server, bool withSchema = true,
                          const QString& aliasName = QStringLiteral("Household"));
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& engine() const { return m_engine; }
    QString folder() const { return m_dir.path(); }
    QString databaseFile() const { return m_dir.path() + QStringLiteral("/data/household.sqlite"); }
    // The alias as the fixture defined it.
    const platform::AliasDefinition& alias() const { return m_alias; }
    // The PostgreSQL database as libpq connection text (empty on SQLite).
    QString connInfo() const;

    // A connection of the fixture's own, for setting up and inspecting.
    platform::Connection& admin() { return *m_admin; }
    void exec(const QString& sql);
    // A count below 0, which the set-up's table refuses, is stored as a table
    // made before that refusal holds it: from then on the fixture's own
    // inserts skip the count's check.
    void addStamp(const QString& country, bool deductible, const QString& denomination, int onHand,
                  const QString& comment = QString());
    // One stamp of each denomination from `first` to `last` ten-thousandths,
    // in the Canadian class that is not deductible, in one statement.
    void addOneOfEach(int first, int last);
    // The database as one made before layout versions were recorded, known
    // by what it holds: a table dropped before stands for one an older
    // program had not made yet.
    void forgetLayoutVersion();
    // Removes the unique index, so that a class may hold a denomination twice.
    void dropUniqueIndex();
    // A trigger that makes the engine refuse, with `message` as its error,
    // each write to the search's copy of Stamps that sets NUsed to `nUsed`;
    // or (refuseNthWrite) only its n-th write from then on, counted in a
    // table Writes. A search writes to a copy of its session's own, so the
    // trigger is made there, by a RefusingHost, once the copy is made. One
    // at a time; allowWrites takes it away again.
    void refuseNUsed(int nUsed, const QString& message);
    void refuseNthWrite(int n, const QString& message);
    void allowWrites();
    // Makes the refusal on the copy that `search` has made (its own session's).
    void refuseInCopy(platform::Connection& search);
    // NUsed (or OnHand) of every row, as "Country/deductible/denomination=n"
    // sorted by ID, a count that is null as "null".
    QStringList nUsed();
    QStringList onHand();
    int countRows(const QString& where = QString());

private:
    void setUpFolders();
    QStringList countsOf(const QString& column);
    void refuseOnServer(const QString& body);
    QStringList m_refusal; // run on the search's session
    void finish(bool withSchema);

    QString m_engine;
    QTemporaryDir m_dir;
    QByteArray m_oldConfig, m_oldData, m_oldConfigDirs;
    platform::AliasDefinition m_alias;
    std::optional<PostgresServer> m_server;
    QString m_pgDatabase;
    std::unique_ptr<platform::Connection> m_admin;
    bool m_negativeCounts = false;
};

// A search's host that makes the fixture's refusal on the search's copy of
// its class before the first statement the search runs on it.
class RefusingHost : public chooser::HeadlessHost {
public:
    RefusingHost(TestDatabase& db, chooser::StampStore& store) : m_db(db), m_store(store) {}
    bool StopRequested() override {
        if (!m_armed && m_store.cnHousehold.hasPrivateTable()) {
            m_armed = true;
            m_db.refuseInCopy(m_store.cnHousehold);
        }
        return false;
    }

private:
    TestDatabase& m_db;
    chooser::StampStore& m_store;
    bool m_armed = false;
};

// Every stored row in key order: "Country/deductible/denomination/on hand/comment",
// an on hand that is null as "null".
QStringList stored(TestDatabase& db);

} // namespace testing
