// ombrix-cli as people expect a command-line tool: numbered lines that
// `use --line N` takes, a question at a terminal before a use that overpays,
// dry runs that change nothing, and messages that say the way out.
#include "batch_stock.h"
#include "cli_runner.h"
#include "ledger.h"
#include "query.h"
#include "stamp_use.h"
#include "test_database.h"
#include "worked_example.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Run = testing::CliRun;
using testing::Cli;
using testing::lines;

// Returns the path so that a call can stand where the file's name is wanted. An older file of that
// name is cut to nothing first, and the file is closed as `f` goes out of scope, so the bytes are
// on disk before the tool is started.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// Every table of the database with every row, as text, rows sorted: what a
// dry run must leave as it found it (a table made by the work included).
QStringList contents(testing::TestDatabase& db) {
    // Reads over the test's own connection and not through the tool, so what the tool says about
    // the stock plays no part in the comparison.
    const QSqlDatabase sql = db.admin().database();
    QSqlQuery tables(sql);
    // Each engine lists its tables in its own catalogue. On PostgreSQL only the current schema is
    // read, so the system tables and those of other schemas stay out.
    tables.exec(db.engine() == u"postgresql"
                    ? QStringLiteral("select table_name from information_schema.tables where "
                                     "table_schema = current_schema() order by 1")
                    : QStringLiteral("select name from sqlite_master where type = 'table' order "
                                     "by name"));
    // The names are all read before any table is, so that only one statement is open at a time.
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    // An unfinished select can keep a read lock on a SQLite database, which would hold up the next
    // write by the tool; the same goes for `q` below.
    tables.finish();
    QStringList all;
    for (const QString& name : names) {
        QStringList rows;
        QSqlQuery q(sql);
        // The name is quoted by the driver because PostgreSQL folds unquoted names to lower case
        // and would then miss a table made with capitals.
        q.exec(QStringLiteral("select * from %1")
                   .arg(sql.driver()->escapeIdentifier(name, QSqlDriver::TableName)));
        while (q.next()) {
            QStringList cells;
            // A null is written out as a word, so that a change from null to an empty text shows
            // as a difference.
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.isNull(i) ? QStringLiteral("null") : q.value(i).toString());
            rows << name + u':' + cells.join(u'|');
        }
        q.finish();
        // A select without an order promises none, so two readings of the same rows could differ
        // without this.
        rows.sort();
        // The table's name goes in even when it has no rows: an empty table that a dry run left
        // behind still makes the lists differ.
        all << name << rows;
    }
    return all;
}

// The tool run as a person runs it, on a terminal of its own: standard input
// and output are one pseudo-terminal; `answer` is typed once the question
// "[y/N] " shows.
Run onTerminal(const Cli& cli, const QStringList& args, const QByteArray& answer) {
    // These lists own the bytes that `envp` and `argp` point into, so they must live, unchanged,
    // until the child has called execve. Filling them completely before taking any pointer matters
    // too: a later append could move what was pointed at.
    QList<QByteArray> env, argv = {Cli::program().toLocal8Bit()};
    for (const QString& pair : cli.environment().toStringList())
        env << pair.toLocal8Bit();
    for (const QString& arg : args)
        argv << arg.toLocal8Bit();
    // Everything that allocates memory is done before the fork, which leaves the child nothing but
    // execve and _exit to call.
    std::vector<char*> envp, argp;
    for (QByteArray& e : env)
        envp.push_back(e.data());
    // execve finds the end of both arrays by a null pointer.
    envp.push_back(nullptr);
    for (QByteArray& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    // The parent's end of the terminal: what the tool prints is read from it, and what is written
    // to it arrives as if typed.
    int master = -1;
    // The child gets the other end as standard input, output and error alike. Messages on standard
    // error therefore land in `out` of the result, and `err` is not filled.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    Run run;
    // Without a child there is nothing to read or wait for, and waitpid with -1 would wait for
    // some other child.
    if (pid < 0)
        return run;
    QByteArray seen;
    bool answered = false;
    for (;;) {
        // Waits at most a minute for the next output. The time starts anew with each piece read,
        // so it limits silence and not the length of the whole run; when it is up, the terminal is
        // closed below, which hangs up on the tool.
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0)
            break;
        char buffer[4096];
        // One read may return any part of the output, even half a line, so the pieces are gathered
        // in `seen`.
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break; // EIO once the tool has ended
        seen.append(buffer, n);
        // Looks through all that was gathered, since the question may come in two pieces.
        // `answered` keeps the answer from being typed again with each later piece, as the
        // question stays in `seen`. An answer that is empty types nothing.
        if (!answered && seen.contains("[y/N] ")) {
            answered = true;
            [[maybe_unused]] const ssize_t written = ::write(master, answer.data(), answer.size());
        }
    }
    ::close(master);
    // The child is waited for even after a timeout, so no ended process is left over from a row.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A tool ended by a signal has no exit code; -1 then matches neither the 0 nor the 1 the tests
    // expect.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A terminal ends each line with a carriage return too.
    run.out = QString::fromUtf8(seen).remove(u'\r');
    return run;
}

