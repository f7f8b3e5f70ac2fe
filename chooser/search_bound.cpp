// The quiet search's bound.
#include "search_bound.h"

#include <algorithm>

namespace chooser {

using platform::Currency;

namespace {

// Past this the search's 32-bit sums could come near their limit.
constexpr std::int32_t kSafe = 1 << 30;

} // namespace

void SearchBound::build(const std::vector<Kind>& kinds, std::int32_t postageNeeded, bool exact) {
    *this = SearchBound{};
    m_postage = postageNeeded;
    if (postageNeeded <= 0 || postageNeeded >= kSafe)
        return;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const Kind& k = kinds[i];
        // A denomination twice breaks the one row per level the bounds
        // assume, even where one of the two has run out.
        if (i > 0 && k.denomination <= kinds[i - 1].denomination)
            return;
        // The levels step over a kind with none on hand.
        if (k.onHand <= 0)
            continue;
        const std::int32_t c = k.denomination.cents();
        // A kind worth no cents ends the search with its error, as it must.
        if (c <= 0 || c >= kSafe)
            return;
        m_denominations.push_back(k.denomination);
        m_onHand.push_back(k.onHand);
        m_cents.push_back(c);
    }
    m_usable = m_onHand.size();
    m_reachFrom.assign(m_usable + 1, 0);
    for (std::size_t i = m_usable; i-- > 0;)
        m_reachFrom[i] = std::int64_t(m_onHand[i]) * m_cents[i] + m_reachFrom[i + 1];
    m_mode = Mode::Reach;

    // Only where the search's cents are the exact value of its stamps does
    // the table's total equal the sum the bound reasons about.
    const bool wholeCents =
        std::all_of(m_denominations.begin(), m_denominations.begin() + std::ptrdiff_t(m_usable),
                    [](Currency d) { return d.raw() % 100 == 0; });
    if (exact && wholeCents && buildExact())
        m_mode = Mode::Exact;
}

bool SearchBound::buildExact() {
    if (m_usable < 2)
        return true; // no level has a deeper usable kind
    const std::int32_t largest = m_cents[m_usable - 1];
    // The stamp that crosses the postage is never larger than the largest kind.
    m_width = std::int64_t(m_postage) + largest;
    const std::size_t levels = m_usable - 1;
    if (m_width >= kUnreachable ||
        levels * std::size_t(2 * m_width) * sizeof(std::uint16_t) > kMemoryBudget) {
        m_width = 0;
        return false;
    }
    const std::size_t W = std::size_t(m_width);
    m_tables.assign(levels * 2 * W, kUnreachable);

    // Level i's table takes the kinds i + 1 onward: built from the deepest
    // level up, each from the one below it and one more kind. A bounded
    // knapsack: along each residue class of the kind's cents, the fewest
    // stamps for a sum is a minimum over a sliding window of at most onHand + 1
    // earlier sums, kept in a monotonic queue.
    struct Entry {
        std::int64_t t, value;
    };
    std::vector<Entry> queue;
    queue.reserve(W);
    for (std::size_t level = levels; level-- > 0;) {
        const std::size_t kind = level + 1;
        const std::int64_t c = m_cents[kind];
        const std::int64_t h = m_onHand[kind];
        std::uint16_t* out = &m_tables[level * 2 * W + W];
        const std::uint16_t* below =
            level + 1 < levels ? &m_tables[(level + 1) * 2 * W + W] : nullptr;
        auto before = [&](std::int64_t s) -> std::int64_t {
            if (below)
                return below[s];
            return s == 0 ? 0 : kUnreachable; // no deeper kind: only the empty sum
        };
        for (std::int64_t r = 0; r < c && r < m_width; ++r) {
            std::size_t head = 0;
            queue.clear();
            for (std::int64_t t = 0, s = r; s < m_width; ++t, s += c) {
                const std::int64_t b = before(s);
                if (b != kUnreachable) {
                    const std::int64_t v = b - t;
                    while (queue.size() > head && queue.back().value >= v)
                        queue.pop_back();
                    queue.push_back({t, v});
                }
                while (queue.size() > head && queue[head].t < t - h)
                    ++head;
                // At most s stamps make s cents, and s < m_width < kUnreachable.
                out[s] = queue.size() > head ? std::uint16_t(queue[head].value + t) : kUnreachable;
            }
        }
        std::uint16_t* tree = &m_tables[level * 2 * W];
        for (std::size_t p = W; p-- > 1;)
            tree[p] = std::min(tree[2 * p], tree[2 * p + 1]);
    }
    return true;
}

