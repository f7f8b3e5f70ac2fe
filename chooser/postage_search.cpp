// The postage search.
#include "postage_search.h"

#include "error.h"
#include "format.h"
#include "pluralize.h"
#include "wrap32.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace chooser {

using platform::Currency;
using platform::Format;

namespace {

// What the levels below a given kind can still add: read once per search.
class ClassStock {
public:
    // Reads the class; returns false when the bounds cannot be trusted (a
    // denomination twice, one worth no cents, values near the 32-bit limit),
    // and the search then runs without cuts.
    bool read(platform::Query& q, const QString& country, bool deductible,
              std::int32_t postageNeeded);

    // The deeper levels' bounds for the level of `denomination` with `onHand`:
    // false when that level is not the one the bounds were read for.
    bool below(Currency denomination, std::int32_t onHand, std::int64_t& reach,
               std::int32_t& largestCents) const;

private:
    std::vector<Currency> m_denominations;
    std::vector<std::int32_t> m_onHand;
    std::vector<std::int64_t> m_reachFrom;   // value of the usable run starting at i
    std::vector<std::int32_t> m_largestFrom; // largest cents in that run
};

bool ClassStock::read(platform::Query& q, const QString& country, bool deductible,
                      std::int32_t postageNeeded) {
    q.Close();
    q.ParamByName(QStringLiteral("Country")).setAsString(country);
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(deductible);
    q.Open();
    std::vector<std::int32_t> cents;
    for (; !q.Eof(); q.Next()) {
        const Currency d = q.FieldByName(QStringLiteral("Denomination")).AsCurrency();
        if (!m_denominations.empty() && d <= m_denominations.back())
            return false; // the class holds a denomination twice
        m_denominations.push_back(d);
        m_onHand.push_back(q.FieldByName(QStringLiteral("OnHand")).AsInteger());
        cents.push_back(d.cents());
    }
    q.Close();
    constexpr std::int32_t kSafe = 1 << 30;
    if (postageNeeded >= kSafe)
        return false;
    for (std::int32_t c : cents)
        if (c <= 0 || c >= kSafe)
            return false;
    const std::size_t n = m_denominations.size();
    m_reachFrom.assign(n + 1, 0);
    m_largestFrom.assign(n + 1, 0);
    // A kind with none on hand ends every branch that reaches it.
    for (std::size_t i = n; i-- > 0;) {
        if (m_onHand[i] <= 0)
            continue;
        m_reachFrom[i] = std::int64_t(m_onHand[i]) * cents[i] + m_reachFrom[i + 1];
        m_largestFrom[i] = std::max(cents[i], m_largestFrom[i + 1]);
    }
    return true;
}

bool ClassStock::below(Currency denomination, std::int32_t onHand, std::int64_t& reach,
                       std::int32_t& largestCents) const {
    const auto it = std::lower_bound(m_denominations.begin(), m_denominations.end(), denomination);
    if (it == m_denominations.end() || *it != denomination)
        return false;
    const auto i = std::size_t(it - m_denominations.begin());
    if (m_onHand[i] != onHand)
        return false;
    reach = m_reachFrom[i + 1];
    largestCents = m_largestFrom[i + 1];
    return true;
}

class Search {
public:
    Search(StampStore& store, SearchHost& host, const SearchOptions& options)
        : m_store(store), m_host(host), m_options(options) {}

    void FindSolutions();

private:
    void TryStamps(std::int32_t StampsSoFar, std::int32_t CentsSoFar, const QString& Indent,
                   Currency BiggestStampUsed);
    void ConsiderSolution();
    void SetNUsed(std::int32_t NUsed, Currency Denomination);

    // The parameters and fields of the statements run at every node, found
    // by name once per search instead of at every run.
    struct Bound {
        platform::Param *smallestBiggest, *smallestCountry, *smallestDeductible;
        platform::Param *setCountry, *setDeductible, *setDenomination, *setNUsed;
    };
    std::optional<Bound> m_bound;
    std::optional<platform::Field> m_denomination, m_onHand;

    StampStore& m_store;
    SearchHost& m_host;
    SearchOptions m_options;
    SearchState m_state;
    ClassStock m_stock;
    bool m_cuts = false;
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
        if (s.PostageNeeded > 0) {
            m_cuts = m_options.cuts && !m_host.Verbose() &&
                     m_stock.read(m_store.qGetClassStock, m_host.Country(), m_host.Deductible(),
                                  s.PostageNeeded);
            TryStamps(0, 0, QStringLiteral("   "), Currency());
        }
        lock.commit();
    }
    if (!s.Found)
        m_host.SelectSolution(m_host.AddSolution(QStringLiteral("(need more stamps)")));
}

void Search::SetNUsed(std::int32_t NUsed, Currency Denomination) {
    m_bound->setCountry->setAsString(m_host.Country());
    m_bound->setDeductible->setAsBoolean(m_host.Deductible());
    m_bound->setDenomination->setAsCurrency(Denomination);
    m_bound->setNUsed->setAsInteger(NUsed);
    m_store.qSetNUsed.ExecSQL();
}

