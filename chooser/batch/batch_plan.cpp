// The batch planner: the paying patterns of each postage, and the integer
// program over how many letters carry each, solved with GLPK one step of the
// order of merit at a time.
#include "batch_plan.h"

#include <glpk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>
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

namespace {

using Clock = std::chrono::steady_clock;

// The patterns offered to the program. Above this many the enumeration of a
// postage stops at the largest stamp count that fits, and the plan is no
// longer proven: the program's size stays bounded however large the stock.
constexpr std::size_t patternBudget = 60000;
constexpr std::size_t patternBudgetPerPostage = 20000;
constexpr std::int32_t noLimit = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t noBound = std::numeric_limits<std::int64_t>::min();

struct Pattern {
    BatchPattern stamps;
    std::int64_t over = 0; // overpayment, in units
    std::int64_t marked = 0;
    std::int64_t count = 0;
};

// The letters of one postage.
struct Group {
    std::int64_t postage = 0; // in units
    std::vector<int> lines;
    std::int64_t demand = 0;
    std::vector<Pattern> patterns;
    bool complete = false;     // every pattern a better plan may use is there
    std::int32_t fullUpTo = 0; // every pattern of at most this many stamps is there
};

// Every multiset of kinds that pays a postage and loses its pay with any
// stamp taken off. Kinds are tried from the largest value down and a pattern
// ends with the stamp that reaches the postage: that stamp is the smallest,
// and the sum before it was short, so each such multiset comes out once and
// nothing else does.
class Enumerator {
public:
    Enumerator(const std::vector<BatchKind>& kinds, const std::vector<std::int64_t>& units,
               bool spendFirst, Clock::time_point deadline)
        : m_kinds(kinds), m_units(units), m_spendFirst(spendFirst), m_deadline(deadline) {
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i].onHand > 0)
                m_order.push_back(int(i));
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            return units[std::size_t(a)] > units[std::size_t(b)];
        });
        m_suffix.assign(m_order.size() + 1, 0);
        for (std::size_t j = m_order.size(); j-- > 0;)
            m_suffix[j] = m_suffix[j + 1] +
                          units[std::size_t(m_order[j])] * kinds[std::size_t(m_order[j])].onHand;
        m_counts.assign(m_order.size(), 0);
    }

    struct Result {
        std::vector<Pattern> patterns;
        bool cut = false;        // the stamp limit left some pattern out
        bool overBudget = false; // stopped at the budget or the deadline: incomplete
    };

    // The patterns of at most `limit` stamps overpaying at most `maxOver`;
    // `limitIsCap` says the limit is the household's, which leaves nothing
    // out that a plan may use.
    Result run(std::int64_t postage, std::int32_t limit, bool limitIsCap, std::int64_t maxOver,
               std::size_t budget) {
        m_result = {};
        m_nodes = 0;
        m_limit = limit;
        m_limitIsCap = limitIsCap;
        m_maxOver = maxOver;
        m_budget = budget;
        dfs(0, postage, 0);
        std::fill(m_counts.begin(), m_counts.end(), 0);
        return std::move(m_result);
    }

    // Where the budget cut the patterns short, the ones it left out are the
    // large ones of small values, which a stock short of its large values
    // needs most. A pattern filled greedily from each kind down, as many of
    // each as stay below the postage and then the smallest stamp that
    // reaches it, stands in for them: a plan from these is valid, only not
    // proven.
    std::vector<Pattern> fillers(std::int64_t postage, std::int32_t cap, std::int64_t maxOver) {
        m_result = {};
        m_budget = std::numeric_limits<std::size_t>::max();
        for (std::size_t top = 0; top < m_order.size(); ++top) {
            std::fill(m_counts.begin(), m_counts.end(), 0);
            std::int64_t remaining = postage;
            std::int64_t size = 0;
            for (std::size_t j = top; j < m_order.size() && remaining > 0; ++j) {
                const std::size_t kind = std::size_t(m_order[j]);
                const std::int64_t c =
                    std::min<std::int64_t>(m_kinds[kind].onHand, (remaining - 1) / m_units[kind]);
                m_counts[j] = std::int32_t(c);
                remaining -= c * m_units[kind];
                size += c;
            }
            // The smallest stamp left that reaches the postage.
            std::size_t last = m_order.size();
            for (std::size_t j = top; j < m_order.size(); ++j)
                if (m_units[std::size_t(m_order[j])] >= remaining &&
                    m_counts[j] < m_kinds[std::size_t(m_order[j])].onHand)
                    last = j;
            if (last == m_order.size() || (cap > 0 && size + 1 > cap))
                continue;
            const std::int64_t over = m_units[std::size_t(m_order[last])] - remaining;
            if (over > maxOver)
                continue;
            ++m_counts[last];
            record();
        }
        std::fill(m_counts.begin(), m_counts.end(), 0);
        return std::move(m_result.patterns);
    }

