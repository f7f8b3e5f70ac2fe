// The postage search through the sqlite3 C API: the program's statements, in
// the program's order, prepared once, bound by position, in one transaction
// under the same connection settings. Nothing stands between the search and
// the engine, so this is the fastest the search can be while every node stays
// a database statement.
#pragma once

#include "schema.h"
#include "search_run.h"

#include <QString>
#include <QStringList>
#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

class RawSqliteSearch {
public:
    // Statement texts: as the store's, unless a benchmark tries other ones.
    struct Texts {
        QStringList zeroStampsUsed, setNUsed, getSmallestStamp, getTotalsUsed, getSolution;
        static Texts store();
        static Texts forSchema(Schema schema);
    };

    static QString libraryVersion();

    RawSqliteSearch(const QString& databaseFile, const Texts& texts = Texts::store());
    ~RawSqliteSearch();
    RawSqliteSearch(const RawSqliteSearch&) = delete;
    RawSqliteSearch& operator=(const RawSqliteSearch&) = delete;

    SearchRun run(double postage, const QString& country, bool deductible, bool verbose,
                  std::uint64_t statementBudget = 0);

    sqlite3* handle() const { return m_db; }

private:
    struct Statement {
        sqlite3_stmt* stmt = nullptr;
        std::uint64_t* counter = nullptr;
    };
    void close();
    sqlite3_stmt* prepare(const QStringList& lines);
    int parameter(sqlite3_stmt* stmt, const char* name);
    void check(int rc, const char* what);
    void exec(const char* sql);
    // Runs a statement that returns no rows, then resets it.
    void step(sqlite3_stmt* stmt);

    class Run;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_zero = nullptr;
    sqlite3_stmt* m_setNUsed = nullptr;
    sqlite3_stmt* m_smallest = nullptr;
    sqlite3_stmt* m_totals = nullptr;
    sqlite3_stmt* m_solution = nullptr;
    // Parameter positions, looked up once.
    int m_setNUsedCountry = 0, m_setNUsedDeductible = 0, m_setNUsedDenomination = 0,
        m_setNUsedNUsed = 0;
    int m_smallestBiggest = 0, m_smallestCountry = 0, m_smallestDeductible = 0;
};

} // namespace bench
