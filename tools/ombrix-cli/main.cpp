// ombrix-cli: sets up and maintains the stamp database and runs the postage
// search headless, with the same lines the window shows.
#include "aliases.h"
#include "batch_command.h"
#include "confirm.h"
#include "connection.h"
#include "decimal_text.h"
#include "dry_run.h"
#include "engine.h"
#include "error.h"
#include "format.h"
#include "history_table.h"
#include "inventory.h"
#include "ledger.h"
#include "numbered_lines.h"
#include "outside_text.h"
#include "pluralize.h"
#include "postage_search.h"
#include "purchase_suggestion.h"
#include "query.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "report_pdf.h"
#include "search_output.h"
#include "shopping_list.h"
#include "stamp_store.h"
#include "stamp_use.h"
#include "stock_levels.h"
#include "translations.h"
#include "whole_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>

#include <unistd.h>

namespace {

namespace AliasConfig = platform::AliasConfig;
using platform::AliasDefinition;

// A command line that cannot be carried out as written: exit code 2. Not a
// platform::Error, which is work that failed (exit code 1).
struct UsageError {
    QString message;
};

void err(const QString& text) {
    std::fflush(stdout);
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// The errno of the first write to standard output that failed, 0 while none
// has: what a command prints is checked as a file it writes is.
int g_outError = 0;

bool writeOut(const char* data, std::size_t size) {
    errno = 0;
    if (std::fwrite(data, 1, size, stdout) == size)
        return true;
    if (g_outError == 0)
        g_outError = errno != 0 ? errno : EIO;
    return false;
}
void out(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    writeOut(bytes.constData(), std::size_t(bytes.size()));
}
QString outputFailure() {
    return QCoreApplication::translate("ombrix-cli", "cannot write the standard output: %1")
        .arg(QString::fromLocal8Bit(std::strerror(g_outError)));
}
// A command's exit code once what it printed has reached standard output;
// a reader that went away (a closed pipe) wanted no more and is no failure.
int withOutputWritten(int code) {
    errno = 0;
    if (std::fflush(stdout) != 0 && g_outError == 0)
        g_outError = errno != 0 ? errno : EIO;
    if (g_outError == 0 || g_outError == EPIPE)
        return code;
    err(QCoreApplication::translate("ombrix-cli", "ombrix-cli: %1\n").arg(outputFailure()));
    return 1;
}

// Standard output as a device, for what streams a file's content.
class StandardOutput : public QIODevice {
public:
    StandardOutput() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (writeOut(data, std::size_t(len)))
            return len;
        setErrorString(QString::fromLocal8Bit(std::strerror(g_outError)));
        return -1;
    }
};

// Whether standard output is a terminal: control characters in notes and
// comments are shown there as \x1b, never sent raw.
bool toTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

const char* kUsage = QT_TRANSLATE_NOOP(
    "ombrix-cli",
    "Usage: ombrix-cli COMMAND [OPTIONS]\n"
    "\n"
    "Sets up and maintains the stamp database of the Ombrix stamp chooser and\n"
    "runs its postage search without the window.\n"
    "\n"
    "'ombrix-cli COMMAND --help' prints the usage of that command alone, and\n"
    "'ombrix-cli --version' the version of the tool.\n"
    "\n"
    "Commands:\n"
    "  init [--alias NAME] [--database FILE] [--sample] [--force | --if-missing]\n"
    "      Create a SQLite database with the table Stamps and define the alias\n"
    "      (default alias Household, default file in the user's data folder).\n"
    "      --sample fills in a small Canadian and US stock; --force replaces an\n"
    "      existing stamp database (never another file or another program's\n"
    "      database) and alias definition; --if-missing does\n"
    "      nothing when the alias is defined already (by the user or the system),\n"
    "      and names the database file again when only the alias is missing.\n"
    "  init --postgresql CONNINFO [--alias NAME] [--sample] [--force]\n"
    "      Create the table Stamps in an existing PostgreSQL database and define\n"
    "      the alias. CONNINFO is libpq's: \"host=H port=P dbname=D user=U\",\n"
    "      \"service=S\" or a postgresql:// URI, never with a password (libpq reads\n"
    "      that from ~/.pgpass, a service file or PGPASSWORD). --force replaces\n"
    "      the alias definition; a table Stamps that exists is never replaced.\n"
    "  alias NAME --sqlite FILE | --postgresql CONNINFO\n"
    "      Define or replace the alias NAME without creating anything.\n"
    "  import FILE.csv [--alias NAME] [--replace] [--dry-run]\n"
    "      Add the rows of a CSV file (header naming columns among Country,\n"
    "      Deductible, Denomination, OnHand, TheComment) in one transaction;\n"
    "      --replace deletes every existing row first. A Denomination of P (Canada)\n"
    "      or Forever, Global Forever, Postcard, Additional Ounce, Two Ounce, Three\n"
    "      Ounce (USA) is a rate stamp, worth the rate in force on the day it is\n"
    "      used. --dry-run shows what the import would change, and changes nothing.\n"
    "  export [--alias NAME] [FILE.csv [--force]]\n"
    "      Write the whole table as CSV, to the file or to standard output;\n"
    "      an existing file is replaced only with --force.\n"
    "  search [--alias NAME] [--country TEXT] [--deductible] [--verbose] [--stats]\n"
    "         [--on YYYY-MM-DD] [--suggest] [--numbered] AMOUNT\n"
    "      Run the postage search for AMOUNT dollars (0.01 to 100) on the\n"
    "      class given (default Canada, not deductible) and print its lines,\n"
    "      rate stamps at their value on the day (default today).\n"
    "      --stats adds to standard error how many times each statement ran, and\n"
    "      the rows and statements of the copy of the class the search ran on.\n"
    "      --suggest adds, when the stock pays only by overpaying or not at\n"
    "      all, a line with the fewest stamps of the class's kinds to buy that\n"
    "      with the stock on hand pay AMOUNT exactly, on one letter (at most 10\n"
    "      stamps).\n"
    "      --numbered puts before each combination listed its number, [1], [2]...,\n"
    "      as use --line N counts them.\n"
    "  search [--alias NAME] [--country TEXT] [--deductible] [--verbose] [--stats]\n"
    "         [--suggest] [--numbered] --to COUNTRY --weight WEIGHT [--oversize]\n"
    "         [--on YYYY-MM-DD]\n"
    "      The same for the postage of a letter posted in the class's country,\n"
    "      as postage gives it; its first line names the rates it used.\n"
    "  check [--alias NAME]\n"
    "      List what breaks the inventory's rules; exit code 1 when anything is found.\n"
    "  use [--alias NAME] [--country TEXT] [--deductible] [--line N] [--note TEXT]\n"
    "      [--yes] [--dry-run] [--on YYYY-MM-DD] AMOUNT\n"
    "      Run the quiet search for AMOUNT as search does and take the stamps of\n"
    "      its selected line (the last), or of the N-th line listed (from 1), off\n"
    "      the stock in one transaction; exit code 1 when there is nothing to use\n"
    "      or a kind no longer has enough on hand (then nothing changes).\n"
    "      --note keeps the use's purpose or recipient with it.\n"
    "      At a terminal, --line N of a line worth more than AMOUNT asks first;\n"
    "      --yes takes it without asking. --dry-run shows what the use would\n"
    "      change, and changes nothing.\n"
    "  use [--alias NAME] [--country TEXT] [--deductible] [--line N] [--note TEXT]\n"
    "      [--yes] [--dry-run] --to COUNTRY --weight WEIGHT [--oversize]\n"
    "      [--on YYYY-MM-DD]\n"
    "      The same for the postage of a letter, as search takes it.\n"
    "  undo [--alias NAME] [--dry-run]\n"
    "      Put back the stamps of the latest use not yet undone; --dry-run shows\n"
    "      what that would change, and changes nothing.\n"
    "  history [--alias NAME] [--year YEAR] [--country TEXT] [--deductible]\n"
    "          [--csv [FILE [--force]]]\n"
    "      One line per use, newest first: local date and time, class, amount,\n"
    "      the line, its note, and \"undone\" where it was undone; on a terminal\n"
    "      as a table whose columns line up. --year keeps the uses of a year, and\n"
    "      --country with --deductible those of a class (Canada when --country\n"
    "      is not given), as the History window's filters do. --csv writes them\n"
    "      as CSV, as the History window exports them, to standard output or to\n"
    "      FILE; an existing file is replaced only with --force.\n"
    "  report --year YEAR [--alias NAME] [--country TEXT] [--deductible]\n"
    "         [--csv FILE] [--months-csv FILE] [--pdf FILE] [--force]\n"
    "      The postage one class (default Canada, not deductible) used in the\n"
    "      year, by month, with each use listed and its face value: as text on\n"
    "      standard output, or in the files given: the uses as CSV (a line per\n"
    "      use, with its month), the months' totals as CSV, and a printable\n"
    "      PDF; an existing file is replaced only with --force.\n"
    "  levels [--alias NAME] [--country TEXT] [--deductible]\n"
    "      List the class's kinds with their minimum and wanted counts.\n"
    "  levels [--alias NAME] [--country TEXT] [--deductible] DENOMINATION\n"
    "         --min N --wanted M | --clear\n"
    "      Set the minimum and the wanted count of the class's kind of\n"
    "      DENOMINATION (0.92, say, or a rate stamp's name such as P), or take\n"
    "      them away with --clear.\n"
    "  shopping-list [--alias NAME] [--country TEXT] [--deductible]\n"
    "      Each kind of the class below its minimum: how many to buy to reach\n"
    "      its wanted count and their face value, and how many weeks the kind\n"
    "      lasts at the pace of the class's uses of the last 90 days.\n"
    "  rates list [--alias NAME] [--country TEXT] [--on YYYY-MM-DD] [--sources]\n"
    "      The postage rates in force on the day (default today), of one posting\n"
    "      country (Canada or USA) or of both, as a table of service, band,\n"
    "      price and dates under the day the rates are known on (--sources adds\n"
    "      each row's source), then what the next known change does to the rate\n"
    "      stamps in stock.\n"
    "  rates import FILE [--alias NAME]\n"
    "      Add dated rate rows from a CSV file as rates export writes it, or\n"
    "      from the Canadian regulation's official consolidated XML; an open\n"
    "      row of the same band is closed on the day before the new one. A row\n"
    "      refused (by its line) leaves the rates as they were.\n"
    "  rates export [--alias NAME] [FILE.csv [--force]]\n"
    "      Write every rate row as CSV, to the file or to standard output.\n"
    "  postage --to COUNTRY --weight WEIGHT [--from Canada|USA] [--oversize]\n"
    "          [--single-stamp] [--nonmachinable] [--on YYYY-MM-DD] [--alias NAME]\n"
    "      The postage of a letter (an oversize one with --oversize) posted in\n"
    "      Canada (or the country of --from or --country) on the day (default\n"
    "      today) to Canada, USA or any other country, and the rates it takes\n"
    "      with their dates. WEIGHT has its unit: 45g, 30.1 g, 1.5oz.\n"
    "      A letter within Canada takes the booklet, coil or pane rate (the P\n"
    "      stamp's) unless --single-stamp asks for the single stamp's;\n"
    "      --nonmachinable adds the USA's surcharge. search and use take both.\n"
    "  batch FILE.csv [--alias NAME] [--country TEXT] [--deductible] [--at-most N]\n"
    "        [--spend-first] [--yes] [--dry-run]\n"
    "      Pay a batch of letters together from the class's stock (default Canada,\n"
    "      not deductible). FILE.csv has a header and a line per letter, with\n"
    "      columns among To, Weight, Size, Booklet, Nonmachinable (a letter, as\n"
    "      postage takes it), Amount (the postage itself, in place of a letter),\n"
    "      Count (1 to 10,000) and Note. Prints the plan: each line's postage and\n"
    "      the stamps on its letters, the total stamps, overpayment and marked\n"
    "      stamps, and whether it is proven optimal; then takes it off the stock\n"
    "      in one transaction, a use per line with its note, which one undo puts\n"
    "      back whole. The plan pays as many letters as the stock can, with the\n"
    "      least overpayment, then (with --spend-first) the most stamps marked to\n"
    "      be spent first, then the fewest stamps, at most N on a letter (default\n"
    "      the household's cap, or 10). Letters left unpaid are named with what\n"
    "      to buy for them; at a terminal a plan that leaves some asks first\n"
    "      (--yes takes it without asking). --dry-run shows what taking it would\n"
    "      change, and changes nothing.\n"
    "\n"
    "Exit codes: 0 success, 1 the work failed, 2 a wrong command line.\n");

// The usage in the user's language.
QString usage() {
    return QCoreApplication::translate("ombrix-cli", kUsage);
}

// The usage of one command: its forms and their descriptions as the whole
// usage gives them, and the exit codes. Empty for a command there is not.
QString commandUsage(const QString& command) {
    const QStringList all = usage().split(u'\n');
    QString text;
    bool inCommand = false;
    for (const QString& line : all) {
        const bool form = line.startsWith(QStringLiteral("  ")) && !line.startsWith(u"   ");
        if (form)
            inCommand = line.mid(2).section(u' ', 0, 0) == command;
        else if (!line.startsWith(u"   "))
            inCommand = false;
        if (!inCommand)
            continue;
        if (form)
            text +=
                (text.isEmpty() ? QCoreApplication::translate("ombrix-cli", "Usage: ombrix-cli ")
                                : QCoreApplication::translate("ombrix-cli", "   or: ombrix-cli ")) +
                line.mid(2) + u'\n';
        else
            text += line + u'\n';
    }
    if (text.isEmpty())
        return text;
    return text + u'\n' +
           all.filter(QCoreApplication::translate("ombrix-cli", "Exit codes:")).value(0) + u'\n';
}

// Parses a sub-command's options; positional arguments are returned.
QStringList parse(QCommandLineParser& parser, const QStringList& args, int minPositional,
                  int maxPositional) {
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(args))
        throw UsageError{parser.errorText()};
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < minPositional)
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "%1: missing argument").arg(args.value(0))};
    if (positional.size() > maxPositional)
        throw UsageError{QCoreApplication::translate("ombrix-cli", "%1: unexpected argument '%2'")
                             .arg(args.value(0), positional.value(maxPositional))};
    return positional;
}