private:
    void dfs(std::size_t j, std::int64_t remaining, std::int32_t size) {
        if (m_result.overBudget || j == m_order.size() || m_suffix[j] < remaining)
            return;
        if ((++m_nodes & 0x3fff) == 0 && Clock::now() > m_deadline) {
            m_result.overBudget = true;
            return;
        }
        const std::size_t kind = std::size_t(m_order[j]);
        const std::int64_t v = m_units[kind];
        const std::int64_t reach = (remaining + v - 1) / v;
        const std::int64_t room = std::int64_t(m_limit) - size;
        // The kinds from here on are worth at most v each.
        if (room < reach) {
            if (!m_limitIsCap)
                m_result.cut = true;
            return;
        }
        const std::int64_t most = std::min<std::int64_t>(m_kinds[kind].onHand, reach);
        if (most == reach && reach * v - remaining <= m_maxOver) {
            m_counts[j] = std::int32_t(reach);
            record();
            if (m_result.overBudget)
                return;
        }
        for (std::int64_t c = std::min(most, reach - 1); c >= 0; --c) {
            m_counts[j] = std::int32_t(c);
            dfs(j + 1, remaining - c * v, size + std::int32_t(c));
        }
        m_counts[j] = 0;
    }

    void record() {
        if (m_result.patterns.size() >= m_budget) {
            m_result.overBudget = true;
            return;
        }
        Pattern p;
        std::int64_t value = 0;
        for (std::size_t j = 0; j < m_order.size(); ++j) {
            if (m_counts[j] == 0)
                continue;
            const std::size_t kind = std::size_t(m_order[j]);
            p.stamps.stamps.emplace_back(int(kind), m_counts[j]);
            value += m_units[kind] * m_counts[j];
            p.count += m_counts[j];
            if (m_spendFirst && m_kinds[kind].spendFirst)
                p.marked += m_counts[j];
        }
        std::sort(p.stamps.stamps.begin(), p.stamps.stamps.end());
        p.over = value;
        m_result.patterns.push_back(std::move(p));
    }

    const std::vector<BatchKind>& m_kinds;
    const std::vector<std::int64_t>& m_units;
    bool m_spendFirst;
    Clock::time_point m_deadline;
    std::uint64_t m_nodes = 0;
    std::vector<int> m_order;           // kinds on hand, largest value first
    std::vector<std::int64_t> m_suffix; // value of the stock from each place on
    std::vector<std::int32_t> m_counts; // the pattern being built, by place
    std::int32_t m_limit = noLimit;
    bool m_limitIsCap = false;
    std::int64_t m_maxOver = 0;
    std::size_t m_budget = 0;
    Result m_result;
};

bool better(const Pattern& a, const Pattern& b) {
    if (a.over != b.over)
        return a.over < b.over;
    if (a.marked != b.marked)
        return a.marked > b.marked;
    if (a.count != b.count)
        return a.count < b.count;
    return a.stamps.stamps < b.stamps.stamps;
}

// The patterns of one postage: every one within the cap where the budget
// allows, else those of the largest stamp count that fits.
void enumerateGroup(Enumerator& enumerator, Group& group, std::int32_t cap, std::int64_t maxOver,
                    std::size_t budget) {
    const std::int32_t target = cap > 0 ? cap : noLimit;
    auto full = enumerator.run(group.postage, target, true, maxOver, budget);
    if (!full.overBudget) {
        group.patterns = std::move(full.patterns);
        group.complete = true;
        group.fullUpTo = target;
    } else {
        group.patterns.clear();
        group.complete = false;
        group.fullUpTo = 0;
        for (std::int32_t limit = 1; limit < target; ++limit) {
            auto some = enumerator.run(group.postage, limit, false, maxOver, budget);
            if (some.overBudget)
                break;
            group.patterns = std::move(some.patterns);
            group.fullUpTo = limit;
            if (!some.cut) {
                group.complete = true;
                group.fullUpTo = target;
                break;
            }
        }
    }
    if (!group.complete) {
        std::set<std::vector<std::pair<int, std::int32_t>>> known;
        for (const Pattern& p : group.patterns)
            known.insert(p.stamps.stamps);
        for (Pattern& p : enumerator.fillers(group.postage, cap, maxOver))
            if (known.insert(p.stamps.stamps).second)
                group.patterns.push_back(std::move(p));
    }
    for (Pattern& p : group.patterns)
        p.over -= group.postage;
    std::sort(group.patterns.begin(), group.patterns.end(), better);
}

// Letters of each group paid greedily, best pattern first, as the program's
// first incumbent: one letter per column value, 1-based as GLPK counts.
std::vector<double> greedyStart(const std::vector<Group>& groups, std::vector<std::int64_t> stock,
                                int columns) {
    std::vector<double> x(std::size_t(columns) + 1, 0);
    int column = 1;
    int unpaidColumn = columns - int(groups.size()) + 1;
    for (const Group& g : groups) {
        std::int64_t left = g.demand;
        for (const Pattern& p : g.patterns) {
            std::int64_t copies = left;
            for (const auto& [kind, count] : p.stamps.stamps)
                copies = std::min(copies, stock[std::size_t(kind)] / count);
            for (const auto& [kind, count] : p.stamps.stamps)
                stock[std::size_t(kind)] -= copies * count;
            x[std::size_t(column++)] = double(copies);
            left -= copies;
        }
        x[std::size_t(unpaidColumn++)] = double(left);
    }
    return x;
}

