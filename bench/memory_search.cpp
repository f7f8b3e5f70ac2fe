// The postage search in memory.
#include "memory_search.h"

#include "error.h"
#include "postage_search.h"
#include "wrap32.h"

#include <algorithm>
#include <chrono>

namespace bench {

using platform::Currency;

namespace {

using chooser::wrap32::add;
using chooser::wrap32::div;
using chooser::wrap32::low;
using chooser::wrap32::mul;
using chooser::wrap32::sub;

// 100 * sum(NUsed * Denomination) read as an integer: the cents, halves to even.
std::int32_t totalCents(std::int64_t sumRaw) {
    std::int64_t q = sumRaw / 100;
    std::int64_t r = sumRaw % 100;
    if (r < 0) {
        r += 100;
        --q;
    }
    if (r > 50 || (r == 50 && (q & 1) != 0))
        ++q;
    return low(q);
}

} // namespace

MemorySearch::MemorySearch(const QList<StampRow>& table, const QString& country, bool deductible) {
    for (const StampRow& r : table) {
        if (r.country != country || r.deductible != deductible || !r.denomination ||
            *r.denomination <= Currency())
            continue;
        auto it = std::find_if(m_kinds.begin(), m_kinds.end(),
                               [&](const Kind& k) { return k.denomination == *r.denomination; });
        if (it != m_kinds.end()) {
            // A second row of one denomination: qSetNUsed writes both, and
            // qGetSmallestStamp yields one of them with some on hand (the
            // first such here).
            ++it->rows;
            if (it->onHand <= 0)
                it->onHand = r.onHand.value_or(0);
            continue;
        }
        Kind k;
        k.denomination = *r.denomination;
        k.onHand = r.onHand.value_or(0);
        k.cents = k.denomination.cents();
        m_kinds.push_back(k);
    }
    std::sort(m_kinds.begin(), m_kinds.end(),
              [](const Kind& a, const Kind& b) { return a.denomination < b.denomination; });
}

void MemorySearch::statement(std::uint64_t& counter, bool budgeted) {
    if (budgeted && budgetUsedUp(m_budget, m_run->counts.total()))
        throw BudgetReached();
    ++counter;
}

SearchRun MemorySearch::run(double postage, bool verbose, std::uint64_t statementBudget) {
    SearchRun result;
    m_run = &result;
    m_verbose = verbose;
    m_budget = statementBudget;
    const auto started = std::chrono::steady_clock::now();

    m_state = chooser::SearchState{};
    m_state.PostageNeeded = chooser::PostageNeededCents(postage);
    statement(result.counts.zeroStampsUsed, false);
    for (Kind& k : m_kinds)
        k.nUsed = 0;
    m_sumRaw = 0;
    m_sumNUsed = 0;
    m_state.Found = false;
    try {
        if (m_state.PostageNeeded > 0)
            tryStamps(0, 0, QStringLiteral("   "), 0);
    } catch (const BudgetReached&) {
        result.stoppedByBudget = true;
    }
    if (!m_state.Found && !result.stoppedByBudget) {
        result.lines << QStringLiteral("(need more stamps)");
        result.selected = int(result.lines.size()) - 1;
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    m_run = nullptr;
    return result;
}

void MemorySearch::setNUsed(std::size_t level, std::int32_t n) {
    statement(m_run->counts.setNUsed, true);
    Kind& k = m_kinds[level];
    const std::int64_t delta = std::int64_t(n) - k.nUsed;
    m_sumRaw += delta * k.denomination.raw() * k.rows;
    m_sumNUsed += delta * k.rows;
    k.nUsed = n;
}

void MemorySearch::tryStamps(std::int32_t StampsSoFar, std::int32_t CentsSoFar,
                             const QString& Indent, std::size_t level) {
    statement(m_run->counts.getSmallestStamp, true);
    // qGetSmallestStamp steps over the kinds with none on hand.
    while (level < m_kinds.size() && m_kinds[level].onHand <= 0)
        ++level;
    if (level >= m_kinds.size())
        return; // no row: OnHand reads 0
    const Kind& kind = m_kinds[level];
    const std::int32_t OnHand = kind.onHand;

    const std::int32_t remaining = sub(m_state.PostageNeeded, CentsSoFar);
    const std::int32_t DenominationCents = kind.cents;
    std::int32_t MaxUsed = div(sub(add(DenominationCents, remaining), 1), DenominationCents);
    if (OnHand < MaxUsed)
        MaxUsed = OnHand;

    // The indent text is needed only for trace lines.
    const QString deeper = m_verbose ? Indent + QStringLiteral("   ") : QString();
    for (std::int64_t pass = 0; pass <= MaxUsed; ++pass) {
        const auto n = std::int32_t(pass);
        if (m_verbose) {
            m_run->lines << m_former.trace(Indent, n, DenominationCents, StampsSoFar, CentsSoFar);
            m_run->selected = int(m_run->lines.size()) - 1;
        }
        const std::int32_t NewStamps = add(StampsSoFar, n);
        const std::int32_t NewCents = add(CentsSoFar, mul(n, DenominationCents));
        if (m_state.EndsLevel(NewStamps, NewCents))
            break;
        setNUsed(level, n);
        if (NewCents < m_state.PostageNeeded)
            tryStamps(NewStamps, NewCents, deeper, level + 1);
        else
            considerSolution();
    }
    setNUsed(level, 0);
}

void MemorySearch::considerSolution() {
    statement(m_run->counts.getTotalsUsed, false);
    const std::int32_t NStamps = low(m_sumNUsed);
    const std::int32_t Total = totalCents(m_sumRaw);
    if (Total < m_state.PostageNeeded)
        return;

    if (!m_state.Improve(NStamps, Total))
        return;

    statement(m_run->counts.getSolution, false);
    QString line = m_former.head(NStamps, Total);
    for (auto k = m_kinds.rbegin(); k != m_kinds.rend(); ++k)
        if (k->nUsed != 0)
            for (std::int64_t i = 0; i < k->rows; ++i)
                line = m_former.item(line, k->nUsed, k->denomination);
    line.chop(1);
    m_run->lines << line;
    m_run->selected = int(m_run->lines.size()) - 1;
    m_state.Found = true;
}

} // namespace bench
