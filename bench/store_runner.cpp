// The benchmark's databases and the program's own search over them.
#include "store_runner.h"

#include "connection.h"
#include "error.h"
#include "inventory.h"
#include "postgresql_conninfo.h"
#include "query.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <chrono>

namespace bench {

using platform::AliasDefinition;
using platform::Connection;
using platform::Currency;

QStringList wholeTableTotalsUsedText() {
    // The program's exact sum (see StampStore::getTotalsUsedText), over every row.
    return {QStringLiteral("select"),
            QStringLiteral("  sum(NUsed * cast(round(Denomination * 10000) as bigint)) / 100.0 "
                           "as Total,"),
            QStringLiteral("  sum(NUsed) as NStamps"), QStringLiteral("from"),
            QStringLiteral("  Stamps")};
}

QStringList wholeTableZeroStampsUsedText() {
    return {QStringLiteral("update"), QStringLiteral("  Stamps"), QStringLiteral("set"),
            QStringLiteral("  NUsed = 0")};
}

QString schemaName(Schema schema) {
    switch (schema) {
    case Schema::WholeTable:
        return QStringLiteral("whole table");
    case Schema::Program:
        return QStringLiteral("program");
    }
    return QString();
}

AliasDefinition sqliteAlias(const QString& file) {
    AliasDefinition alias;
    alias.name = QStringLiteral("Household");
    alias.engine = QStringLiteral("sqlite");
    alias.database = file;
    return alias;
}

AliasDefinition postgresAlias(const QString& aliasOrConninfo) {
    const bool settings =
        aliasOrConninfo.contains(u'=') || aliasOrConninfo.startsWith(QStringLiteral("postgres"));
    if (!settings) {
        const auto found = platform::AliasConfig::find(aliasOrConninfo);
        if (!found)
            throw platform::Error(
                QStringLiteral("OMBRIX_BENCH_POSTGRES: the alias '%1' is not defined")
                    .arg(aliasOrConninfo));
        if (found->engine != u"postgresql")
            throw platform::Error(
                QStringLiteral("OMBRIX_BENCH_POSTGRES: the alias '%1' is not a PostgreSQL one")
                    .arg(aliasOrConninfo));
        return *found;
    }
    AliasDefinition alias;
    alias.name = QStringLiteral("bench");
    alias.engine = QStringLiteral("postgresql");
    try {
        alias.settings = platform::ConnInfo::parse(aliasOrConninfo);
    } catch (const platform::Error& e) {
        throw platform::Error(QStringLiteral("OMBRIX_BENCH_POSTGRES: %1").arg(e.message()));
    }
    return alias;
}

namespace {

void fill(Connection& connection, const QList<StampRow>& rows, Schema schema) {
    chooser::inventory::createSchema(connection);
    chooser::inventory::importCsv(connection, toCsv(rows), true);
    if (schema == Schema::WholeTable)
        connection.execDirect(QStringLiteral("drop index if exists StampsInUse"));
}

int countOf(Connection& connection, const QString& sql) {
    platform::Query q(QStringLiteral("bench"), &connection, {sql});
    q.Open();
    const int n = q.FieldByName(QStringLiteral("N")).AsInteger();
    q.Close();
    return n;
}

} // namespace

void buildSqlite(const QString& file, const QList<StampRow>& rows, Schema schema) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(file + suffix) && !QFile::remove(file + suffix))
            throw platform::Error(QStringLiteral("cannot remove %1").arg(file + suffix));
    Connection connection(QStringLiteral("benchSetUp"));
    connection.OpenDefinition(sqliteAlias(file), true);
    fill(connection, rows, schema);
    connection.Close();
}

void buildPostgres(const AliasDefinition& alias, const QList<StampRow>& rows, Schema schema) {
    Connection connection(QStringLiteral("benchSetUp"));
    connection.OpenDefinition(alias);
    auto tableExists = [&](const char* name) {
        return countOf(connection,
                       QStringLiteral("select count(*) as N from information_schema.tables "
                                      "where table_schema = current_schema() and table_name = '%1'")
                           .arg(QString::fromLatin1(name))) > 0;
    };
    // The marker says the table Stamps here is the benchmark's to replace.
    if (tableExists("stamps") && !tableExists("ombrix_bench_marker"))
        throw platform::Error(QStringLiteral(
            "OMBRIX_BENCH_POSTGRES names a database whose table Stamps the benchmark did not "
            "make; give the benchmark a database of its own"));
    connection.execDirect(
        QStringLiteral("create table if not exists ombrix_bench_marker (note text)"));
    // Every table the set-up makes, so that it can make them again.
    for (const char* table : {"Stamps", "StampUses", "StampUseNotes", "StampUseKinds",
                              "StampRecounts", "PostageRates", "StockLevels", "RateStampKinds"})
        connection.execDirect(
            QStringLiteral("drop table if exists %1").arg(QString::fromLatin1(table)));
    fill(connection, rows, schema);
    // Fresh statistics, as a household's server has after its routine vacuum.
    connection.execDirect(QStringLiteral("analyze Stamps"));
    connection.Close();
}