int millisecondsTo(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
}

struct Incumbent {
    const std::vector<double>* x = nullptr;
    bool offered = false;
};

void offerIncumbent(glp_tree* tree, void* info) {
    auto* incumbent = static_cast<Incumbent*>(info);
    if (glp_ios_reason(tree) == GLP_IHEUR && !incumbent->offered) {
        incumbent->offered = true;
        glp_ios_heur_sol(tree, incumbent->x->data());
    }
}

// The program over the groups' patterns; each step of the order of merit is
// solved, then held by a row while the next is solved.
class Program {
public:
    Program(const std::vector<Group>& groups, const std::vector<BatchKind>& kinds)
        : m_groups(groups), m_kinds(kinds) {
        m_lp = glp_create_prob();
        glp_set_obj_dir(m_lp, GLP_MIN);
        int patterns = 0;
        for (const Group& g : groups)
            patterns += int(g.patterns.size());
        m_columns = patterns + int(groups.size());
        glp_add_cols(m_lp, m_columns);
        glp_add_rows(m_lp, int(groups.size()));

        // The most each kind could be asked for; a kind the batch cannot
        // exhaust needs no row.
        std::vector<double> most(kinds.size(), 0);
        std::vector<std::vector<std::pair<int, double>>> uses(kinds.size());
        std::vector<int> ia{0}, ja{0};
        std::vector<double> ar{0};
        int column = 1;
        for (std::size_t r = 0; r < groups.size(); ++r) {
            const Group& g = groups[r];
            glp_set_row_bnds(m_lp, int(r) + 1, GLP_FX, double(g.demand), double(g.demand));
            for (const Pattern& p : g.patterns) {
                double upper = double(g.demand);
                for (const auto& [kind, count] : p.stamps.stamps) {
                    upper = std::min(upper, std::floor(kinds[std::size_t(kind)].onHand / count));
                    uses[std::size_t(kind)].emplace_back(column, count);
                }
                for (const auto& [kind, count] : p.stamps.stamps)
                    most[std::size_t(kind)] += upper * count;
                glp_set_col_kind(m_lp, column, GLP_IV);
                setBounds(column, upper);
                ia.push_back(int(r) + 1);
                ja.push_back(column);
                ar.push_back(1);
                ++column;
            }
        }
        for (std::size_t r = 0; r < groups.size(); ++r) {
            const int u = patterns + int(r) + 1;
            glp_set_col_kind(m_lp, u, GLP_IV);
            setBounds(u, double(groups[r].demand));
            ia.push_back(int(r) + 1);
            ja.push_back(u);
            ar.push_back(1);
        }
        m_stockRow.assign(kinds.size(), 0);
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (most[k] <= kinds[k].onHand)
                continue;
            const int row = glp_add_rows(m_lp, 1);
            m_stockRow[k] = row;
            glp_set_row_bnds(m_lp, row, GLP_UP, 0, kinds[k].onHand);
            for (const auto& [c, count] : uses[k]) {
                ia.push_back(row);
                ja.push_back(c);
                ar.push_back(count);
            }
        }
        glp_load_matrix(m_lp, int(ia.size()) - 1, ia.data(), ja.data(), ar.data());
    }
    ~Program() { glp_delete_prob(m_lp); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    int columns() const { return m_columns; }

    enum class Step { Unpaid, Overpayment, Marked, Stamps };

    struct Outcome {
        bool solved = false; // a solution at least as good as the incumbent
        bool proven = false;
        std::int64_t value = 0;
    };

    // Minimizes (or, for marked stamps, maximizes) the step's sum from the
    // incumbent `x`, which becomes the best solution found. Where the
    // incumbent already reaches `bound`, a value no solution can pass, it is
    // the optimum and GLPK is not asked.
    Outcome solve(Step step, std::vector<double>& x, Clock::time_point deadline,
                  std::int64_t bound = noBound) {
        std::vector<double> coef(std::size_t(m_columns) + 1, 0);
        // The largest value any solution can give the sum, for the gap below.
        double magnitude = 0;
        int column = 1;
        for (const Group& g : m_groups) {
            double most = step == Step::Unpaid ? 1.0 : 0.0;
            for (const Pattern& p : g.patterns) {
                const double c = step == Step::Overpayment ? double(p.over)
                                 : step == Step::Marked    ? -double(p.marked)
                                 : step == Step::Stamps    ? double(p.count)
                                                           : 0.0;
                coef[std::size_t(column++)] = c;
                most = std::max(most, std::abs(c));
            }
            magnitude += most * double(g.demand);
        }
        for (; column <= m_columns; ++column)
            coef[std::size_t(column)] = step == Step::Unpaid ? 1.0 : 0.0;
        for (int j = 1; j <= m_columns; ++j)
            glp_set_obj_coef(m_lp, j, coef[std::size_t(j)]);
        auto valueOf = [&] {
            double value = 0;
            for (int j = 1; j <= m_columns; ++j)
                value += coef[std::size_t(j)] * x[std::size_t(j)];
            return std::llround(value);
        };

        Outcome outcome;
        if (bound != noBound && valueOf() == bound) {
            outcome.solved = outcome.proven = true;
        } else if (const auto left = millisecondsTo(deadline); left > 0) {
            glp_smcp simplex;
            glp_init_smcp(&simplex);
            simplex.msg_lev = GLP_MSG_OFF;
            simplex.tm_lim = left;
            if (glp_simplex(m_lp, &simplex) == 0 && glp_get_status(m_lp) == GLP_OPT) {
                Incumbent incumbent{&x};
                glp_iocp mip;
                glp_init_iocp(&mip);
                mip.msg_lev = GLP_MSG_OFF;
                mip.presolve = GLP_OFF; // the incumbent is given in the program's own columns
                mip.cb_func = offerIncumbent;
                mip.cb_info = &incumbent;
                // Gomory's cuts prove the benchmark hoard's spend-first plan
                // in under a second, where ten seconds did not without them.
                mip.mir_cuts = GLP_ON;
                mip.gmi_cuts = GLP_ON;
                // Every sum is whole: a gap below one unit proves the optimum,
                // and this relative gap is below one unit for any solution.
                mip.mip_gap = 0.999 / std::max(1.0, magnitude);
                mip.tm_lim = std::max(1, millisecondsTo(deadline));
                const int ret = glp_intopt(m_lp, &mip);
                const int status = glp_mip_status(m_lp);
                if (status == GLP_OPT || status == GLP_FEAS) {
                    for (int j = 1; j <= m_columns; ++j)
                        x[std::size_t(j)] = std::round(glp_mip_col_val(m_lp, j));
                    outcome.solved = true;
                    outcome.proven = ret == 0 && status == GLP_OPT;
                }
            }
        }
        // Whatever was found, the step is held at the incumbent's value so
        // that the next step cannot trade it away.
        outcome.value = valueOf();
        const int row = glp_add_rows(m_lp, 1);
        std::vector<int> ind{0};
        std::vector<double> val{0};
        bool noneNegative = true;
        for (int j = 1; j <= m_columns; ++j)
            if (coef[std::size_t(j)] != 0) {
                ind.push_back(j);
                val.push_back(coef[std::size_t(j)]);
                noneNegative = noneNegative && coef[std::size_t(j)] > 0;
            }
        glp_set_mat_row(m_lp, row, int(ind.size()) - 1, ind.data(), val.data());
        // Half a unit of room keeps the whole value exactly.
        glp_set_row_bnds(m_lp, row, GLP_UP, 0, double(outcome.value) + 0.5);
        m_held.push_back({step, row, outcome.value});
        // A column alone cannot pass the value either: its bound says so to
        // the relaxations of the next steps.
        if (noneNegative)
            for (std::size_t i = 1; i < ind.size(); ++i) {
                const double most = std::floor((double(outcome.value) + 0.5) / val[i]);
                if (most < glp_get_col_ub(m_lp, ind[i]))
                    setBounds(ind[i], most);
            }
        return outcome;
    }

    // After the last step, with every letter paid and nothing overpaid: the
    // least stamps of the relaxation over every exact pattern within the
    // cap, offered or not, found by pricing (the cheapest exact pattern of
    // each postage at the relaxation's prices, by a table over the sums,
    // added while one would lower it). No plan with the steps held spends
    // fewer stamps. noBound where the table would be too large or time ran
    // out.
    std::int64_t relaxedFewest(std::int32_t cap, const std::vector<std::int64_t>& units,
                               Clock::time_point deadline, double* bound) {
        // The rows hold each step's value exactly: no fraction of an
        // overpaying pattern then fits under the overpayment's row.
        for (const Held& h : m_held)
            glp_set_row_bnds(m_lp, h.row, GLP_UP, 0, double(h.value));
        for (int round = 0; round < 200; ++round) {
            const int left = millisecondsTo(deadline);
            if (left <= 0)
                return noBound;
            glp_smcp simplex;
            glp_init_smcp(&simplex);
            simplex.msg_lev = GLP_MSG_OFF;
            simplex.tm_lim = left;
            if (glp_simplex(m_lp, &simplex) != 0 || glp_get_status(m_lp) != GLP_OPT)
                return noBound;
            *bound = glp_get_obj_val(m_lp);
            double markedPrice = 0, stampPrice = 0;
            for (const Held& h : m_held) {
                if (h.step == Step::Marked)
                    markedPrice = glp_get_row_dual(m_lp, h.row);
                if (h.step == Step::Stamps)
                    stampPrice = glp_get_row_dual(m_lp, h.row);
            }
            // A stamp's cost in the reduced cost of a column of exact patterns.
            std::vector<double> cost(m_kinds.size(), 0);
            for (std::size_t k = 0; k < m_kinds.size(); ++k)
                cost[k] = (1 - stampPrice) -
                          (m_stockRow[k] ? glp_get_row_dual(m_lp, m_stockRow[k]) : 0.0) +
                          (m_kinds[k].spendFirst && m_markedCount ? markedPrice : 0.0);
            bool added = false;
            for (std::size_t r = 0; r < m_groups.size(); ++r) {
                const double demandPrice = glp_get_row_dual(m_lp, int(r) + 1);
                std::vector<std::pair<int, std::int32_t>> best;
                double reduced = 0;
                if (!cheapestExact(m_groups[r].postage, cap, units, cost, &best, &reduced))
                    return noBound;
                if (reduced - demandPrice < -1e-7) {
                    addColumn(int(r), best);
                    added = true;
                }
            }
            if (!added)
                return std::int64_t(std::ceil(*bound - 1e-6));
        }
        return noBound;
    }

    // Marked stamps count in the held rows (spend-first with a marked kind).
    void countMarked(bool on) { m_markedCount = on; }

private:
    struct Held {
        Step step;
        int row;
        std::int64_t value;
    };

    // The exact pattern of `postage` (in units) of least cost, each kind
    // within its stock and the whole within the cap; false where the table
    // would be too large.
    bool cheapestExact(std::int64_t postage, std::int32_t cap,
                       const std::vector<std::int64_t>& units, const std::vector<double>& cost,
                       std::vector<std::pair<int, std::int32_t>>* best, double* reduced) const {
        // Each kind as bundles of 1, 2, 4... stamps, so that a table of
        // taken-or-not holds every count within its stock.
        struct Bundle {
            int kind;
            std::int32_t stamps;
        };
        std::vector<Bundle> bundles;
        const std::int64_t most = cap > 0 ? cap : postage;
        for (std::size_t k = 0; k < m_kinds.size(); ++k) {
            if (m_kinds[k].onHand <= 0 || units[k] > postage)
                continue;
            std::int64_t left =
                std::min<std::int64_t>({m_kinds[k].onHand, most, postage / units[k]});
            for (std::int64_t b = 1; left > 0; b *= 2) {
                const std::int64_t n = std::min(b, left);
                bundles.push_back({int(k), std::int32_t(n)});
                left -= n;
            }
        }
        const std::size_t width = std::size_t(postage) + 1;
        const std::size_t depth = cap > 0 ? std::size_t(cap) + 1 : 1;
        if (double(bundles.size()) * double(width) * double(depth) > 3e7)
            return false;
        const double none = std::numeric_limits<double>::infinity();
        std::vector<double> table(width * depth, none);
        std::vector<bool> taken(bundles.size() * width * depth, false);
        table[0] = 0;
        for (std::size_t b = 0; b < bundles.size(); ++b) {
            const std::int64_t v = units[std::size_t(bundles[b].kind)] * bundles[b].stamps;
            const double c = cost[std::size_t(bundles[b].kind)] * bundles[b].stamps;
            const std::size_t n = cap > 0 ? std::size_t(bundles[b].stamps) : 0;
            for (std::size_t value = width; value-- > std::size_t(v);)
                for (std::size_t d = depth; d-- > n;) {
                    const double from = table[(value - std::size_t(v)) * depth + d - n];
                    if (from + c < table[value * depth + d]) {
                        table[value * depth + d] = from + c;
                        taken[(b * width + value) * depth + d] = true;
                    }
                }
        }
        std::size_t at = 0;
        for (std::size_t d = 0; d < depth; ++d)
            if (table[std::size_t(postage) * depth + d] < table[std::size_t(postage) * depth + at])
                at = d;
        *reduced = table[std::size_t(postage) * depth + at];
        best->clear();
        if (*reduced == none)
            return true;
        std::map<int, std::int32_t> stamps;
        std::size_t value = std::size_t(postage);
        for (std::size_t b = bundles.size(); b-- > 0;)
            if (taken[(b * width + value) * depth + at]) {
                stamps[bundles[b].kind] += bundles[b].stamps;
                value -= std::size_t(units[std::size_t(bundles[b].kind)] * bundles[b].stamps);
                at -= cap > 0 ? std::size_t(bundles[b].stamps) : 0;
            }
        best->assign(stamps.begin(), stamps.end());
        return true;
    }

    // A column of an exact pattern of group r, continuous: it only ever
    // serves the relaxation.
    void addColumn(int r, const std::vector<std::pair<int, std::int32_t>>& stamps) {
        const int column = glp_add_cols(m_lp, 1);
        std::vector<int> ind{0, r + 1};
        std::vector<double> val{0, 1};
        double upper = double(m_groups[std::size_t(r)].demand);
        std::int64_t count = 0, marked = 0;
        for (const auto& [kind, n] : stamps) {
            upper = std::min(upper, std::floor(m_kinds[std::size_t(kind)].onHand / n));
            count += n;
            if (m_kinds[std::size_t(kind)].spendFirst)
                marked += n;
            if (m_stockRow[std::size_t(kind)] == 0) {
                // A kind the offered patterns could not run out of may run
                // out now: its row, with the offered columns that use it.
                const int row = glp_add_rows(m_lp, 1);
                glp_set_row_bnds(m_lp, row, GLP_UP, 0, m_kinds[std::size_t(kind)].onHand);
                m_stockRow[std::size_t(kind)] = row;
                std::vector<int> rind{0};
                std::vector<double> rval{0};
                int c = 1;
                for (const Group& g : m_groups)
                    for (const Pattern& p : g.patterns) {
                        for (const auto& [k, m] : p.stamps.stamps)
                            if (k == kind) {
                                rind.push_back(c);
                                rval.push_back(m);
                            }
                        ++c;
                    }
                for (const auto& [pattern, priced] : m_added)
                    if (const auto at = pattern.find(kind); at != pattern.end()) {
                        rind.push_back(priced);
                        rval.push_back(at->second);
                    }
                glp_set_mat_row(m_lp, row, int(rind.size()) - 1, rind.data(), rval.data());
            }
            ind.push_back(m_stockRow[std::size_t(kind)]);
            val.push_back(n);
        }
        for (const Held& h : m_held) {
            const double c = h.step == Step::Stamps                    ? double(count)
                             : h.step == Step::Marked && m_markedCount ? -double(marked)
                                                                       : 0.0;
            if (c != 0) {
                ind.push_back(h.row);
                val.push_back(c);
            }
        }
        glp_set_mat_col(m_lp, column, int(ind.size()) - 1, ind.data(), val.data());
        glp_set_col_bnds(m_lp, column, upper > 0 ? GLP_DB : GLP_FX, 0, std::max(0.0, upper));
        glp_set_obj_coef(m_lp, column, double(count));
        m_added.push_back({std::map<int, std::int32_t>(stamps.begin(), stamps.end()), column});
    }

    void setBounds(int column, double upper) {
        if (upper <= 0)
            glp_set_col_bnds(m_lp, column, GLP_FX, 0, 0);
        else
            glp_set_col_bnds(m_lp, column, GLP_DB, 0, upper);
    }

    const std::vector<Group>& m_groups;
    const std::vector<BatchKind>& m_kinds;
    glp_prob* m_lp = nullptr;
    int m_columns = 0;
    std::vector<int> m_stockRow; // by kind; 0 where no row holds it
    std::vector<Held> m_held;
    std::vector<std::pair<std::map<int, std::int32_t>, int>> m_added; // priced columns
    bool m_markedCount = false;
};