// The amount and the class as the window's controls give them: the amount
// field's range, and a country button's caption. A value they never give
// would search an empty class or be paid short, so it is a wrong command line.
double searchAmount(const QString& command, const QString& text) {
    // The amount reads as the amount field reads typed text.
    const auto amount = platform::ReadDecimal(text, platform::regionalLocale());
    if (!amount)
        throw UsageError{QCoreApplication::translate("ombrix-cli", "%1: '%2' is not an amount")
                             .arg(command, text)};
    if (!(*amount >= 0.01 && *amount <= 100.0))
        throw UsageError{QCoreApplication::translate(
                             "ombrix-cli", "%1: the amount must be from 0.01 to 100.00, not '%2'")
                             .arg(command, text)};
    return *amount;
}
QString searchCountry(const QString& command, const QString& country) {
    if (country != u"Canada" && country != u"USA")
        throw UsageError{QCoreApplication::translate(
                             "ombrix-cli", "%1: the country must be Canada or USA, not '%2'")
                             .arg(command, country)};
    return country;
}

const QCommandLineOption aliasOption(QStringLiteral("alias"), QStringLiteral("The database alias."),
                                     QStringLiteral("NAME"), QStringLiteral("Household"));
// Shows what use, undo or import would change, and changes nothing.
const QCommandLineOption dryRunOption(QStringLiteral("dry-run"));

QString defaultDatabaseFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ombrix/household.sqlite");
}

// The components' text for an alias that is not defined names neither the
// alias nor a way out; the tool says both in its place.
template <typename Open> void openAlias(const QString& alias, Open open) {
    try {
        open();
    } catch (const platform::Error& e) {
        if (AliasConfig::find(alias))
            throw;
        throw platform::Error(chooser::undefinedAliasText(alias), e.className());
    }
}

void connectAlias(platform::Connection& connection, const QString& alias) {
    chooser::inventory::describeTables(connection);
    connection.AliasName = alias;
    openAlias(alias, [&] { connection.Open(); });
}

// An alias name becomes an INI section name.
void checkAliasName(const QString& command, const QString& aliasName) {
    if (aliasName.trimmed().isEmpty() || aliasName.contains(u'/') || aliasName.contains(u'\\') ||
        aliasName.contains(u'[') || aliasName.contains(u']'))
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "%1: '%2' is not a usable alias name")
                .arg(command, aliasName)};
}

// The alias for an engine's option: text the engine cannot read (a password
// in connection settings, say) is a wrong command line.
AliasDefinition optionAlias(const QString& command, const QCommandLineParser& parser,
                            const QCommandLineOption& option, const QString& aliasName) {
    const platform::Engine* engine = platform::Engine::find(option.names().constFirst());
    Q_ASSERT(engine);
    try {
        return engine->alias(aliasName, parser.value(option));
    } catch (const platform::Error& e) {
        throw UsageError{QStringLiteral("%1: %2").arg(command, e.message())};
    }
}

// Said once, when the alias is defined: the connection itself then goes as
// the alias says.
void warnIfUnprotected(const AliasDefinition& alias) {
    if (const QString warning = platform::Engine::of(alias).warning(alias); !warning.isEmpty())
        err(QCoreApplication::translate("ombrix-cli", "ombrix-cli: warning: %1\n").arg(warning));
}

QString describe(const AliasDefinition& alias) {
    const platform::Engine& engine = platform::Engine::of(alias);
    return engine.keepsFile() ? alias.database : engine.where(alias);
}

// Whether the database file is a database of this program: its table Stamps
// has every column the program reads and writes.
bool isStampDatabase(const QString& path) {
    const AliasDefinition probe = platform::Engine::embedded().alias(QStringLiteral("init"), path);
    try {
        platform::Connection connection(QStringLiteral("probe"));
        connection.readOnly = true;
        connection.OpenDefinition(probe);
        platform::Query columns(QStringLiteral("probe"), &connection,
                                {QStringLiteral("select ID, Country, Deductible, Denomination, "
                                                "OnHand, NUsed, TheComment"),
                                 QStringLiteral("from Stamps"), QStringLiteral("where 1 = 0")});
        columns.Open();
        columns.Close();
        return true;
    } catch (const platform::Error&) {
        return false;
    }
}

const QCommandLineOption postgresqlOption(QStringLiteral("postgresql"), QString(),
                                          QStringLiteral("CONNINFO"));