// Three uses made through the tool, then dated: Canada's of 0.25 on
// 2025-03-05 11:00, USA's deductible one with a note on 2026-01-10 09:15,
// and Canada's of 1.00 on 2026-07-01 14:30, undone. Local times.
void addHistory(testing::TestDatabase& db) {
    // The order of the calls below matters twice: undo takes back the latest use, so the one of
    // $1.00 has to come last, and the dates are handed out by position afterwards.
    testing::addWorkedExample(db);
    // The worked example's uses are Canada's; this kind gives the USA use something to take, one
    // $0.73 stamp for the $0.70 asked.
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.73"), 3);
    Cli cli(db.folder());
    // No country and no --deductible: this counts as a use of Canada, not deductible, which is how
    // the history tests expect to see it.
    cli({QStringLiteral("use"), QStringLiteral("0.25")});
    cli({QStringLiteral("use"), QStringLiteral("--country"), QStringLiteral("USA"),
         QStringLiteral("--deductible"), QStringLiteral("--note"), QStringLiteral("Tax, 2026"),
         QStringLiteral("0.70")});
    cli({QStringLiteral("use"), QStringLiteral("1.00")});
    cli({QStringLiteral("undo")});
    // Relies on the newest use coming first: entry 0 is the undone $1.00, entry 1 the USA use,
    // entry 2 the $0.25. The dates in `at` stand in the same order.
    const QList<chooser::StampUse> uses = chooser::useHistory(db.admin());
    const QDateTime at[] = {QDateTime(QDate(2026, 7, 1), QTime(14, 30)),
                            QDateTime(QDate(2026, 1, 10), QTime(9, 15)),
                            QDateTime(QDate(2025, 3, 5), QTime(11, 0))};
    // The tool stamps a use with the time it runs, so fixed dates can only be had by writing them
    // into the table afterwards.
    platform::Query q(QStringLiteral("qDateUse"), &db.admin(),
                      {QStringLiteral("update StampUses set UsedAt = :UsedAt where ID = :ID")});
    for (int i = 0; i < 3; ++i) {
        // The local time is turned into UTC for storing, and the history shows it as local time
        // again. So 14:30 comes out as 14:30 in whatever time zone the test runs.
        q.ParamByName(QStringLiteral("UsedAt"))
            .setAsString(at[i].toUTC().toString(Qt::ISODateWithMs));
        q.ParamByName(QStringLiteral("ID")).setAsLargeInt(uses.value(i).ID);
        q.ExecSQL();
    }
}

// The two lines a search for $1.00 lists on the worked example, in its order. The first overpays,
// $0.85 + $0.50 = $1.35; the second pays exactly, 2 x $0.50 = $1.00, and is the one `use` takes
// when no line is named.
const QString kLine1 = QStringLiteral("2 stamps totalling $1.35: 1 x $0.85, 1 x $0.50");
const QString kLine2 = QStringLiteral("2 stamps totalling $1.00: 2 x $0.50");

// What ombrix-cli prints on standard output under `locale` (LC_ALL and LANG).
QString helpIn(const Cli& cli, const QStringList& args, const QString& locale) {
    // Starts from the environment of `cli` and changes only the language, so the tool keeps the
    // test's own home.
    QProcess p;
    QProcessEnvironment env = cli.environment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    // LANGUAGE, where it is set, goes before LC_ALL in the choice of translations, so one left
    // over from the developer's session could give the wrong language.
    env.remove(QStringLiteral("LANGUAGE"));
    p.setProcessEnvironment(env);
    p.start(Cli::program(), args);
    // A timeout and a failing exit code both give an empty text. The callers check for that first,
    // so a tool that did not run is not taken for a help without options.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A form of the manual page's commands: the command's words in bold (init,
// rates list), the rest of its synopsis, and its text after the synopsis.
struct ManualForm {
    // For a page's `\fBombrix\-cli rates list\fR ...` the words are "rates list" and the synopsis
    // is what follows the bold. A command with several forms has one entry for each.
    QString words, synopsis;
    QStringList text;
};

// Undoes the few roff escapes listed here and leaves others in place: `\fB\-\-line\fR` becomes
// `--line`.
QString deroff(QString line) {
    for (const char* font : {"\\fB", "\\fR", "\\fI", "\\&"})
        line.remove(QLatin1String(font));
    // The backslash comes last. Were `\e` replaced first, `\e-` would turn into `\-` and then lose
    // its backslash as an escaped hyphen.
    return line.replace(QStringLiteral("\\-"), QStringLiteral("-"))
        .replace(QStringLiteral("\\e"), QStringLiteral("\\"));
}

// The forms of the page's section of commands, in their order.
QList<ManualForm> manualForms(const QString& path) {
    // Walks the page line by line: a `.TP` opens a form with the line after it, plain lines fill
    // the form, and the next section heading ends the list. An empty list means the page could not
    // be read or was not laid out as expected, and both callers fail on it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList page = QString::fromUtf8(file.readAll()).split(u'\n');
    QList<ManualForm> forms;
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (page[i] == u".TP" && i + 1 < page.size()) {
            // The first group takes as little as it can, so it ends at the first return to the
            // roman font; the rest of the line, with its own font changes, is the synopsis.
            static const QRegularExpression tag(
                QStringLiteral("^\\\\fBombrix\\\\-cli (.*?)\\\\fR ?(.*)$"));
            // Steps over the tag line as well, so that it is not read again as text of the form.
            const auto match = tag.match(page[++i]);
            // A tagged paragraph with another kind of tag voids the whole list instead of being
            // skipped, so a misspelt command on the page cannot go unnoticed.
            if (!match.hasMatch())
                return {};
            forms.append({deroff(match.captured(1)), deroff(match.captured(2)), {}});
        } else if (page[i].startsWith(QStringLiteral(".SH")) && !forms.isEmpty()) {
            // Headings before the first form are passed over, and the first one after it ends the
            // search, so later sections with tagged paragraphs of their own are not read.
            break;
        } else if (!forms.isEmpty() && !page[i].startsWith(u'.')) {
            // Lines that begin with a dot are roff requests and not text, so they are left out.
            forms.last().text << deroff(page[i]);
        }
    }
    return forms;
}

// Gives each option once and in alphabetical order, so two texts compare equal when they name the
// same options, whatever the order and however often. "--dry-run [--line N] --dry-run" gives
// --dry-run and --line.
QStringList optionsIn(const QString& text) {
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    QStringList found;
    for (const auto& match : option.globalMatch(text))
        found << match.captured(0);
    found.sort();
    found.removeDuplicates();
    return found;
}

// Squeezes each run of blanks and line ends into one space, so that a sentence wrapped at another
// width on the page is still found in the help.
QString collapsed(const QString& text) {
    return text.simplified();
}

} // namespace

// Qt Test calls each `_data` slot first and then runs the test once for each row it added. The
// tests share no state: each builds its own database or temporary home, so they can be run singly
// and in any order.
class TestCliTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void numberedSearch_data();
    void numberedSearch();
    void useTakesTheNumberShown_data() { testing::engineColumn(); }
    void useTakesTheNumberShown();
    void overpayingLineAsksAtATerminal_data();
    void overpayingLineAsksAtATerminal();
    void batchLeavingLettersAsksAtATerminal_data();
    void batchLeavingLettersAsksAtATerminal();
    void dryRunChangesNothing_data();
    void dryRunChangesNothing();
    void messagesSayTheWayOut_data();
    void messagesSayTheWayOut();
    void suggestionFitsOnALetter_data();
    void suggestionFitsOnALetter();
    void history_data();
    void history();
    void historyOnATerminalAndAsCsv_data() { testing::engineColumn(); }
    void historyOnATerminalAndAsCsv();
    void terminalShowsControlCharacters_data() { testing::engineColumn(); }
    void terminalShowsControlCharacters();
    void helpNamesTheNewOptions_data();
    void helpNamesTheNewOptions();
    void manualAgreesWithHelp_data();
    void manualAgreesWithHelp();
    void manualOptionsAreTaken();
    void olderNamesAreTaken_data();
    void olderNamesAreTaken();
};