// What no plan paying every letter can pass, from the patterns of every size
// up to each group's fullUpTo: the fewest stamps of its letters (of the
// exact patterns, where the plan must overpay nothing), and the most marked
// stamps its letters can carry.
struct Bounds {
    std::int64_t fewestStamps = 0;
    std::int64_t fewestExact = 0;
    std::int64_t mostMarked = 0;
};

// A letter of the group carries at least this many stamps (overpaying
// nothing, with `exact`).
std::int64_t fewestOf(const Group& g, bool exact) {
    std::int64_t least = std::int64_t(g.fullUpTo) + 1;
    for (const Pattern& p : g.patterns)
        if (!exact || p.over == 0)
            least = std::min(least, p.count);
    return least;
}

Bounds boundsOf(const std::vector<Group>& groups, const std::vector<BatchKind>& kinds,
                std::int32_t cap) {
    Bounds b;
    std::int64_t markedStock = 0;
    for (const BatchKind& k : kinds)
        if (k.spendFirst)
            markedStock += k.onHand;
    for (const Group& g : groups) {
        std::int64_t most = 0;
        for (const Pattern& p : g.patterns)
            most = std::max(most, p.marked);
        if (!g.complete)
            most = cap > 0 ? cap : markedStock;
        b.fewestStamps += fewestOf(g, false) * g.demand;
        b.fewestExact += fewestOf(g, true) * g.demand;
        b.mostMarked = std::min(markedStock, b.mostMarked + most * g.demand);
    }
    return b;
}

