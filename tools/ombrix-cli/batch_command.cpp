// `ombrix-cli batch FILE.csv`: reads the letters, prices them on today's
// rates, plans them from the class's stock and takes the plan.
#include "batch_command.h"

#include "batch_file.h"
#include "batch_use.h"
#include "confirm.h"
#include "connection.h"
#include "error.h"
#include "inventory.h"
#include "outside_text.h"
#include "purchase_suggestion.h"
#include "rate_store.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include <unistd.h>

namespace cli {

namespace {} // namespace

int cmdBatch(const QStringList& args, const CommandKit& kit) {
    QCommandLineParser parser;
    const QCommandLineOption alias(QStringLiteral("alias"), QString(), QStringLiteral("NAME"),
                                   QStringLiteral("Household"));
    const QCommandLineOption country(QStringLiteral("country"), QString(), QStringLiteral("TEXT"),
                                     QStringLiteral("Canada"));
    const QCommandLineOption deductible(QStringLiteral("deductible"));
    const QCommandLineOption atMost(QStringLiteral("at-most"), QString(), QStringLiteral("N"));
    const QCommandLineOption spendFirst(QStringLiteral("spend-first"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    parser.addOptions({alias, country, deductible, atMost, spendFirst, yes, dryRun});
    const QStringList positional = kit.parse(parser, args, 1, 1);
    const QString countryName = kit.country(QStringLiteral("batch"), parser.value(country));
    chooser::BatchOptions options;
    options.spendFirst = parser.isSet(spendFirst);
    if (parser.isSet(atMost)) {
        bool ok = false;
        options.atMost = parser.value(atMost).toInt(&ok);
        if (!ok || options.atMost < 1)
            kit.usageError(QCoreApplication::translate(
                               "ombrix-cli",
                               "batch: --at-most takes the most stamps a letter may carry, from "
                               "1, not '%1'")
                               .arg(parser.value(atMost)));
    }

    // The file is read whole before the database is opened: a bad line takes nothing.
    QFile file(positional[0]);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QCoreApplication::translate("ombrix-cli", "%1: %2")
                                  .arg(positional[0], file.errorString()));
    QList<chooser::BatchLine> lines;
    try {
        lines = chooser::readBatch(file);
    } catch (const platform::Error& e) {
        throw platform::Error(
            QCoreApplication::translate("ombrix-cli", "%1: %2").arg(positional[0], e.message()));
    }

    platform::Connection connection(QStringLiteral("batch"));
    kit.connect(connection, parser.value(alias));
    chooser::ensureRates(connection);
    if (const QString added = chooser::upgradeShippedRates(connection); !added.isEmpty())
        kit.out(added + u'\n');
    const QDate today = QDate::currentDate();
    std::vector<chooser::BatchLetter> letters;
    try {
        letters = chooser::priceBatch(chooser::readRates(connection), lines, countryName, today);
    } catch (const platform::Error& e) {
        throw platform::Error(
            QCoreApplication::translate("ombrix-cli", "%1: %2").arg(positional[0], e.message()));
    }
    if (!parser.isSet(atMost))
        options.atMost = chooser::householdAtMost(connection).value_or(chooser::kLetterStampLimit);
    const bool isDeductible = parser.isSet(deductible);
    const std::vector<chooser::BatchKind> kinds =
        chooser::batchKinds(connection, countryName, isDeductible, today);
    const chooser::BatchPlan plan = chooser::planBatch(kinds, letters, options);

    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    for (const QString& line : chooser::planText(plan, kinds, letters, lines))
        kit.out((terminal ? platform::terminalText(line) : line) + u'\n');
    const std::vector<chooser::StampUse> uses =
        chooser::batchUses(plan, kinds, letters, countryName, isDeductible);
    const QString done = chooser::letterCount(plan.lettersPaid);
    if (parser.isSet(dryRun)) {
        DryRun dry(connection);
        chooser::takeBatch(connection, uses, today);
        kit.printDryRun(
            {QCoreApplication::translate("ombrix-cli", "Would take the stamps of %1 off the stock")
                 .arg(done)},
            dry);
        return 0;
    }
    // Letters left unpaid may surprise someone who meant to stamp them all.
    if (!plan.unpaid.empty() && !uses.empty() && !parser.isSet(yes) && onTerminal() &&
        !confirm(QCoreApplication::translate(
                     "ombrix-cli", "Take the stamps of the %1 paid off the stock, and leave %2?")
                     .arg(done, chooser::letterCount(plan.lettersUnpaid()))))
        throw platform::Error(QCoreApplication::translate("ombrix-cli", "Nothing was taken."));
    chooser::takeBatch(connection, uses, today);
    kit.out(QCoreApplication::translate(
                "ombrix-cli",
                "Took the stamps of %1 off the stock; 'ombrix-cli undo' puts the whole batch "
                "back\n")
                .arg(done));
    return 0;
}

} // namespace cli