int initServer(const QCommandLineParser& parser, const QString& aliasName, bool withSample) {
    const AliasDefinition alias =
        optionAlias(QStringLiteral("init"), parser, postgresqlOption, aliasName);
    if (const auto existing = AliasConfig::find(aliasName);
        existing && !parser.isSet(QStringLiteral("force")))
        throw platform::Error(
            QCoreApplication::translate(
                "ombrix-cli", "the alias '%1' is already defined; give --force to replace it")
                .arg(aliasName));
    int rows = 0;
    {
        platform::Connection connection(QStringLiteral("init"));
        connection.OpenDefinition(alias);
        // A shared inventory is never replaced from here: that would take
        // every other machine's stamps with it.
        if (connection.tableExists(QStringLiteral("Stamps")))
            throw platform::Error(
                QStringLiteral(
                    "the database already has a table Stamps, which init never replaces; "
                    "'ombrix-cli alias %1 --postgresql CONNINFO' names it as it is")
                    .arg(aliasName));
        chooser::inventory::createSchema(connection);
        if (withSample)
            rows =
                chooser::inventory::importCsv(connection, chooser::inventory::sampleCsv(), false);
    }
    platform::defineAlias(alias);
    warnIfUnprotected(alias);
    out(QCoreApplication::translate(
            "ombrix-cli", "Created the table Stamps%1 in %2.\nThe alias %3 now names it (%4).\n")
            .arg(withSample
                     ? QCoreApplication::translate("ombrix-cli", " with %1 sample stamp kinds")
                           .arg(rows)
                     : QString(),
                 describe(alias), aliasName, AliasConfig::userFile()));
    return 0;
}

int cmdInit(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption database(QStringLiteral("database"), QString(),
                                      QStringLiteral("FILE"));
    const QCommandLineOption sample(QStringLiteral("sample"));
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption ifMissing(QStringLiteral("if-missing"));
    parser.addOptions({aliasOption, database, postgresqlOption, sample, force, ifMissing});
    parse(parser, args, 0, 0);
    const QString aliasName = parser.value(aliasOption);
    checkAliasName(QStringLiteral("init"), aliasName);
    if (parser.isSet(ifMissing)) {
        if (parser.isSet(force))
            throw UsageError{QCoreApplication::translate(
                "ombrix-cli", "init: --force and --if-missing exclude each other")};
        if (AliasConfig::find(aliasName))
            return 0;
    }
    if (parser.isSet(postgresqlOption)) {
        if (parser.isSet(database))
            throw UsageError{QStringLiteral(
                "init: --database names a SQLite file; it does not go with --postgresql")};
        return initServer(parser, aliasName, parser.isSet(sample));
    }
    const QString file =
        QFileInfo(parser.isSet(database) ? parser.value(database) : defaultDatabaseFile())
            .absoluteFilePath();
    // A folder is made only for the default file: any other is the user's
    // own, and a missing one is more likely mistyped than wanted.
    if (const QString folder = QFileInfo(file).absolutePath();
        !QFileInfo(folder).isDir() && folder != QFileInfo(defaultDatabaseFile()).absolutePath())
        throw platform::Error(QCoreApplication::translate(
                                  "ombrix-cli", "%1 cannot be made: the folder %2 does not exist")
                                  .arg(file, folder));
    const bool replace = parser.isSet(force);
    const platform::Engine& engine = platform::Engine::embedded();
    if (parser.isSet(ifMissing) && QFileInfo(file).isFile() && engine.isDatabaseFile(file)) {
        // The alias went (its file deleted, say) but the database is still
        // there: it is named again, its rows kept, instead of the first start
        // failing on a file that init itself once made.
        const AliasDefinition alias = engine.alias(aliasName, file);
        platform::Connection connection(QStringLiteral("init"));
        connection.OpenDefinition(alias);
        if (connection.tableExists(QStringLiteral("Stamps"))) {
            connection.Close();
            platform::defineAlias(alias);
            out(QCoreApplication::translate(
                    "ombrix-cli", "The alias %1 now names the existing database %2 (%3).\n")
                    .arg(aliasName, file, AliasConfig::userFile()));
            return 0;
        }
    }

    if (const auto existing = AliasConfig::find(aliasName); existing && !replace)
        throw platform::Error(
            QCoreApplication::translate(
                "ombrix-cli", "the alias '%1' is already defined; give --force to replace it")
                .arg(aliasName));
    if (QFileInfo::exists(file)) {
        if (!replace)
            throw platform::Error(QCoreApplication::translate(
                                      "ombrix-cli", "%1 already exists; give --force to replace it")
                                      .arg(file));
        if (!engine.isDatabaseFile(file))
            throw platform::Error(QCoreApplication::translate(
                                      "ombrix-cli", "%1 is not a SQLite database; --force replaces "
                                                    "a database file only")
                                      .arg(file));
        // Another program's database is that program's data, not a stock to start again.
        if (!isStampDatabase(file))
            throw platform::Error(QCoreApplication::translate(
                                      "ombrix-cli", "%1 is not a stamp database (it has no table "
                                                    "Stamps with its columns); --force replaces "
                                                    "only a database that init made")
                                      .arg(file));
        for (const QString& suffix : QStringList{QString()} + engine.companionSuffixes())
            if (QFileInfo::exists(file + suffix) && !QFile::remove(file + suffix))
                throw platform::Error(QCoreApplication::translate("ombrix-cli", "cannot remove %1")
                                          .arg(file + suffix));
    }

    const AliasDefinition alias = engine.alias(aliasName, file);
    int rows = 0;
    {
        platform::Connection connection(QStringLiteral("init"));
        connection.OpenDefinition(alias, true);
        chooser::inventory::createSchema(connection);
        if (parser.isSet(sample))
            rows =
                chooser::inventory::importCsv(connection, chooser::inventory::sampleCsv(), false);
    }
    platform::defineAlias(alias);
    out(QCoreApplication::translate(
            "ombrix-cli", "Created %1 with the table Stamps%2.\nThe alias %3 now names it (%4).\n")
            .arg(file,
                 parser.isSet(sample)
                     ? QCoreApplication::translate("ombrix-cli", " and %1 sample stamp kinds")
                           .arg(rows)
                     : QString(),
                 aliasName, AliasConfig::userFile()));
    return 0;
}

int cmdAlias(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QString(), QStringLiteral("FILE"));
    parser.addOptions({sqlite, postgresqlOption});
    const QStringList positional = parse(parser, args, 1, 1);
    const QString aliasName = positional[0];
    checkAliasName(QStringLiteral("alias"), aliasName);
    if (parser.isSet(sqlite) == parser.isSet(postgresqlOption))
        throw UsageError{QCoreApplication::translate(
            "ombrix-cli", "alias: give either --sqlite FILE or --postgresql CONNINFO")};
    const AliasDefinition alias =
        optionAlias(QStringLiteral("alias"), parser,
                    parser.isSet(sqlite) ? sqlite : postgresqlOption, aliasName);
    platform::defineAlias(alias);
    warnIfUnprotected(alias);
    out(QCoreApplication::translate("ombrix-cli", "The alias %1 now names %2 (%3).\n")
            .arg(aliasName, describe(alias), AliasConfig::userFile()));
    return 0;
}

// What a dry run did, and what it would change; a comment among them is the
// household's text, shown on a terminal and never run.
void printDryRun(const QStringList& done, const cli::DryRun& dryRun) {
    const bool terminal = toTerminal();
    for (const QString& line : done + dryRun.report())
        out((terminal ? platform::terminalText(line) : line) + u'\n');
}

int cmdImport(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption replace(QStringLiteral("replace"));
    parser.addOptions({aliasOption, replace, dryRunOption});
    const QStringList positional = parse(parser, args, 1, 1);
    QFile file(positional[0]);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QCoreApplication::translate("ombrix-cli", "cannot read %1: %2")
                                  .arg(positional[0], file.errorString()));
    platform::Connection connection(QStringLiteral("import"));
    connectAlias(connection, parser.value(aliasOption));
    if (parser.isSet(dryRunOption)) {
        const bool endsUndo = parser.isSet(replace) && chooser::latestUse(connection);
        cli::DryRun dryRun(connection);
        const int rows = chooser::inventory::importCsv(connection, file, parser.isSet(replace));
        QStringList said = {
            QCoreApplication::translate("ombrix-cli", "Would import %1.")
                .arg(myutils::CountPhrase(rows, QT_TRANSLATE_N_NOOP("CountPhrase", "%n row(s)"),
                                          QStringLiteral("row")))};
        if (endsUndo)
            said << QCoreApplication::translate(
                "ombrix-cli", "Undo could no longer put back the uses made before it.");
        printDryRun(said, dryRun);
        return 0;
    }
    const int rows = chooser::inventory::importCsv(connection, file, parser.isSet(replace));
    out(QCoreApplication::translate("ombrix-cli", "Imported %1 row%2.\n")
            .arg(rows)
            .arg(rows == 1 ? "" : "s"));
    return 0;
}

// An export keeps a file that is there already unless --force says otherwise.
void refuseToReplace(const QString& path, bool force) {
    if (!force && QFileInfo::exists(path))
        throw platform::Error(QCoreApplication::translate(
                                  "ombrix-cli", "%1 already exists; give --force to replace it")
                                  .arg(path));
}

