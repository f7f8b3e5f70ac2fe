// The batch planner: patterns per postage and the integer program over them.
#include "batch_plan.h"

#include <stdexcept>

namespace chooser {

std::int32_t BatchPattern::stampCount() const {
    std::int32_t n = 0;
    for (const auto& [kind, count] : stamps)
        n += count;
    return n;
}

platform::Currency BatchPattern::value(const std::vector<BatchKind>& kinds) const {
    std::int64_t raw = 0;
    for (const auto& [kind, count] : stamps)
        raw += kinds[std::size_t(kind)].value.raw() * count;
    return platform::Currency::fromRaw(raw);
}

std::int32_t BatchPattern::markedCount(const std::vector<BatchKind>& kinds) const {
    std::int32_t n = 0;
    for (const auto& [kind, count] : stamps)
        if (kinds[std::size_t(kind)].spendFirst)
            n += count;
    return n;
}

std::int64_t BatchPlan::lettersUnpaid() const {
    std::int64_t n = 0;
    for (const auto& [letter, copies] : unpaid)
        n += copies;
    return n;
}

std::vector<std::int64_t> BatchPlan::stampsOfKind(std::size_t kinds) const {
    std::vector<std::int64_t> used(kinds, 0);
    for (const Paid& p : paid)
        for (const auto& [kind, count] : p.pattern.stamps)
            used[std::size_t(kind)] += std::int64_t(count) * p.copies;
    return used;
}

BatchPlan planBatch(const std::vector<BatchKind>&, const std::vector<BatchLetter>& letters,
                    const BatchOptions&) {
    // Not planned yet: every letter left unpaid.
    BatchPlan plan;
    for (std::size_t i = 0; i < letters.size(); ++i)
        plan.unpaid.emplace_back(int(i), letters[i].count);
    return plan;
}

} // namespace chooser