// When this fails, Qt Test runs none of the tests after it, so a missing program is reported once
// and not by every row.
void TestCliTool::initTestCase() {
    QVERIFY2(QFileInfo(Cli::program()).isExecutable(), "OMBRIX_CLI must name the built ombrix-cli");
}

void TestCliTool::numberedSearch_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");
    // The trace comes from the shared worked example. Its entries 7 and 9 are the result lines; a
    // change to the example that moves them has to be followed here.
    const QStringList trace = testing::workedExampleTrace();
    QStringList numberedTrace = trace;
    numberedTrace[7] = QStringLiteral("[1] ") + trace[7];
    numberedTrace[9] = QStringLiteral("[2] ") + trace[9];
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: the result lines", qPrintable(e))
            << e << QStringList{"1.00"}
            << QStringList{QStringLiteral("[1] ") + kLine1, QStringLiteral("[2] ") + kLine2};
        // A trace line is no line to use: only the result lines are counted.
        QTest::addRow("%s: verbose", qPrintable(e))
            << e << QStringList{"--verbose", "1.00"} << numberedTrace;
        // The message stands where a result would but cannot be used, so it bears no number.
        QTest::addRow("%s: nothing to use", qPrintable(e))
            << e << QStringList{"--country", "USA", "1.00"}
            << QStringList{QStringLiteral("(need more stamps)")};
    }
}

// Numbered on asking; without it, the lines are today's, to the byte.
void TestCliTool::numberedSearch() {
    QFETCH(QString, engine);
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    testing::addWorkedExample(db);
    Cli cli(db.folder());
    // With --stats on both runs, their standard error can be compared at the end to show that
    // numbering costs no further statement.
    const Run plain = cli(QStringList{QStringLiteral("search"), QStringLiteral("--stats")} + args);
    const Run numbered = cli(QStringList{QStringLiteral("search"), QStringLiteral("--stats"),
                                         QStringLiteral("--numbered")} +
                             args);
    QCOMPARE(numbered.exitCode, 0);
    QCOMPARE(lines(numbered.out), expected);
    QStringList unnumbered = expected;
    // The plain output is derived from the numbered one, "[2] 2 stamps ..." becoming "2 stamps
    // ...". Only a number at the start of a line is removed, so trace lines and "(need more
    // stamps)" stay as they are.
    unnumbered.replaceInStrings(QRegularExpression(QStringLiteral("^\\[\\d+\\] ")), QString());
    QCOMPARE(lines(plain.out), unnumbered);
    // The same statements run either way.
    QCOMPARE(numbered.err, plain.err);
}

void TestCliTool::useTakesTheNumberShown() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    testing::addWorkedExample(db);
    // The added $0.10 kind gives the search for $0.70 more ways to pay.
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.10"), 3);
    Cli cli(db.folder());
    const QStringList shown = lines(
        cli({QStringLiteral("search"), QStringLiteral("--numbered"), QStringLiteral("0.70")}).out);
    // With a single line, the loop would only try what `use` could have taken without looking at
    // the number.
    QVERIFY2(shown.size() >= 2, qPrintable(shown.join(u'\n')));
    // Counts down from the last line, so numbers above 1 are tried before the one that might be
    // right by default.
    for (int n = shown.size(); n >= 1; --n) {
        const QString prefix = QStringLiteral("[%1] ").arg(n);
        const QString line = shown.value(n - 1);
        QVERIFY2(line.startsWith(prefix), qPrintable(line));
        // Each line shown is the one use takes by its number (the dry run
        // leaves the stock for the next).
        const Run used =
            cli({QStringLiteral("use"), QStringLiteral("--dry-run"), QStringLiteral("--line"),
                 QString::number(n), QStringLiteral("0.70")});
        QCOMPARE(used.exitCode, 0);
        // Only the first line of the dry run is compared, as the counts on hand follow it. The
        // "[n] " is cut off the search's line, and what remains must be the same text to the
        // letter.
        QCOMPARE(lines(used.out).value(0), QStringLiteral("Would use ") + line.mid(prefix.size()));
    }
}

void TestCliTool::overpayingLineAsksAtATerminal_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("uses");
    const QStringList overpaying = {"use", "--line", "1", "1.00"};
    for (const QString& e : testing::engines()) {
        // Adds a row named after engine and case with the engine filled in already; the caller
        // streams the remaining columns into what it returns.
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(e), name) << e;
        };
        row("yes") << overpaying << QByteArray("y\n") << true << true;
        row("YES") << overpaying << QByteArray("YES\n") << true << true;
        row("no") << overpaying << QByteArray("n\n") << true << false;
        // Enter alone counts as no, as the capital N in "[y/N]" promises.
        row("just Enter") << overpaying << QByteArray("\n") << true << false;
        // The byte a terminal sends for Ctrl-D. At the start of a line the terminal turns it into
        // the end of input, so the tool reads no answer at all, and that too means no.
        row("the end of input") << overpaying << QByteArray("\x04") << true << false;
        // With --yes the overpaying line is used without the question. Nothing is typed, so a tool
        // that asked all the same would sit waiting until the time is up.
        row("--yes") << overpaying + QStringList{"--yes"} << QByteArray() << false << true;
        row("a line that pays exactly")
            << QStringList{"use", "--line", "2", "1.00"} << QByteArray() << false << true;
        // The line use takes without --line is the search's own best.
        row("the selected line") << QStringList{"use", "1.00"} << QByteArray() << false << true;
    }
}