// Where a command writes a file of its own: whole or not at all, and never
// over a file of the database it reads.
platform::WholeFile::Existing replacing(bool force) {
    return force ? platform::WholeFile::Existing::Replace : platform::WholeFile::Existing::Refuse;
}

int cmdExport(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption force(QStringLiteral("force"));
    parser.addOptions({aliasOption, force});
    const QStringList positional = parse(parser, args, 0, 1);
    const QString path = positional.value(0);
    if (!path.isEmpty())
        refuseToReplace(path, parser.isSet(force));
    platform::Connection connection(QStringLiteral("export"));
    connection.readOnly = true;
    connectAlias(connection, parser.value(aliasOption));
    if (path.isEmpty()) {
        StandardOutput standardOutput;
        try {
            chooser::inventory::exportCsv(connection, standardOutput, toTerminal());
        } catch (const platform::Error&) {
            if (g_outError != 0)
                throw platform::Error(outputFailure());
            throw;
        }
        return 0;
    }
    // A file that is there already is kept unless --force says otherwise,
    // and a replaced one changes only once the whole table is written.
    platform::WholeFile file(path, replacing(parser.isSet(force)), connection.files());
    try {
        chooser::inventory::exportCsv(connection, file.device());
    } catch (const platform::Error&) {
        file.throwIfFailed();
        throw;
    }
    file.commit();
    return 0;
}

int cmdCheck(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions({aliasOption});
    parse(parser, args, 0, 0);
    platform::Connection connection(QStringLiteral("check"));
    connection.readOnly = true;
    connectAlias(connection, parser.value(aliasOption));
    const int problems =
        chooser::inventory::check(connection, [](const QString& p) { out(p + u'\n'); });
    if (problems == 0) {
        out(QCoreApplication::translate("ombrix-cli", "No problems found.\n"));
        return 0;
    }
    return 1;
}

QDate optionDay(const QString& command, const QCommandLineParser& parser,
                const QCommandLineOption& option) {
    if (!parser.isSet(option))
        return QDate::currentDate();
    const QDate day = QDate::fromString(parser.value(option), Qt::ISODate);
    if (!day.isValid())
        throw UsageError{QCoreApplication::translate("ombrix-cli",
                                                     "%1: --on takes a day as YYYY-MM-DD, not '%2'")
                             .arg(command, parser.value(option))};
    return day;
}

// A rate's source as the output shows it: an imported file may have put
// control characters in it, shown escaped on a terminal.
QString shownSource(const chooser::rates::RateRow& row) {
    return toTerminal() ? platform::terminalText(row.source) : row.source;
}

QString rateLine(const chooser::rates::RateRow& row, bool withSource = true) {
    const QString line = chooser::rates::rateWithDays(row);
    return withSource
               ? line + QCoreApplication::translate("ombrix-cli", "; source: ") + shownSource(row)
               : line;
}

// The rows of a country as a table: service, band, price, from, until.
QStringList rateTable(const QList<chooser::rates::RateRow>& rows) {
    const QStringList head{QCoreApplication::translate("ombrix-cli", "Service"),
                           QCoreApplication::translate("ombrix-cli", "Band"),
                           QCoreApplication::translate("ombrix-cli", "Price"),
                           QCoreApplication::translate("ombrix-cli", "From"),
                           QCoreApplication::translate("ombrix-cli", "Until")};
    QList<QStringList> cells{head};
    for (const chooser::rates::RateRow& row : rows)
        cells << QStringList{
            chooser::rates::serviceWords(row.service), chooser::rates::bandWords(row),
            platform::RegionalDollars(row.price.toString(2)), row.from.toString(Qt::ISODate),
            row.until.isNull() ? QCoreApplication::translate("ombrix-cli", "until further notice")
                               : row.until.toString(Qt::ISODate)};
    QList<qsizetype> widths(head.size(), 0);
    for (const QStringList& line : cells)
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    QStringList lines;
    for (const QStringList& line : cells) {
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i)
            text += i + 1 < line.size() ? line[i].leftJustified(widths[i] + 2) : line[i];
        lines << text;
    }
    return lines;
}

// Where a letter is posted: --from, or the class's --country, or Canada.
QString postingOf(const QString& command, const QString& from, const QString& country) {
    if (!from.isEmpty() && !country.isEmpty() &&
        chooser::rates::postingCountry(from) != chooser::rates::postingCountry(country))
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "%1: --from %2 and --country %3 differ")
                .arg(command, from, country)};
    const QString posting = !from.isEmpty()      ? from
                            : !country.isEmpty() ? country
                                                 : QStringLiteral("Canada");
    const auto postingName = chooser::rates::postingCountry(posting);
    if (!postingName)
        throw UsageError{QCoreApplication::translate(
                             "ombrix-cli", "%1: letters are posted in Canada or USA, not '%2'")
                             .arg(command, posting)};
    return *postingName;
}

// A letter as the command line gives it; `command` names the command in a refusal.
chooser::rates::Letter optionLetter(const QString& command, const QCommandLineParser& parser,
                                    const QString& posting) {
    chooser::rates::Letter letter;
    letter.from = posting;
    letter.to = parser.value(QStringLiteral("to")).trimmed();
    if (letter.to.isEmpty())
        throw UsageError{QCoreApplication::translate(
                             "ombrix-cli", "%1: --to names the country the letter goes to")
                             .arg(command)};
    if (const auto known = chooser::rates::postingCountry(letter.to))
        letter.to = *known;
    if (!parser.isSet(QStringLiteral("weight")))
        throw UsageError{QCoreApplication::translate(
                             "ombrix-cli", "%1: --weight gives the letter's weight with its unit, "
                                           "as 45g or 1.5oz")
                             .arg(command)};
    QString why;
    const auto weight = chooser::rates::Weight::parse(parser.value(QStringLiteral("weight")), &why);
    if (!weight)
        throw UsageError{QCoreApplication::translate("ombrix-cli", "%1: --weight %2: %3")
                             .arg(command, parser.value(QStringLiteral("weight")), why)};
    letter.weight = *weight;
    letter.item = parser.isSet(QStringLiteral("oversize")) ? chooser::rates::Item::Oversize
                                                           : chooser::rates::Item::Letter;
    letter.booklet = !parser.isSet(QStringLiteral("single-stamp"));
    letter.nonmachinable = parser.isSet(QStringLiteral("nonmachinable"));
    letter.on = optionDay(command, parser, QCommandLineOption(QStringLiteral("on")));
    return letter;
}

// What search and use take in place of AMOUNT; postage takes --from too.
QList<QCommandLineOption> letterOptions() {
    return {QCommandLineOption(QStringLiteral("to"), QString(), QStringLiteral("COUNTRY")),
            QCommandLineOption(QStringLiteral("weight"), QString(), QStringLiteral("WEIGHT")),
            QCommandLineOption(QStringLiteral("oversize")),
            // Canada's domestic letter at the single stamp's rate, not the
            // booklet, coil or pane rate that a P stamp pays.
            QCommandLineOption(QStringLiteral("single-stamp")),
            QCommandLineOption(QStringLiteral("nonmachinable")),
            QCommandLineOption(QStringLiteral("on"), QString(), QStringLiteral("YYYY-MM-DD"))};
}

// The letter's postage from the household's rates; a letter the rates do not
// price is work that failed, with the operator's limit in its message.
chooser::rates::Postage letterPostage(platform::Connection& connection,
                                      const chooser::rates::Letter& letter,
                                      bool upgradeToStderr = false) {
    chooser::ensureRates(connection);
    if (const QString added = chooser::upgradeShippedRates(connection); !added.isEmpty())
        (upgradeToStderr ? err : out)(added + u'\n');
    chooser::rates::Postage postage = chooser::readRates(connection).postage(letter);
    if (!postage.ok())
        throw platform::Error(postage.error);
    return postage;
}

// The letter and the rates its postage took, on one line.
QString letterLine(const chooser::rates::Letter& letter, const chooser::rates::Postage& postage,
                   const QString& age) {
    QStringList rows;
    for (const chooser::rates::RateRow& row : postage.used)
        rows << rateLine(row, false);
    return QCoreApplication::translate("ombrix-cli",
                                       "Postage %1 for %2 of %3 from %4 to %5 on %6, by %7\n")
               .arg(platform::RegionalNumber(postage.price.toString(2)),
                    letter.item == chooser::rates::Item::Oversize
                        ? QCoreApplication::translate("ombrix-cli", "an oversize letter")
                        : QCoreApplication::translate("ombrix-cli", "a letter"),
                    letter.weight.toString(), letter.from, letter.to,
                    letter.on.toString(Qt::ISODate),
                    rows.join(QCoreApplication::translate("ombrix-cli", " and "))) +
           (age.isEmpty() ? QString() : age + u'\n');
}

// The age of the rates a letter's postage took, as the household reads it.
QString letterAge(platform::Connection& connection, const chooser::rates::Letter& letter) {
    return chooser::ratesAgeText(chooser::readRates(connection), letter.from, QDate::currentDate());
}

// The letter options in place of AMOUNT: true when they are given. --on
// alone goes with AMOUNT too: the day rate stamps are valued on.
bool letterGiven(const QCommandLineParser& parser) {
    for (const QCommandLineOption& option : letterOptions())
        if (option.names().first() != u"on" && parser.isSet(option.names().first()))
            return true;
    return false;
}

