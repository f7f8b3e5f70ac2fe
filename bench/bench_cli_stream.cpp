// ombrix-bench-cli-stream: `ombrix-cli search --verbose` on the 30-kind
// stock, whose trace never ends in any time a user waits, cut after a fixed
// time by SIGTERM as a user would cut it: the tool's peak resident memory
// with its output to /dev/null, and the lines it writes a second into a
// pipe that this program drains and counts. Linux (wait4's peak memory).
#include "workloads.h"

#include "error.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMemoryTargetMB = 40;
constexpr double kRateTarget = 200000;

struct Run {
    double peakMB = 0;
    std::uint64_t lines = 0;
    double seconds = 0;
    QString ended; // how the tool ended
};

QString howItEnded(int status) {
    if (WIFEXITED(status))
        return QStringLiteral("exit %1").arg(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    return QStringLiteral("status %1").arg(status);
}

// Runs the tool with its standard output to /dev/null (count = false) or to
// a pipe read here (count = true), and sends SIGTERM after `cut` seconds.
Run runTool(const QString& cli, const QStringList& args, double cut, bool count) {
    QList<QByteArray> bytes{cli.toLocal8Bit()};
    for (const QString& a : args)
        bytes << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (count) {
        if (::pipe(fds) != 0)
            throw platform::Error(QStringLiteral("pipe: %1").arg(std::strerror(errno)));
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw platform::Error(
            QStringLiteral("cannot start %1: %2").arg(cli, std::strerror(spawned)));
    if (count)
        ::close(fds[1]);

    Run run;
    const auto deadline = start + std::chrono::duration<double>(cut);
    bool cutOff = false;
    auto cutIfDue = [&] {
        if (!cutOff && Clock::now() >= deadline) {
            run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            ::kill(pid, SIGTERM);
            cutOff = true;
        }
    };
    if (count) {
        static char buffer[1 << 16];
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            ::poll(&p, 1, 10);
            cutIfDue();
            if (!(p.revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            // Lines that come after the cut are counted; they were formed before it.
            for (const char* at = buffer; (at = static_cast<const char*>(std::memchr(
                                               at, '\n', std::size_t(buffer + n - at))));
                 ++at)
                ++run.lines;
        }
        ::close(fds[0]);
    } else {
        while (!cutOff) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                throw platform::Error(
                    QStringLiteral("the search ended before the cut (%1)").arg(howItEnded(status)));
            ::usleep(10000);
            cutIfDue();
        }
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!cutOff)
        run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMB = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    run.ended = howItEnded(status);
    return run;
}

void runChecked(const QString& cli, const QStringList& args) {
    QProcess p;
    p.start(cli, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw platform::Error(
            QStringLiteral("%1 %2 failed: %3")
                .arg(cli, args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError())));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString cli = QStringLiteral(OMBRIX_BENCH_CLI);
    double cut = 20;
    QStringList amounts;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--cli" && i + 1 < args.size())
            cli = args[++i];
        else if (args[i] == u"--seconds" && i + 1 < args.size())
            cut = args[++i].toDouble();
        else if (args[i] == u"--amount" && i + 1 < args.size())
            amounts << args[++i];
        else {
            std::fprintf(stderr, "Usage: ombrix-bench-cli-stream [--cli PATH] [--seconds S] "
                                 "[--amount DOLLARS]...\n");
            return 2;
        }
    }
    if (amounts.isEmpty())
        amounts = {QStringLiteral("5.00"), QStringLiteral("20.00"), QStringLiteral("40.00")};
    try {
        // A configuration and data folder of the benchmark's own.
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", (home.path() + QStringLiteral("/no-system")).toLocal8Bit());
        qputenv("LC_ALL", "C");
        runChecked(cli, {QStringLiteral("init")});
        runChecked(cli, {QStringLiteral("import"), QStringLiteral(OMBRIX_BENCH_FIXTURES) +
                                                       QStringLiteral("/stock_30_kinds.csv")});
        std::printf("ombrix-cli search --verbose on the 30-kind stock (stock_30_kinds.csv), "
                    "SQLite, cut by SIGTERM after %.0f s\n",
                    cut);
        std::printf("%8s  %-28s  %-40s\n", "amount", "to /dev/null: peak memory",
                    "into a pipe: lines, lines a second, peak");
        bool met = true;
        for (const QString& amount : amounts) {
            const QStringList search = {QStringLiteral("search"), QStringLiteral("--verbose"),
                                        amount};
            const Run quiet = runTool(cli, search, cut, false);
            const Run piped = runTool(cli, search, cut, true);
            const double rate = double(piped.lines) / piped.seconds;
            std::printf("%8s  %7.1f MB (%-9s)          %10llu, %9.0f/s, %5.1f MB (%s)\n",
                        qPrintable(amount), quiet.peakMB, qPrintable(quiet.ended),
                        static_cast<unsigned long long>(piped.lines), rate, piped.peakMB,
                        qPrintable(piped.ended));
            met = met && quiet.peakMB <= kMemoryTargetMB && piped.peakMB <= kMemoryTargetMB &&
                  rate >= kRateTarget;
        }
        std::printf("targets: at most %.0f MB, at least %.0f lines a second: %s\n", kMemoryTargetMB,
                    kRateTarget, met ? "met" : "NOT met");
        return met ? 0 : 1;
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "ombrix-bench-cli-stream: %s\n", qPrintable(e.message()));
        return 1;
    }
}