void TestCliTool::overpayingLineAsksAtATerminal() {
    QFETCH(QString, engine);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, answer);
    QFETCH(bool, asks);
    QFETCH(bool, uses);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    testing::addWorkedExample(db);
    // The stock before the tool runs; the comparison at the end shows whether stamps really left
    // it, whatever was printed.
    const QStringList before = db.onHand();
    Cli cli(db.folder());
    const Run r = onTerminal(cli, args, answer);
    // $1.35 - $1.00 = $0.35 is the amount the question calls more.
    const QString question =
        QStringLiteral("Line 1 pays $1.35 for $1.00, $0.35 more. Use 2 Canada stamps, not "
                       "deductible, totalling $1.35: 1 x $0.85, 1 x $0.50? [y/N] ");
    QCOMPARE(r.out.contains(question), asks);
    // A declined use ends with 1, so a script can tell it from a use that was made.
    QCOMPARE(r.exitCode, uses ? 0 : 1);
    // The capital and the final "d" matter: the question says "Use 2 Canada stamps" and the
    // refusal "Nothing was used.", and neither contains "Used ".
    QVERIFY2(r.out.contains(QStringLiteral("Used ")) == uses, qPrintable(r.out));
    if (!uses)
        QVERIFY2(r.out.endsWith(QStringLiteral("ombrix-cli: Nothing was used.\n")),
                 qPrintable(r.out));
    QCOMPARE(db.onHand() == before, !uses);
    if (!asks)
        return;
    // Off a terminal nobody is there to ask: the use goes on as it always has.
    testing::TestDatabase again(engine);
    testing::addWorkedExample(again);
    const Run piped = Cli(again.folder())(args);
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.out, QStringLiteral("Used ") + kLine1 + u'\n');
}

void TestCliTool::dryRunChangesNothing_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("before"); // run for real first
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expected"); // standard output, or the error
    const QString none = QStringLiteral("Dry run: nothing was changed.");
    // The start of each line on the stock, which the rows complete with denomination and counts.
    const QString c = QStringLiteral("Canada, not deductible, ");
    for (const QString& e : testing::engines()) {
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(e), name) << e;
        };
        // Two $0.50 stamps are on hand and the line takes both, hence 0 after.
        row("use") << QStringList() << QStringList{"use", "--dry-run", "1.00"} << 0
                   << QStringList{"Would use " + kLine2, c + "$0.50: 2 on hand, 0 after", none};
        row("use of a line that overpays")
            << QStringList() << QStringList{"use", "--dry-run", "--line", "1", "1.00"} << 0
            << QStringList{"Would use " + kLine1, c + "$0.50: 2 on hand, 1 after",
                           c + "$0.85: 1 on hand, 0 after", none};
        // A database without the table of uses gets none.
        row("use with a note") << QStringList()
                               << QStringList{"use", "--dry-run", "--note", "Invoice 12", "0.25"}
                               << 0
                               << QStringList{"Would use 1 stamp totalling $0.25: 1 x $0.25",
                                              c + "$0.25: 4 on hand, 3 after", none};
        // A refusal is told on standard error and ends with 1; the closing "nothing was changed"
        // line belongs to the dry runs that succeed.
        row("use refused") << QStringList() << QStringList{"use", "--dry-run", "5.00"} << 1
                           << QStringList{"ombrix-cli: Nothing to use: the search for 5.00 lists "
                                          "\"(need more stamps)\""};
        // The use made first empties the $0.50 kind, so the undo would bring it from 0 back to 2.
        row("undo") << QStringList{"use", "1.00"} << QStringList{"undo", "--dry-run"} << 0
                    << QStringList{"Would put back " + kLine2, c + "$0.50: 0 on hand, 2 after",
                                   none};
        row("undo of nothing") << QStringList() << QStringList{"undo", "--dry-run"} << 1
                               << QStringList{"ombrix-cli: Nothing to undo: no stamps have been "
                                              "used yet"};
        // One $0.25 stamp is used first, which leaves 3 of 4 and also gives the warning on undo
        // something to warn of. The file lists $0.25 and $0.10: the first goes from 3 to 10, the
        // second is new, and the $0.50 and $0.85 kinds it leaves out are removed.
        row("import --replace")
            << QStringList{"use", "0.25"} << QStringList{"import", "--replace", "--dry-run", "FILE"}
            << 0
            << QStringList{"Would import 2 rows.",
                           "Undo could no longer put back the uses made before it.",
                           c + "$0.25: 3 on hand, 10 after; the comment \"sheet\" added",
                           c + "$0.50: 2 on hand, removed",
                           c + "$0.85: 1 on hand, removed",
                           c + "$0.10: new, 5 on hand",
                           none};
        // A Forever stamp is listed by its name, as it has no fixed amount in dollars.
        row("import") << QStringList() << QStringList{"import", "--dry-run", "NEW"} << 0
                      << QStringList{"Would import 1 row.",
                                     "USA, deductible, Forever: new, 7 on hand", none};
    }
}

// The work runs as it would, and every table is as it was after it.
void TestCliTool::dryRunChangesNothing() {
    QFETCH(QString, engine);
    QFETCH(QStringList, before);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expected);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    testing::addWorkedExample(db);
    // Both files are written for every row, and only the rows that hold the word FILE or NEW make
    // use of them. The arguments are this row's copy, so changing them does not touch the other
    // rows.
    args.replaceInStrings(QStringLiteral("FILE"),
                          writeFile(db.folder() + QStringLiteral("/replace.csv"),
                                    "Country,Deductible,Denomination,OnHand,TheComment\n"
                                    "Canada,false,0.25,10,sheet\nCanada,false,0.10,5,\n"));
    args.replaceInStrings(
        QStringLiteral("NEW"),
        writeFile(db.folder() + QStringLiteral("/new.csv"),
                  "Country,Deductible,Denomination,OnHand\nUSA,true,Forever,7\n"));
    // This first command is run for real, and the snapshot is taken after it: the dry run has to
    // leave the state it found, not that of the bare example.
    if (!before.isEmpty())
        cli(before);
    const QStringList stored = contents(db);
    // Makes sure the snapshot saw the stock at all, since two empty lists would compare equal
    // below. The name may be in either case because PostgreSQL folds unquoted names to lower case.
    QVERIFY(stored.contains(QStringLiteral("Stamps")) || stored.contains(QStringLiteral("stamps")));
    const Run r = cli(args);
    QCOMPARE(r.exitCode, exitCode);
    // The exit code expected decides which stream is read: the report on standard output, or the
    // refusal on standard error.
    QCOMPARE(lines(exitCode == 0 ? r.out : r.err), expected);
    QCOMPARE(contents(db), stored);
}

