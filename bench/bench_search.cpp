// ombrix-bench-search: the postage search's speed, side by side on each
// workload: (1) FindSolutions through the store on a SQLite file with the
// program's connection settings, (2) the same statements through the sqlite3
// C API, (3) the same search in memory, (4) FindSolutions on PostgreSQL when
// OMBRIX_BENCH_POSTGRES names a database. Every variant must give the same
// lines and run the same statements; a difference ends the run with exit code 1.
// Then the cost of a node with 30 and with 10,000 rows in the table.
#include "memory_search.h"
#include "search_run.h"
#include "store_runner.h"
#include "workloads.h"

#ifdef OMBRIX_BENCH_HAVE_SQLITE3
#include "raw_sqlite_search.h"
#endif

#include "aliases.h"
#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

using bench::SearchRun;
using bench::StampRow;
using bench::Workload;

struct Options {
    QString fixtures = QStringLiteral(OMBRIX_BENCH_FIXTURES);
    QString folder;          // where the SQLite files go (default: a temporary folder)
    double minSeconds = 1.0; // timed runs go on until they add up to this
    int maxRuns = 15;
    QStringList only; // workload names to run (default all)
    bool tableSize = true;
    bool verboseCheck = true;
    QString postgres = qEnvironmentVariable("OMBRIX_BENCH_POSTGRES");
};

void print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Timing of one variant on one workload.
struct Measured {
    bool ran = false;
    QString skipped;    // why it did not run
    SearchRun check;    // the first run: lines and counts
    double seconds = 0; // median of the timed runs
    int runs = 0;
    double statementsPerSecond() const {
        return seconds > 0 ? double(check.counts.total()) / seconds : 0;
    }
    double secondsPerStatement() const {
        return check.counts.total() ? seconds / double(check.counts.total()) : 0;
    }
};

Measured measure(const Options& options, const std::function<SearchRun()>& once) {
    Measured m;
    m.ran = true;
    m.check = once();
    if (options.maxRuns == 0) {
        m.seconds = m.check.seconds;
        m.runs = 1;
        return m;
    }
    std::vector<double> times;
    double spent = 0;
    // The first run also prepares the statements; the timed runs follow it.
    while (times.empty() || (spent < options.minSeconds && int(times.size()) < options.maxRuns)) {
        const SearchRun r = once();
        times.push_back(r.seconds);
        spent += r.seconds;
    }
    std::sort(times.begin(), times.end());
    m.seconds = times[times.size() / 2];
    m.runs = int(times.size());
    return m;
}

// Compares a variant with the reference; returns the differences, empty when none.
QStringList differences(const QString& variant, const SearchRun& reference, const SearchRun& run,
                        bool countsMustMatch) {
    QStringList out;
    if (run.lines != reference.lines) {
        qsizetype i = 0;
        while (i < run.lines.size() && i < reference.lines.size() &&
               run.lines[i] == reference.lines[i])
            ++i;
        out << QStringLiteral("%1: %2 lines where memory has %3; first difference at line %4: "
                              "'%5' against '%6'")
                   .arg(variant)
                   .arg(run.lines.size())
                   .arg(reference.lines.size())
                   .arg(i + 1)
                   .arg(run.lines.value(i), reference.lines.value(i));
    }
    if (run.selected != reference.selected)
        out << QStringLiteral("%1: line %2 selected where memory selects %3")
                   .arg(variant)
                   .arg(run.selected)
                   .arg(reference.selected);
    if (countsMustMatch && !(run.counts == reference.counts))
        out << QStringLiteral("%1 ran %2\n    where the full search runs %3")
                   .arg(variant, run.counts.describe(), reference.counts.describe());
    return out;
}

QString ms(double seconds) {
    if (seconds <= 0)
        return QStringLiteral("–");
    const double v = seconds * 1000.0;
    return QString::number(v, 'f', v < 0.1 ? 4 : v < 10 ? 3 : v < 1000 ? 1 : 0);
}

QString rate(double perSecond) {
    if (perSecond <= 0)
        return QStringLiteral("–");
    if (perSecond >= 1e9)
        return QString::number(perSecond / 1e9, 'f', 2) + QStringLiteral(" G");
    if (perSecond >= 1e6)
        return QString::number(perSecond / 1e6, 'f', 2) + QStringLiteral(" M");
    if (perSecond >= 1e3)
        return QString::number(perSecond / 1e3, 'f', 1) + QStringLiteral(" k");
    return QString::number(perSecond, 'f', 0);
}

