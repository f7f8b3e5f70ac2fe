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

class TestDatabase {
public:
    // Creates the database with the schema (unless `withSchema` is false) and
    // defines the alias `aliasName` for it.
    explicit TestDatabase(bool withSchema = true, const QString& aliasName = QStringLiteral("Household"));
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
    QTemporaryDir m_dir;
    QByteArray m_oldConfig, m_oldData;
    std::unique_ptr<platform::Connection> m_admin;
};

} // namespace testing