void TestCliTool::messagesSayTheWayOut_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("said"); // standard error
    const QByteArray head = "Country,Deductible,Denomination,OnHand\n";
    for (const QString& e : testing::engines()) {
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(e), name) << e;
        };
        row("a kind the stock keeps")
            << QStringList{"import", "FILE"} << head + "Canada,false,0.10,1\nCanada,false,0.50,3\n"
            << QStringList{"ombrix-cli: line 3: Another row already has the same Country, "
                           "Deductible and Denomination",
                           "The stock of Canada, not deductible has a kind of $0.50 already, and "
                           "an import adds kinds: change its count in the grid instead, or give "
                           "--replace to replace the whole stock by the file (export it first, "
                           "edit the count there and import it with --replace)"};
        // Twice in the file: --replace is no way out of that.
        row("a kind the file lists twice")
            << QStringList{"import", "FILE"} << head + "Canada,false,0.10,1\nCanada,false,0.10,3\n"
            << QStringList{"ombrix-cli: line 3: Another row already has the same Country, "
                           "Deductible and Denomination"};
        // The file of a spreadsheet set to a decimal comma: "0,10" is one amount there, but two
        // fields when read with commas. The message names both the separator and the decimal mark.
        row("semicolons")
            << QStringList{"import", "FILE"}
            << QByteArray("Country;Deductible;Denomination;OnHand\nCanada;false;0,10;1\n")
            << QStringList{"ombrix-cli: line 1: the file is separated by semicolons, not commas "
                           "(its header is 'Country;Deductible;Denomination;OnHand'); save it "
                           "again as CSV separated by commas, with . as the decimal mark"};
        // No postcard price is shipped from 2025-07-13 to 2026-07-11.
        row("a rate stamp whose rate is not shipped")
            << QStringList{"search", "--country", "USA", "--on", "2026-01-01", "1.00"}
            << head + "USA,false,Postcard,10\n"
            << QStringList{"ombrix-cli: no rate is known for the Postcard stamp of USA on "
                           "2026-01-01; 'ombrix-cli rates import FILE' adds its rate, FILE "
                           "holding the header line of 'rates export' and a row such as "
                           "USA,postcard,1 oz,,PRICE,FROM,,SOURCE"};
        row("a rate stamp on a day before its rates")
            << QStringList{"search", "--on", "2019-01-01", "2.00"} << head + "Canada,false,P,10\n"
            << QStringList{"ombrix-cli: no rate is known for the P stamp of Canada on "
                           "2019-01-01; 'ombrix-cli rates import FILE' adds its rate, FILE "
                           "holding the header line of 'rates export' and a row such as "
                           "Canada,domestic-letter-booklet,30 g,,PRICE,FROM,,SOURCE"};
    }
}

void TestCliTool::messagesSayTheWayOut() {
    QFETCH(QString, engine);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, said);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    testing::addWorkedExample(db);
    Cli cli(db.folder());
    const QString path = writeFile(db.folder() + QStringLiteral("/in.csv"), file);
    // For a search the file is stock that must be there first, so it is imported and that must
    // succeed. For an import the file is the thing refused, and the command under test reads it.
    if (args[0] != u"import")
        QCOMPARE(cli({QStringLiteral("import"), path}).exitCode, 0);
    // Taken after the preparing import, so that only what the refused command does is compared.
    const QStringList stored = contents(db);
    args.replaceInStrings(QStringLiteral("FILE"), path);
    const Run r = cli(args);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(lines(r.err), said);
    QCOMPARE(contents(db), stored);
}

void TestCliTool::suggestionFitsOnALetter_data() {
    // A kind may have 0 on hand: it is still kept, so the suggestion may propose buying it.
    QTest::addColumn<QStringList>("kinds"); // denomination:on hand
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("suggestion");
    // $0.05 is below the smallest kind, so no number of stamps can pay it exactly.
    QTest::newRow("below the smallest")
        << QStringList{"0.25:4", "0.50:2", "0.85:1"} << "0.05"
        << "No stamps of the kinds kept pay $0.05 exactly (tried $0.25, $0.50, $0.85): a smaller "
           "denomination is needed";
    // One $0.10 stamp leaves $0.05 over and two overpay, while $0.25 is too much by itself.
    QTest::newRow("between the kinds")
        << QStringList{"0.10:0", "0.25:0"} << "0.15"
        << "No stamps of the kinds kept pay $0.15 exactly (tried $0.10, $0.25): a smaller "
           "denomination is needed";
    // Eleven 1-cent stamps would pay it; no letter carries them.
    QTest::newRow("more than a letter carries")
        << QStringList{"0.01:5"} << "0.11"
        << "No stamps of the kinds kept pay $0.11 exactly with at most 10 stamps, as many as a "
           "letter carries (tried $0.01): a larger denomination is needed";
    // One 10-cent stamp bought and ten on hand would pay it, on no letter.
    QTest::newRow("bought to fit on a letter")
        << QStringList{"0.01:15", "0.10:0"} << "0.20"
        << "Buy 2 x $0.10 ($0.20) to pay $0.20 exactly: 2 x $0.10";
    // Five bought make $0.25, and the five 1-cent stamps on hand make up the $0.30 with ten
    // stamps, just at the limit. Four bought would leave $0.10 to pay with five 1-cent stamps.
    QTest::newRow("as many as a letter carries")
        << QStringList{"0.01:5", "0.05:0"} << "0.30"
        << "Buy 5 x $0.05 ($0.25) to pay $0.30 exactly: 5 x $0.05, 5 x $0.01";
}

