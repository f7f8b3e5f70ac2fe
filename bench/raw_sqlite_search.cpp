// The postage search through the sqlite3 C API.
#include "raw_sqlite_search.h"

#include "error.h"
#include "postage_search.h"
#include "stamp_store.h"
#include "wrap32.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstring>

namespace bench {

using platform::Currency;

namespace {

using chooser::wrap32::add;
using chooser::wrap32::div;
using chooser::wrap32::low;
using chooser::wrap32::mul;
using chooser::wrap32::sub;

// The store's reading rules, on a column of the current row.
Currency readCurrency(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return Currency();
    case SQLITE_INTEGER:
        return Currency::fromRaw(sqlite3_column_int64(stmt, column) * Currency::Scale);
    case SQLITE_FLOAT:
        if (auto c = Currency::fromDouble(sqlite3_column_double(stmt, column)))
            return *c;
        throw platform::ConvertError(QStringLiteral("not a valid currency value"));
    default:
        return Currency::parse(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column))));
    }
}

std::int32_t readInteger(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return low(sqlite3_column_int64(stmt, column));
    default:
        return low(std::int64_t(std::nearbyint(sqlite3_column_double(stmt, column))));
    }
}

int columnOf(sqlite3_stmt* stmt, const char* name) {
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        if (sqlite3_stricmp(sqlite3_column_name(stmt, i), name) == 0)
            return i;
    throw platform::Error(QStringLiteral("Field '%1' not found").arg(QString::fromLatin1(name)));
}

} // namespace

RawSqliteSearch::Texts RawSqliteSearch::Texts::store() {
    using chooser::StampStore;
    return {StampStore::zeroStampsUsedText(), StampStore::setNUsedText(),
            StampStore::getSmallestStampText(), StampStore::getTotalsUsedText(),
            StampStore::getSolutionText()};
}

RawSqliteSearch::Texts RawSqliteSearch::Texts::forSchema(Schema schema) {
    Texts texts = store();
    if (schema == Schema::WholeTable) {
        texts.getTotalsUsed = wholeTableTotalsUsedText();
        texts.zeroStampsUsed = wholeTableZeroStampsUsedText();
    }
    return texts;
}

QString RawSqliteSearch::libraryVersion() {
    return QString::fromLatin1(sqlite3_libversion());
}

RawSqliteSearch::RawSqliteSearch(const QString& databaseFile, const Texts& texts) {
    const QByteArray path = databaseFile.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw platform::DatabaseError(message);
    }
    try {
        // The program's connection settings.
        sqlite3_busy_timeout(m_db, 30000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        m_zero = prepare(texts.zeroStampsUsed);
        m_setNUsed = prepare(texts.setNUsed);
        m_smallest = prepare(texts.getSmallestStamp);
        m_totals = prepare(texts.getTotalsUsed);
        m_solution = prepare(texts.getSolution);
        m_setNUsedCountry = parameter(m_setNUsed, ":Country");
        m_setNUsedDeductible = parameter(m_setNUsed, ":Deductible");
        m_setNUsedDenomination = parameter(m_setNUsed, ":Denomination");
        m_setNUsedNUsed = parameter(m_setNUsed, ":NUsed");
        m_smallestBiggest = parameter(m_smallest, ":BiggestStampUsed");
        m_smallestCountry = parameter(m_smallest, ":Country");
        m_smallestDeductible = parameter(m_smallest, ":Deductible");
    } catch (...) {
        close();
        throw;
    }
}

RawSqliteSearch::~RawSqliteSearch() {
    close();
}

void RawSqliteSearch::close() {
    for (sqlite3_stmt** s : {&m_zero, &m_setNUsed, &m_smallest, &m_totals, &m_solution}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close(m_db);
    m_db = nullptr;
}

void RawSqliteSearch::check(int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw platform::DatabaseError(QStringLiteral("%1: %2").arg(
            QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(m_db))));
}

void RawSqliteSearch::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw platform::DatabaseError(message);
    }
}

sqlite3_stmt* RawSqliteSearch::prepare(const QStringList& lines) {
    const QByteArray sql = lines.join(QLatin1Char('\n')).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                             &stmt, nullptr),
          "prepare");
    return stmt;
}

int RawSqliteSearch::parameter(sqlite3_stmt* stmt, const char* name) {
    const int index = sqlite3_bind_parameter_index(stmt, name);
    if (index == 0)
        throw platform::Error(
            QStringLiteral("Parameter '%1' not found").arg(QString::fromLatin1(name)));
    return index;
}

void RawSqliteSearch::step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        check(rc, "step");
}

// One search: the state record and the three routines.
class RawSqliteSearch::Run {
public:
    Run(RawSqliteSearch& owner, SearchRun& result, const QString& country, bool deductible,
        bool verbose, std::uint64_t budget)
        : o(owner), r(result), m_country(country.toUtf8()), m_deductible(deductible ? 1 : 0),
          m_verbose(verbose), m_budget(budget) {
        m_smallestDenomination = columnOf(o.m_smallest, "Denomination");
        m_smallestOnHand = columnOf(o.m_smallest, "OnHand");
        m_totalsTotal = columnOf(o.m_totals, "Total");
        m_totalsNStamps = columnOf(o.m_totals, "NStamps");
        m_solutionDenomination = columnOf(o.m_solution, "Denomination");
        m_solutionNUsed = columnOf(o.m_solution, "NUsed");
    }
    ~Run() {
        sqlite3_clear_bindings(o.m_smallest);
        sqlite3_clear_bindings(o.m_setNUsed);
    }

