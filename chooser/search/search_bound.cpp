// The quiet search's bound.
#include "search_bound.h"

#include <algorithm>
#include <limits>

namespace chooser {

using platform::Currency;

namespace {

// Past this the search's 32-bit sums could come near their limit.
constexpr std::int32_t kSafe = 1 << 30;
// Beyond any exact value or stamp count the bound compares.
constexpr std::int64_t kEndless = std::int64_t(1) << 50;
// Where the offsets leave more sums than this of a window in doubt, they are
// not searched one sum at a time: the bound then answers that a combination
// may improve.
constexpr std::int64_t kScan = 64;

// The database's Total of an exact value in ten-thousandths: cents, halves to even.
std::int64_t totalOf(std::int64_t value) {
    const std::int64_t q = value / 100, r = value % 100;
    return r > 50 || (r == 50 && (q & 1) != 0) ? q + 1 : q;
}
// The least exact value whose Total is at least `total`.
std::int64_t leastValueFor(std::int64_t total) {
    return 100 * total - (total % 2 == 0 ? 50 : 49);
}
// The greatest exact value whose Total is at most `total`.
std::int64_t greatestValueFor(std::int64_t total) {
    return 100 * total + (total % 2 == 0 ? 50 : 49);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return -floorDiv(-a, b);
}

// Offsets are held in 16 bits: a least one below that range reads as
// endlessly low, a greatest one above it as endlessly high; one beyond the
// other end is held at the end, which only widens what the bound allows.
std::int16_t narrowOffset(std::int64_t v) {
    return std::int16_t(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

// A sliding-window minimum: values pushed with rising index, the least of
// those whose index is within the window.
class WindowMinimum {
public:
    void clear() {
        m_entries.clear();
        m_head = 0;
    }
    void push(std::int64_t index, std::int64_t value) {
        while (m_entries.size() > m_head && m_entries.back().value >= value)
            m_entries.pop_back();
        m_entries.push_back({index, value});
    }
    void dropBefore(std::int64_t index) {
        while (m_entries.size() > m_head && m_entries[m_head].index < index)
            ++m_head;
    }
    bool empty() const { return m_entries.size() == m_head; }
    std::int64_t least() const { return m_entries[m_head].value; }

private:
    struct Entry {
        std::int64_t index, value;
    };
    std::vector<Entry> m_entries;
    std::size_t m_head = 0;
};

} // namespace

namespace {

// The sums of `parts` with 0 to onHand stamps of one more kind, by sums of
// cents below `width`; false when there would be more than `most` of them.
template <typename Part>
bool addKind(std::vector<Part>& parts, std::int64_t cents, std::int64_t value, std::int64_t onHand,
             std::int64_t width, std::size_t most, std::int64_t cost) {
    std::vector<Part> out;
    for (const Part& p : parts)
        for (std::int64_t k = 0; k <= onHand && p.cents + k * cents < width; ++k)
            out.push_back({p.cents + k * cents, p.stamps + k, p.least + k * value,
                           p.greatest + k * value, p.cost + k * cost});
    std::sort(out.begin(), out.end(),
              [](const Part& a, const Part& b) { return a.cents < b.cents; });
    parts.clear();
    for (const Part& p : out) {
        if (!parts.empty() && parts.back().cents == p.cents) {
            Part& q = parts.back();
            q.stamps = std::min(q.stamps, p.stamps);
            q.least = std::min(q.least, p.least);
            q.greatest = std::max(q.greatest, p.greatest);
            q.cost = std::min(q.cost, p.cost);
            continue;
        }
        if (parts.size() == most)
            return false;
        parts.push_back(p);
    }
    return true;
}

} // namespace

void SearchBound::build(const std::vector<Kind>& kinds, std::int32_t postageNeeded, bool exact,
                        std::size_t memoryBudget) {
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
        m_marked.push_back(k.marked);
        m_anyMarked = m_anyMarked || k.marked;
    }
    const std::size_t count = m_cents.size();
    m_reachFrom.assign(count + 1, 0);
    for (std::size_t i = count; i-- > 0;)
        m_reachFrom[i] = std::int64_t(m_onHand[i]) * m_cents[i] + m_reachFrom[i + 1];
    m_mode = Mode::Reach;
    if (exact && buildExact(memoryBudget))
        m_mode = Mode::Exact;
}

bool SearchBound::buildExact(std::size_t memoryBudget) {
    // The cents rise with the denomination, so the small kinds come first.
    m_small = std::size_t(std::find_if(m_cents.begin(), m_cents.end(),
                                       [&](std::int32_t c) { return c >= m_postage; }) -
                          m_cents.begin());
    m_largestSmall = m_small > 0 ? m_cents[m_small - 1] : 0;
    // The levels with a small kind deeper than themselves.
    const std::size_t levels = m_small >= 2 ? m_small - 1 : 0;
    if (levels == 0)
        return true;
    // The stamp that crosses the postage is never larger than the largest small kind.
    m_width = std::int64_t(m_postage) + m_largestSmall;
    const std::size_t W = std::size_t(m_width);
    auto fractional = [&](std::size_t kind) { return m_denominations[kind].raw() % 100 != 0; };
    bool fractions = false;
    // The sums of the fractional kinds deeper than the level being built.
    std::vector<CostedPart> parts{{0, 0, 0, 0, 0}};
    auto costOf = [&](std::size_t kind) { return meritCost(1, m_marked[kind] ? 1 : 0); };
    m_split = true;
    for (std::size_t kind = 1; kind < m_small && m_split; ++kind) {
        if (!fractional(kind))
            continue;
        fractions = true;
        m_split = addKind(parts, m_cents[kind], m_denominations[kind].raw(), m_onHand[kind],
                          m_width, kMaxParts, costOf(kind));
    }
    // Each table's list of parts holds at most the shallowest level's sums.
    const std::size_t partsPerTable = m_split ? parts.size() : 0;
    parts = {{0, 0, 0, 0, 0}};
    // Split, the tables hold whole cents only.
    if (m_split)
        fractions = false;
    const std::size_t perTable =
        2 * W * (sizeof(std::uint16_t) + (fractions ? sizeof(std::int16_t) : 0)) +
        partsPerTable * sizeof(Part) +
        (m_anyMarked ? (W + partsPerTable) * sizeof(std::int64_t) : 0);
    if (perTable > memoryBudget) {
        m_width = 0;
        return false;
    }
    const std::size_t tables = shareTables(levels, memoryBudget / perTable);
    m_stamps.assign(tables * 2 * W, kUnreachable);
    if (m_anyMarked)
        m_merit.assign(tables * W, kEndless);
    if (fractions)
        m_offsets.reserve(tables * 2 * W);
    m_offsetOf.assign(tables, -1);
    m_partsFrom.assign(tables + 1, 0);
    std::vector<std::vector<CostedPart>> partsOf(m_split ? tables : 0);
    m_leastOffset.assign(tables, 0);
    m_greatestOffset.assign(tables, 0);

    // The table of the level being built, from the deepest level up: each
    // level's from the one below it and one more kind. A bounded knapsack:
    // along each residue class of the kind's cents, each value for a sum is a
    // minimum (or maximum) over a sliding window of at most onHand + 1
    // earlier sums.
    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> fewest(W, kNone), lo(W, 0), hi(W, 0), merit(m_anyMarked ? W : 0, 0);
    fewest[0] = 0;
    bool fractionSoFar = false;
    WindowMinimum f, least, greatest, cheapest;
    for (std::size_t level = levels; level-- > 0;) {
        const std::size_t kind = level + 1;
        const std::int64_t c = m_cents[kind];
        const std::int64_t h = m_onHand[kind];
        // What each stamp of the kind is worth beyond the cents it counts for.
        const std::int64_t excess = m_denominations[kind].raw() - 100 * c;
        const bool apart = m_split && excess != 0;
        const std::int64_t cost = costOf(kind);
        if (apart)
            addKind(parts, c, m_denominations[kind].raw(), h, m_width, kMaxParts, cost);
        fractionSoFar = fractionSoFar || (!apart && excess != 0);
        for (std::int64_t r = 0; r < c && r < m_width && !apart; ++r) {
            f.clear();
            least.clear();
            greatest.clear();
            cheapest.clear();
            for (std::int64_t t = 0, s = r; s < m_width; ++t, s += c) {
                const std::size_t at = std::size_t(s);
                if (fewest[at] != kNone) {
                    f.push(t, fewest[at] - t);
                    if (m_anyMarked)
                        cheapest.push(t, merit[at] - t * cost);
                    if (fractionSoFar) {
                        least.push(t, lo[at] - t * excess);
                        greatest.push(t, -(hi[at] - t * excess));
                    }
                }
                f.dropBefore(t - h);
                if (f.empty()) {
                    fewest[at] = kNone;
                    continue;
                }
                fewest[at] = f.least() + t;
                if (m_anyMarked) {
                    cheapest.dropBefore(t - h);
                    merit[at] = cheapest.least() + t * cost;
                }
                if (fractionSoFar) {
                    least.dropBefore(t - h);
                    greatest.dropBefore(t - h);
                    lo[at] = least.least() + t * excess;
                    hi[at] = -greatest.least() + t * excess;
                }
            }
        }
        const std::size_t table = m_tableOf[level];
        // A table is the one of the shallowest level it serves.
        if (level > 0 && m_tableOf[level - 1] == table)
            continue;
        if (m_split)
            partsOf[table] = parts;
        std::uint16_t* tree = &m_stamps[table * 2 * W];
        for (std::size_t s = 0; s < W; ++s)
            tree[W + s] = fewest[s] == kNone
                              ? kUnreachable
                              : std::uint16_t(std::min<std::int64_t>(fewest[s], kManyStamps));
        for (std::size_t p = W; p-- > 1;)
            tree[p] = std::min(tree[2 * p], tree[2 * p + 1]);
        if (m_anyMarked)
            for (std::size_t s = 0; s < W; ++s)
                if (fewest[s] != kNone)
                    m_merit[table * W + s] = merit[s];
        if (!fractionSoFar)
            continue;
        m_offsetOf[table] = std::ptrdiff_t(m_offsets.size());
        m_offsets.resize(m_offsets.size() + 2 * W);
        std::int16_t* out = &m_offsets[std::size_t(m_offsetOf[table])];
        std::int64_t leastOffset = kEndless, greatestOffset = -kEndless;
        for (std::size_t s = 0; s < W; ++s) {
            if (fewest[s] == kNone)
                continue;
            out[s] = narrowOffset(lo[s]);
            out[W + s] = narrowOffset(hi[s]);
            leastOffset = std::min(leastOffset, lo[s]);
            greatestOffset = std::max(greatestOffset, hi[s]);
        }
        m_leastOffset[table] = leastOffset;
        m_greatestOffset[table] = greatestOffset;
    }
    m_parts.reserve(partsOf.size() * partsPerTable);
    if (m_anyMarked)
        m_partCosts.reserve(partsOf.size() * partsPerTable);
    for (std::size_t t = 0; t < partsOf.size(); ++t) {
        m_partsFrom[t] = m_parts.size();
        for (const CostedPart& p : partsOf[t]) {
            m_parts.push_back({p.cents, p.stamps, p.least, p.greatest});
            if (m_anyMarked)
                m_partCosts.push_back(p.cost);
        }
    }
    m_partsFrom[tables] = m_parts.size();
    return true;
}

std::size_t SearchBound::shareTables(std::size_t levels, std::size_t fit) {
    // A level that reads the table of a shallower one counts the kinds in
    // between as deeper than itself: the bound loosens by what they reach.
    // The deepest levels, among the dearest kinds, share least.
    std::vector<std::int64_t> reach(levels + 1, 0);
    for (std::size_t kind = 1; kind <= levels; ++kind)
        reach[kind] = std::min<std::int64_t>(std::int64_t(m_onHand[kind]) * m_cents[kind], m_width);
    // The levels of each table, from the deepest up, for a loosening of at
    // most `most`: their number.
    auto group = [&](std::int64_t most, bool keep) {
        std::size_t tables = 0;
        for (std::size_t level = levels; level > 0; ++tables) {
            std::size_t first = level - 1;
            for (std::int64_t extra = 0; first > 0 && extra + reach[first] <= most; --first)
                extra += reach[first];
            if (keep) {
                for (std::size_t l = first; l < level; ++l)
                    m_tableOf[l] = tables;
                m_stride = std::max(m_stride, level - first);
            }
            level = first;
        }
        return tables;
    };
    std::int64_t low = 0, high = 0;
    for (std::int64_t r : reach)
        high += r;
    while (low < high) {
        const std::int64_t mid = low + (high - low) / 2;
        if (group(mid, false) <= fit)
            high = mid;
        else
            low = mid + 1;
    }
    m_tableOf.assign(levels, 0);
    m_stride = 1;
    return group(low, true);
}

std::uint16_t SearchBound::rangeMin(std::size_t table, std::int64_t from, std::int64_t to) const {
    from = std::max<std::int64_t>(from, 0);
    to = std::min(to, m_width);
    const std::size_t W = std::size_t(m_width);
    const std::uint16_t* tree = &m_stamps[table * 2 * W];
    std::uint16_t least = kUnreachable;
    for (std::size_t l = std::size_t(from) + W, r = std::size_t(to) + W; l < r; l >>= 1, r >>= 1) {
        if (l & 1)
            least = std::min(least, tree[l++]);
        if (r & 1)
            least = std::min(least, tree[--r]);
    }
    return least;
}

bool SearchBound::completesWithin(std::size_t table, std::int64_t from, std::int64_t to,
                                  std::int64_t maxStamps, std::int64_t valueLo,
                                  std::int64_t valueHi, std::int64_t low, std::int64_t high) const {
    if (maxStamps < 0 || low > high)
        return false;
    // The completed exact value is from valueLo + 100 T + lo(T) to valueHi +
    // 100 T + hi(T): only the sums T that can meet [low, high].
    from = std::max({from, ceilDiv(low - valueHi - m_greatestOffset[table], 100), std::int64_t(0)});
    to = std::min({to, floorDiv(high - valueLo - m_leastOffset[table], 100) + 1, m_width});
    if (from >= to)
        return false;
    const std::int64_t limit = std::min<std::int64_t>(maxStamps, kManyStamps);
    if (rangeMin(table, from, to) > limit)
        return false;
    // Whole cents: every sum's value is 100 T exactly.
    if (m_offsetOf[table] < 0)
        return true;
    const std::size_t W = std::size_t(m_width);
    const std::uint16_t* stamps = &m_stamps[table * 2 * W + W];
    const std::int16_t* lo = &m_offsets[std::size_t(m_offsetOf[table])];
    const std::int16_t* hi = lo + W;
    auto scan = [&](std::int64_t first, std::int64_t end) {
        if (end - first > kScan)
            return true;
        for (std::int64_t T = first; T < end; ++T) {
            const std::size_t at = std::size_t(T);
            if (stamps[at] > limit)
                continue;
            const std::int64_t least = lo[at] == INT16_MIN ? -kEndless : lo[at];
            const std::int64_t greatest = hi[at] == INT16_MAX ? kEndless : hi[at];
            if (valueLo + 100 * T + least <= high && valueHi + 100 * T + greatest >= low)
                return true;
        }
        return false;
    };
    // Between these every value of a sum lies within [low, high], whatever
    // its offsets: there the fewest stamps decide alone, as one sum at a
    // time would.
    const std::int64_t sureFrom =
        std::max(from, ceilDiv(low - valueLo - m_leastOffset[table], 100));
    const std::int64_t sureTo =
        std::min(to, floorDiv(high - valueHi - m_greatestOffset[table], 100) + 1);
    if (sureFrom >= sureTo)
        return scan(from, to);
    return rangeMin(table, sureFrom, sureTo) <= limit || scan(from, sureFrom) || scan(sureTo, to);
}

bool SearchBound::completes(std::size_t t, std::int64_t from, std::int64_t to, std::int64_t stamps,
                            std::int64_t cents, std::int64_t valueLo, std::int64_t valueHi,
                            const SearchState& s) const {
    const std::int64_t pays = leastValueFor(s.PostageNeeded);
    const std::int64_t fewest = std::int64_t(s.FewestStamps) - stamps;
    // The completing count must pass the cut test too: once an exact payment
    // is known, fewer stamps than it; and more stamps than the fewest-stamps
    // best only for cents up to the least total (the search's cents, which
    // may be more than the Total a fraction of a cent rounds to).
    const std::int64_t fewerThanExact =
        s.LeastTotal == s.PostageNeeded ? std::int64_t(s.LeastTotalStamps) - stamps - 1 : kEndless;
    const std::int64_t capLeft = s.AtMost > 0 ? std::int64_t(s.AtMost) - stamps : kEndless;
    auto most = [&](std::int64_t n) { return std::min({n, fewerThanExact, capLeft}); };
    const std::int64_t upToLeast = std::min(to, std::int64_t(s.LeastTotal) - cents + 1);
    const std::int64_t belowLeast = greatestValueFor(std::int64_t(s.LeastTotal) - 1);
    const std::int64_t least = std::max(pays, leastValueFor(s.LeastTotal));
    const std::int64_t leastStamps = std::int64_t(s.LeastTotalStamps) - stamps - 1;
    // Fewer stamps than the fewest-stamps best.
    return completesWithin(t, from, to, most(fewest - 1), valueLo, valueHi, pays, kEndless) ||
           // As many stamps as that best, for a smaller Total.
           completesWithin(t, from, to, most(fewest), valueLo, valueHi, pays,
                           greatestValueFor(std::int64_t(s.FewestStampsTotal) - 1)) ||
           // A smaller Total than the least-total best.
           completesWithin(t, from, upToLeast, most(kEndless), valueLo, valueHi, pays,
                           belowLeast) ||
           completesWithin(t, from, to, most(fewest), valueLo, valueHi, pays, belowLeast) ||
           // The least Total in fewer stamps than that best.
           completesWithin(t, from, upToLeast, most(leastStamps), valueLo, valueHi, least,
                           greatestValueFor(s.LeastTotal)) ||
           completesWithin(t, from, to, most(std::min(leastStamps, fewest)), valueLo, valueHi,
                           least, greatestValueFor(s.LeastTotal));
}

bool SearchBound::mayImproveFrom(std::int64_t stamps, std::int64_t value, const SearchState& s) {
    // The least of each is the best case, with a value raised to the postage
    // where it would pay too little.
    const std::int64_t total = std::max<std::int64_t>(totalOf(value), s.PostageNeeded);
    const auto n = std::int32_t(std::min<std::int64_t>(stamps, INT32_MAX));
    const auto t = std::int32_t(std::min<std::int64_t>(total, INT32_MAX));
    return s.ImprovesFewest(n, t) || s.ImprovesLeast(n, t);
}

int SearchBound::levelOf(Currency denomination, std::int32_t onHand) const {
    const auto it = std::lower_bound(m_denominations.begin(), m_denominations.end(), denomination);
    if (it == m_denominations.end() || *it != denomination)
        return -1;
    const auto i = int(it - m_denominations.begin());
    return m_onHand[std::size_t(i)] == onHand ? i : -1;
}

bool SearchBound::mayImprove(int level, std::int32_t newStamps, std::int32_t newCents,
                             std::int64_t newValue, const SearchState& s,
                             std::int32_t newMarked) const {
    const std::size_t count = m_cents.size();
    if (m_mode == Mode::None || level < 0 || std::size_t(level) >= count)
        return true;
    if (newStamps < 0 || newStamps >= kSafe || newValue < 0 || newMarked < 0)
        return true;
    if (s.OverCap(newStamps))
        return false;
    if (newCents >= s.PostageNeeded) {
        // A complete combination: its Total is its exact value, rounded.
        if (m_mode != Mode::Exact)
            return true;
        const std::int64_t total = totalOf(newValue);
        if (total >= kSafe)
            return true;
        if (total < s.PostageNeeded)
            return false; // ConsiderSolution would report nothing
        if (s.SpendFirst)
            return s.ImprovesMerit(std::int32_t(total), newMarked, newStamps);
        return s.ImprovesFewest(newStamps, std::int32_t(total)) ||
               s.ImprovesLeast(newStamps, std::int32_t(total));
    }
    const std::size_t deeper = std::size_t(level) + 1;
    if (deeper >= count)
        return false; // the next level meets no kind it can use
    const std::int64_t missing = std::int64_t(s.PostageNeeded) - newCents;
    const std::int64_t stamps = newStamps;
    const std::int64_t capLeft = s.AtMost > 0 ? std::int64_t(s.AtMost) - stamps : kEndless;

    if (m_mode == Mode::Reach) {
        // Even all the deeper stock cannot complete this combination.
        if (m_reachFrom[deeper] < missing)
            return false;
        // An exact payment is known and no completion has fewer stamps.
        const std::int64_t largest = m_cents[count - 1];
        const std::int64_t fewestMore = (missing + largest - 1) / largest;
        if (fewestMore > capLeft)
            return false;
        if (s.SpendFirst)
            return true;
        return !(s.LeastTotal == s.PostageNeeded && stamps + fewestMore >= s.LeastTotalStamps);
    }

    // Completed by one big kind: at least one stamp more, and at least the
    // value of the cheapest big kind deeper than this level. In the order of
    // merit any marked stamps may come with it: only its Total can tell.
    if (m_small < count && capLeft >= 1) {
        const std::size_t big = std::max(m_small, deeper);
        const std::int64_t value = newValue + m_denominations[big].raw();
        if (s.SpendFirst ? std::max<std::int64_t>(totalOf(value), s.PostageNeeded) <= s.BestTotal
                         : mayImproveFrom(stamps + 1, value, s))
            return true;
    }
    if (deeper >= m_small)
        return false;

    // Completed by small kinds: they add a sum from `missing` up to, not
    // including, missing plus the largest small kind.
    const std::size_t t = m_tableOf[std::size_t(level)];
    const std::int64_t from = missing;
    const std::int64_t to = missing + m_largestSmall;
    // The order of merit needs the marked kinds' costs, which only a table
    // made with a marked kind holds.
    const bool merit = s.SpendFirst && m_anyMarked;
    const std::int64_t cost = meritCost(stamps, newMarked);
    if (!m_split)
        return merit ? completesMerit(t, from, to, stamps, cost, newValue, newValue, s)
                     : completes(t, from, to, stamps, newCents, newValue, newValue, s);
    // A sum of the fractional kinds and one of the whole-cent table.
    for (std::size_t i = m_partsFrom[t]; i < m_partsFrom[t + 1]; ++i) {
        const Part& p = m_parts[i];
        if (merit ? completesMerit(t, from - p.cents, to - p.cents, stamps + p.stamps,
                                   cost + m_partCosts[i], newValue + p.least, newValue + p.greatest,
                                   s)
                  : completes(t, from - p.cents, to - p.cents, stamps + p.stamps,
                              newCents + p.cents, newValue + p.least, newValue + p.greatest, s))
            return true;
    }
    return false;
}

int SearchBound::nextLevel(int level, std::int32_t newStamps, std::int32_t newCents,
                           std::int64_t newValue, const SearchState& s,
                           std::int32_t newMarked) const {
    const std::size_t count = m_cents.size();
    if (m_mode == Mode::None || level < 0 || std::size_t(level) >= count ||
        newCents >= s.PostageNeeded || newStamps < 0 || newStamps >= kSafe)
        return level + 1;
    const std::int64_t missing = std::int64_t(s.PostageNeeded) - newCents;
    for (std::size_t j = std::size_t(level) + 1; j < count; ++j) {
        const std::int64_t c = m_cents[j];
        const std::int64_t most = std::min<std::int64_t>(m_onHand[j], (missing + c - 1) / c);
        // Not worth asking count by count: the level is met as it comes.
        if (most > kScan)
            return int(j);
        for (std::int64_t n = 1; n <= most; ++n) {
            const auto stamps = std::int32_t(newStamps + n);
            const auto cents = std::int32_t(newCents + n * c);
            const std::int64_t value = newValue + n * m_denominations[j].raw();
            if (s.EndsLevel(stamps, cents, value))
                break;
            if (mayImprove(int(j), stamps, cents, value, s,
                           std::int32_t(newMarked + (m_marked[j] ? n : 0))))
                return int(j);
        }
    }
    return -1;
}

bool SearchBound::completesMerit(std::size_t t, std::int64_t from, std::int64_t to,
                                 std::int64_t stamps, std::int64_t cost, std::int64_t valueLo,
                                 std::int64_t valueHi, const SearchState& s) const {
    const std::int64_t pays = leastValueFor(s.PostageNeeded);
    const std::int64_t capLeft = s.AtMost > 0 ? std::int64_t(s.AtMost) - stamps : kEndless;
    const bool found = s.BestTotal != 2147483647;
    // A smaller Total than the best's, in as many stamps as the cap leaves.
    if (completesWithin(t, from, to, capLeft, valueLo, valueHi, pays,
                        found ? greatestValueFor(s.BestTotal - 1) : kEndless))
        return true;
    if (!found)
        return false;
    // The best's Total with a lower cost: only the sums whose values can round to it.
    const std::int64_t low = std::max(pays, leastValueFor(s.BestTotal));
    const std::int64_t high = greatestValueFor(s.BestTotal);
    from = std::max({from, ceilDiv(low - valueHi - m_greatestOffset[t], 100), std::int64_t(0)});
    to = std::min({to, floorDiv(high - valueLo - m_leastOffset[t], 100) + 1, m_width});
    if (to - from > kScan)
        return true;
    const std::size_t W = std::size_t(m_width);
    const std::uint16_t* fewest = &m_stamps[t * 2 * W + W];
    const std::int64_t* merit = &m_merit[t * W];
    const std::int16_t* lo = m_offsetOf[t] < 0 ? nullptr : &m_offsets[std::size_t(m_offsetOf[t])];
    const std::int64_t limit = std::min<std::int64_t>(capLeft, kManyStamps);
    const std::int64_t best = meritCost(s.BestStamps, s.BestMarked);
    for (std::int64_t T = from; T < to; ++T) {
        const std::size_t at = std::size_t(T);
        if (fewest[at] > limit)
            continue;
        if (lo) {
            const std::int64_t least = lo[at] == INT16_MIN ? -kEndless : lo[at];
            const std::int64_t greatest = lo[W + at] == INT16_MAX ? kEndless : lo[W + at];
            if (valueLo + 100 * T + least > high || valueHi + 100 * T + greatest < low)
                continue;
        }
        if (cost + merit[at] < best)
            return true;
    }
    return false;
}

std::optional<std::int64_t> SearchBound::leastTotalPaid(std::int32_t atMost,
                                                        std::uint64_t nodes) const {
    if (m_mode == Mode::None)
        return std::nullopt;
    SearchState s;
    s.PostageNeeded = m_postage;
    s.AtMost = atMost;
    const std::size_t count = m_cents.size();
    bool gaveUp = false;
    // The quiet search's walk without its statements: each level's counts
    // from 0, the cut test, the bound, and the two bests.
    struct Walk {
        const SearchBound& b;
        SearchState& s;
        std::uint64_t& nodes;
        bool& gaveUp;
        std::size_t count;
        void level(std::size_t at, std::int32_t stamps, std::int32_t cents, std::int64_t value) {
            if (at >= count)
                return;
            const std::int64_t c = b.m_cents[at];
            const std::int64_t most =
                std::min<std::int64_t>(b.m_onHand[at], (s.PostageNeeded - cents + c - 1) / c);
            for (std::int64_t n = 0; n <= most; ++n) {
                if (nodes-- == 0) {
                    gaveUp = true;
                    return;
                }
                const auto newStamps = std::int32_t(stamps + n);
                const auto newCents = std::int32_t(cents + n * c);
                const std::int64_t newValue = value + n * b.m_denominations[at].raw();
                if (s.EndsLevel(newStamps, newCents))
                    break;
                if (!b.mayImprove(int(at), newStamps, newCents, newValue, s))
                    continue;
                if (newCents < s.PostageNeeded) {
                    level(at + 1, newStamps, newCents, newValue);
                    if (gaveUp)
                        return;
                } else if (const std::int64_t total = totalOf(newValue); total >= s.PostageNeeded) {
                    s.Improve(newStamps, std::int32_t(total));
                }
            }
        }
    };
    Walk{*this, s, nodes, gaveUp, count}.level(0, 0, 0, 0);
    if (gaveUp || s.LeastTotal == 2147483647)
        return std::nullopt;
    return s.LeastTotal;
}

} // namespace chooser