struct Solution {
    std::vector<double> x;
    std::int64_t unpaid = 0, over = 0, marked = 0, stamps = 0;
    // Each step's value is the optimum: reached the step's bound, or proved
    // by GLPK over patterns that leave nothing out.
    bool proven = false;
    // The steps up to the marked stamps reached their bounds, so any better
    // plan pays every letter, overpays nothing and spends as many marked.
    bool boundsReached = false;
};

Solution solveGroups(const std::vector<Group>& groups, const std::vector<BatchKind>& kinds,
                     const std::vector<std::int64_t>& units, const BatchOptions& options,
                     const Bounds& bounds, std::vector<double> start, Clock::time_point deadline) {
    const bool complete =
        std::all_of(groups.begin(), groups.end(), [](const Group& g) { return g.complete; });
    Program program(groups, kinds);
    Solution s;
    if (start.empty()) {
        std::vector<std::int64_t> stock;
        for (const BatchKind& k : kinds)
            stock.push_back(k.onHand);
        start = greedyStart(groups, std::move(stock), program.columns());
    }
    s.x = std::move(start);
    auto sound = [&](const Program::Outcome& o, bool reached) {
        return reached || (o.proven && complete);
    };
    const auto unpaid = program.solve(Program::Step::Unpaid, s.x, deadline, 0);
    s.unpaid = unpaid.value;
    const auto over = program.solve(Program::Step::Overpayment, s.x, deadline, 0);
    s.over = over.value;
    s.proven = sound(unpaid, s.unpaid == 0) && sound(over, s.over == 0);
    s.boundsReached = s.unpaid == 0 && s.over == 0;
    if (options.spendFirst && bounds.mostMarked > 0) {
        program.countMarked(true);
        const auto marked = program.solve(Program::Step::Marked, s.x, deadline, -bounds.mostMarked);
        s.marked = -marked.value;
        s.proven = sound(marked, s.marked == bounds.mostMarked) && s.proven;
        s.boundsReached = s.boundsReached && s.marked == bounds.mostMarked;
    }
    const std::int64_t fewest = s.unpaid > 0  ? noBound
                                : s.over == 0 ? bounds.fewestExact
                                              : bounds.fewestStamps;
    const auto stamps = program.solve(Program::Step::Stamps, s.x, deadline, fewest);
    s.stamps = stamps.value;
    const bool stampsSound = sound(stamps, s.stamps == fewest);
    // The patterns were cut short but the steps before reached their
    // bounds: the relaxation over every exact pattern may still prove the
    // stamps.
    double relaxed = 0;
    s.proven =
        s.proven &&
        (stampsSound || (s.boundsReached && program.relaxedFewest(options.atMost, units, deadline,
                                                                  &relaxed) == s.stamps));
    return s;
}

