// `ombrix-cli batch FILE.csv`: reads the letters, prices them on today's
// rates, plans them from the class's stock and takes the plan.
#include "batch_file.h"
#include "batch_use.h"
#include "command.h"
#include "confirm.h"
#include "connection.h"
#include "dry_run.h"
#include "error.h"
#include "inventory.h"
#include "options.h"
#include "outside_text.h"
#include "purchase_suggestion.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "tool_output.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <algorithm>

namespace cli {

namespace {} // namespace

namespace {

// Reached through the entry in batchCommands(). The steps run from input to stock: options, file,
// rates, plan, and takeBatch last, so an error thrown on the way leaves the stock as it was.
// Failures are thrown; 0 is returned for a finished run, dry or real.
int cmdBatch(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption country(QStringLiteral("country"), QString(), QStringLiteral("TEXT"),
                                     QStringLiteral("Canada"));
    const QCommandLineOption deductible(QStringLiteral("deductible"));
    const QCommandLineOption atMost(QStringLiteral("at-most"), QString(), QStringLiteral("N"));
    const QCommandLineOption spendFirst(QStringLiteral("spend-first"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    parser.addOptions({aliasOption, country, deductible, atMost, spendFirst, yes, dryRunOption});
    // positional[0] is used below without a check, so this call has to ensure that there is
    // exactly one file name.
    const QStringList positional = parse(parser, args, 1, 1);
    const QString countryName = searchCountry(QStringLiteral("batch"), parser.value(country));
    chooser::BatchOptions options;
    options.spendFirst = parser.isSet(spendFirst);
    // Checked here when given: "abc" and "2.5" fail the conversion, 0 and -3 fail the lower bound.
    // The default has to wait for the connection, because it may come from the database.
    if (parser.isSet(atMost)) {
        bool ok = false;
        options.atMost = parser.value(atMost).toInt(&ok);
        if (!ok || options.atMost < 1)
            throw UsageError{QCoreApplication::translate(
                                 "ombrix-cli",
                                 "batch: --at-most takes the most stamps a letter may carry, from "
                                 "1, not '%1'")
                                 .arg(parser.value(atMost))};
    }

    // The file is read whole before the database is opened: a bad line takes nothing.
    QFile file(positional[0]);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QCoreApplication::translate("ombrix-cli", "%1: %2")
                                  .arg(positional[0], file.errorString()));
    QList<chooser::BatchLine> lines;
    // Caught and thrown again to put the file's name before the message.
    try {
        lines = chooser::readBatch(file);
    } catch (const platform::Error& e) {
        throw platform::Error(
            QCoreApplication::translate("ombrix-cli", "%1: %2").arg(positional[0], e.message()));
    }

    platform::Connection connection(QStringLiteral("batch"));
    connectAlias(connection, parser.value(aliasOption));
    // Letters are priced on the household's rates, brought up to the shipped
    // ones as search and use bring them; a dry run writes nothing, and reads
    // them as they are (the shipped rows where the database keeps none).
    const bool anyLetter = std::any_of(lines.cbegin(), lines.cend(),
                                       [](const chooser::BatchLine& line) { return line.letter; });
    // Stays empty when each line gives its amount directly; such a batch neither reads nor
    // upgrades the rates.
    chooser::rates::RateTable rates;
    if (anyLetter && parser.isSet(dryRunOption)) {
        rates = chooser::householdRates(connection);
    } else if (anyLetter) {
        // Comes before readRates, so letters are priced with the rows just added. The text
        // returned is empty when there is nothing to report.
        if (const QString added = chooser::upgradeShippedRates(connection); !added.isEmpty())
            out(added + u'\n');
        rates = chooser::readRates(connection);
    }
    // Taken once and passed to pricing, stock and taking, so a run that crosses midnight still
    // uses a single date.
    const QDate today = QDate::currentDate();
    std::vector<chooser::BatchLetter> letters;
    try {
        letters = chooser::priceBatch(rates, lines, countryName, today);
    } catch (const platform::Error& e) {
        throw platform::Error(
            QCoreApplication::translate("ombrix-cli", "%1: %2").arg(positional[0], e.message()));
    }
    // An explicit --at-most wins, then the household's cap, then kLetterStampLimit.
    if (!parser.isSet(atMost))
        options.atMost = chooser::householdAtMost(connection).value_or(chooser::kLetterStampLimit);
    const bool isDeductible = parser.isSet(deductible);
    const std::vector<chooser::BatchKind> kinds =
        chooser::batchKinds(connection, countryName, isDeductible, today);
    const chooser::BatchPlan plan = chooser::planBatch(kinds, letters, options);

    const bool terminal = toTerminal();
    // Lines go through terminalText only when shown on a terminal; piped or redirected output gets
    // them unchanged.
    for (const QString& line : chooser::planText(plan, kinds, letters, lines))
        out((terminal ? platform::terminalText(line) : line) + u'\n');
    // Built once for both paths, so a dry run goes through takeBatch with the same uses as a real
    // one.
    const std::vector<chooser::StampUse> uses =
        chooser::batchUses(plan, kinds, letters, countryName, isDeductible);
    const QString done = chooser::letterCount(plan.lettersPaid);
    if (parser.isSet(dryRunOption)) {
        // Created before takeBatch and handed to printDryRun after it, so it spans the change
        // being shown. This path returns before the question below and never asks.
        DryRun dry(connection);
        chooser::takeBatch(connection, uses, today);
        printDryRun(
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
    // Printed after takeBatch has returned, so a failure there never reports stamps as taken.
    out(QCoreApplication::translate(
            "ombrix-cli",
            "Took the stamps of %1 off the stock; 'ombrix-cli undo' puts the whole batch "
            "back\n")
            .arg(done));
    return 0;
}

} // namespace

// The synopsis and help are plain text kept by hand beside the parser in cmdBatch: a new option,
// another default country or a changed kLetterStampLimit has to be written here too.
// QT_TRANSLATE_NOOP only marks the help for translation; looking it up is left to the code that
// prints it.
CommandList batchCommands() {
    return {
        {QStringLiteral("batch"),
         {
             {"batch FILE.csv [--alias NAME] [--country COUNTRY] [--deductible] [--at-most N] "
              "[--spend-first] [--yes] [--dry-run]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Pay a batch of letters together from the class's stock (default\n"
                  "Canada, not deductible). FILE.csv has a header and a line per letter,\n"
                  "with columns among To, Weight, Size, Booklet, Nonmachinable (a letter,\n"
                  "as postage takes it), Amount (the postage itself, in place of a\n"
                  "letter), Count (1 to 10,000) and Note. Prints the plan: each line's\n"
                  "postage and the stamps on its letters, the total stamps, overpayment\n"
                  "and marked stamps, and whether it is proven optimal; then takes it off\n"
                  "the stock in one transaction, a use per line with its note, which one\n"
                  "undo puts back whole. The plan pays as many letters as the stock can,\n"
                  "with the least overpayment, then (with --spend-first) the most stamps\n"
                  "marked to be spent first, then the fewest stamps, at most N on a\n"
                  "letter (default the household's cap, or 10). Letters left unpaid are\n"
                  "named with what to buy for them; at a terminal a plan that leaves some\n"
                  "asks first (--yes takes it without asking). --dry-run shows what\n"
                  "taking it would change, and changes nothing.")},
         },
         {},
         cmdBatch},
    };
}

} // namespace cli