QString qtSqliteVersion(const QString& scratchFile) {
    Connection connection(QStringLiteral("benchVersion"));
    connection.OpenDefinition(sqliteAlias(scratchFile), true);
    platform::Query q(QStringLiteral("version"), &connection,
                      {QStringLiteral("select sqlite_version() as V")});
    q.Open();
    const QString v = q.FieldByName(QStringLiteral("V")).AsString();
    q.Close();
    connection.Close();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(scratchFile + suffix);
    return v;
}

StatementCounts countsOf(const chooser::StampStore& s) {
    StatementCounts c;
    c.zeroStampsUsed = s.qZeroStampsUsed.runCount();
    c.getSmallestStamp = s.qGetSmallestStamp.runCount();
    c.setNUsed = s.qSetNUsed.runCount();
    c.getTotalsUsed = s.qGetTotalsUsed.runCount() + s.qGetMarkedTotalsUsed.runCount();
    c.getSolution = s.qGetSolution.runCount();
    c.getClassStock = s.qGetClassStock.runCount();
    return c;
}

QString StoreRunner::BudgetHost::Country() const {
    if (budgetUsedUp(budget, countsOf(*store).total()))
        throw BudgetReached();
    return country;
}

StoreRunner::StoreRunner(const AliasDefinition& alias, Schema schema) {
    m_store.ConnectTo(alias);
    if (schema == Schema::WholeTable) {
        m_store.qGetTotalsUsed.setSQL(wholeTableTotalsUsedText());
        m_store.qZeroStampsUsed.setSQL(wholeTableZeroStampsUsedText());
    }
}

SearchRun StoreRunner::run(const Workload& workload, bool verbose, bool cuts, bool exactBound) {
    for (platform::Query* q :
         {&m_store.qZeroStampsUsed, &m_store.qSetNUsed, &m_store.qGetSmallestStamp,
          &m_store.qGetTotalsUsed, &m_store.qGetSolution, &m_store.qGetClassStock,
          &m_store.qGetMarkedTotalsUsed})
        q->resetRunCount();
    BudgetHost host;
    host.store = &m_store;
    host.budget = workload.statementBudget;
    host.postage = workload.postage();
    host.country = workload.country;
    host.deductible = workload.deductible;
    host.verbose = verbose;
    host.atMost = workload.atMost;
    host.spendFirst = workload.spendFirst;
    SearchRun result;
    const auto started = std::chrono::steady_clock::now();
    try {
        chooser::SearchOptions options;
        options.cuts = cuts;
        options.exactBound = exactBound;
        options.figures = &result.figures;
        chooser::FindSolutions(m_store, host, options);
    } catch (const BudgetReached&) {
        result.stoppedByBudget = true;
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.lines = host.lines;
    result.selected = host.selected;
    result.counts = countsOf(m_store);
    return result;
}

long double fullTreeStatements(const QList<StampRow>& table, const QString& country,
                               bool deductible) {
    std::vector<std::pair<Currency, std::int32_t>> kinds;
    for (const StampRow& r : table)
        if (r.country == country && r.deductible == deductible && r.denomination &&
            *r.denomination > Currency() &&
            std::none_of(kinds.begin(), kinds.end(),
                         [&](const auto& k) { return k.first == *r.denomination; }))
            kinds.emplace_back(*r.denomination, r.onHand.value_or(0));
    std::sort(kinds.begin(), kinds.end());
    long double statements = 1; // qZeroStampsUsed
    long double calls = 1;      // TryStamps calls at this level
    for (const auto& kind : kinds) {
        if (kind.second <= 0)
            continue;        // qGetSmallestStamp steps over a kind with none on hand
        statements += calls; // each call's qGetSmallestStamp
        statements +=
            calls * (static_cast<long double>(kind.second) + 2); // a qSetNUsed per count, one after
        calls *= static_cast<long double>(kind.second) + 1;
    }
    return statements + calls; // the deepest calls find no larger stamp
}

QString describeFolder(const QString& path) {
    const QStorageInfo info(path);
    return QStringLiteral("a %1 file system").arg(QString::fromLatin1(info.fileSystemType()));
}

} // namespace bench
