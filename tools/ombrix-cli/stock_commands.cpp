// The stock: import, export and the inventory's check.
#include "command.h"
#include "connection.h"
#include "dry_run.h"
#include "error.h"
#include "inventory.h"
#include "options.h"
#include "pluralize.h"
#include "stamp_use.h"
#include "tool_output.h"
#include "whole_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

namespace cli {

namespace {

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
            if (outputError() != 0)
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

} // namespace

CommandList stockCommands() {
    return {
        {QStringLiteral("import"),
         {
             {"import FILE.csv [--alias NAME] [--replace] [--dry-run]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Add the rows of a CSV file (header naming columns among Country,\n"
                  "Deductible, Denomination, OnHand, TheComment) in one transaction;\n"
                  "--replace deletes every existing row first. A Denomination of P (Canada)\n"
                  "or Forever, Global Forever, Postcard, Additional Ounce, Two Ounce, Three\n"
                  "Ounce (USA) is a rate stamp, worth the rate in force on the day it is\n"
                  "used. --dry-run shows what the import would change, and changes nothing.")},
         },
         {},
         cmdImport},
        {QStringLiteral("export"),
         {
             {"export [--alias NAME] [FILE.csv [--force]]",
              QT_TRANSLATE_NOOP("ombrix-cli",
                                "Write the whole table as CSV, to the file or to standard output;\n"
                                "an existing file is replaced only with --force.")},
         },
         {},
         cmdExport},
        {QStringLiteral("check"),
         {
             {"check [--alias NAME]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "List what breaks the inventory's rules; exit code 1 when anything is found.")},
         },
         {},
         cmdCheck},
    };
}

} // namespace cli