void Search::TryStamps(std::int32_t StampsSoFar, std::int32_t CentsSoFar, const QString& Indent,
                       Currency BiggestStampUsed) {
    SearchState& s = m_state;
    platform::Query& q = m_store.qGetSmallestStamp;
    if (!m_bound) {
        platform::Query& set = m_store.qSetNUsed;
        m_bound = Bound{&q.ParamByName(QStringLiteral("BiggestStampUsed")),
                        &q.ParamByName(QStringLiteral("Country")),
                        &q.ParamByName(QStringLiteral("Deductible")),
                        &set.ParamByName(QStringLiteral("Country")),
                        &set.ParamByName(QStringLiteral("Deductible")),
                        &set.ParamByName(QStringLiteral("Denomination")),
                        &set.ParamByName(QStringLiteral("NUsed"))};
    }
    q.Close();
    m_bound->smallestBiggest->setAsCurrency(BiggestStampUsed);
    m_bound->smallestCountry->setAsString(m_host.Country());
    m_bound->smallestDeductible->setAsBoolean(m_host.Deductible());
    q.Open();
    if (!m_denomination) {
        m_denomination = q.FieldByName(QStringLiteral("Denomination"));
        m_onHand = q.FieldByName(QStringLiteral("OnHand"));
    }
    const Currency Denomination = m_denomination->AsCurrency();
    const std::int32_t OnHand = m_onHand->AsInteger();
    if (OnHand <= 0)
        return;

    const std::int32_t remaining = wrap32::sub(s.PostageNeeded, CentsSoFar);
    const std::int32_t DenominationCents = Denomination.cents();
    std::int32_t MaxUsed =
        wrap32::div(wrap32::sub(wrap32::add(DenominationCents, remaining), 1), DenominationCents);
    if (OnHand < MaxUsed)
        MaxUsed = OnHand;

    // What the deeper levels can still add, when the cuts apply at this level.
    std::int64_t reach = 0;
    std::int32_t largestCents = 0;
    const bool cutHere = m_cuts && m_stock.below(Denomination, OnHand, reach, largestCents);

    // The deeper indent is text for trace lines only.
    const QString deeper = m_host.Verbose() ? Indent + QStringLiteral("   ") : QString();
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
        const std::int32_t NewStamps = wrap32::add(StampsSoFar, n);
        const std::int32_t NewCents = wrap32::add(CentsSoFar, wrap32::mul(n, DenominationCents));
        if (s.EndsLevel(NewStamps, NewCents))
            break;
        if (cutHere && NewCents < s.PostageNeeded) {
            const std::int64_t missing = std::int64_t(s.PostageNeeded) - NewCents;
            // Even all the deeper stock cannot complete this combination.
            if (reach < missing)
                continue;
            // An exact payment is known and no completion has fewer stamps.
            const std::int64_t fewestMore = (missing + largestCents - 1) / largestCents;
            if (s.LeastTotal == s.PostageNeeded && NewStamps + fewestMore >= s.LeastTotalStamps)
                continue;
        }
        SetNUsed(n, Denomination);
        if (NewCents < s.PostageNeeded)
            TryStamps(NewStamps, NewCents, deeper, Denomination);
        else
            ConsiderSolution();
    }
    SetNUsed(0, Denomination);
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

    if (!s.Improve(NStamps, Total))
        return;

    const platform::FormatSettings regional = platform::FormatSettings::current();
    QString line = Format(QStringLiteral("%s totalling $%.2f:"),
                          {myutils::Pluralize(NStamps, QStringLiteral("stamp")),
                           static_cast<long double>(Total) * 0.01L},
                          regional);
    platform::Query& solution = m_store.qGetSolution;
    solution.Close();
    solution.Open();
    Combination kinds;
    while (!solution.Eof()) {
        const Currency Denomination =
            solution.FieldByName(QStringLiteral("Denomination")).AsCurrency();
        const std::int32_t NUsed = solution.FieldByName(QStringLiteral("NUsed")).AsInteger();
        line = Format(QStringLiteral("%s %d x %.2m,"), {line, std::int64_t(NUsed), Denomination},
                      regional);
        kinds.emplace_back(Denomination, NUsed);
        solution.Next();
    }
    line.chop(1);
    const int index = m_host.AddSolution(line);
    m_host.SolutionCombination(index, kinds);
    m_host.SelectSolution(index);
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

void SetNUsed(StampStore& store, const SearchHost& host, std::int32_t NUsed,
              Currency Denomination) {
    platform::Query& q = store.qSetNUsed;
    q.ParamByName(QStringLiteral("Country")).setAsString(host.Country());
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(host.Deductible());
    q.ParamByName(QStringLiteral("Denomination")).setAsCurrency(Denomination);
    q.ParamByName(QStringLiteral("NUsed")).setAsInteger(NUsed);
    q.ExecSQL();
}

void FindSolutions(StampStore& store, SearchHost& host, const SearchOptions& options) {
    Search(store, host, options).FindSolutions();
}

} // namespace chooser