QString ratio(double a, double b) {
    return a > 0 && b > 0 ? QString::number(a / b, 'f', a / b < 10 ? 2 : 0) : QStringLiteral("–");
}

// Where the SQLite files go for this run.
class Folder {
public:
    explicit Folder(const QString& chosen) {
        if (chosen.isEmpty()) {
            m_temp.emplace(QDir::tempPath() + QStringLiteral("/ombrix-bench-XXXXXX"));
            if (!m_temp->isValid())
                throw platform::Error(QStringLiteral("cannot make a temporary folder"));
            m_path = m_temp->path();
        } else {
            QDir().mkpath(chosen);
            m_path = QFileInfo(chosen).absoluteFilePath();
        }
    }
    QString file(const QString& name) const { return m_path + u'/' + name; }
    QString path() const { return m_path; }

private:
    std::optional<QTemporaryDir> m_temp;
    QString m_path;
};

struct Row {
    Workload workload;
    Measured store, raw, memory, postgres, quiet;
};

// The variants of one workload, on one table.
struct Variants {
    const Options& options;
    const Folder& folder;

    Measured store, raw, memory, postgres, quiet;
    QStringList problems;

    // `quietToo`: also the program's own quiet search, with its cuts.
    void runAll(const Workload& w, const QList<StampRow>& table, bench::Schema schema,
                bool withPostgres, bool verbose, bool quietToo = false) {
        const double postage = w.postage();
        const bool budgeted = w.statementBudget != 0;

        bench::MemorySearch inMemory(table, w.country, w.deductible);
        memory =
            measure(options, [&] { return inMemory.run(postage, verbose, w.statementBudget); });

        const QString file = folder.file(QStringLiteral("bench.sqlite"));
        bench::buildSqlite(file, table, schema);
        {
            bench::StoreRunner runner(bench::sqliteAlias(file), schema);
            store = measure(options, [&] { return runner.run(w, verbose, false); });
            if (quietToo)
                quiet = measure(options, [&] { return runner.run(w, verbose, true); });
        }
        problems << differences(QStringLiteral("(1) store"), memory.check, store.check, true);
        if (quietToo) {
            // The cuts leave out statements, never a line. A budgeted search
            // is one the stock cannot pay: its answer is known.
            SearchRun expected = memory.check;
            if (budgeted) {
                expected.lines = QStringList{QStringLiteral("(need more stamps)")};
                expected.selected = 0;
            }
            problems << differences(QStringLiteral("quiet search"), expected, quiet.check, false);
        }
#ifdef OMBRIX_BENCH_HAVE_SQLITE3
        {
            bench::RawSqliteSearch direct(file, bench::RawSqliteSearch::Texts::forSchema(schema));
            raw = measure(options, [&] {
                return direct.run(postage, w.country, w.deductible, verbose, w.statementBudget);
            });
        }
        problems << differences(QStringLiteral("(2) raw sqlite3"), memory.check, raw.check, true);
#else
        raw.skipped = QStringLiteral("built without the sqlite3 development files");
#endif
        if (withPostgres) {
            if (options.postgres.isEmpty()) {
                postgres.skipped = QStringLiteral("OMBRIX_BENCH_POSTGRES is not set");
            } else {
                const auto alias = bench::postgresAlias(options.postgres);
                bench::buildPostgres(alias, table, schema);
                bench::StoreRunner runner(alias, schema);
                postgres = measure(options, [&] { return runner.run(w, verbose, false); });
                problems << differences(QStringLiteral("(4) postgresql"), memory.check,
                                        postgres.check, true);
            }
        }
        if (budgeted && !memory.check.stoppedByBudget)
            problems << QStringLiteral("the budget of %1 statements was never reached")
                            .arg(w.statementBudget);
    }
};

QString machineLine(const QString& folder) {
    return QStringLiteral("%1 logical cores (%2), %3, Qt %4; SQLite files on %5")
        .arg(QThread::idealThreadCount())
        .arg(QSysInfo::currentCpuArchitecture(), QSysInfo::prettyProductName(),
             QString::fromLatin1(qVersion()), bench::describeFolder(folder));
}

