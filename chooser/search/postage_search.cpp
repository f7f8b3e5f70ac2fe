// The postage search.
#include "postage_search.h"

#include "error.h"
#include "format.h"
#include "household_choice.h"
#include "pluralize.h"
#include "rate_kinds.h"
#include "search_bound.h"
#include "search_cap.h"
#include "search_copy.h"
#include "wrap32.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace chooser {

using platform::Currency;
using platform::Format;

namespace {

class Search {
public:
    Search(StampStore& store, SearchHost& host, SearchRecord& record, const SearchOptions& options)
        : m_store(store), m_host(host), m_record(record), m_options(options) {}

    void FindSolutions();

private:
    // One level's kind, as qGetSmallestStamp yields it.
    struct Level {
        Currency Denomination;
        std::int32_t OnHand;
    };

    // The descent through the class's denominations from the top level, each
    // level a frame of an explicit stack rather than a call: a class of any
    // number of kinds fits in the stack of the thread that runs it.
    void TryStamps();
    // One level of TryStamps, entered by the count of the level above it.
    struct Frame {
        std::int32_t StampsSoFar;
        std::int32_t CentsSoFar;
        std::int32_t depth; // 0 at the top level: the indent is 3 blanks more a level
        Currency Denomination;
        std::int32_t DenominationCents;
        std::int32_t MaxUsed;
        int level; // the bound's, -1 to try every count
        // The exact value of the partial combination in ten-thousandths, for
        // the bound (the levels themselves add up cents).
        std::int64_t ValueSoFar;
        // The next count to try (64 bits: MaxUsed may be the largest 32-bit value).
        std::int64_t pass;
        // The count the level's row holds (the quiet search leaves out a
        // write of the count it holds already).
        std::int32_t held = 0;
        // In the order of merit: the marked stamps above this level, and
        // whether its kind is marked.
        std::int32_t MarkedSoFar = 0;
        bool Marked = false;
        // The order of merit tries a marked kind's counts from the most
        // down: the first combinations it meets then spend the most of them,
        // and the later ones seldom improve on those.
        bool Down = false;
        // In the order of merit, the count the level is trying (its row is
        // written only before a complete combination is read).
        std::int32_t current = 0;
    };
    // Asks for the level's kind and, where it has stamps on hand, pushes its
    // frame (where it has none the branch ends there).
    void EnterLevel(std::vector<Frame>& frames, std::int32_t StampsSoFar, std::int32_t CentsSoFar,
                    std::int32_t depth, Currency BiggestStampUsed, std::int64_t ValueSoFar,
                    std::int32_t MarkedSoFar);
    Level SmallestStampAbove(Currency BiggestStampUsed);
    void Trace(const QString& Indent, std::int32_t n, std::int32_t DenominationCents,
               std::int32_t StampsSoFar, std::int32_t CentsSoFar);
    void ConsiderSolution();
    // Writes the counts the trial combination holds but its rows do not yet.
    void WriteHeldCounts(std::vector<Frame>& frames);
    void SetNUsed(std::int32_t NUsed, Currency Denomination);
    void ReadBound();
    // The household's choice, read before the class is copied: the marked
    // rows of the class where the order of merit applies.
    QSet<std::int64_t> ReadChoice(const std::vector<ClassRow>& rows);
    void AddCapNote(const std::vector<ClassRow>& rows);
    void ShowTrace(const QString& line);
    void ShowConfirmedTrace();
    // Before each statement: the host may have asked the search to stop.
    void CheckStop() {
        if (m_host.StopRequested())
            throw SearchStopped();
    }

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
    SearchRecord& m_record;
    SearchOptions m_options;
    SearchState m_state;
    SearchBound m_stock;
    // The quiet search under a bound. A level's row holds 0 until the level
    // writes a count other than 0 (the search starts from 0, and every level
    // puts its row back before it returns), so it leaves out the writes of 0
    // to such a row, and it steps over the levels that have only their 0 to
    // try (see SearchBound::nextLevel). Neither changes a row's NUsed.
    bool m_quiet = false;
    // Trace lines after writes whose outcome is not known yet, each with the
    // number of writes sent before it: a write that fails ends the search
    // there, so no line after it may be shown.
    struct HeldLine {
        std::uint64_t after;
        QString line;
    };
    std::vector<HeldLine> m_held;
    // The denominations of the marked kinds, in the order of merit.
    std::vector<Currency> m_marked;
    // The quiet search in the order of merit writes a row only when a
    // complete combination is read: its levels try many counts between two
    // lines, and the copy is dropped at the end. The rows of the levels that
    // have returned and still hold a count, with that count.
    bool m_lazy = false;
    std::vector<std::pair<Currency, std::int32_t>> m_stale;
};

void Search::FindSolutions() {
    SearchState& s = m_state;
    s = SearchState{};
    m_record = SearchRecord{};
    m_record.Country = m_host.Country();
    m_record.Deductible = m_host.Deductible();
    m_record.Amount = m_host.PostageNeededValue();
    m_record.PostageNeeded = PostageNeededCents(m_record.Amount);
    s.PostageNeeded = m_record.PostageNeeded;
    m_host.ClearSolutions();
    m_host.RepaintSolutions();
    {
        platform::Connection& c = m_store.cnHousehold;
        try {
            CheckStop();
            // The class as the search sees it on its day (rate stamps at their
            // value then), read from the shared table before the search
            // begins, and searched in a copy that only this session sees: no
            // other search or use waits for this one, and its trial counts
            // never reach the shared table.
            OperationRates own(c);
            const std::vector<ClassRow> rows =
                searchedClassRows(c, m_options.rates ? *m_options.rates : own, m_record.Country,
                                  m_record.Deductible, m_host.RateDay());
            const QSet<std::int64_t> marked = ReadChoice(rows);
            platform::SearchScope scope(c);
            SearchCopy copy(c, rows, marked);
            if (m_options.figures) {
                m_options.figures->copyRows = rows.size();
                m_options.figures->copyStatements = copy.statements();
            }
            m_store.qZeroStampsUsed.ExecSQL();
            s.Found = false;
            if (s.PostageNeeded > 0) {
                if (m_options.cuts && !m_host.Verbose()) {
                    ReadBound();
                    m_quiet = m_stock.mode() != SearchBound::Mode::None;
                    m_lazy = m_quiet && s.SpendFirst;
                }
                TryStamps();
            }
            copy.finish();
            scope.finish();
            ShowConfirmedTrace();
            if (!s.Found)
                m_host.SelectSolution(m_host.AddSolution(
                    QCoreApplication::translate("Search", "(need more stamps)")));
            if (s.AtMost > 0 && s.PostageNeeded > 0)
                AddCapNote(rows);
        } catch (...) {
            ShowConfirmedTrace();
            throw;
        }
    }
}

QSet<std::int64_t> Search::ReadChoice(const std::vector<ClassRow>& rows) {
    SearchState& s = m_state;
    s.AtMost = std::max(0, m_host.AtMost());
    QSet<std::int64_t> marked;
    if (!m_host.SpendFirst())
        return marked;
    CheckStop();
    const QSet<int> kinds = SpendFirstKinds(m_store.cnHousehold);
    for (const ClassRow& row : rows)
        if (kinds.contains(int(row.ID))) {
            marked.insert(row.ID);
            m_marked.push_back(row.Denomination);
        }
    // Without a marked kind in the class the order is the usual one.
    s.SpendFirst = !marked.isEmpty();
    // Overpaying less comes first: where the stock's least Total (within the
    // cap) is known beforehand, a combination that pays more is no line.
    // Every line then pays that least, verbose or quiet, and the search
    // spends its statements on the marked stamps and the count of stamps
    // alone.
    if (s.SpendFirst && s.PostageNeeded > 0) {
        SearchBound least;
        least.build(kindsOfRows(rows), s.PostageNeeded);
        if (const std::optional<std::int64_t> total = least.leastTotalPaid(s.AtMost))
            s.BestTotal = std::int32_t(*total);
    }
    return marked;
}

void Search::AddCapNote(const std::vector<ClassRow>& rows) {
    const SearchState& s = m_state;
    const QString note =
        capNote(kindsOfRows(rows), s.PostageNeeded, s.AtMost,
                s.Found ? std::optional<std::int32_t>(s.LeastPaid()) : std::nullopt);
    if (!note.isEmpty())
        m_host.AddSolution(note);
}

void Search::ReadBound() {
    platform::Query& q = m_store.qGetClassStock;
    q.Close();
    q.ParamByName(QStringLiteral("Country")).setAsString(m_host.Country());
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(m_host.Deductible());
    CheckStop();
    q.Open();
    std::vector<SearchBound::Kind> kinds;
    for (; !q.Eof(); q.Next())
        kinds.push_back({q.FieldByName(QStringLiteral("Denomination")).AsCurrency(),
                         q.FieldByName(QStringLiteral("OnHand")).AsInteger()});
    for (SearchBound::Kind& kind : kinds)
        kind.marked =
            std::find(m_marked.begin(), m_marked.end(), kind.denomination) != m_marked.end();
    q.Close();
    m_record.Stock = kinds;
    m_record.StockRead = true;
    m_stock.build(kinds, m_state.PostageNeeded, m_options.exactBound, m_options.boundMemory);
    if (m_options.figures) {
        m_options.figures->bound = m_stock.mode();
        m_options.figures->boundBytes = m_stock.memoryBytes();
        m_options.figures->levelsPerTable = m_stock.levelsPerTable();
    }
}

void Search::SetNUsed(std::int32_t NUsed, Currency Denomination) {
    m_bound->setCountry->setAsString(m_host.Country());
    m_bound->setDeductible->setAsBoolean(m_host.Deductible());
    m_bound->setDenomination->setAsCurrency(Denomination);
    m_bound->setNUsed->setAsInteger(NUsed);
    CheckStop();
    m_store.qSetNUsed.ExecSQL();
}

Search::Level Search::SmallestStampAbove(Currency BiggestStampUsed) {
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
    CheckStop();
    q.Open();
    ShowConfirmedTrace();
    if (!m_denomination) {
        m_denomination = q.FieldByName(QStringLiteral("Denomination"));
        m_onHand = q.FieldByName(QStringLiteral("OnHand"));
    }
    return {m_denomination->AsCurrency(), m_onHand->AsInteger()};
}

void Search::Trace(const QString& Indent, std::int32_t n, std::int32_t DenominationCents,
                   std::int32_t StampsSoFar, std::int32_t CentsSoFar) {
    const QString line =
        Format(QCoreApplication::translate("Search",
                                           "%susing %d of %d\u00A2 on top of %d making %d\u00A2"),
               {Indent, std::int64_t(n), std::int64_t(DenominationCents), std::int64_t(StampsSoFar),
                std::int64_t(CentsSoFar)});
    ShowTrace(line);
}

void Search::ShowTrace(const QString& line) {
    const platform::Connection& c = m_store.cnHousehold;
    if (m_held.empty() && c.writesConfirmed() == c.writesSent()) {
        m_host.SelectSolution(m_host.AddSolution(line));
        m_host.RepaintSolutions();
    } else {
        m_held.push_back({c.writesSent(), line});
    }
}

void Search::ShowConfirmedTrace() {
    if (m_held.empty())
        return;
    const std::uint64_t confirmed = m_store.cnHousehold.writesConfirmed();
    std::size_t shown = 0;
    for (; shown < m_held.size() && m_held[shown].after <= confirmed; ++shown) {
        m_host.SelectSolution(m_host.AddSolution(m_held[shown].line));
        m_host.RepaintSolutions();
    }
    m_held.erase(m_held.begin(), m_held.begin() + std::ptrdiff_t(shown));
}

void Search::EnterLevel(std::vector<Frame>& frames, std::int32_t StampsSoFar,
                        std::int32_t CentsSoFar, std::int32_t depth, Currency BiggestStampUsed,
                        std::int64_t ValueSoFar, std::int32_t MarkedSoFar) {
    const SearchState& s = m_state;
    const auto [Denomination, OnHand] = SmallestStampAbove(BiggestStampUsed);
    if (OnHand <= 0)
        return;

    const std::int32_t remaining = wrap32::sub(s.PostageNeeded, CentsSoFar);
    const std::int32_t DenominationCents = Denomination.cents();
    std::int32_t MaxUsed =
        wrap32::div(wrap32::sub(wrap32::add(DenominationCents, remaining), 1), DenominationCents);
    if (OnHand < MaxUsed)
        MaxUsed = OnHand;
    const bool Marked = std::find(m_marked.begin(), m_marked.end(), Denomination) != m_marked.end();
    frames.push_back({StampsSoFar, CentsSoFar, depth, Denomination, DenominationCents, MaxUsed,
                      m_stock.levelOf(Denomination, OnHand), ValueSoFar, 0, 0, MarkedSoFar, Marked,
                      Marked && m_state.SpendFirst});
    if (m_lazy) {
        const auto stale = std::find_if(m_stale.begin(), m_stale.end(),
                                        [&](const auto& row) { return row.first == Denomination; });
        if (stale != m_stale.end()) {
            frames.back().held = stale->second;
            m_stale.erase(stale);
        }
    }
}

void Search::TryStamps() {
    SearchState& s = m_state;
    std::vector<Frame> frames;
    EnterLevel(frames, 0, 0, 0, Currency(), 0, 0);
    while (!frames.empty()) {
        Frame& f = frames.back();
        // After the loop, whether it ran to its end or was left by the cut test.
        if (f.pass > f.MaxUsed) {
            if (m_lazy) {
                if (f.held != 0)
                    m_stale.emplace_back(f.Denomination, f.held);
            } else if (f.held != 0 || !m_quiet)
                SetNUsed(0, f.Denomination);
            frames.pop_back();
            continue;
        }
        const auto n = std::int32_t(f.Down ? f.MaxUsed - f.pass : f.pass);
        ++f.pass;
        if (m_host.Verbose())
            Trace(QString(3 * (f.depth + 1), u' '), n, f.DenominationCents, f.StampsSoFar,
                  f.CentsSoFar);
        const std::int32_t NewStamps = wrap32::add(f.StampsSoFar, n);
        const std::int32_t NewCents =
            wrap32::add(f.CentsSoFar, wrap32::mul(n, f.DenominationCents));
        // Wraps rather than overflows where no bound reads it (a kind worth
        // more than the bound takes).
        const auto NewValue = std::int64_t(std::uint64_t(f.ValueSoFar) +
                                           std::uint64_t(n) * std::uint64_t(f.Denomination.raw()));
        // The cut holds for this count and every larger one: going down, the
        // smaller ones are still to be tried.
        if (s.EndsLevel(NewStamps, NewCents, NewValue)) {
            if (!f.Down)
                f.pass = std::int64_t(f.MaxUsed) + 1;
            continue;
        }
        const std::int32_t NewMarked = f.Marked ? wrap32::add(f.MarkedSoFar, n) : f.MarkedSoFar;
        // A count that can lead to no reported line runs no statement.
        if (!m_stock.mayImprove(f.level, NewStamps, NewCents, NewValue, s, NewMarked))
            continue;
        const Currency Denomination = f.Denomination;
        const std::int32_t depth = f.depth;
        if (!m_quiet) {
            SetNUsed(n, Denomination);
            // `f` is not used past here: the next level's frame may move it.
            if (NewCents < s.PostageNeeded)
                EnterLevel(frames, NewStamps, NewCents, depth + 1, Denomination, NewValue,
                           NewMarked);
            else
                ConsiderSolution();
            continue;
        }
        // The levels between this one and the next that has a count other
        // than 0 to try keep their 0: the search asks for that level at once.
        const int level = f.level;
        const int next = NewCents < s.PostageNeeded
                             ? m_stock.nextLevel(level, NewStamps, NewCents, NewValue, s, NewMarked)
                             : level + 1;
        if (next < 0)
            continue;
        if (m_lazy) {
            f.current = n;
        } else if (n != f.held) {
            f.held = n;
            SetNUsed(n, Denomination);
        }
        if (NewCents < s.PostageNeeded)
            EnterLevel(frames, NewStamps, NewCents, depth + (next - level),
                       next == level + 1 ? Denomination : m_stock.denominationOf(next - 1),
                       NewValue, NewMarked);
        else {
            if (m_lazy)
                WriteHeldCounts(frames);
            ConsiderSolution();
        }
    }
}

void Search::WriteHeldCounts(std::vector<Frame>& frames) {
    for (const auto& [Denomination, held] : m_stale)
        SetNUsed(0, Denomination);
    m_stale.clear();
    for (Frame& f : frames)
        if (f.current != f.held) {
            f.held = f.current;
            SetNUsed(f.current, f.Denomination);
        }
}

void Search::ConsiderSolution() {
    SearchState& s = m_state;
    platform::Query& totals = s.SpendFirst ? m_store.qGetMarkedTotalsUsed : m_store.qGetTotalsUsed;
    totals.Close();
    CheckStop();
    totals.Open();
    ShowConfirmedTrace();
    const std::int32_t NStamps = totals.FieldByName(QStringLiteral("NStamps")).AsInteger();
    const std::int32_t Total = totals.FieldByName(QStringLiteral("Total")).AsInteger();
    const std::int32_t NMarked =
        s.SpendFirst ? totals.FieldByName(QStringLiteral("NMarked")).AsInteger() : 0;
    totals.Close();
    if (Total < s.PostageNeeded)
        return;

    if (!s.Improve(NStamps, Total, NMarked))
        return;

    const platform::FormatSettings regional = platform::FormatSettings::current();
    QString line =
        Format(QCoreApplication::translate("Search", "%s totalling $%.2f:"),
               {myutils::CountPhrase(NStamps, QT_TRANSLATE_N_NOOP("CountPhrase", "%n stamp(s)"),
                                     QStringLiteral("stamp")),
                static_cast<long double>(Total) * 0.01L},
               regional);
    platform::Query& solution = m_store.qGetSolution;
    solution.Close();
    CheckStop();
    solution.Open();
    Combination kinds;
    while (!solution.Eof()) {
        const Currency Denomination =
            solution.FieldByName(QStringLiteral("Denomination")).AsCurrency();
        const std::int32_t NUsed = solution.FieldByName(QStringLiteral("NUsed")).AsInteger();
        line = Format(QCoreApplication::translate("Search", "%s %d x %.2m,"),
                      {line, std::int64_t(NUsed), Denomination}, regional);
        kinds.emplace_back(Denomination, NUsed);
        solution.Next();
    }
    line.chop(1);
    const int index = m_host.AddSolution(line);
    m_record.Lines[index] = {line, std::move(kinds)};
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

void FindSolutions(StampStore& store, SearchHost& host, SearchRecord& record,
                   const SearchOptions& options) {
    Search(store, host, record, options).FindSolutions();
}

void FindSolutions(StampStore& store, SearchHost& host, const SearchOptions& options) {
    SearchRecord record;
    FindSolutions(store, host, record, options);
}

} // namespace chooser