// AMOUNT, or the letter options in its place, never both.
QStringList parseAmountOrLetter(QCommandLineParser& parser, const QStringList& args) {
    const QStringList positional = parse(parser, args, 0, 1);
    const bool byLetter = letterGiven(parser);
    if (byLetter && !positional.isEmpty())
        throw UsageError{
            QCoreApplication::translate(
                "ombrix-cli", "%1: give AMOUNT or the letter's --to and --weight, not both")
                .arg(args.value(0))};
    if (!byLetter && positional.isEmpty())
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "%1: missing argument").arg(args.value(0))};
    return positional;
}

int cmdSearch(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption country(QStringLiteral("country"), QString(), QStringLiteral("TEXT"),
                                     QStringLiteral("Canada"));
    const QCommandLineOption deductible(QStringLiteral("deductible"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    const QCommandLineOption stats(QStringLiteral("stats"));
    const QCommandLineOption suggest(QStringLiteral("suggest"));
    const QCommandLineOption numbered(QStringLiteral("numbered"));
    parser.addOptions({aliasOption, country, deductible, verbose, stats, suggest, numbered});
    parser.addOptions(letterOptions());
    const QStringList positional = parseAmountOrLetter(parser, args);
    cli::LineWriter output(STDOUT_FILENO);
    cli::StreamingHost host(output);
    if (!positional.isEmpty())
        host.postage = searchAmount(QStringLiteral("search"), positional[0]);
    host.country = searchCountry(QStringLiteral("search"), parser.value(country));
    host.deductible = parser.isSet(deductible);
    host.verbose = parser.isSet(verbose);
    host.on = optionDay(QStringLiteral("search"), parser, QCommandLineOption(QStringLiteral("on")));
    const std::optional<chooser::rates::Letter> letter =
        positional.isEmpty()
            ? std::optional(optionLetter(QStringLiteral("search"), parser,
                                         postingOf(QStringLiteral("search"), {}, host.country)))
            : std::nullopt;

    chooser::StampStore store(parser.value(aliasOption));
    openAlias(parser.value(aliasOption), [&] { store.Connect(); });
    if (letter) {
        const chooser::rates::Postage postage = letterPostage(store.cnHousehold, *letter, true);
        host.postage = postage.price.toDouble();
        // Before the search's own lines, which go straight to the descriptor.
        out(letterLine(*letter, postage, letterAge(store.cnHousehold, *letter)));
        std::fflush(stdout);
    }
    chooser::SearchOptions::Figures figures;
    chooser::SearchOptions options;
    options.figures = &figures;
    auto printStats = [&] {
        if (parser.isSet(stats))
            err(QStringLiteral("statements: qZeroStampsUsed=%1 qGetSmallestStamp=%2 qSetNUsed=%3 "
                               "qGetTotalsUsed=%4 qGetSolution=%5 qGetClassStock=%6\n")
                    .arg(store.qZeroStampsUsed.runCount())
                    .arg(store.qGetSmallestStamp.runCount())
                    .arg(store.qSetNUsed.runCount())
                    .arg(store.qGetTotalsUsed.runCount())
                    .arg(store.qGetSolution.runCount())
                    .arg(store.qGetClassStock.runCount()));
        // The copy the search runs on is made by statements of its own, none
        // of them counted above.
        if (parser.isSet(stats))
            err(QStringLiteral("copy: %1 rows of the class, made by %2 statements not counted "
                               "above\n")
                    .arg(figures.copyRows)
                    .arg(figures.copyStatements));
        if (parser.isSet(stats) && figures.bound != chooser::SearchBound::Mode::None) {
            const bool exact = figures.bound == chooser::SearchBound::Mode::Exact;
            err(QStringLiteral("bound: %1, %2 bytes of tables\n")
                    .arg(exact ? QStringLiteral("exact sums") : QStringLiteral("reach"))
                    .arg(figures.boundBytes));
        }
    };
    // The lines written before a stop or an error stay; its message follows them.
    cli::catchStopSignals();
    chooser::SearchRecord searched;
    cli::NumberedLines numberedHost(host, searched);
    bool stopped = false;
    try {
        chooser::FindSolutions(
            store, parser.isSet(numbered) ? static_cast<chooser::SearchHost&>(numberedHost) : host,
            searched, options);
    } catch (const chooser::SearchStopped&) {
        stopped = true;
        // A signal or a failed write: the tool ends as it asked.
    } catch (const platform::Error&) {
        numberedHost.flush();
        output.flush();
        printStats();
        throw;
    } catch (const std::bad_alloc&) {
        output.flush();
        throw;
    }
    numberedHost.flush();
    output.flush();
    printStats();
    if (const int signal = cli::stopSignal())
        return 128 + signal;
    // After the search's own lines, which keep exactly their count.
    if (parser.isSet(suggest) && !stopped && output.error() == 0)
        if (const QString line = chooser::purchaseSuggestion(store, searched); !line.isEmpty())
            out(line + u'\n');
    // The reader of a pipe that has gone wants no more lines: not a failure.
    if (output.error() != 0 && output.error() != EPIPE)
        throw platform::Error(
            QCoreApplication::translate("ombrix-cli", "cannot write the lines: %1")
                .arg(QString::fromLocal8Bit(std::strerror(output.error()))));
    return 0;
}

int cmdUse(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption country(QStringLiteral("country"), QString(), QStringLiteral("TEXT"),
                                     QStringLiteral("Canada"));
    const QCommandLineOption deductible(QStringLiteral("deductible"));
    const QCommandLineOption lineOption(QStringLiteral("line"), QString(), QStringLiteral("N"));
    const QCommandLineOption note(QStringLiteral("note"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    parser.addOptions({aliasOption, country, deductible, lineOption, note, yes, dryRunOption});
    parser.addOptions(letterOptions());
    const QStringList positional = parseAmountOrLetter(parser, args);
    double amount = positional.isEmpty() ? 0 : searchAmount(QStringLiteral("use"), positional[0]);
    const QString countryName = searchCountry(QStringLiteral("use"), parser.value(country));
    const std::optional<chooser::rates::Letter> letter =
        positional.isEmpty()
            ? std::optional(optionLetter(QStringLiteral("use"), parser,
                                         postingOf(QStringLiteral("use"), {}, countryName)))
            : std::nullopt;
    std::optional<int> lineNumber;
    if (parser.isSet(lineOption)) {
        bool ok = false;
        lineNumber = parser.value(lineOption).toInt(&ok);
        if (!ok || *lineNumber < 1)
            throw UsageError{
                QCoreApplication::translate("ombrix-cli",
                                            "use: --line takes the number of a listed line, from "
                                            "1, not '%1'")
                    .arg(parser.value(lineOption))};
    }

    chooser::HeadlessHost host;
    host.postage = amount;
    host.country = countryName;
    host.deductible = parser.isSet(deductible);
    host.on = optionDay(QStringLiteral("use"), parser, QCommandLineOption(QStringLiteral("on")));
    chooser::StampStore store(parser.value(aliasOption));
    openAlias(parser.value(aliasOption), [&] { store.Connect(); });
    QString amountText = positional.value(0);
    if (letter) {
        const chooser::rates::Postage postage = letterPostage(store.cnHousehold, *letter, true);
        host.postage = amount = postage.price.toDouble();
        amountText = postage.price.toString(2);
        out(letterLine(*letter, postage, letterAge(store.cnHousehold, *letter)));
    }
    chooser::SearchRecord searched;
    chooser::FindSolutions(store, host, searched);
    if (searched.Lines.empty())
        throw platform::Error(
            QCoreApplication::translate(
                "ombrix-cli", "Nothing to use: the search for %1 lists \"(need more stamps)\"")
                .arg(amountText));
    if (lineNumber && *lineNumber > host.lines.size())
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "use: --line %1 is beyond the %2 listed")
                .arg(*lineNumber)
                .arg(myutils::CountPhrase(int(host.lines.size()),
                                          QT_TRANSLATE_N_NOOP("CountPhrase", "%n line(s)"),
                                          QStringLiteral("line")))};
    const int index = lineNumber ? *lineNumber - 1 : host.selected;
    // A quiet search lists its combinations and nothing else.
    chooser::StampUse request = searched.useOf(index).value();
    request.Note = parser.value(note).trimmed();
    if (parser.isSet(dryRunOption)) {
        cli::DryRun dryRun(store.cnHousehold);
        const chooser::StampUse use = chooser::useStamps(store.cnHousehold, request, host.on);
        printDryRun({QCoreApplication::translate("ombrix-cli", "Would use %1").arg(use.Line)},
                    dryRun);
        return 0;
    }
    // A line chosen by its number may be misread off the screen.
    if (lineNumber && !parser.isSet(yes) && cli::overpays(request) && cli::onTerminal() &&
        !cli::confirm(cli::overpayQuestion(*lineNumber, request)))
        throw platform::Error(QCoreApplication::translate("ombrix-cli", "Nothing was used."));
    const chooser::StampUse use = chooser::useStamps(store.cnHousehold, request, host.on);
    out(QCoreApplication::translate("ombrix-cli", "Used %1\n").arg(use.Line));
    return 0;
}

int cmdUndo(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions({aliasOption, dryRunOption});
    parse(parser, args, 0, 0);
    platform::Connection connection(QStringLiteral("undo"));
    connectAlias(connection, parser.value(aliasOption));
    if (parser.isSet(dryRunOption)) {
        cli::DryRun dryRun(connection);
        const chooser::StampUse use = chooser::undoUse(connection);
        printDryRun({QCoreApplication::translate("ombrix-cli", "Would put back %1").arg(use.Line)},
                    dryRun);
        return 0;
    }
    const chooser::StampUse use = chooser::undoUse(connection);
    out(QCoreApplication::translate("ombrix-cli", "Put back %1\n").arg(use.Line));
    return 0;
}

// --year, and --country with --deductible for a class, as a ledger's filter.
chooser::LedgerFilter historyFilter(const QCommandLineParser& parser,
                                    const QCommandLineOption& year,
                                    const QCommandLineOption& country,
                                    const QCommandLineOption& deductible) {
    chooser::LedgerFilter filter;
    if (parser.isSet(year)) {
        bool ok = false;
        filter.year = parser.value(year).toInt(&ok);
        if (!ok || *filter.year < 1000 || *filter.year > 9999)
            throw UsageError{
                QCoreApplication::translate("ombrix-cli",
                                            "history: --year takes a year such as 2026, not '%1'")
                    .arg(parser.value(year))};
    }
    if (parser.isSet(country) || parser.isSet(deductible)) {
        filter.country = searchCountry(QStringLiteral("history"), parser.value(country));
        filter.deductible = parser.isSet(deductible);
    }
    return filter;
}

int cmdHistory(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption year(QStringLiteral("year"), QString(), QStringLiteral("YEAR"));
    const QCommandLineOption country(QStringLiteral("country"), QString(), QStringLiteral("TEXT"),
                                     QStringLiteral("Canada"));
    const QCommandLineOption deductible(QStringLiteral("deductible"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption force(QStringLiteral("force"));
    parser.addOptions({aliasOption, year, country, deductible, csv, force});
    const QStringList positional = parse(parser, args, 0, 1);
    if (!positional.isEmpty() && !parser.isSet(csv))
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "history: unexpected argument '%1'")
                .arg(positional[0])};
    // The History window's filters: a year, and a class.
    const chooser::LedgerFilter filter = historyFilter(parser, year, country, deductible);
    const QString path = positional.value(0);
    if (!path.isEmpty())
        refuseToReplace(path, parser.isSet(force));
    platform::Connection connection(QStringLiteral("history"));
    // Reading only, as check and export: a read-only database will do, and
    // nothing is left beside it.
    connection.readOnly = true;
    connectAlias(connection, parser.value(aliasOption));
    // Each line as it is read: ten years of uses need no more memory than one.
    auto eachUse = [&](const std::function<void(const chooser::StampUse&)>& each) {
        chooser::forEachUse(connection, filter, chooser::LedgerOrder::NewestFirst, each);
    };
    const bool terminal = toTerminal();
    if (parser.isSet(csv) && !path.isEmpty()) {
        platform::WholeFile file(path, replacing(parser.isSet(force)), connection.files());
        file.write(chooser::historyCsvHeading().toUtf8());
        eachUse([&](const chooser::StampUse& use) {
            file.write(chooser::historyCsvLine(use).toUtf8());
        });
        file.commit();
        return 0;
    }
    if (parser.isSet(csv)) {
        // A note's control characters are shown on a terminal, never run.
        auto shown = [&](const QString& line) {
            return terminal ? platform::terminalText(line.chopped(2)) + QStringLiteral("\r\n")
                            : line;
        };
        out(shown(chooser::historyCsvHeading()));
        eachUse([&](const chooser::StampUse& use) { out(shown(chooser::historyCsvLine(use))); });
        return 0;
    }
    bool any = false;
    if (terminal) {
        // Read twice: once for the widths of the columns, once to show them.
        cli::HistoryTable table;
        eachUse([&](const chooser::StampUse& use) {
            table.measure(use);
            any = true;
        });
        if (any) {
            out(table.heading() + u'\n');
            eachUse([&](const chooser::StampUse& use) { out(table.line(use) + u'\n'); });
        }
    } else {
        eachUse([&](const chooser::StampUse& use) {
            out(chooser::historyLine(use) + u'\n');
            any = true;
        });
    }
    if (!any)
        out(cli::noUses(filter) + u'\n');
    return 0;
}

int cmdReport(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption year(QStringLiteral("year"), QString(), QStringLiteral("YEAR"));
    const QCommandLineOption country(QStringLiteral("country"), QString(), QStringLiteral("TEXT"),
                                     QStringLiteral("Canada"));
    const QCommandLineOption deductible(QStringLiteral("deductible"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption monthsCsv(QStringLiteral("months-csv"), QString(),
                                       QStringLiteral("FILE"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption force(QStringLiteral("force"));
    parser.addOptions({aliasOption, year, country, deductible, csv, monthsCsv, pdf, force});
    parse(parser, args, 0, 0);
    if (!parser.isSet(year))
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "report: --year YEAR is missing")};
    bool ok = false;
    const int reportYear = parser.value(year).toInt(&ok);
    if (!ok || reportYear < 1000 || reportYear > 9999)
        throw UsageError{QCoreApplication::translate(
                             "ombrix-cli", "report: --year takes a year such as 2026, not '%1'")
                             .arg(parser.value(year))};
    const QString countryName = searchCountry(QStringLiteral("report"), parser.value(country));
    const QString csvPath = parser.value(csv), monthsPath = parser.value(monthsCsv),
                  pdfPath = parser.value(pdf);
    const std::pair<const QCommandLineOption*, const QString*> files[] = {
        {&csv, &csvPath}, {&monthsCsv, &monthsPath}, {&pdf, &pdfPath}};
    for (std::size_t i = 0; i < std::size(files); ++i)
        for (std::size_t j = i + 1; j < std::size(files); ++j)
            if (!files[i].second->isEmpty() && QFileInfo(*files[i].second).absoluteFilePath() ==
                                                   QFileInfo(*files[j].second).absoluteFilePath())
                throw UsageError{QCoreApplication::translate(
                                     "ombrix-cli", "report: --%1 and --%2 name the same file")
                                     .arg(files[i].first->names().constFirst(),
                                          files[j].first->names().constFirst())};
    for (const QString& path : {csvPath, monthsPath, pdfPath})
        if (!path.isEmpty())
            refuseToReplace(path, parser.isSet(force));

    platform::Connection connection(QStringLiteral("report"));
    // Reading only, as history: a read-only database will do.
    connection.readOnly = true;
    connectAlias(connection, parser.value(aliasOption));
    // The totals first, then the uses read again for each listing, so that a
    // year of any size is never held.
    const chooser::YearReport report =
        chooser::yearReport(connection, reportYear, countryName, parser.isSet(deductible), false);
    const auto eachUse = [&](const std::function<void(const chooser::StampUse&)>& each) {
        chooser::forEachReportUse(connection, report, each);
    };
    if (csvPath.isEmpty() && monthsPath.isEmpty() && pdfPath.isEmpty()) {
        const bool terminal = toTerminal();
        out(chooser::reportTextHead(report));
        eachUse([&](const chooser::StampUse& use) {
            if (!terminal) {
                out(chooser::reportTextLine(use));
                return;
            }
            chooser::StampUse shown = use;
            shown.Note = platform::terminalText(use.Note);
            out(chooser::reportTextLine(shown));
        });
        return 0;
    }
    // Every file or none: each is written whole beside its place and synced,
    // and only once all of them are on the disk do they take their places.
    const platform::WholeFile::Existing existing = replacing(parser.isSet(force));
    const QStringList keep = connection.files();
    std::optional<platform::WholeFile> csvFile, monthsFile;
    if (!csvPath.isEmpty()) {
        csvFile.emplace(csvPath, existing, keep);
        csvFile->write(chooser::reportCsvHeading().toUtf8());
        eachUse([&](const chooser::StampUse& use) {
            csvFile->write(chooser::reportCsvLine(use).toUtf8());
        });
        csvFile->sync();
    }
    if (!monthsPath.isEmpty()) {
        monthsFile.emplace(monthsPath, existing, keep);
        monthsFile->write(chooser::reportMonthsCsv(report).toUtf8());
        monthsFile->sync();
    }
    if (!pdfPath.isEmpty())
        chooser::writeReportPdf(report, eachUse, pdfPath, QDate::currentDate(), existing, keep);
    if (csvFile)
        csvFile->commit();
    if (monthsFile)
        monthsFile->commit();
    return 0;
}

// A count of a stock level: a whole number from 0.
std::int32_t levelCount(const QCommandLineParser& parser, const QCommandLineOption& option) {
    bool ok = false;
    const int n = parser.value(option).toInt(&ok);
    if (!ok || n < 0)
        throw UsageError{QCoreApplication::translate(
                             "ombrix-cli", "levels: --%1 takes a whole number from 0, not '%2'")
                             .arg(option.names().constFirst(), parser.value(option))};
    return n;
}

int cmdLevels(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption country(QStringLiteral("country"), QString(), QStringLiteral("TEXT"),
                                     QStringLiteral("Canada"));
    const QCommandLineOption deductible(QStringLiteral("deductible"));
    const QCommandLineOption minimum(QStringLiteral("min"), QString(), QStringLiteral("N"));
    const QCommandLineOption wanted(QStringLiteral("wanted"), QString(), QStringLiteral("M"));
    const QCommandLineOption clear(QStringLiteral("clear"));
    parser.addOptions({aliasOption, country, deductible, minimum, wanted, clear});
    const QStringList positional = parse(parser, args, 0, 1);
    const QString countryName = searchCountry(QStringLiteral("levels"), parser.value(country));
    const bool deductibleStock = parser.isSet(deductible);
    const QString klass = chooser::className(countryName, deductibleStock);
    const bool setting = parser.isSet(minimum) || parser.isSet(wanted) || parser.isSet(clear);
    if (positional.isEmpty() && setting)
        throw UsageError{QCoreApplication::translate(
            "ombrix-cli", "levels: give the DENOMINATION of the kind to set")};
    if (!positional.isEmpty() && !setting)
        throw UsageError{QCoreApplication::translate(
            "ombrix-cli", "levels: give --min N and --wanted M, or --clear, for the kind")};
    if (parser.isSet(clear) && (parser.isSet(minimum) || parser.isSet(wanted)))
        throw UsageError{QCoreApplication::translate(
            "ombrix-cli", "levels: --clear does not go with --min or --wanted")};
    if (setting && !parser.isSet(clear) && !(parser.isSet(minimum) && parser.isSet(wanted)))
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "levels: give both --min N and --wanted M")};

    platform::Connection connection(QStringLiteral("levels"));
    if (positional.isEmpty()) {
        // Reading only, as check and export.
        connection.readOnly = true;
        connectAlias(connection, parser.value(aliasOption));
        const QList<chooser::StockKind> kinds =
            chooser::classStock(connection, countryName, deductibleStock);
        if (kinds.isEmpty()) {
            out(QCoreApplication::translate("ombrix-cli", "%1 has no kinds.\n").arg(klass));
            return 0;
        }
        out(klass + QStringLiteral(":\n"));
        for (const chooser::StockKind& kind : kinds)
            out(QCoreApplication::translate("ombrix-cli", "  %1: %2 on hand, %3%4\n")
                    .arg(chooser::kindName(kind))
                    .arg(kind.OnHand)
                    .arg(chooser::levelsText(kind),
                         kind.belowMinimum()
                             ? QCoreApplication::translate("ombrix-cli", ", below its minimum")
                             : QString()));
        return 0;
    }
    // A kind by its denomination, or a rate stamp by its name ("P").
    const auto denomination = platform::Currency::tryParse(positional[0]);
    const std::optional<chooser::rates::RateStampRule> rateStamp =
        chooser::rates::rateStampRule(positional[0].trimmed(), countryName);
    if (!rateStamp && (!denomination || denomination->raw() <= 0))
        throw UsageError{
            QCoreApplication::translate(
                "ombrix-cli", "levels: '%1' is neither a denomination nor a rate stamp of %2")
                .arg(positional[0], countryName)};
    const std::int32_t min = parser.isSet(clear) ? 0 : levelCount(parser, minimum);
    const std::int32_t want = parser.isSet(clear) ? 0 : levelCount(parser, wanted);
    if (const QString refused = chooser::levelsRefusal(min, want); !refused.isEmpty())
        throw UsageError{QCoreApplication::translate("ombrix-cli", "levels: ") + refused};
    connectAlias(connection, parser.value(aliasOption));
    chooser::StockKind kind;
    if (rateStamp) {
        QList<chooser::StockKind> named;
        for (const chooser::StockKind& k :
             chooser::classStock(connection, countryName, deductibleStock))
            if (k.RateStamp == rateStamp->kind)
                named << k;
        if (named.size() != 1)
            throw platform::Error(
                named.isEmpty()
                    ? QCoreApplication::translate(
                          "ombrix-cli", "The stock of %1 has no %2 stamps; nothing was set")
                          .arg(klass, rateStamp->name)
                    : QCoreApplication::translate(
                          "ombrix-cli", "The stock of %1 keeps %2 stamps in %3 rows, so it is not "
                                        "clear which to change; 'ombrix-cli check' lists the rows")
                          .arg(klass, rateStamp->name)
                          .arg(named.size()));
        kind = named[0];
    } else {
        kind = chooser::findKind(connection, countryName, deductibleStock, *denomination);
    }
    if (parser.isSet(clear)) {
        chooser::clearLevels(connection, kind.ID);
        out(QCoreApplication::translate("ombrix-cli", "%1 in %2 has no levels now.\n")
                .arg(chooser::kindName(kind), klass));
        return 0;
    }
    chooser::setLevels(connection, kind.ID, min, want);
    kind.Minimum = min;
    kind.Wanted = want;
    out(QCoreApplication::translate("ombrix-cli", "Levels of %1 in %2: %3%4.\n")
            .arg(chooser::kindName(kind), klass, chooser::levelsText(kind),
                 kind.belowMinimum()
                     ? QCoreApplication::translate("ombrix-cli", ", below its minimum now")
                     : QString()));
    return 0;
}

int cmdShoppingList(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption country(QStringLiteral("country"), QString(), QStringLiteral("TEXT"),
                                     QStringLiteral("Canada"));
    const QCommandLineOption deductible(QStringLiteral("deductible"));
    parser.addOptions({aliasOption, country, deductible});
    parse(parser, args, 0, 0);
    const QString countryName =
        searchCountry(QStringLiteral("shopping-list"), parser.value(country));
    platform::Connection connection(QStringLiteral("shopping-list"));
    connection.readOnly = true;
    connectAlias(connection, parser.value(aliasOption));
    const chooser::ShoppingList list = chooser::shoppingList(
        connection, countryName, parser.isSet(deductible), QDateTime::currentDateTime());
    for (const QString& line : chooser::shoppingListLines(list))
        out(line + u'\n');
    return 0;
}

// The rates commands: the table is made with the shipped rows on first use
// by a database from before rates were kept.
void connectRates(platform::Connection& connection, const QString& alias) {
    connectAlias(connection, alias);
    chooser::ensureRates(connection);
    if (const QString added = chooser::upgradeShippedRates(connection); !added.isEmpty())
        out(added + u'\n');
}

int ratesList(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption country(QStringLiteral("country"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption on(QStringLiteral("on"), QString(), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption sources(QStringLiteral("sources"));
    parser.addOptions({aliasOption, country, on, sources});
    parse(parser, args, 1, 1);
    const QDate day = optionDay(QStringLiteral("rates list"), parser, on);
    QStringList countries = {QStringLiteral("Canada"), QStringLiteral("USA")};
    if (parser.isSet(country)) {
        const auto named = chooser::rates::postingCountry(parser.value(country));
        if (!named)
            throw UsageError{
                QCoreApplication::translate("ombrix-cli",
                                            "rates list: --country takes Canada or USA, not '%1'")
                    .arg(parser.value(country))};
        countries = {*named};
    }
    platform::Connection connection(QStringLiteral("rates"));
    connectRates(connection, parser.value(aliasOption));
    const chooser::rates::RateTable table = chooser::readRates(connection);
    int listed = 0;
    for (const QString& name : countries) {
        // By service and band, wherever an import put a row in the table.
        QList<chooser::rates::RateRow> rows = table.inForce(name, day);
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a.service != b.service ? a.service < b.service : a.upTo < b.upTo;
        });
        if (rows.isEmpty())
            continue;
        if (listed > 0)
            out(QStringLiteral("\n"));
        const QString age = chooser::ratesAgeText(table, name, QDate::currentDate());
        out((age.isEmpty() ? name : age) + u'\n');
        for (const QString& line : rateTable(rows))
            out(line + u'\n');
        if (parser.isSet(sources)) {
            out(QCoreApplication::translate("ombrix-cli", "Sources:\n"));
            for (const chooser::rates::RateRow& row : rows)
                out(QCoreApplication::translate("ombrix-cli", "  %1, %2, from %3: %4\n")
                        .arg(chooser::rates::serviceWords(row.service),
                             chooser::rates::bandWords(row), row.from.toString(Qt::ISODate),
                             shownSource(row)));
        }
        listed += int(rows.size());
    }
    if (listed == 0)
        out(QCoreApplication::translate("ombrix-cli", "No postage rates are in force on %1.\n")
                .arg(day.toString(Qt::ISODate)));
    // What the next change does to the household's rate stamps.
    for (const QString& notice : chooser::rateChangeNotices(
             connection, day,
             parser.isSet(country) ? std::optional(countries.first()) : std::nullopt))
        out(notice + u'\n');
    return 0;
}

int ratesImport(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions({aliasOption});
    const QStringList positional = parse(parser, args, 2, 2);
    const QString path = positional[1];
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QCoreApplication::translate("ombrix-cli", "cannot read %1: %2")
                                  .arg(path, file.errorString()));
    // The regulation's XML begins with its declaration or its root element,
    // most versions after a byte-order mark; anything else is read as CSV.
    QByteArray head = file.peek(256);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    const bool xml = head.trimmed().startsWith('<');
    const chooser::rates::CsvResult read =
        xml ? chooser::rates::readRegulationXml(file, QFileInfo(path).fileName())
            : chooser::rates::readCsv(file);
    if (!read.errors.isEmpty())
        throw platform::Error(
            QCoreApplication::translate("ombrix-cli", "%1 is refused, nothing was imported:\n%2")
                .arg(path, read.errors.join(u'\n')));
    if (read.rows.isEmpty())
        throw platform::Error(
            QCoreApplication::translate("ombrix-cli", "%1 holds no rate rows").arg(path));
    QList<chooser::rates::RateRow> rows = read.rows;
    for (chooser::rates::RateRow& row : rows)
        row.origin =
            QStringLiteral("imported from %1 on %2")
                .arg(QFileInfo(path).fileName(), QDate::currentDate().toString(Qt::ISODate));
    platform::Connection connection(QStringLiteral("rates"));
    connectRates(connection, parser.value(aliasOption));
    chooser::rates::RateTable table = chooser::readRates(connection);
    qsizetype added = 0;
    qsizetype known = 0;
    QStringList refusals = table.merge(rows, &added, &known);
    if (refusals.isEmpty())
        refusals = chooser::writeRates(connection, table.rows());
    if (!refusals.isEmpty())
        throw platform::Error(
            QCoreApplication::translate("ombrix-cli", "%1 is refused, nothing was imported:\n%2")
                .arg(path, refusals.join(u'\n')));
    for (const QString& note : read.notes)
        out(QCoreApplication::translate("ombrix-cli", "Note: %1\n").arg(note));
    const QString imported =
        myutils::CountPhrase(int(added), QT_TRANSLATE_N_NOOP("CountPhrase", "%n rate row(s)"),
                             QStringLiteral("rate row"));
    if (known == 0)
        out(QCoreApplication::translate("ombrix-cli", "Imported %1.\n").arg(imported));
    else
        out(QCoreApplication::translate("ombrix-cli", "Imported %1; %2 already kept.\n")
                .arg(imported, myutils::CountPhrase(int(known),
                                                    QT_TRANSLATE_N_NOOP("CountPhrase", "%n row(s)"),
                                                    QStringLiteral("row"))));
    return 0;
}

int ratesExport(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption force(QStringLiteral("force"));
    parser.addOptions({aliasOption, force});
    const QStringList positional = parse(parser, args, 1, 2);
    const QString path = positional.value(1);
    if (!path.isEmpty())
        refuseToReplace(path, parser.isSet(force));
    platform::Connection connection(QStringLiteral("rates"));
    connectRates(connection, parser.value(aliasOption));
    QList<chooser::rates::RateRow> rows = chooser::readRates(connection).rows();
    if (path.isEmpty()) {
        // The sources are the only free text of the rows.
        for (chooser::rates::RateRow& row : rows)
            row.source = shownSource(row);
        out(chooser::rates::writeCsv(rows));
        return 0;
    }
    const QByteArray csv = chooser::rates::writeCsv(rows).toUtf8();
    // Written whole or not at all: a file half written is never left as the rates.
    platform::writeWholeFile(path, csv, replacing(parser.isSet(force)), connection.files());
    return 0;
}

int cmdRates(const QStringList& args) {
    const QString what = args.value(1);
    if (what == u"list")
        return ratesList(args);
    if (what == u"import")
        return ratesImport(args);
    if (what == u"export")
        return ratesExport(args);
    if (what.isEmpty() || what.startsWith(u'-'))
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "rates: give list, import or export")};
    throw UsageError{QCoreApplication::translate("ombrix-cli",
                                                 "rates: unknown '%1'; give list, import or export")
                         .arg(what)};
}

