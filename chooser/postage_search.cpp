// The postage search.
#include "postage_search.h"

#include "error.h"
#include "format.h"
#include "pluralize.h"

#include <cmath>

namespace chooser {

using platform::Currency;
using platform::Format;

namespace {

// Plain 32-bit arithmetic that wraps around instead of being undefined.
std::int32_t add32(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}
std::int32_t sub32(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) - std::uint32_t(b));
}
std::int32_t mul32(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) * std::uint32_t(b));
}
std::int32_t div32(std::int32_t a, std::int32_t b) {
    if (b == 0)
        throw platform::DivByZeroError();
    if (b == -1 && a == INT32_MIN)
        throw platform::IntOverflowError();
    return a / b;
}

class Search {
public:
    Search(StampStore& store, SearchHost& host) : m_store(store), m_host(host) {}

    void FindSolutions();

private:
    void TryStamps(std::int32_t StampsSoFar, std::int32_t CentsSoFar, const QString& Indent,
                   Currency BiggestStampUsed);
    void ConsiderSolution();

    StampStore& m_store;
    SearchHost& m_host;
    SearchState m_state;
};

void Search::FindSolutions() {
    SearchState& s = m_state;
    s = SearchState{};
    s.PostageNeeded = PostageNeededCents(m_host.PostageNeededValue());
    m_host.ClearSolutions();
    m_host.RepaintSolutions();
    {
        // Two searches on one database must not mix their trial combinations.
        platform::SearchLock lock(m_store.cnHousehold);
        m_store.qZeroStampsUsed.ExecSQL();
        s.Found = false;
        if (s.PostageNeeded > 0)
            TryStamps(0, 0, QStringLiteral("   "), Currency());
        lock.commit();
    }
    if (!s.Found)
        m_host.SelectSolution(m_host.AddSolution(QStringLiteral("(need more stamps)")));
}

void Search::TryStamps(std::int32_t StampsSoFar, std::int32_t CentsSoFar, const QString& Indent,
                       Currency BiggestStampUsed) {
    SearchState& s = m_state;
    platform::Query& q = m_store.qGetSmallestStamp;
    q.Close();
    q.ParamByName(QStringLiteral("BiggestStampUsed")).setAsCurrency(BiggestStampUsed);
    q.ParamByName(QStringLiteral("Country")).setAsString(m_host.Country());
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(m_host.Deductible());
    q.Open();
    const Currency Denomination = q.FieldByName(QStringLiteral("Denomination")).AsCurrency();
    const std::int32_t OnHand = q.FieldByName(QStringLiteral("OnHand")).AsInteger();
    if (OnHand <= 0)
        return;

    const std::int32_t remaining = sub32(s.PostageNeeded, CentsSoFar);
    const std::int32_t DenominationCents = Denomination.cents();
    std::int32_t MaxUsed = div32(sub32(add32(DenominationCents, remaining), 1), DenominationCents);
    if (OnHand < MaxUsed)
        MaxUsed = OnHand;

    const QString deeper = Indent + QStringLiteral("   ");
    // A 64-bit counter: MaxUsed may be the largest 32-bit value.
    for (std::int64_t pass = 0; pass <= MaxUsed; ++pass) {
        const auto n = std::int32_t(pass);
        if (m_host.Verbose()) {
            const QString line =
                Format(QStringLiteral("%susing %d of %d\u00A2 on top of %d making %d\u00A2"),
                       {Indent, std::int64_t(n), std::int64_t(DenominationCents),
                        std::int64_t(StampsSoFar), std::int64_t(CentsSoFar)});
            m_host.SelectSolution(m_host.AddSolution(line));
            m_host.RepaintSolutions();
        }
        const std::int32_t NewStamps = add32(StampsSoFar, n);
        const std::int32_t NewCents = add32(CentsSoFar, mul32(n, DenominationCents));
        if ((NewStamps > s.FewestStamps && NewCents > s.LeastTotal) ||
            (s.LeastTotal == s.PostageNeeded && NewStamps >= s.LeastTotalStamps))
            break;
        SetNUsed(m_store, m_host, n, Denomination);
        if (NewCents < s.PostageNeeded)
            TryStamps(NewStamps, NewCents, deeper, Denomination);
        else
            ConsiderSolution();
    }
    SetNUsed(m_store, m_host, 0, Denomination);
}

void Search::ConsiderSolution() {
    SearchState& s = m_state;
    platform::Query& totals = m_store.qGetTotalsUsed;
    totals.Close();
    totals.Open();
    const std::int32_t NStamps = totals.FieldByName(QStringLiteral("NStamps")).AsInteger();
    const std::int32_t Total = totals.FieldByName(QStringLiteral("Total")).AsInteger();
    totals.Close();
    if (Total < s.PostageNeeded)
        return;

    bool Improved = false;
    if (NStamps < s.FewestStamps || (NStamps == s.FewestStamps && Total < s.FewestStampsTotal)) {
        s.FewestStamps = NStamps;
        s.FewestStampsTotal = Total;
        Improved = true;
    }
    if (Total < s.LeastTotal || (Total == s.LeastTotal && NStamps < s.LeastTotalStamps)) {
        s.LeastTotal = Total;
        s.LeastTotalStamps = NStamps;
        Improved = true;
    }
    if (!Improved)
        return;

    const platform::FormatSettings regional = platform::FormatSettings::current();
    QString line = Format(QStringLiteral("%s totalling $%.2f:"),
                          {myutils::Pluralize(NStamps, QStringLiteral("stamp")),
                           static_cast<long double>(Total) * 0.01L},
                          regional);
    platform::Query& solution = m_store.qGetSolution;
    solution.Close();
    solution.Open();
    while (!solution.Eof()) {
        const Currency Denomination = solution.FieldByName(QStringLiteral("Denomination")).AsCurrency();
        const std::int32_t NUsed = solution.FieldByName(QStringLiteral("NUsed")).AsInteger();
        line = Format(QStringLiteral("%s %d x %.2m,"), {line, std::int64_t(NUsed), Denomination},
                      regional);
        solution.Next();
    }
    line.chop(1);
    m_host.SelectSolution(m_host.AddSolution(line));
    s.Found = true;
    solution.Close();
}

} // namespace

std::int32_t PostageNeededCents(double dollars) {
    const long double scaled = (static_cast<long double>(dollars) + 0.009L) * 100.0L;
    const long double truncated = std::truncl(scaled);
    std::int64_t whole;
    if (std::isnan(truncated))
        whole = 0;
    else if (truncated >= 9223372036854775807.0L)
        whole = INT64_MAX;
    else if (truncated <= -9223372036854775808.0L)
        whole = INT64_MIN;
    else
        whole = static_cast<std::int64_t>(truncated);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

void SetNUsed(StampStore& store, const SearchHost& host, std::int32_t NUsed, Currency Denomination) {
    platform::Query& q = store.qSetNUsed;
    q.ParamByName(QStringLiteral("Country")).setAsString(host.Country());
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(host.Deductible());
    q.ParamByName(QStringLiteral("Denomination")).setAsCurrency(Denomination);
    q.ParamByName(QStringLiteral("NUsed")).setAsInteger(NUsed);
    q.ExecSQL();
}

void FindSolutions(StampStore& store, SearchHost& host) { Search(store, host).FindSolutions(); }

} // namespace chooser