// The solution `x` over `from`'s patterns, in the columns of `to`'s; empty
// where it uses a pattern that `to` lacks (the bounds that made `to` keep
// every pattern of a plan like it, so that cannot happen but by a fault).
std::vector<double> carried(const std::vector<Group>& from, const std::vector<double>& x,
                            const std::vector<Group>& to) {
    int columns = int(to.size());
    for (const Group& g : to)
        columns += int(g.patterns.size());
    std::vector<double> y(std::size_t(columns) + 1, 0);
    int fromColumn = 1, toBase = 1;
    for (std::size_t r = 0; r < from.size(); ++r) {
        std::map<std::vector<std::pair<int, std::int32_t>>, int> where;
        for (std::size_t k = 0; k < to[r].patterns.size(); ++k)
            where.emplace(to[r].patterns[k].stamps.stamps, toBase + int(k));
        for (const Pattern& p : from[r].patterns) {
            const double copies = x[std::size_t(fromColumn++)];
            if (copies <= 0)
                continue;
            const auto at = where.find(p.stamps.stamps);
            if (at == where.end())
                return {};
            y[std::size_t(at->second)] = copies;
        }
        toBase += int(to[r].patterns.size());
    }
    const int fromUnpaid = fromColumn;
    for (std::size_t r = 0; r < from.size(); ++r)
        y[std::size_t(toBase) + r] = x[std::size_t(fromUnpaid) + r];
    return y;
}

