// What one run of a search variant leaves: its lines, the selected line and
// how many times each statement ran, so that the variants can be compared.
#pragma once

#include "currency.h"
#include "format.h"
#include "postage_search.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>

namespace bench {

struct StatementCounts {
    std::uint64_t zeroStampsUsed = 0;
    std::uint64_t getSmallestStamp = 0;
    std::uint64_t setNUsed = 0;
    std::uint64_t getTotalsUsed = 0;
    std::uint64_t getSolution = 0;
    // The class's stock, read once by a quiet search that makes cuts.
    std::uint64_t getClassStock = 0;

    std::uint64_t total() const {
        return zeroStampsUsed + getSmallestStamp + setNUsed + getTotalsUsed + getSolution +
               getClassStock;
    }
    friend bool operator==(const StatementCounts&, const StatementCounts&) = default;
    QString describe() const;
};

struct SearchRun {
    QStringList lines;
    int selected = -1;
    StatementCounts counts;
    bool stoppedByBudget = false;
    double seconds = 0;
    // The quiet search's bound, as the program's search reports it.
    chooser::SearchOptions::Figures figures;
};

// Thrown by a variant when its statement budget is used up.
struct BudgetReached : std::exception {
    const char* what() const noexcept override { return "statement budget reached"; }
};

// The budget rule every variant applies in the same place: before the
// qGetSmallestStamp or qSetNUsed that would follow `ranSoFar` statements.
inline bool budgetUsedUp(std::uint64_t budget, std::uint64_t ranSoFar) {
    return budget != 0 && ranSoFar >= budget;
}

// The line texts of the search, formed as the program forms them.
struct LineFormer {
    platform::FormatSettings regional = platform::FormatSettings::current();

    QString trace(const QString& indent, std::int32_t n, std::int32_t denominationCents,
                  std::int32_t stampsSoFar, std::int32_t centsSoFar) const;
    QString head(std::int32_t nStamps, std::int32_t total) const;
    QString item(const QString& line, std::int32_t nUsed, platform::Currency denomination) const;
};

} // namespace bench