    void FindSolutions(double postage) {
        m_state.PostageNeeded = chooser::PostageNeededCents(postage);
        o.exec("BEGIN IMMEDIATE");
        try {
            ++r.counts.zeroStampsUsed;
            o.step(o.m_zero);
            m_state.Found = false;
            if (m_state.PostageNeeded > 0)
                TryStamps(0, 0, QStringLiteral("   "), Currency());
            o.exec("COMMIT");
        } catch (...) {
            o.exec("ROLLBACK");
            throw;
        }
        if (!m_state.Found) {
            r.lines << QStringLiteral("(need more stamps)");
            r.selected = int(r.lines.size()) - 1;
        }
    }

private:
    void budgeted() {
        if (budgetUsedUp(m_budget, r.counts.total()))
            throw BudgetReached();
    }

    void SetNUsed(std::int32_t n, Currency Denomination) {
        budgeted();
        sqlite3_stmt* s = o.m_setNUsed;
        // Every parameter is set again before every run, as the store does;
        // the text is converted once per search, and bound without a copy.
        sqlite3_bind_text(s, o.m_setNUsedCountry, m_country.constData(), int(m_country.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int(s, o.m_setNUsedDeductible, m_deductible);
        sqlite3_bind_double(s, o.m_setNUsedDenomination, Denomination.toDouble());
        sqlite3_bind_int(s, o.m_setNUsedNUsed, n);
        ++r.counts.setNUsed;
        o.step(s);
    }

    void TryStamps(std::int32_t StampsSoFar, std::int32_t CentsSoFar, const QString& Indent,
                   Currency BiggestStampUsed) {
        budgeted();
        sqlite3_stmt* q = o.m_smallest;
        sqlite3_bind_double(q, o.m_smallestBiggest, BiggestStampUsed.toDouble());
        sqlite3_bind_text(q, o.m_smallestCountry, m_country.constData(), int(m_country.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int(q, o.m_smallestDeductible, m_deductible);
        ++r.counts.getSmallestStamp;
        const int rc = sqlite3_step(q);
        Currency Denomination;
        std::int32_t OnHand = 0;
        if (rc == SQLITE_ROW) {
            Denomination = readCurrency(q, m_smallestDenomination);
            OnHand = readInteger(q, m_smallestOnHand);
        }
        sqlite3_reset(q);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            o.check(rc, "qGetSmallestStamp");
        if (OnHand <= 0)
            return;

        const std::int32_t remaining = sub(m_state.PostageNeeded, CentsSoFar);
        const std::int32_t DenominationCents = Denomination.cents();
        std::int32_t MaxUsed = div(sub(add(DenominationCents, remaining), 1), DenominationCents);
        if (OnHand < MaxUsed)
            MaxUsed = OnHand;

        const QString deeper = m_verbose ? Indent + QStringLiteral("   ") : QString();
        for (std::int64_t pass = 0; pass <= MaxUsed; ++pass) {
            const auto n = std::int32_t(pass);
            if (m_verbose) {
                r.lines << m_former.trace(Indent, n, DenominationCents, StampsSoFar, CentsSoFar);
                r.selected = int(r.lines.size()) - 1;
            }
            const std::int32_t NewStamps = add(StampsSoFar, n);
            const std::int32_t NewCents = add(CentsSoFar, mul(n, DenominationCents));
            if (m_state.EndsLevel(NewStamps, NewCents))
                break;
            SetNUsed(n, Denomination);
            if (NewCents < m_state.PostageNeeded)
                TryStamps(NewStamps, NewCents, deeper, Denomination);
            else
                ConsiderSolution();
        }
        SetNUsed(0, Denomination);
    }

    void ConsiderSolution() {
        sqlite3_stmt* t = o.m_totals;
        ++r.counts.getTotalsUsed;
        const int rc = sqlite3_step(t);
        std::int32_t NStamps = 0, Total = 0;
        if (rc == SQLITE_ROW) {
            NStamps = readInteger(t, m_totalsNStamps);
            Total = readInteger(t, m_totalsTotal);
        }
        sqlite3_reset(t);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            o.check(rc, "qGetTotalsUsed");
        if (Total < m_state.PostageNeeded)
            return;

        if (!m_state.Improve(NStamps, Total))
            return;

        QString line = m_former.head(NStamps, Total);
        sqlite3_stmt* s = o.m_solution;
        ++r.counts.getSolution;
        int src;
        while ((src = sqlite3_step(s)) == SQLITE_ROW)
            line = m_former.item(line, readInteger(s, m_solutionNUsed),
                                 readCurrency(s, m_solutionDenomination));
        sqlite3_reset(s);
        if (src != SQLITE_DONE)
            o.check(src, "qGetSolution");
        line.chop(1);
        r.lines << line;
        r.selected = int(r.lines.size()) - 1;
        m_state.Found = true;
    }

    RawSqliteSearch& o;
    SearchRun& r;
    const QByteArray m_country;
    const int m_deductible;
    const bool m_verbose;
    const std::uint64_t m_budget;
    LineFormer m_former;
    int m_smallestDenomination = 0, m_smallestOnHand = 0, m_totalsTotal = 0, m_totalsNStamps = 0,
        m_solutionDenomination = 0, m_solutionNUsed = 0;

    chooser::SearchState m_state;
};

SearchRun RawSqliteSearch::run(double postage, const QString& country, bool deductible,
                               bool verbose, std::uint64_t statementBudget) {
    SearchRun result;
    const auto started = std::chrono::steady_clock::now();
    try {
        Run(*this, result, country, deductible, verbose, statementBudget).FindSolutions(postage);
    } catch (const BudgetReached&) {
        result.stoppedByBudget = true;
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

} // namespace bench
