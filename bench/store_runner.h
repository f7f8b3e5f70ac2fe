// The benchmark's databases and the program's own search over them: building
// a SQLite file or a PostgreSQL table from a fixture, the schema as the
// program has it or with the proposed index, and FindSolutions through the
// store with a statement budget.
#pragma once

#include "schema.h"
#include "search_run.h"
#include "workloads.h"

#include "aliases.h"
#include "postage_search.h"
#include "search_host.h"
#include "stamp_store.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

platform::AliasDefinition sqliteAlias(const QString& file);
// An alias name from the client configuration, or libpq settings
// ("host=... dbname=..."), for the server engine.
platform::AliasDefinition postgresAlias(const QString& aliasOrConninfo);

// A new SQLite file holding `rows`, made the way the command-line tool makes one.
void buildSqlite(const QString& file, const QList<StampRow>& rows, Schema schema);
// Replaces the table Stamps of the benchmark's PostgreSQL database. Refuses a
// database whose table Stamps the benchmark did not make.
void buildPostgres(const platform::AliasDefinition& alias, const QList<StampRow>& rows,
                   Schema schema);

// The SQLite version behind Qt's driver.
QString qtSqliteVersion(const QString& scratchFile);

// FindSolutions through the store, with a host that stops the search when a
// workload's statement budget is used up. Without `cuts` it is the full
// search, statement for statement; with them, the program's quiet search.
class StoreRunner {
public:
    StoreRunner(const platform::AliasDefinition& alias, Schema schema);
    SearchRun run(const Workload& workload, bool verbose, bool cuts, bool exactBound = true);
    chooser::StampStore& store() { return m_store; }

private:
    class BudgetHost : public chooser::HeadlessHost {
    public:
        const chooser::StampStore* store = nullptr;
        std::uint64_t budget = 0;
        // Read before every qGetSmallestStamp and qSetNUsed is bound.
        QString Country() const override;
    };
    chooser::StampStore m_store;
};

StatementCounts countsOf(const chooser::StampStore& store);

// The statements of a search that tries every count of every kind (an amount
// the stock cannot pay: nothing is complete, nothing is cut).
long double fullTreeStatements(const QList<StampRow>& table, const QString& country,
                               bool deductible);

// The kind of file system a folder is on ("ext4"), for the report.
QString describeFolder(const QString& path);

} // namespace bench
