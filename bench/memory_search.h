// The postage search in memory, with no database: the same walk, cut test and
// bests as the program's search, statement for statement, but every statement
// is an array step. It is the absolute limit of the search's own work, and it
// counts the statements that the database search would run.
#pragma once

#include "postage_search.h"
#include "search_run.h"
#include "workloads.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

namespace bench {

class MemorySearch {
public:
    // The table's rows; only those of (country, deductible) take part.
    MemorySearch(const QList<StampRow>& table, const QString& country, bool deductible);

    SearchRun run(double postage, bool verbose, std::uint64_t statementBudget = 0);

private:
    // One denomination of the class, as qGetSmallestStamp yields it.
    struct Kind {
        platform::Currency denomination;
        std::int32_t onHand = 0;
        std::int32_t cents = 0;
        std::int64_t rows =
            1; // rows of the class with this denomination (1 unless the invariant is broken)
        std::int32_t nUsed = 0;
    };

    void tryStamps(std::int32_t stampsSoFar, std::int32_t centsSoFar, const QString& indent,
                   std::size_t level);
    void considerSolution();
    void setNUsed(std::size_t level, std::int32_t n);
    void statement(std::uint64_t& counter, bool budgeted);

    std::vector<Kind> m_kinds; // ascending denomination, all above 0

    // Run state.
    LineFormer m_former;
    SearchRun* m_run = nullptr;
    bool m_verbose = false;
    std::uint64_t m_budget = 0;
    chooser::SearchState m_state;
    // The table's sums, kept as the trial combination changes.
    std::int64_t m_sumRaw = 0;   // sum(NUsed * Denomination) in ten-thousandths
    std::int64_t m_sumNUsed = 0; // sum(NUsed)
};

} // namespace bench