int run(const Options& options) {
    const Folder folder(options.folder);
    const QList<Workload> workloads = bench::manifestFromCsv(
        bench::readTextFile(options.fixtures + QStringLiteral("/workloads.csv")));
    bool failed = false;

    print(QStringLiteral("# Ombrix search benchmark\n\n%1\n\n").arg(machineLine(folder.path())));
#ifdef OMBRIX_BENCH_HAVE_SQLITE3
    print(QStringLiteral("SQLite %1 (raw column), Qt's SQLite driver %2\n\n")
              .arg(bench::RawSqliteSearch::libraryVersion(),
                   bench::qtSqliteVersion(folder.file(QStringLiteral("version.sqlite")))));
#endif

    // With the trace on, every variant must list the same lines and run the
    // same statements, count for count.
    if (options.verboseCheck) {
        for (const Workload& w : workloads) {
            if (!options.only.isEmpty() && !options.only.contains(w.name))
                continue;
            const auto table =
                bench::fromCsv(bench::readTextFile(options.fixtures + u'/' + w.fixture));
            Options once = options;
            once.maxRuns = 0;
            Variants v{once, folder, {}, {}, {}, {}, {}, {}};
            v.runAll(w, table, bench::Schema::Program, true, true);
            if (v.problems.isEmpty()) {
                print(QStringLiteral(
                          "trace check, %1: %2 lines and %3 statements, alike in every variant\n")
                          .arg(w.name)
                          .arg(v.memory.check.lines.size())
                          .arg(v.memory.check.counts.total()));
            } else {
                failed = true;
                print(QStringLiteral("trace check, %1: DIFFERENT\n    %2\n")
                          .arg(w.name, v.problems.join(QStringLiteral("\n    "))));
            }
        }
        print(QStringLiteral("\n"));
    }

    print(QStringLiteral(
        "## Search, side by side\n\n"
        "(1) to (4) run the full search, every count tried, with verbose clear: the same "
        "statements in the same order (checked). Time per search is the median of the timed "
        "runs; statements per second count the search's statements. \"quiet\" is the "
        "program's own search with verbose clear, which skips the counts that cannot change "
        "the answer: same lines (checked), fewer statements.\n\n"
        "| workload | statements | (1) store | (2) raw sqlite3 | (3) in memory | "
        "(4) PostgreSQL | (1)/(2) | (1)/(3) | quiet: statements, time | lines |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---|\n"));
    QList<Row> rows;
    for (const Workload& w : workloads) {
        if (!options.only.isEmpty() && !options.only.contains(w.name))
            continue;
        const auto table = bench::fromCsv(bench::readTextFile(options.fixtures + u'/' + w.fixture));
        Variants v{options, folder, {}, {}, {}, {}, {}, {}};
        v.runAll(w, table, bench::Schema::Program, true, false, true);
        auto cell = [](const Measured& m) {
            if (!m.ran)
                return QStringLiteral("skipped");
            return QStringLiteral("%1 ms, %2/s").arg(ms(m.seconds), rate(m.statementsPerSecond()));
        };
        print(
            QStringLiteral("| %1 | %2%3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 |\n")
                .arg(w.name)
                .arg(v.memory.check.counts.total())
                .arg(v.memory.check.stoppedByBudget ? QStringLiteral(" (budget)") : QString())
                .arg(cell(v.store), cell(v.raw), cell(v.memory), cell(v.postgres),
                     ratio(v.store.seconds, v.raw.seconds),
                     ratio(v.store.seconds, v.memory.seconds),
                     QStringLiteral("%1, %2 ms")
                         .arg(v.quiet.check.counts.total())
                         .arg(ms(v.quiet.seconds)))
                .arg(v.problems.isEmpty() ? QStringLiteral("same") : QStringLiteral("DIFFERENT")));
        if (!v.problems.isEmpty()) {
            failed = true;
            print(QStringLiteral("\n    %1\n\n").arg(v.problems.join(QStringLiteral("\n    "))));
        }
        rows << Row{w, v.store, v.raw, v.memory, v.postgres, v.quiet};
    }
    print(QStringLiteral("\n"));
    for (const Row& r : rows) {
        if (r.workload.statementBudget == 0)
            continue;
        // No combination is ever complete, so nothing is cut: every count of
        // every kind is tried and the whole tree's size follows from the stock.
        const auto table =
            bench::fromCsv(bench::readTextFile(options.fixtures + u'/' + r.workload.fixture));
        const long double whole =
            bench::fullTreeStatements(table, r.workload.country, r.workload.deductible);
        const auto years = [&](const Measured& m) {
            const double perSecond = m.statementsPerSecond();
            return perSecond > 0 ? QString::number(double(whole / perSecond / 3.15576e7L), 'g', 3)
                                 : QStringLiteral("–");
        };
        print(QStringLiteral("%1: the whole search would run %2 statements: %3 years through "
                             "the store, %4 through raw sqlite3, %5 in memory.\n\n")
                  .arg(r.workload.name, QString::number(double(whole), 'g', 3), years(r.store),
                       years(r.raw), years(r.memory)));
    }

    if (options.tableSize) {
        print(QStringLiteral(
            "## Table size\n\n"
            "The same class searched with the table holding 30 rows and with 10,000 rows of "
            "other classes besides. Cost per statement is the search's time over its statements; "
            "the ratio is that cost against the same schema's at 30 rows. \"program\" is the "
            "statements and schema as they are; \"proposed\" adds the index StampsInUse and the "
            "filter of qGetTotalsUsed.\n\n"
            "| workload | rows | schema | (1) store µs/statement | ratio | (2) raw µs/statement | "
            "ratio | "
            "(4) PostgreSQL µs/statement | ratio "
            "|\n|---|---:|---|---:|---:|---:|---:|---:|---:|\n"));
        for (const QString& name :
             {QStringLiteral("medium household"), QStringLiteral("large household")}) {
            const auto found = std::find_if(workloads.begin(), workloads.end(),
                                            [&](const Workload& w) { return w.name == name; });
            if (found == workloads.end() ||
                (!options.only.isEmpty() && !options.only.contains(name)))
                continue;
            const Workload& w = *found;
            const auto own =
                bench::fromCsv(bench::readTextFile(options.fixtures + u'/' + w.fixture));
            for (bench::Schema schema : {bench::Schema::Program, bench::Schema::Proposed}) {
                double base[3] = {0, 0, 0};
                for (int others : {std::max<int>(0, 30 - int(own.size())), 10000}) {
                    QList<StampRow> table = own;
                    table += bench::otherClassRows(w.country, w.deductible, others);
                    Variants v{options, folder, {}, {}, {}, {}, {}, {}};
                    v.runAll(w, table, schema, true, false);
                    const Measured* m[3] = {&v.store, &v.raw, &v.postgres};
                    QString cells;
                    for (int i = 0; i < 3; ++i) {
                        const double cost = m[i]->secondsPerStatement();
                        if (base[i] == 0)
                            base[i] = cost;
                        cells += QStringLiteral(" %1 | %2 |")
                                     .arg(m[i]->ran ? QString::number(cost * 1e6, 'f', 2)
                                                    : QStringLiteral("skipped"),
                                          m[i]->ran ? ratio(cost, base[i]) : QStringLiteral("–"));
                    }
                    print(QStringLiteral("| %1 | %2 | %3 |%4\n")
                              .arg(w.name)
                              .arg(table.size())
                              .arg(schema == bench::Schema::Program ? QStringLiteral("program")
                                                                    : QStringLiteral("proposed"),
                                   cells));
                    if (!v.problems.isEmpty()) {
                        failed = true;
                        print(QStringLiteral("\n    %1\n\n")
                                  .arg(v.problems.join(QStringLiteral("\n    "))));
                    }
                }
            }
        }
        print(QStringLiteral("\n"));
    }
    if (failed)
        print(QStringLiteral("The variants DIFFER: see above.\n"));
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The lines are compared as the program writes them with English (United States) settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Options options;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "ombrix-bench-search: %s needs a value\n", qPrintable(a));
                std::exit(2);
            }
            return args[++i];
        };
        if (a == u"--fixtures")
            options.fixtures = value();
        else if (a == u"--dir")
            options.folder = value();
        else if (a == u"--min-time")
            options.minSeconds = value().toDouble();
        else if (a == u"--max-runs")
            options.maxRuns = std::max(1, value().toInt());
        else if (a == u"--only")
            options.only << value();
        else if (a == u"--no-table-size")
            options.tableSize = false;
        else if (a == u"--no-trace-check")
            options.verboseCheck = false;
        else {
            std::fprintf(
                stderr,
                "Usage: ombrix-bench-search [--fixtures DIR] [--dir DIR] [--min-time SECONDS]\n"
                "         [--max-runs N] [--only WORKLOAD]... [--no-table-size] "
                "[--no-trace-check]\n"
                "Set OMBRIX_BENCH_POSTGRES to a PostgreSQL alias or conninfo (a database of\n"
                "the benchmark's own: it replaces the table Stamps there) for column (4).\n");
            return 2;
        }
    }
    try {
        return run(options);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "ombrix-bench-search: %s\n", qPrintable(e.message()));
        return 1;
    }
}
