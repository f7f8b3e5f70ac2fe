// ombrix-bench-fixtures: writes the benchmark's stock fixtures and their
// manifest from the fixed seed. Running it again gives the same files; the
// large workload's amount is chosen by counting the statements of the search
// in memory, so that its search runs about a million of them.
#include "memory_search.h"
#include "workloads.h"

#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

using bench::SeededRandom;
using bench::StampRow;
using bench::Workload;
using platform::Currency;

// Whole-cent denominations: what a household's stamps are.
Currency centsValue(std::int64_t cents) {
    return Currency::fromRaw(cents * 100);
}

QList<StampRow> stock(const QString& country, bool deductible, const std::set<std::int64_t>& cents,
                      const QList<std::int32_t>& onHand) {
    QList<StampRow> rows;
    qsizetype i = 0;
    for (std::int64_t c : cents) {
        StampRow r;
        r.country = country;
        r.deductible = deductible;
        r.denomination = centsValue(c);
        r.onHand = onHand[i++ % onHand.size()];
        rows << r;
    }
    return rows;
}

std::set<std::int64_t> distinctCents(SeededRandom& random, int count, std::int64_t lo,
                                     std::int64_t hi, std::set<std::int64_t> start = {}) {
    std::set<std::int64_t> out = std::move(start);
    while (int(out.size()) < count)
        out.insert(random.between(lo, hi));
    return out;
}

// Distinct cents spread evenly on a log scale, so that small values, which
// make a search deep, are as common in a stock as in a household's drawer.
std::set<std::int64_t> spreadCents(SeededRandom& random, int count, std::int64_t lo,
                                   std::int64_t hi) {
    std::set<std::int64_t> out;
    const double a = std::log(double(lo)), b = std::log(double(hi) + 1.0);
    while (int(out.size()) < count) {
        const double u = double(random.next() >> 11) / 9007199254740992.0; // [0, 1)
        out.insert(std::clamp<std::int64_t>(std::int64_t(std::exp(a + u * (b - a))), lo, hi));
    }
    return out;
}