int cmdPostage(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("COUNTRY"));
    const QCommandLineOption country(QStringLiteral("country"), QString(), QStringLiteral("TEXT"));
    parser.addOptions(letterOptions());
    parser.addOptions({aliasOption, from, country});
    parse(parser, args, 0, 0);
    const chooser::rates::Letter letter = optionLetter(
        QStringLiteral("postage"), parser,
        postingOf(QStringLiteral("postage"), parser.value(from), parser.value(country)));
    platform::Connection connection(QStringLiteral("postage"));
    connectAlias(connection, parser.value(aliasOption));
    const chooser::rates::Postage postage = letterPostage(connection, letter);
    out(QCoreApplication::translate("ombrix-cli", "Postage %1 for %2 of %3 from %4 to %5 on %6\n")
            .arg(platform::RegionalNumber(postage.price.toString(2)),
                 letter.item == chooser::rates::Item::Oversize
                     ? QCoreApplication::translate("ombrix-cli", "an oversize letter")
                     : QCoreApplication::translate("ombrix-cli", "a letter"),
                 letter.weight.toString(), letter.from, letter.to,
                 letter.on.toString(Qt::ISODate)));
    if (!postage.note.isEmpty())
        out(QCoreApplication::translate("ombrix-cli", "Note: %1\n").arg(postage.note));
    for (const chooser::rates::RateRow& row : postage.used)
        out(QCoreApplication::translate("ombrix-cli", "Rate used: %1\n").arg(rateLine(row)));
    if (const QString age = letterAge(connection, letter); !age.isEmpty())
        out(age + u'\n');
    return 0;
}

