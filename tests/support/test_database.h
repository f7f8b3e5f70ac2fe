// A throwaway database per test case: a temporary folder that holds the
// configuration and data folders, the alias "Household" and the table Stamps.
#pragma once

#include "connection.h"
#include "currency.h"
#include "stamp_store.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testing {

// The engines the store, search and CLI suites run on here: "sqlite" always,
// "postgresql" when a throwaway server is available.
QStringList engines();
// Why an engine's rows cannot run here (empty when they can).
QString engineUnavailable(const QString& engine);
// Skips the current data row when its engine cannot run here.
#define SKIP_UNLESS_ENGINE(engine)                                                                 \
    do {                                                                                           \
        const QString why_ = testing::engineUnavailable(engine);                                   \
        if (!why_.isEmpty())                                                                       \
            QSKIP(qPrintable(why_));                                                               \
    } while (false)

class TestDatabase {
public:
    // Creates a database on `engine` with the schema (unless `withSchema` is
    // false) and defines the alias `aliasName` for it.
    explicit TestDatabase(const QString& engine = QStringLiteral("sqlite"), bool withSchema = true,
                          const QString& aliasName = QStringLiteral("Household"));

    const QString& engine() const { return m_engine; }
    ~TestDatabase();

    QString folder() const { return m_dir.path(); }
    QString databaseFile() const { return m_dir.path() + QStringLiteral("/data/household.sqlite"); }

    // A connection of the fixture's own, for setting up and inspecting.
    platform::Connection& admin() { return *m_admin; }
    void exec(const QString& sql);
    void addStamp(const QString& country, bool deductible, const QString& denomination,
                  int onHand, const QString& comment = QString());
    // Removes the unique index, so that a class may hold a denomination twice.
    void dropUniqueIndex();
    // NUsed of every row, as "Country/deductible/denomination=n" sorted by ID.
    QStringList nUsed();
    int countRows(const QString& where = QString());

private:
    QString m_engine;
    QTemporaryDir m_dir;
    QByteArray m_oldConfig, m_oldData;
    std::unique_ptr<platform::Connection> m_admin;
};

} // namespace testing