void check(bool ok, const char* what) {
    if (!ok)
        throw std::invalid_argument(what);
}

} // namespace

BatchPlan planBatch(const std::vector<BatchKind>& kinds, const std::vector<BatchLetter>& letters,
                    const BatchOptions& options) {
    const auto deadline = Clock::now() + std::chrono::microseconds(std::llround(
                                             std::clamp(options.secondsLimit, 0.0, 86400.0) * 1e6));
    check(options.atMost >= 0, "planBatch: a negative cap");
    for (const BatchKind& k : kinds) {
        check(k.value.raw() > 0, "planBatch: a kind's value is not above zero");
        check(k.onHand >= 0, "planBatch: a negative stock");
    }
    for (const BatchLetter& l : letters) {
        check(l.postage.raw() > 0, "planBatch: a postage not above zero");
        check(l.count >= 1 && l.count <= maxLettersPerLine, "planBatch: a count out of range");
    }

    BatchPlan plan;
    if (letters.empty()) {
        plan.proven = true;
        return plan;
    }

    // Sums in units of the largest step every value and postage is a
    // multiple of, so that the program's coefficients stay small.
    std::int64_t unit = 0;
    for (const BatchKind& k : kinds)
        if (k.onHand > 0)
            unit = std::gcd(unit, k.value.raw());
    for (const BatchLetter& l : letters)
        unit = std::gcd(unit, l.postage.raw());
    std::vector<std::int64_t> units;
    for (const BatchKind& k : kinds)
        units.push_back(k.value.raw() / unit);

    std::map<std::int64_t, std::size_t> byPostage;
    std::vector<Group> groups;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const std::int64_t postage = letters[i].postage.raw() / unit;
        auto [at, added] = byPostage.emplace(postage, groups.size());
        if (added) {
            groups.emplace_back();
            groups.back().postage = postage;
        }
        groups[at->second].lines.push_back(int(i));
        groups[at->second].demand += letters[i].count;
    }

    const int previousOutput = glp_term_out(GLP_OFF);
    Enumerator enumerator(kinds, units, options.spendFirst, deadline);
    const std::size_t perGroup =
        groups.empty() ? 0 : std::min(patternBudgetPerPostage, patternBudget / groups.size());
    const std::int64_t anyOver = std::numeric_limits<std::int64_t>::max();
    for (Group& g : groups)
        enumerateGroup(enumerator, g, options.atMost, anyOver, perGroup);
    const Bounds bounds = boundsOf(groups, kinds, options.atMost);
    Solution solution = solveGroups(groups, kinds, units, options, bounds, {}, deadline);
    // Where the budget cut a postage's patterns, what this plan reached
    // bounds those a better one may use, and the enumeration may then finish
    // within the budget. A better plan pays every letter too, when this one
    // does; then none of its letters overpays more than this plan in all.
    // Where the plan also overpays nothing (and spends every marked stamp it
    // can), each letter of a better plan carries at most its own fewest
    // stamps and the stamps this plan spends above the sum of those.
    const bool complete =
        std::all_of(groups.begin(), groups.end(), [](const Group& g) { return g.complete; });
    if (!complete && solution.unpaid == 0) {
        const std::int64_t slack = solution.stamps - bounds.fewestExact;
        std::vector<Group> bounded = groups;
        for (Group& g : bounded) {
            if (g.complete)
                continue;
            std::int32_t limit = options.atMost;
            if (solution.boundsReached) {
                const std::int64_t most = fewestOf(g, true) + slack;
                if (limit == 0 || most < limit)
                    limit = std::int32_t(std::min<std::int64_t>(most, noLimit - 1));
            }
            enumerateGroup(enumerator, g, limit, solution.over, perGroup);
        }
        auto start = carried(groups, solution.x, bounded);
        if (!start.empty() && std::all_of(bounded.begin(), bounded.end(),
                                          [](const Group& g) { return g.complete; })) {
            groups = std::move(bounded);
            solution =
                solveGroups(groups, kinds, units, options, bounds, std::move(start), deadline);
        }
    }
    glp_term_out(previousOutput);

    plan.proven = solution.proven;
    int column = 1;
    std::vector<std::vector<BatchPlan::Paid>> paidOfLine(letters.size());
    std::vector<std::int32_t> unpaidOfLine(letters.size(), 0);
    const int unpaidBase = [&] {
        int c = 1;
        for (const Group& g : groups)
            c += int(g.patterns.size());
        return c;
    }();
    for (std::size_t r = 0; r < groups.size(); ++r) {
        const Group& g = groups[r];
        // The paid letters fill the group's lines in order; the unpaid are its last.
        std::size_t line = 0;
        std::int32_t roomInLine = letters[std::size_t(g.lines[0])].count;
        auto place = [&](std::int64_t copies, const Pattern* p) {
            while (copies > 0) {
                while (roomInLine == 0) {
                    ++line;
                    roomInLine = letters[std::size_t(g.lines[line])].count;
                }
                const auto n = std::int32_t(std::min<std::int64_t>(copies, roomInLine));
                const int at = g.lines[line];
                if (p)
                    paidOfLine[std::size_t(at)].push_back({at, n, p->stamps});
                else
                    unpaidOfLine[std::size_t(at)] += n;
                roomInLine -= n;
                copies -= n;
            }
        };
        for (const Pattern& p : g.patterns) {
            const auto copies = std::llround(solution.x[std::size_t(column++)]);
            if (copies <= 0)
                continue;
            place(copies, &p);
            plan.lettersPaid += copies;
            plan.stamps += copies * p.count;
            plan.overpayment =
                platform::Currency::fromRaw(plan.overpayment.raw() + copies * p.over * unit);
            plan.markedStamps += copies * p.stamps.markedCount(kinds);
        }
        place(std::llround(solution.x[std::size_t(unpaidBase) + r]), nullptr);
    }
    for (std::size_t i = 0; i < letters.size(); ++i) {
        for (auto& p : paidOfLine[i])
            plan.paid.push_back(std::move(p));
        if (unpaidOfLine[i] > 0)
            plan.unpaid.emplace_back(int(i), unpaidOfLine[i]);
    }
    return plan;
}

} // namespace chooser
