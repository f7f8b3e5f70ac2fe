// ombrix-bench-choice: the household's choice measured. First a hoard of low
// values paying a mix of letters one by one, each with the best line of a
// quiet search and the library's use, as it is and with the low values
// marked, a cap of 6 stamps, or both: the stamps spent, the marked ones
// among them, the overpayment and the most stamps on a letter. Then the quiet
// search's statements with the low values marked against the same stock
// without marks, on the sweep's stocks at every amount.
#include "store_runner.h"
#include "sweep_stocks.h"
#include "workloads.h"

#include "error.h"
#include "household_choice.h"
#include "postage_rates.h"
#include "query.h"
#include "rate_store.h"
#include "search_record.h"
#include "stamp_use.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

using bench::StampRow;
using platform::Currency;
namespace rates = chooser::rates;

QString dollars(std::int64_t cents) {
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// The hoard: 18 kinds under a dollar, as a household keeps them after years
// of odd values and make-up stamps.
QList<StampRow> hoard() {
    const std::pair<const char*, int> kinds[] = {
        {"0.01", 20}, {"0.02", 15}, {"0.03", 10}, {"0.05", 25}, {"0.06", 10}, {"0.07", 10},
        {"0.08", 10}, {"0.10", 20}, {"0.12", 15}, {"0.17", 8},  {"0.25", 15}, {"0.30", 10},
        {"0.32", 12}, {"0.45", 10}, {"0.50", 15}, {"0.52", 10}, {"0.85", 20}, {"0.92", 30}};
    QList<StampRow> rows;
    for (const auto& [denomination, onHand] : kinds)
        rows << StampRow{QStringLiteral("Canada"), false,
                         Currency::parse(QString::fromLatin1(denomination)), onHand, QString()};
    return rows;
}

// The kinds marked to be spent first in the hoard: 12 cents or less.
bool lowValue(Currency denomination) {
    return denomination <= Currency::parse(u"0.12");
}

// 40 letters at the shipped rates in force on `on`, in a fixed mixed order.
QList<std::pair<QString, Currency>> letters(QDate on) {
    rates::CsvResult shipped = rates::readCsv(chooser::shippedRatesCsv());
    if (!shipped.errors.isEmpty())
        throw platform::Error(shipped.errors.join(u'\n'));
    const rates::RateTable table(shipped.rows);
    auto make = [&](const QString& to, int grams, rates::Item item, bool booklet) {
        rates::Letter l;
        l.to = to;
        l.weight = rates::Weight::grams(grams);
        l.item = item;
        l.booklet = booklet;
        l.on = on;
        const rates::Postage p = table.postage(l);
        if (!p.ok())
            throw platform::Error(p.error);
        return p.price;
    };
    const struct {
        const char* what;
        QString to;
        int grams;
        rates::Item item;
        bool booklet;
        int count;
    } mix[] = {
        {"domestic letter, 30 g, booklet rate", QStringLiteral("Canada"), 30, rates::Item::Letter,
         true, 18},
        {"domestic letter, 30 g, single", QStringLiteral("Canada"), 30, rates::Item::Letter, false,
         6},
        {"domestic letter, 50 g", QStringLiteral("Canada"), 50, rates::Item::Letter, false, 6},
        {"letter to the USA, 30 g", QStringLiteral("USA"), 30, rates::Item::Letter, false, 6},
        {"domestic oversize, 100 g", QStringLiteral("Canada"), 100, rates::Item::Oversize, false,
         4},
    };
    QList<std::pair<QString, Currency>> out;
    for (const auto& m : mix)
        for (int i = 0; i < m.count; ++i)
            out << std::pair{QString::fromLatin1(m.what), make(m.to, m.grams, m.item, m.booklet)};
    bench::SeededRandom random(bench::kFixtureSeed);
    for (qsizetype i = out.size() - 1; i > 0; --i)
        std::swap(out[i], out[qsizetype(random.between(0, i))]);
    return out;
}

void markLow(platform::Connection& c, const std::function<bool(Currency)>& marked) {
    platform::Query q(QStringLiteral("qKinds"), &c,
                      {QStringLiteral("select ID, Denomination from Stamps")});
    QList<int> ids;
    q.OpenEach([&] {
        if (marked(q.FieldByName(QStringLiteral("Denomination")).AsCurrency()))
            ids << q.FieldByName(QStringLiteral("ID")).AsInteger();
    });
    for (int id : ids)
        chooser::SetSpendFirst(c, id, true);
}

struct Paid {
    int stamps = 0, marked = 0, most = 0, unpaid = 0, overCap = 0;
    std::int64_t overpaid = 0; // cents
    std::uint64_t statements = 0;
};

Paid payLetters(const QString& file, const QList<std::pair<QString, Currency>>& mail, bool marks,
                int atMost) {
    QFile::remove(file);
    bench::buildSqlite(file, hoard(), bench::Schema::Program);
    bench::StoreRunner runner(bench::sqliteAlias(file), bench::Schema::Program);
    chooser::StampStore& store = runner.store();
    if (marks)
        markLow(store.cnHousehold, lowValue);
    Paid paid;
    for (const auto& [what, price] : mail) {
        chooser::HeadlessHost host;
        chooser::SearchRecord record;
        host.postage = double(price.cents()) / 100;
        host.atMost = atMost;
        host.spendFirst = marks;
        const std::uint64_t before = bench::countsOf(store).total();
        chooser::FindSolutions(store, host, record);
        paid.statements += bench::countsOf(store).total() - before;
        const std::optional<chooser::StampUse> use = record.useOf(host.selected);
        if (!use) {
            ++paid.unpaid;
            continue;
        }
        const chooser::StampUse done = chooser::useStamps(store.cnHousehold, *use);
        int stamps = 0;
        for (const auto& [denomination, n] : done.Kinds) {
            stamps += n;
            if (lowValue(denomination))
                paid.marked += n;
        }
        Currency total;
        for (const auto& [denomination, n] : done.Kinds)
            total = Currency::fromRaw(total.raw() + denomination.raw() * n);
        paid.overpaid += total.cents() - price.cents();
        if (total.cents() != price.cents() && qEnvironmentVariableIsSet("OMBRIX_BENCH_SHOW"))
            std::printf("  %s %s: %s\n", qPrintable(what), qPrintable(price.toString()),
                        qPrintable(done.Line));
        paid.stamps += stamps;
        paid.most = std::max(paid.most, stamps);
        if (atMost > 0 && stamps > atMost)
            ++paid.overCap;
    }
    return paid;
}

// Statements of the quiet search over the sweep's amounts, with and without
// the cheapest third of the kinds marked.
void statementSweep(const QString& file, int step, std::uint64_t budget, const QStringList& only) {
    std::printf("\nStatements of the quiet search, the cheapest third of the kinds marked "
                "(spend first) against none (every %d cents from 0.01 to 100.00 at least):\n",
                step);
    for (const bench::Stock& stock : bench::stocks()) {
        if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& o) {
                return stock.name.contains(o);
            }))
            continue;
        QFile::remove(file);
        bench::buildSqlite(file, stock.rows, bench::Schema::Program);
        bench::StoreRunner runner(bench::sqliteAlias(file), bench::Schema::Program);
        std::vector<Currency> denominations;
        for (const StampRow& row : stock.rows)
            if (row.denomination)
                denominations.push_back(*row.denomination);
        std::sort(denominations.begin(), denominations.end());
        const Currency cheapest =
            denominations[std::max<std::size_t>(1, denominations.size() / 3) - 1];
        markLow(runner.store().cnHousehold, [&](Currency d) { return d <= cheapest; });
        const QList<int> amounts = bench::sweepAmounts(stock, step);
        std::uint64_t mostPlain = 0, mostMarked = 0, sumPlain = 0, sumMarked = 0;
        double worst = 0;
        int worstAt = 0, stopped = 0, differ = 0, aboveTwice = 0;
        for (int cents : amounts) {
            bench::Workload w;
            w.amount = dollars(cents);
            w.statementBudget = budget;
            const bench::SearchRun plain = runner.run(w, false, true);
            w.spendFirst = true;
            const bench::SearchRun marked = runner.run(w, false, true);
            if (plain.stoppedByBudget || marked.stoppedByBudget) {
                ++stopped;
                continue;
            }
            const std::uint64_t a = plain.counts.total(), b = marked.counts.total();
            if (qEnvironmentVariableIntValue("OMBRIX_BENCH_SHOW") == cents) {
                for (const bench::SearchRun* r : {&plain, &marked}) {
                    std::printf("  %llu: smallest %llu, set %llu, totals %llu, solution %llu\n",
                                static_cast<unsigned long long>(r->counts.total()),
                                static_cast<unsigned long long>(r->counts.getSmallestStamp),
                                static_cast<unsigned long long>(r->counts.setNUsed),
                                static_cast<unsigned long long>(r->counts.getTotalsUsed),
                                static_cast<unsigned long long>(r->counts.getSolution));
                    for (const QString& line : r->lines)
                        std::printf("    %s\n", qPrintable(line));
                }
            }
            mostPlain = std::max(mostPlain, a);
            mostMarked = std::max(mostMarked, b);
            sumPlain += a;
            sumMarked += b;
            const double ratio = double(b) / double(std::max<std::uint64_t>(a, 1));
            aboveTwice += b > 2 * a ? 1 : 0;
            if (ratio > worst) {
                worst = ratio;
                worstAt = cents;
            }
            // The best line's Total is the least one either way.
            differ += plain.lines.isEmpty() != marked.lines.isEmpty() ? 1 : 0;
        }
        std::printf("  %-28s %5lld amounts, marks up to %s: at most %llu statements without "
                    "marks, %llu with; all amounts %.2f times; at worst %.2f times (at %s), "
                    "above twice at %d%s\n",
                    qPrintable(stock.name), static_cast<long long>(amounts.size()),
                    qPrintable(cheapest.toString()), static_cast<unsigned long long>(mostPlain),
                    static_cast<unsigned long long>(mostMarked),
                    double(sumMarked) / double(std::max<std::uint64_t>(sumPlain, 1)), worst,
                    qPrintable(dollars(worstAt)), aboveTwice,
                    stopped ? qPrintable(QStringLiteral("; %1 stopped at the budget").arg(stopped))
                            : "");
        if (differ)
            std::printf("  %d amounts differ in whether a line is found\n", differ);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList args = QCoreApplication::arguments();
    int step = 1;
    std::uint64_t budget = 5'000'000;
    bool sweep = true, letters40 = true;
    QStringList only;
    QDate on(2026, 6, 1);
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--step" && i + 1 < args.size())
            step = std::max(1, args[++i].toInt());
        else if (args[i] == u"--budget" && i + 1 < args.size())
            budget = args[++i].toULongLong();
        else if (args[i] == u"--only" && i + 1 < args.size())
            only << args[++i];
        else if (args[i] == u"--no-sweep")
            sweep = false;
        else if (args[i] == u"--no-letters")
            letters40 = false;
        else if (args[i] == u"--on" && i + 1 < args.size())
            on = QDate::fromString(args[++i], Qt::ISODate);
        else {
            std::fprintf(stderr, "Usage: ombrix-bench-choice [--on YYYY-MM-DD] [--no-letters] "
                                 "[--no-sweep] [--step CENTS] [--budget N] [--only TEXT]...\n");
            return 2;
        }
    }
    try {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("choice.sqlite"));
        if (letters40) {
            const auto mail = letters(on);
            std::int64_t owed = 0;
            for (const auto& l : mail)
                owed += l.second.cents();
            int stamps = 0, marked = 0;
            std::int64_t worth = 0;
            for (const StampRow& row : hoard()) {
                stamps += *row.onHand;
                worth += row.denomination->cents() * *row.onHand;
                marked += lowValue(*row.denomination) ? *row.onHand : 0;
            }
            std::printf("A hoard of %lld kinds under $1: %d stamps worth $%s, %d of them of 12 "
                        "cents or less (marked where marks are used).\n"
                        "%lld letters at the shipped rates in force on %s, $%s in all, paid one by "
                        "one with the selected line of a quiet search:\n\n",
                        static_cast<long long>(hoard().size()), stamps, qPrintable(dollars(worth)),
                        marked, static_cast<long long>(mail.size()),
                        qPrintable(on.toString(Qt::ISODate)), qPrintable(dollars(owed)));
            std::printf("| choice | stamps spent | marked spent | overpaid | most on a letter | "
                        "letters unpaid | over the cap | statements |\n|---|---:|---:|---:|---:|"
                        "---:|---:|---:|\n");
            const struct {
                const char* name;
                bool marks;
                int atMost;
            } runs[] = {{"as it is", false, 0},
                        {"cap 6", false, 6},
                        {"marks", true, 0},
                        {"marks and cap 6", true, 6}};
            for (const auto& r : runs) {
                const Paid p = payLetters(file, mail, r.marks, r.atMost);
                std::printf("| %s | %d | %d of %d (%.1f %%) | $%s | %d | %d | %d | %llu |\n",
                            r.name, p.stamps, p.marked, marked, 100.0 * p.marked / marked,
                            qPrintable(dollars(p.overpaid)), p.most, p.unpaid, p.overCap,
                            static_cast<unsigned long long>(p.statements));
                std::fflush(stdout);
            }
        }
        if (sweep)
            statementSweep(file, step, budget, only);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "ombrix-bench-choice: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