void TestCliTool::suggestionFitsOnALetter() {
    QFETCH(QStringList, kinds);
    QFETCH(QString, amount);
    QFETCH(QString, suggestion);
    testing::TestDatabase db;
    // "0.25:4" is split at the colon into the denomination and the count.
    for (const QString& kind : kinds)
        db.addStamp(QStringLiteral("Canada"), false, kind.section(u':', 0, 0),
                    kind.section(u':', 1).toInt());
    Cli cli(db.folder());
    // The same search without --suggest gives the text that the other run must begin with.
    const Run plain = cli({QStringLiteral("search"), amount});
    const Run suggested = cli({QStringLiteral("search"), QStringLiteral("--suggest"), amount});
    QCOMPARE(suggested.exitCode, 0);
    // The suggestion is one more line at the end; the lines of the search stay as they are without
    // the option.
    QCOMPARE(suggested.out, plain.out + (suggestion.isEmpty() ? QString() : suggestion + u'\n'));
    for (const QString& line : lines(suggested.out)) {
        // No line proposes more than 10 stamps.
        const QString pays = line.section(u':', 1);
        // Counts the stamps after the colon: "5 x $0.05, 5 x $0.01" has the parts "5 x $0.05" and
        // "5 x $0.01", and the first words add up to 10.
        int stamps = 0;
        for (const QString& part : pays.split(u',', Qt::SkipEmptyParts))
            stamps += part.trimmed().section(u' ', 0, 0).toInt();
        // The limit is checked on the lines that begin with "Buy "; for other lines the sum has no
        // meaning.
        QVERIFY2(!line.startsWith(u"Buy ") || stamps <= 10, qPrintable(line));
    }
}

void TestCliTool::history_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");
    // The fields are separated by two spaces: time, class, amount asked, stamps used, and then
    // "undone" or the note where there is one.
    const QString july = QStringLiteral("2026-07-01 14:30:00  Canada, not deductible  $1.00  2 "
                                        "stamps totalling $1.00: 2 x $0.50  undone");
    const QString january = QStringLiteral("2026-01-10 09:15:00  USA, deductible  $0.70  1 stamp "
                                           "totalling $0.73: 1 x $0.73  Tax, 2026");
    const QString march = QStringLiteral("2025-03-05 11:00:00  Canada, not deductible  $0.25  1 "
                                         "stamp totalling $0.25: 1 x $0.25");
    for (const QString& e : testing::engines()) {
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(e), name) << e;
        };
        // Newest first, and a use that was undone stays in the list with its mark.
        row("every use") << QStringList{} << QStringList{july, january, march};
        row("a year") << QStringList{"--year", "2026"} << QStringList{july, january};
        // The country and --deductible together make the class, so both are needed to find the
        // January use.
        row("a class") << QStringList{"--country", "USA", "--deductible"} << QStringList{january};
        // Naming a country without --deductible means its stamps that are not deductible; the USA
        // use of the same year drops out.
        row("Canada by default") << QStringList{"--year", "2026", "--country", "Canada"}
                                 << QStringList{july};
        // --deductible alone means Canada's deductible stamps, as Canada is the country when none
        // is given.
        row("no use of the class")
            << QStringList{"--deductible"}
            << QStringList{"No stamps of Canada, deductible have been used."};
        // No class was asked for, so the message names the year alone.
        row("no use in the year") << QStringList{"--year", "2024"}
                                  << QStringList{"No stamps were used in 2024."};
        // The USA use was deductible and made in 2026, so neither the year nor the class fits. The
        // message repeats the whole filter.
        row("none of the class in the year")
            << QStringList{"--year", "2025", "--country", "USA"}
            << QStringList{"No stamps of USA, not deductible were used in 2025."};
    }
}

// Filtered as the History window filters; into a pipe, the lines as ever.
void TestCliTool::history() {
    QFETCH(QString, engine);
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addHistory(db);
    const Run r = Cli(db.folder())(QStringList{QStringLiteral("history")} + args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(lines(r.out), expected);
    // An empty result is an answer and no error: its message is on standard output, and standard
    // error stays empty for the rows without uses too.
    QCOMPARE(r.err, QString());
}

void TestCliTool::historyOnATerminalAndAsCsv() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addHistory(db);
    Cli cli(db.folder());
    // On a terminal the columns line up under their headings, amounts on the right.
    const Run table = onTerminal(cli, {QStringLiteral("history")}, QByteArray());
    QCOMPARE(table.exitCode, 0);
    // Columns are padded to their widest entry, here the $1.00 line under Stamps. The last row has
    // no note and ends without trailing spaces.
    QCOMPARE(lines(table.out),
             QStringList(
                 {"Used                 Class                   Amount  Stamps                  "
                  "             Note",
                  "2026-07-01 14:30:00  Canada, not deductible   $1.00  2 stamps totalling $1.00: "
                  "2 x $0.50             undone",
                  "2026-01-10 09:15:00  USA, deductible          $0.70  1 stamp totalling $0.73: "
                  "1 x $0.73   Tax, 2026",
                  "2025-03-05 11:00:00  Canada, not deductible   $0.25  1 stamp totalling $0.25: "
                  "1 x $0.25"}));
    // As CSV, what the History window exports for the same filter.
    chooser::LedgerFilter year;
    // The other fields keep their defaults, so this filter matches `--year 2026` with no class
    // given.
    year.year = 2026;
    const QString all = chooser::historyCsv(chooser::useLedger(db.admin()));
    const QString of2026 =
        chooser::historyCsv(chooser::filtered(chooser::useLedger(db.admin()), year));
    // Makes sure the export compared below holds a note with a comma, which has to stand in quotes
    // to remain one field.
    QVERIFY(all.contains(QStringLiteral("\"Tax, 2026\"")));
    const Run csv = cli({QStringLiteral("history"), QStringLiteral("--csv")});
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csv.out, all);
    const QString file = db.folder() + QStringLiteral("/uses.csv");
    // The name after --csv is where the export goes; without it, as in the run before, the CSV
    // goes to standard output.
    const QStringList toFile = {QStringLiteral("history"), QStringLiteral("--year"),
                                QStringLiteral("2026"), QStringLiteral("--csv"), file};
    QCOMPARE(cli(toFile).exitCode, 0);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()), of2026);
    written.close();
    // A file there already is replaced only with --force.
    testing::replacedOnlyWithForce(cli, toFile, file, of2026);
    // A failed check inside the helper only leaves the helper, so this test has to stop by itself.
    if (QTest::currentTestFailed())
        return;
    // A file goes with --csv only.
    const Run stray = cli({QStringLiteral("history"), file});
    // 2 stands for a command given wrongly, unlike the 1 of a command that was understood and
    // refused.
    QCOMPARE(stray.exitCode, 2);
}

