// What one search run was asked and what it listed: the class and the amount
// it searched for, and the kinds of each result line, by line index. Filled by
// the search as it runs; a use of a listed line is taken from it, whatever the
// controls say by the time the line is chosen.
#pragma once

#include "currency.h"
#include "search_bound.h"
#include "search_host.h"
#include "stamp_use.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace chooser {

struct SearchRecord {
    QString Country;
    bool Deductible = false;
    double Amount = 0;              // the amount field's dollars, read once for the run
    std::int32_t PostageNeeded = 0; // those dollars in the search's cents

    // A result line as the search wrote it, and the kinds it takes.
    struct Listed {
        QString Line;
        Combination Kinds;
    };
    std::map<int, Listed> Lines; // result lines only, by line index

    // The class's stock as the quiet search read it at its start, in
    // ascending denomination: what a suggestion of stamps to buy works from.
    // A verbose search reads none.
    std::vector<SearchBound::Kind> Stock;
    bool StockRead = false;

    // Whether the line at `index` is a result line (trace lines and
    // "(need more stamps)" are not).
    bool lists(int index) const { return Lines.count(index) > 0; }

    // The use of the result line at `index`, as useStamps takes it; none
    // where the line is not a result line.
    std::optional<StampUse> useOf(int index) const {
        const auto found = Lines.find(index);
        if (found == Lines.end())
            return std::nullopt;
        StampUse use;
        use.Country = Country;
        use.Deductible = Deductible;
        use.Amount = platform::Currency::fromRaw(std::int64_t(PostageNeeded) * 100);
        use.Line = found->second.Line;
        use.Kinds = found->second.Kinds;
        return use;
    }
};

} // namespace chooser