QString dollars(std::int64_t cents) {
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// The statements the search runs, or `budget` when it would run more.
std::uint64_t statementsOf(const QList<StampRow>& rows, const QString& country, bool deductible,
                           std::int64_t cents, std::uint64_t budget) {
    bench::MemorySearch search(rows, country, deductible);
    const auto run = search.run(double(cents) / 100.0, false, budget);
    return run.stoppedByBudget ? budget : run.counts.total();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QString out = QStringLiteral(OMBRIX_BENCH_FIXTURES);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 5 && args[1] == u"--count") {
        // --count FIXTURE.csv CLASS AMOUNT [BUDGET]: the statements one search
        // runs, counted in memory (CLASS is Country or Country/deductible).
        try {
            const auto rows = bench::fromCsv(bench::readTextFile(args[2]));
            const QString country = args[3].section(u'/', 0, 0);
            const bool deductible = args[3].endsWith(QStringLiteral("/deductible"));
            bench::MemorySearch search(rows, country, deductible);
            // A last argument "verbose" counts the trace lines too.
            const bool verbose = args.last() == u"verbose";
            const qsizetype given = args.size() - (verbose ? 1 : 0);
            const auto run =
                search.run(args[4].toDouble(), verbose, given > 5 ? args[5].toULongLong() : 0);
            std::printf("%s%s\n%.3f s in memory; %lld lines\n", qPrintable(run.counts.describe()),
                        run.stoppedByBudget ? " (stopped by the budget)" : "", run.seconds,
                        static_cast<long long>(run.lines.size()));
            for (const QString& line : run.lines)
                std::printf("%s\n", qPrintable(line));
        } catch (const platform::Error& e) {
            std::fprintf(stderr, "ombrix-bench-fixtures: %s\n", qPrintable(e.message()));
            return 1;
        }
        return 0;
    }
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--out" && i + 1 < args.size())
            out = args[++i];
        else {
            std::fprintf(stderr,
                         "Usage: ombrix-bench-fixtures [--out DIR]\n"
                         "       ombrix-bench-fixtures --count FIXTURE.csv COUNTRY[/deductible] "
                         "AMOUNT [BUDGET] [verbose]\n");
            return 2;
        }
    }
    try {
        QDir().mkpath(out);
        SeededRandom random(bench::kFixtureSeed);
        QList<Workload> workloads;
        const QString canada = QStringLiteral("Canada");

        // The worked example: 0.25 x 4, 0.50 x 2, 0.85 x 1, 1.00 needed.
        bench::writeTextFile(out + QStringLiteral("/worked_example.csv"),
                             bench::toCsv(stock(canada, false, {25, 50, 85}, {4, 2, 1})));
        workloads << Workload{QStringLiteral("worked example"),
                              QStringLiteral("worked_example.csv"),
                              canada,
                              false,
                              QStringLiteral("1.00"),
                              0,
                              QStringLiteral("0.25 x 4, 0.50 x 2, 0.85 x 1")};

        // A medium household: 8 denominations, 10 of each, 5.00 needed.
        const auto medium = stock(canada, false, spreadCents(random, 8, 1, 300), {10});
        bench::writeTextFile(out + QStringLiteral("/household_medium.csv"), bench::toCsv(medium));
        workloads << Workload{QStringLiteral("medium household"),
                              QStringLiteral("household_medium.csv"),
                              canada,
                              false,
                              QStringLiteral("5.00"),
                              0,
                              QStringLiteral("8 kinds, 10 of each, %1 statements")
                                  .arg(statementsOf(medium, canada, false, 500, 0))};

        // A large household: 12 denominations, 2 to 9 of each, with the amount
        // whose search runs about a million statements (within 5 %): stocks are
        // drawn one after another and amounts tried upward until one fits.
        const std::uint64_t target = 1000000;
        QList<StampRow> large;
        std::int64_t largeCents = 0;
        std::uint64_t largeCount = 0;
        for (int attempt = 0; largeCount == 0; ++attempt) {
            if (attempt == 50)
                throw platform::Error(
                    QStringLiteral("no large household found near %1 statements").arg(target));
            QList<std::int32_t> onHand;
            for (int i = 0; i < 12; ++i)
                onHand << std::int32_t(random.between(2, 9));
            const auto candidate = stock(canada, true, spreadCents(random, 12, 1, 400), onHand);
            for (std::int64_t c = 100; c <= 3000; c += 7) {
                const std::uint64_t n = statementsOf(candidate, canada, true, c, target * 2);
                if (n >= target * 95 / 100 && n <= target * 105 / 100) {
                    large = candidate;
                    largeCents = c;
                    largeCount = n;
                    break;
                }
            }
        }
        bench::writeTextFile(out + QStringLiteral("/household_large.csv"), bench::toCsv(large));
        workloads << Workload{
            QStringLiteral("large household"),
            QStringLiteral("household_large.csv"),
            canada,
            true,
            dollars(largeCents),
            0,
            QStringLiteral("12 kinds, 2 to 9 of each, %1 statements").arg(largeCount)};

        // A stock that cannot pay most amounts exactly (every kind a multiple
        // of 5 cents, the amount not): the search then completes many more
        // combinations, and each one totals the whole table.
        QList<StampRow> overpay;
        std::int64_t overpayCents = 0;
        std::uint64_t overpayCount = 0, overpayTotals = 0;
        for (int attempt = 0; overpayCount == 0; ++attempt) {
            if (attempt == 50)
                throw platform::Error(QStringLiteral("no overpaying household found"));
            std::set<std::int64_t> fives;
            for (std::int64_t c : spreadCents(random, 7, 1, 60))
                fives.insert(c * 5);
            if (fives.size() < 7)
                continue;
            QList<std::int32_t> onHand;
            for (int i = 0; i < 7; ++i)
                onHand << std::int32_t(random.between(4, 8));
            const auto candidate = stock(canada, false, fives, onHand);
            for (std::int64_t c = 203; c <= 2003; c += 10) {
                bench::MemorySearch search(candidate, canada, false);
                const auto run = search.run(double(c) / 100.0, false, 200000);
                const auto n = run.counts.total();
                if (!run.stoppedByBudget && n >= 40000 && n <= 60000 &&
                    run.counts.getTotalsUsed * 100 >= n) {
                    overpay = candidate;
                    overpayCents = c;
                    overpayCount = n;
                    overpayTotals = run.counts.getTotalsUsed;
                    break;
                }
            }
        }
        bench::writeTextFile(out + QStringLiteral("/household_overpay.csv"), bench::toCsv(overpay));
        workloads << Workload{QStringLiteral("no exact payment"),
                              QStringLiteral("household_overpay.csv"),
                              canada,
                              false,
                              dollars(overpayCents),
                              0,
                              QStringLiteral("7 kinds of whole 5 cents, 4 to 8 of each, %1 "
                                             "statements, %2 of them qGetTotalsUsed")
                                  .arg(overpayCount)
                                  .arg(overpayTotals)};

        // The calculators' heavy stock: 20 kinds from 0.01 to 1.50, 5 of each.
        const auto heavy =
            stock(QStringLiteral("USA"), false, distinctCents(random, 20, 2, 149, {1, 150}), {5});
        std::int64_t heavyTotal = 0;
        for (const StampRow& r : heavy)
            heavyTotal += r.denomination->cents() * std::int64_t(*r.onHand);
        bench::writeTextFile(out + QStringLiteral("/heavy_20_kinds.csv"), bench::toCsv(heavy));
        workloads << Workload{QStringLiteral("heavy 20 kinds, 2.50"),
                              QStringLiteral("heavy_20_kinds.csv"),
                              QStringLiteral("USA"),
                              false,
                              QStringLiteral("2.50"),
                              0,
                              QStringLiteral("20 kinds 0.01 to 1.50, 5 of each, %1 statements")
                                  .arg(statementsOf(heavy, QStringLiteral("USA"), false, 250, 0))};
        // Asked for more than the whole stock is worth, nothing is ever complete,
        // so nothing is ever cut: the search would walk every combination.
        const std::int64_t unpayable = std::max<std::int64_t>(10000, heavyTotal + 1);
        workloads << Workload{QStringLiteral("heavy 20 kinds, unpayable"),
                              QStringLiteral("heavy_20_kinds.csv"),
                              QStringLiteral("USA"),
                              false,
                              dollars(unpayable),
                              1000000,
                              QStringLiteral("stock worth %1; runs the first million statements")
                                  .arg(dollars(heavyTotal))};

        // A drawer of 30 low-value kinds, 0.01 to 0.60 with 2 to 12 of each:
        // every amount above a few dollars takes ten stamps or more, so its
        // verbose search runs for hours (for years at 20.00), which the
        // benchmark of the tool's output cuts short (so no workload here).
        QList<std::int32_t> drawerOnHand;
        for (int i = 0; i < 30; ++i)
            drawerOnHand << std::int32_t(random.between(2, 12));
        const auto drawer = stock(canada, false, spreadCents(random, 30, 1, 60), drawerOnHand);
        bench::writeTextFile(out + QStringLiteral("/stock_30_kinds.csv"), bench::toCsv(drawer));

        // The window's 30-kind stock, with a seed of its own so that it leaves
        // the other fixtures as they are: a verbose search long enough at 15,
        // 20 and 25 dollars to show how the list keeps up with the trace.
        SeededRandom windowRandom(bench::kFixtureSeed + 30);
        QList<std::int32_t> windowOnHand;
        for (int i = 0; i < 30; ++i)
            windowOnHand << std::int32_t(windowRandom.between(1, 3));
        const auto window30 =
            stock(canada, false, spreadCents(windowRandom, 30, 8, 800), windowOnHand);
        bench::writeTextFile(out + QStringLiteral("/window_30_kinds.csv"), bench::toCsv(window30));
        for (const char* amount : {"15.00", "20.00", "25.00"})
            workloads << Workload{QStringLiteral("window 30 kinds, %1").arg(QLatin1String(amount)),
                                  QStringLiteral("window_30_kinds.csv"),
                                  canada,
                                  false,
                                  QLatin1String(amount),
                                  0,
                                  QStringLiteral("30 kinds 0.08 to 8.00, 1 to 3 of each")};

        bench::writeTextFile(out + QStringLiteral("/workloads.csv"), bench::manifestCsv(workloads));
        for (const Workload& w : workloads)
            std::printf("%-28s %-22s %6s  %s\n", qPrintable(w.name), qPrintable(w.fixture),
                        qPrintable(w.amount), qPrintable(w.note));
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "ombrix-bench-fixtures: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