// Nothing may be allocated for this message: memory has run out.
int outOfMemory() {
    std::fflush(stdout);
    std::fputs("ombrix-cli: out of memory\n", stderr);
    return 1;
}

// A report's PDF is laid out in the GUI module's fonts, which need a
// QGuiApplication; the offscreen platform gives them without a display.
bool needsFonts(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "report") != 0)
        return false;
    for (int i = 2; i < argc; ++i)
        if (std::strncmp(argv[i], "--pdf", 5) == 0 || std::strncmp(argv[i], "-pdf", 4) == 0)
            return true;
    return false;
}

// The GUI module asks for a runtime folder the PDF never uses; outside a
// desktop session (cron, a terminal over ssh) it would warn of its absence
// on every report.
QtMessageHandler qtMessages = nullptr;
void dropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
    if (!message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        qtMessages(type, context, message);
}

int run(int argc, char** argv) {
    const bool fonts = needsFonts(argc, argv);
    if (fonts) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qtMessages = qInstallMessageHandler(dropRuntimeFolderWarning);
    }
    const std::unique_ptr<QCoreApplication> app =
        fonts ? std::make_unique<QGuiApplication>(argc, argv)
              : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ombrix-cli"));
    const platform::Translations translations(QStringLiteral("ombrix"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        err(usage());
        return 2;
    }
    const QString command = args[0];
    if (command == u"--help" || command == u"-h" || command == u"help") {
        if (args.size() == 1) {
            out(usage());
            return withOutputWritten(0);
        }
        // A misspelt name is a wrong command line, as it is without help.
        const QString one = commandUsage(args[1]);
        if (one.isEmpty()) {
            err(QCoreApplication::translate(
                    "ombrix-cli", "ombrix-cli: unknown command '%1'\nTry 'ombrix-cli --help'.\n")
                    .arg(args[1]));
            return 2;
        }
        out(one);
        return withOutputWritten(0);
    }
    if (command == u"--version") {
        out(QStringLiteral("ombrix-cli %1\n").arg(QStringLiteral(OMBRIX_VERSION)));
        return withOutputWritten(0);
    }
    try {
        if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
            const QString one = commandUsage(command);
            if (one.isEmpty())
                throw UsageError{
                    QCoreApplication::translate("ombrix-cli", "unknown command '%1'").arg(command)};
            out(one);
            return withOutputWritten(0);
        }
        if (command == u"init")
            return withOutputWritten(cmdInit(args));
        if (command == u"alias")
            return withOutputWritten(cmdAlias(args));
        if (command == u"import")
            return withOutputWritten(cmdImport(args));
        if (command == u"export")
            return withOutputWritten(cmdExport(args));
        if (command == u"search")
            return withOutputWritten(cmdSearch(args));
        if (command == u"check")
            return withOutputWritten(cmdCheck(args));
        if (command == u"use")
            return withOutputWritten(cmdUse(args));
        if (command == u"undo")
            return withOutputWritten(cmdUndo(args));
        if (command == u"history")
            return withOutputWritten(cmdHistory(args));
        if (command == u"report")
            return withOutputWritten(cmdReport(args));
        if (command == u"rates")
            return withOutputWritten(cmdRates(args));
        if (command == u"levels")
            return withOutputWritten(cmdLevels(args));
        if (command == u"shopping-list")
            return withOutputWritten(cmdShoppingList(args));
        if (command == u"postage")
            return withOutputWritten(cmdPostage(args));
        if (command == u"batch")
            return withOutputWritten(cli::cmdBatch(
                args, {parse, out, searchCountry, connectAlias, printDryRun,
                       [](const QString& message) { throw UsageError{message}; }}));
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "unknown command '%1'").arg(command)};
    } catch (const UsageError& e) {
        err(QCoreApplication::translate("ombrix-cli", "ombrix-cli: %1\nTry 'ombrix-cli --help'.\n")
                .arg(e.message));
        return 2;
    } catch (const platform::Error& e) {
        err(QCoreApplication::translate("ombrix-cli", "ombrix-cli: %1\n").arg(e.message()));
        return 1;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    } catch (const std::exception& e) {
        // Reported like any failed work, never an abort.
        err(QCoreApplication::translate("ombrix-cli", "ombrix-cli: %1\n")
                .arg(QString::fromLocal8Bit(e.what())));
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    cli::endOnOutOfMemory();
    // What a library's own allocation throws when memory runs out (Qt's
    // containers do) ends the tool the same way.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}