// A comment or a note is the household's text: on a terminal its escape
// sequences are shown, never run, in a dry run as in the history's table.
void TestCliTool::terminalShowsControlCharacters() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    testing::addWorkedExample(db);
    Cli cli(db.folder());
    // The comment holds a real escape byte, the start of the sequence that turns text red.
    const QString file = writeFile(db.folder() + QStringLiteral("/red.csv"),
                                   "Country,Deductible,Denomination,OnHand,TheComment\n"
                                   "Canada,false,0.10,5,\x1b[31mred\n");
    const Run dry = onTerminal(cli, {QStringLiteral("import"), QStringLiteral("--dry-run"), file},
                               QByteArray());
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(dry.out.contains(QStringLiteral(
                 "Canada, not deductible, $0.10: new, 5 on hand, the comment \"\\x1b[31mred\"")),
             qPrintable(dry.out));
    // Looks for the escape byte in all that was printed, so no other part of the output may
    // contain one either.
    QVERIFY(!dry.out.contains(QChar(0x1b)));
    // This use is real, since the history can only show a note that was stored. Its sequence would
    // clear the screen if it were run.
    QCOMPARE(cli({QStringLiteral("use"), QStringLiteral("--note"), QStringLiteral("\x1b[2Jgone"),
                  QStringLiteral("0.25")})
                 .exitCode,
             0);
    const Run table = onTerminal(cli, {QStringLiteral("history")}, QByteArray());
    QCOMPARE(table.exitCode, 0);
    QVERIFY2(table.out.contains(QStringLiteral("\\x1b[2Jgone")), qPrintable(table.out));
    QVERIFY(!table.out.contains(QChar(0x1b)));
}

void TestCliTool::helpNamesTheNewOptions_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("search") << "search" << QStringList{"--numbered"};
    QTest::newRow("use") << "use" << QStringList{"--yes", "--dry-run"};
    QTest::newRow("undo") << "undo" << QStringList{"--dry-run"};
    QTest::newRow("import") << "import" << QStringList{"--dry-run"};
    QTest::newRow("history") << "history"
                             << QStringList{"--year", "--country", "--deductible", "--csv"};
}

