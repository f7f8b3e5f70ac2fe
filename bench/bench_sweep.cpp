// ombrix-bench-sweep: the quiet search (verbose clear) over every amount the
// amount field takes, 0.01 to 100.00, on stocks whose searches used to run for
// hours: for each stock the largest statement count and the slowest search
// over the sweep, through the store on SQLite (and on PostgreSQL when
// OMBRIX_BENCH_POSTGRES names a database), and `ombrix-cli search` end to end
// at the stock's hardest amounts. With --before the search is also run as it
// was, bounded by the stock's reach only, at the amounts that exposed it.
#include "store_runner.h"
#include "sweep_stocks.h"
#include "workloads.h"

#include "aliases.h"
#include "error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <set>

namespace {

using bench::StampRow;
using bench::Stock;
using bench::stocks;
using bench::Workload;

QString dollars(int cents) {
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

struct Sweep {
    std::uint64_t mostStatements = 0;
    bool mostStopped = false; // the largest count is where the budget stopped a search
    int stopped = 0;
    int mostAt = 0;
    double slowest = 0;
    int slowestAt = 0;
    double totalSeconds = 0;
    std::size_t mostBytes = 0;
    int searches = 0;
    QList<std::pair<std::uint64_t, int>> hardest; // statements, amount
};

Sweep sweep(bench::StoreRunner& runner, const QList<int>& amounts, std::uint64_t budget) {
    Sweep s;
    for (int cents : amounts) {
        Workload w;
        w.amount = dollars(cents);
        w.statementBudget = budget;
        const bench::SearchRun run = runner.run(w, false, true);
        const std::uint64_t n = run.counts.total();
        s.stopped += run.stoppedByBudget ? 1 : 0;
        if (n > s.mostStatements) {
            s.mostStatements = n;
            s.mostAt = cents;
            s.mostStopped = run.stoppedByBudget;
        }
        if (run.seconds > s.slowest) {
            s.slowest = run.seconds;
            s.slowestAt = cents;
        }
        s.totalSeconds += run.seconds;
        s.mostBytes = std::max(s.mostBytes, run.figures.boundBytes);
        s.hardest.append({n, cents});
        ++s.searches;
    }
    std::sort(s.hardest.begin(), s.hardest.end(), std::greater<>());
    s.hardest = s.hardest.mid(0, 3);
    return s;
}

void printSweep(const char* engine, const Sweep& s) {
    std::printf(
        "  %-10s %6d amounts: at most %s%7llu statements (at %s), slowest %8.2f ms (at %s), "
        "mean %.3f ms; bound tables at most %zu KB (%.1f MB)\n",
        engine, s.searches, s.mostStopped ? "more than " : "",
        static_cast<unsigned long long>(s.mostStatements), qPrintable(dollars(s.mostAt)),
        s.slowest * 1000, qPrintable(dollars(s.slowestAt)),
        s.totalSeconds * 1000 / std::max(1, s.searches), s.mostBytes / 1024,
        double(s.mostBytes) / 1e6);
    if (s.stopped > 0)
        std::printf("  %-10s %6d of them stopped at the statement budget\n", "", s.stopped);
}

// `ombrix-cli search AMOUNT` as a user runs it, process start to exit.
double cliSeconds(const QString& configHome, const QString& amount, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        p.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        p.start(QStringLiteral(OMBRIX_BENCH_CLI), {QStringLiteral("search"), amount});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            throw platform::Error(
                QStringLiteral("ombrix-cli search %1 failed: %2")
                    .arg(amount, QString::fromLocal8Bit(p.readAllStandardError())));
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList args = QCoreApplication::arguments();
    bool before = false, cli = true;
    int step = 1, postgresStep = 97, cliRuns = 5;
    std::uint64_t beforeBudget = 20000000, budget = 0;
    QStringList only;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--before")
            before = true;
        else if (args[i] == u"--step" && i + 1 < args.size())
            step = std::max(1, args[++i].toInt());
        else if (args[i] == u"--postgres-step" && i + 1 < args.size())
            postgresStep = std::max(1, args[++i].toInt());
        else if (args[i] == u"--before-budget" && i + 1 < args.size())
            beforeBudget = args[++i].toULongLong();
        else if (args[i] == u"--cli-runs" && i + 1 < args.size())
            cliRuns = std::max(1, args[++i].toInt());
        else if (args[i] == u"--no-cli")
            cli = false;
        else if (args[i] == u"--budget" && i + 1 < args.size())
            budget = args[++i].toULongLong();
        else if (args[i] == u"--only" && i + 1 < args.size())
            only << args[++i];
        else {
            std::fprintf(stderr, "Usage: ombrix-bench-sweep [--step CENTS] [--postgres-step CENTS] "
                                 "[--cli-runs N] [--no-cli] [--budget N] [--only TEXT]... "
                                 "[--before [--before-budget N]]\n");
            return 2;
        }
    }
    try {
        QTemporaryDir dir;
        const QString postgres = qEnvironmentVariable("OMBRIX_BENCH_POSTGRES");
        std::printf("Quiet search over the amounts 0.01 to 100.00 (every %d cents; PostgreSQL "
                    "every %d), verbose clear.\n\n",
                    step, postgresStep);
        for (const Stock& stock : stocks()) {
            if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& o) {
                    return stock.name.contains(o);
                }))
                continue;
            const int stockStep = std::max(step, stock.step);
            std::printf("%s (every %d cents%s)\n", qPrintable(stock.name), stockStep,
                        stock.alsoAt.isEmpty() ? "" : " and the hardest known");
            const QString file = dir.filePath(QStringLiteral("sweep.sqlite"));
            QFile::remove(file);
            bench::buildSqlite(file, stock.rows, bench::Schema::Program);
            const platform::AliasDefinition alias = bench::sqliteAlias(file);
            const QList<int> amounts = bench::sweepAmounts(stock, step);
            QList<std::pair<std::uint64_t, int>> hardest;
            {
                bench::StoreRunner runner(alias, bench::Schema::Program);
                const Sweep s = sweep(runner, amounts, budget);
                hardest = s.hardest;
                printSweep("SQLite", s);
                // End to end at the hardest amounts.
                const QString config = dir.filePath(QStringLiteral("config"));
                platform::AliasConfig::write(alias, config + QStringLiteral("/ombrix/aliases.ini"));
                for (const auto& [n, cents] :
                     cli&& s.stopped == 0 ? s.hardest : decltype(s.hardest){})
                    std::printf("  ombrix-cli search %s (%llu statements): %.1f ms, median of %d\n",
                                qPrintable(dollars(cents)), static_cast<unsigned long long>(n),
                                cliSeconds(config, dollars(cents), cliRuns) * 1000, cliRuns);
                if (before) {
                    for (const QString& amount : stock.beforeAmounts) {
                        Workload w;
                        w.amount = amount;
                        w.statementBudget = beforeBudget;
                        const bench::SearchRun was = runner.run(w, false, true, false);
                        const bench::SearchRun now = runner.run(w, false, true, true);
                        std::printf(
                            "  %s as it was: %s%llu statements, %.2f s; now %llu, %.2f "
                            "ms%s\n",
                            qPrintable(amount), was.stoppedByBudget ? "more than " : "",
                            static_cast<unsigned long long>(was.counts.total()), was.seconds,
                            static_cast<unsigned long long>(now.counts.total()), now.seconds * 1000,
                            !was.stoppedByBudget && was.lines != now.lines ? " -- THE LINES DIFFER"
                                                                           : "");
                        if (!was.stoppedByBudget && was.lines != now.lines)
                            return 1;
                    }
                }
            }
            if (!postgres.isEmpty()) {
                const platform::AliasDefinition server = bench::postgresAlias(postgres);
                bench::buildPostgres(server, stock.rows, bench::Schema::Program);
                QList<int> some;
                for (int c = 1; c <= 10000; c += postgresStep)
                    some << c;
                for (const auto& h : hardest)
                    some << h.second;
                {
                    bench::StoreRunner runner(server, bench::Schema::Program);
                    printSweep("PostgreSQL", sweep(runner, some, budget));
                }
                const QString config = dir.filePath(QStringLiteral("pgconfig"));
                platform::AliasDefinition household = server;
                household.name = QStringLiteral("Household");
                platform::AliasConfig::write(household,
                                             config + QStringLiteral("/ombrix/aliases.ini"));
                for (const auto& [n, cents] : cli&& budget == 0 ? hardest : decltype(hardest){})
                    std::printf("  ombrix-cli search %s on PostgreSQL: %.1f ms, median of %d\n",
                                qPrintable(dollars(cents)),
                                cliSeconds(config, dollars(cents), cliRuns) * 1000, cliRuns);
            }
            std::printf("\n");
        }
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "ombrix-bench-sweep: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
