// The set-up: the database and its alias.
#include "aliases.h"
#include "command.h"
#include "connection.h"
#include "engine.h"
#include "error.h"
#include "inventory.h"
#include "options.h"
#include "query.h"
#include "tool_output.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace cli {

namespace {

namespace AliasConfig = platform::AliasConfig;
using platform::AliasDefinition;

QString defaultDatabaseFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ombrix/household.sqlite");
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
                QCoreApplication::translate(
                    "ombrix-cli",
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
    // --sqlite as alias names it; --database is its older name.
    const QCommandLineOption database(
        QStringList{QStringLiteral("sqlite"), QStringLiteral("database")}, QString(),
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
            throw UsageError{QCoreApplication::translate(
                "ombrix-cli",
                "init: --sqlite (or --database) names a SQLite file; it does not go with "
                "--postgresql")};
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

} // namespace

CommandList setupCommands() {
    return {
        {QStringLiteral("init"),
         {
             {"init [--alias NAME] [--sqlite FILE] [--sample] [--force | --if-missing]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Create a SQLite database with the table Stamps and define the alias\n"
                  "(default alias Household, default file in the user's data folder).\n"
                  "--sample fills in a small Canadian and US stock; --force replaces an\n"
                  "existing stamp database (never another file or another program's\n"
                  "database) and alias definition; --if-missing does\n"
                  "nothing when the alias is defined already (by the user or the system),\n"
                  "and names the database file again when only the alias is missing.")},
             {"init --postgresql CONNINFO [--alias NAME] [--sample] [--force]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Create the table Stamps in an existing PostgreSQL database and define\n"
                  "the alias. CONNINFO is libpq's: \"host=H port=P dbname=D user=U\",\n"
                  "\"service=S\" or a postgresql:// URI, never with a password (libpq reads\n"
                  "that from ~/.pgpass, a service file or PGPASSWORD). --force replaces\n"
                  "the alias definition; a table Stamps that exists is never replaced.")},
         },
         {{"--database", "--sqlite"}},
         cmdInit},
        {QStringLiteral("alias"),
         {
             {"alias NAME --sqlite FILE | --postgresql CONNINFO",
              QT_TRANSLATE_NOOP("ombrix-cli",
                                "Define or replace the alias NAME without creating anything.")},
         },
         {},
         cmdAlias},
    };
}

} // namespace cli