void TestCliTool::helpNamesTheNewOptions() {
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    // An empty home is enough, as the help is printed without a database.
    QTemporaryDir home;
    const Run help = Cli(home.path())({command, QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // The readme's path is set when the test is built, so the test does not depend on the folder
    // it is started in.
    QFile readme(QStringLiteral(OMBRIX_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The tool's summary of every command, in its own section of the manual.
    const qsizetype summary = text.indexOf(QStringLiteral("## The command-line tool"));
    QVERIFY(summary >= 0);
    // Searches from the section's heading on, so a mention of the command earlier in the readme is
    // not taken for the summary. The space after the command keeps a longer name with the same
    // start from matching.
    const qsizetype list = text.indexOf(QStringLiteral("ombrix-cli ") + command + u' ', summary);
    QVERIFY(list >= 0);
    for (const QString& option : options) {
        QVERIFY2(help.out.contains(option), qPrintable(help.out));
        // Only the rest of that one line is searched: an option that the readme names further down
        // does not count.
        QVERIFY2(text.mid(list, text.indexOf(u'\n', list) - list).contains(option),
                 qPrintable(command + u' ' + option));
    }
}

void TestCliTool::manualAgreesWithHelp_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << QStringLiteral(OMBRIX_CLI_MANUAL) << "C.UTF-8";
    QTest::newRow("French") << QStringLiteral(OMBRIX_CLI_MANUAL_FR) << "fr_CA.UTF-8";
}

// The page the package installs, as the build made it, lists the commands of
// --help in their order, and each with the options and the text of its own
// COMMAND --help.
void TestCliTool::manualAgreesWithHelp() {
    QFETCH(QString, page);
    QFETCH(QString, locale);
    QTemporaryDir home;
    const Cli cli(home.path());
    const QList<ManualForm> forms = manualForms(page);
    QVERIFY2(!forms.isEmpty(), qPrintable(page));
    // Help and page are read in the same language, since their texts are compared and not only
    // their options.
    const QString usage = helpIn(cli, {QStringLiteral("--help")}, locale);
    QVERIFY(!usage.isEmpty());
    QStringList helpCommands, manualCommands;
    // A command stands after exactly two spaces. Lines indented further and lines that begin with
    // an option do not match.
    static const QRegularExpression form(QStringLiteral("^  ([a-z][a-z-]*)( |$)"));
    for (const QString& line : lines(usage))
        if (const auto match = form.match(line); match.hasMatch())
            helpCommands << match.captured(1);
    // A command with several forms, such as the `rates` ones, is listed once for each. Keeping the
    // first of each leaves the order of the commands to compare.
    helpCommands.removeDuplicates();
    QMap<QString, QString> manualText;
    for (const ManualForm& f : forms) {
        // The first word names the command: "rates list" belongs to `rates`, whose --help covers
        // all its forms.
        const QString command = f.words.section(u' ', 0, 0);
        manualCommands << command;
        // The forms of one command are gathered into one text, to be held against the one help
        // they share.
        manualText[command] += f.synopsis + u'\n' + f.text.join(u'\n') + u'\n';
    }
    manualCommands.removeDuplicates();
    // Compared as lists, so a command that is missing, added or moved on either side fails here.
    QCOMPARE(manualCommands, helpCommands);
    for (const QString& command : std::as_const(helpCommands)) {
        const QString help = helpIn(cli, {command, QStringLiteral("--help")}, locale);
        QVERIFY2(!help.isEmpty(), qPrintable(command));
        // Compares in both directions: an option that only the page names fails just as one that
        // only the help names. The check of the lines below goes from the page to the help only.
        QCOMPARE(optionsIn(manualText[command]), optionsIn(help));
        // Every synopsis and every line of text, as the help has them.
        for (const QString& line : lines(manualText[command]))
            QVERIFY2(collapsed(help).contains(collapsed(line)),
                     qPrintable(command + QStringLiteral(": ") + line));
    }
    // The general --help has to show each form's synopsis as well, not only the command's own
    // help.
    for (const ManualForm& f : forms)
        QVERIFY2(collapsed(usage).contains(collapsed(f.words + u' ' + f.synopsis)),
                 qPrintable(f.words + u' ' + f.synopsis));
}

// Every option a synopsis of the page names, and every older name it lists,
// is one its command takes.
void TestCliTool::manualOptionsAreTaken() {
    QTemporaryDir home;
    const Cli cli(home.path());
    const QList<ManualForm> forms = manualForms(QStringLiteral(OMBRIX_CLI_MANUAL));
    QVERIFY(!forms.isEmpty());
    for (const ManualForm& f : forms) {
        // Keeps the lines of the form's text that speak of an older name, so options merely
        // mentioned elsewhere in the text are not tried. The words looked for are English, and so
        // is the page read here.
        const QStringList older = f.text.filter(QStringLiteral("older name"));
        for (const QString& option : optionsIn(f.synopsis + u' ' + older.join(u' '))) {
            // The option is given alone, without its value or the command's other arguments, so
            // the run may well fail. Only the complaint that the option is unknown counts.
            const Run r = cli(f.words.split(u' ') + QStringList{option});
            QVERIFY2(!r.err.contains(QStringLiteral("unknown option")),
                     qPrintable(f.words + u' ' + option + QStringLiteral(": ") + r.err));
        }
    }
}

void TestCliTool::olderNamesAreTaken_data() {
    QTest::addColumn<QStringList>("setUp");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("older");
    // Commands that need a stock run `init --sample` first; the rows that try `init` itself start
    // from an empty home.
    const QStringList none, sample{"init", "--sample"};
    QTest::newRow("init --sqlite, once --database")
        << none << QStringList{"init", "--sqlite", "%HOME%/stock.sqlite", "--sample"}
        << QStringList{"init", "--database", "%HOME%/stock.sqlite", "--sample"};
    QTest::newRow("postage --country, once --from")
        << sample << QStringList{"postage", "--country", "USA", "--to", "Canada", "--weight", "1oz"}
        << QStringList{"postage", "--from", "USA", "--to", "Canada", "--weight", "1oz"};
    // The country is given twice, in different case. That must come to the same as giving it once
    // by the older name.
    QTest::newRow("postage --country with --from of another case")
        << sample << QStringList{"postage", "--country", "USA",      "--from", "usa",
                                 "--to",    "France",    "--weight", "20g"}
        << QStringList{"postage", "--from", "USA", "--to", "France", "--weight", "20g"};
    QTest::newRow("init --sqlite with --postgresql")
        << none << QStringList{"init", "--sqlite", "x.sqlite", "--postgresql", "dbname=x"}
        << QStringList{"init", "--database", "x.sqlite", "--postgresql", "dbname=x"};
}

// A script written with an option's older name does what the one of the
// current name does, refusals included.
void TestCliTool::olderNamesAreTaken() {
    QFETCH(QStringList, setUp);
    QFETCH(QStringList, args);
    QFETCH(QStringList, older);
    // Takes the command by value, since the home's path is put into it. Each call gets a home of
    // its own, so the second run does not meet the database the first one made.
    auto run = [&](QStringList command) {
        QTemporaryDir home;
        const Cli cli(home.path());
        // When the preparation fails, the command itself is not run and a result with nothing in
        // it is returned.
        if (!setUp.isEmpty() && cli(setUp).exitCode != 0)
            return Run{};
        command.replaceInStrings(QStringLiteral("%HOME%"), home.path());
        Run r = cli(command);
        // The two homes have different paths, and a message may name them. Putting the placeholder
        // back lets the texts be compared.
        r.out.replace(home.path(), QStringLiteral("%HOME%"));
        r.err.replace(home.path(), QStringLiteral("%HOME%"));
        return r;
    };
    const Run current = run(args), old = run(older);
    QVERIFY2(current.exitCode >= 0, qPrintable(current.err));
    QCOMPARE(current.exitCode, old.exitCode);
    QCOMPARE(current.out, old.out);
    QCOMPARE(current.err, old.err);
    // Two runs that print nothing would agree as well; this makes sure there was something to
    // compare.
    QVERIFY(!(current.out + current.err).isEmpty());
}

void TestCliTool::batchLeavingLettersAsksAtATerminal_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("takes");
    // Three letters, two of $1.24 and one of $0.50, which the batch stock can pay.
    const QByteArray paid = "Amount,Count,Note\n1.24,2,Holiday cards\n0.50,1,Invoice\n";
    // The same three and a parcel of $5.00 that the stock cannot pay: the one letter the question
    // speaks of leaving.
    const QByteArray left = paid + "5.00,1,Parcel\n";
    for (const QString& engine : testing::engines()) {
        // The row names are put together as bytes because newRow takes them in that form.
        const QByteArray name = engine.toLatin1();
        QTest::newRow(name + " letters left, no")
            << engine << left << QStringList() << QByteArray("n\n") << true << false;
        QTest::newRow(name + " letters left, yes")
            << engine << left << QStringList() << QByteArray("y\n") << true << true;
        QTest::newRow(name + " letters left, --yes")
            << engine << left << QStringList{"--yes"} << QByteArray() << false << true;
        // With no letter left over there is nothing to confirm, so the batch goes on without
        // asking even at a terminal.
        QTest::newRow(name + " every letter paid")
            << engine << paid << QStringList() << QByteArray() << false << true;
    }
}

void TestCliTool::batchLeavingLettersAsksAtATerminal() {
    QFETCH(QString, engine);
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, answer);
    QFETCH(bool, asks);
    QFETCH(bool, takes);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    testing::addBatchStock(db);
    const QString file = testing::writeBatch(db, csv);
    // Read before the run, for the rows that decline: their stock must come out the same.
    const QStringList before = db.onHand();
    const Run r = onTerminal(Cli(db.folder()), QStringList{"batch", file} + options, answer);
    // 2 + 1 = 3 letters are paid and 1 is left; the count of a row in the file goes into these
    // numbers, not the number of rows.
    QCOMPARE(r.out.contains(QStringLiteral("Take the stamps of the 3 letters paid off the stock, "
                                           "and leave 1 letter? [y/N] ")),
             asks);
    QCOMPARE(r.exitCode, takes ? 0 : 1);
    // One expected stock serves all the rows that take stamps, with the parcel and without it,
    // since a letter that is left takes none.
    QCOMPARE(db.onHand(), takes ? testing::kBatchTaken : before);
    if (!takes)
        QVERIFY2(r.out.endsWith(QStringLiteral("ombrix-cli: Nothing was taken.\n")),
                 qPrintable(r.out));
}

// A main without a graphical interface, so the tests also run where there is no display.
QTEST_GUILESS_MAIN(TestCliTool)
#include "tst_cli_tool.moc"