std::uint16_t SearchBound::rangeMin(int table, std::int64_t from, std::int64_t to) const {
    from = std::max<std::int64_t>(from, 0);
    to = std::min(to, m_width);
    const std::size_t W = std::size_t(m_width);
    const std::uint16_t* tree = &m_tables[std::size_t(table) * 2 * W];
    std::uint16_t least = kUnreachable;
    for (std::size_t l = std::size_t(from) + W, r = std::size_t(to) + W; l < r; l >>= 1, r >>= 1) {
        if (l & 1)
            least = std::min(least, tree[l++]);
        if (r & 1)
            least = std::min(least, tree[--r]);
    }
    return least;
}

std::uint16_t SearchBound::at(int table, std::int64_t sum) const {
    if (sum < 0 || sum >= m_width)
        return kUnreachable;
    return m_tables[std::size_t(table) * 2 * std::size_t(m_width) + std::size_t(m_width + sum)];
}

int SearchBound::levelOf(Currency denomination, std::int32_t onHand) const {
    const auto it = std::lower_bound(m_denominations.begin(), m_denominations.end(), denomination);
    if (it == m_denominations.end() || *it != denomination)
        return -1;
    const auto i = int(it - m_denominations.begin());
    return m_onHand[std::size_t(i)] == onHand ? i : -1;
}

bool SearchBound::mayImprove(int level, std::int32_t newStamps, std::int32_t newCents,
                             const SearchState& s) const {
    if (m_mode == Mode::None || level < 0 || std::size_t(level) >= m_usable)
        return true;
    if (newCents >= s.PostageNeeded) {
        // A complete combination: where cents are exact its total is newCents.
        return m_mode != Mode::Exact || s.ImprovesFewest(newStamps, newCents) ||
               s.ImprovesLeast(newStamps, newCents);
    }
    const std::size_t deeper = std::size_t(level) + 1;
    if (deeper >= m_usable)
        return false; // the next level meets no kind it can use
    const std::int64_t missing = std::int64_t(s.PostageNeeded) - newCents;
    const std::int64_t stamps = newStamps;

    if (m_mode == Mode::Reach) {
        // Even all the deeper stock cannot complete this combination.
        if (m_reachFrom[deeper] < missing)
            return false;
        // An exact payment is known and no completion has fewer stamps.
        const std::int64_t largest = m_cents[m_usable - 1];
        const std::int64_t fewestMore = (missing + largest - 1) / largest;
        return !(s.LeastTotal == s.PostageNeeded && stamps + fewestMore >= s.LeastTotalStamps);
    }

    // A completion adds a sum from `missing` up to, not including, missing
    // plus the largest deeper kind, with at least the table's stamps for it.
    const int t = level;
    const std::int64_t from = missing;
    const std::int64_t to = missing + m_cents[m_usable - 1];
    const std::int64_t cents = newCents;
    const std::uint16_t fewest = rangeMin(t, from, to);
    if (fewest == kUnreachable)
        return false;
    // Fewer stamps than the fewest-stamps best.
    if (stamps + fewest < s.FewestStamps)
        return true;
    // As many stamps as that best, for a smaller total.
    const std::int64_t belowFewestTotal = std::int64_t(s.FewestStampsTotal) - cents;
    if (belowFewestTotal > from) {
        const std::uint16_t least = rangeMin(t, from, std::min(to, belowFewestTotal));
        if (least != kUnreachable && stamps + least <= s.FewestStamps)
            return true;
    }
    // A smaller total than the least-total best.
    const std::int64_t belowLeast = std::int64_t(s.LeastTotal) - cents;
    if (belowLeast > from && rangeMin(t, from, std::min(to, belowLeast)) != kUnreachable)
        return true;
    // The least total in fewer stamps than that best.
    const std::uint16_t atLeast =
        belowLeast >= from && belowLeast < to ? at(t, belowLeast) : kUnreachable;
    return atLeast != kUnreachable && stamps + atLeast < s.LeastTotalStamps;
}

} // namespace chooser
