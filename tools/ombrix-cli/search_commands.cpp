// The search and what it takes off the stock: search, use, undo, history.
#include "command.h"
#include "confirm.h"
#include "connection.h"
#include "dry_run.h"
#include "error.h"
#include "history_table.h"
#include "household_choice_commands.h"
#include "ledger.h"
#include "letter_options.h"
#include "numbered_lines.h"
#include "options.h"
#include "outside_text.h"
#include "pluralize.h"
#include "postage_search.h"
#include "purchase_suggestion.h"
#include "rate_kinds.h"
#include "search_output.h"
#include "spend_first_file.h"
#include "spent_first.h"
#include "stamp_store.h"
#include "stamp_use.h"
#include "tool_output.h"
#include "whole_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include <unistd.h>

namespace cli {

namespace {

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
    parser.addOptions(householdChoiceOptions());
    const QStringList positional = parseAmountOrLetter(parser, args);
    const HouseholdChoice choice(QStringLiteral("search"), parser);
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
    choice.applyTo(store.cnHousehold, host.atMost, host.spendFirst);
    // The letter's postage and the search on one reading of the rates.
    chooser::OperationRates rates(store.cnHousehold);
    if (letter) {
        const chooser::rates::RateTable& table = letterRates(store.cnHousehold, rates, true);
        const chooser::rates::Postage postage = letterPostage(table, *letter);
        host.postage = postage.price.toDouble();
        // Before the search's own lines, which go straight to the descriptor.
        out(letterLine(*letter, postage, letterAge(table, *letter)));
        std::fflush(stdout);
    }
    chooser::SearchOptions::Figures figures;
    chooser::SearchOptions options;
    options.figures = &figures;
    options.rates = &rates;
    auto printStats = [&] {
        if (parser.isSet(stats))
            err(QCoreApplication::translate(
                    "ombrix-cli",
                    "statements: qZeroStampsUsed=%1 qGetSmallestStamp=%2 qSetNUsed=%3 "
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
            err(QCoreApplication::translate(
                    "ombrix-cli", "copy: %1 rows of the class, made by %2 statements not counted "
                                  "above\n")
                    .arg(figures.copyRows)
                    .arg(figures.copyStatements));
        if (parser.isSet(stats) && figures.bound != chooser::SearchBound::Mode::None) {
            const bool exact = figures.bound == chooser::SearchBound::Mode::Exact;
            err(QCoreApplication::translate("ombrix-cli", "bound: %1, %2 bytes of tables\n")
                    .arg(exact ? QCoreApplication::translate("ombrix-cli", "exact sums")
                               : QCoreApplication::translate("ombrix-cli", "reach"))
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
        if (const QString line = chooser::purchaseSuggestion(
                store, searched, chooser::purchaseRules(store.cnHousehold, searched, host.atMost));
            !line.isEmpty())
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
    parser.addOptions(householdChoiceOptions());
    const QStringList positional = parseAmountOrLetter(parser, args);
    const HouseholdChoice choice(QStringLiteral("use"), parser);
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
    choice.applyTo(store.cnHousehold, host.atMost, host.spendFirst);
    QString amountText = positional.value(0);
    // The letter's postage, the search and the use on one reading of the rates.
    chooser::OperationRates rates(store.cnHousehold);
    if (letter) {
        const chooser::rates::RateTable& table = letterRates(store.cnHousehold, rates, true);
        const chooser::rates::Postage postage = letterPostage(table, *letter);
        host.postage = amount = postage.price.toDouble();
        amountText = postage.price.toString(2);
        out(letterLine(*letter, postage, letterAge(table, *letter)));
    }
    chooser::SearchRecord searched;
    chooser::SearchOptions options;
    options.rates = &rates;
    chooser::FindSolutions(store, host, searched, options);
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
    request.SpentFirst = chooser::markedStampsIn(
        store.cnHousehold, request,
        chooser::rateStampsToTake(store.cnHousehold, rates, request, host.on));
    if (parser.isSet(dryRunOption)) {
        cli::DryRun dryRun(store.cnHousehold);
        const chooser::StampUse use =
            chooser::useStamps(store.cnHousehold, rates, request, host.on);
        printDryRun({QCoreApplication::translate("ombrix-cli", "Would use %1").arg(use.Line)},
                    dryRun);
        return 0;
    }
    // A line chosen by its number may be misread off the screen.
    if (lineNumber && !parser.isSet(yes) && cli::overpays(request) && cli::onTerminal() &&
        !cli::confirm(cli::overpayQuestion(*lineNumber, request)))
        throw platform::Error(QCoreApplication::translate("ombrix-cli", "Nothing was used."));
    const chooser::StampUse use = chooser::useStamps(store.cnHousehold, rates, request, host.on);
    out(QCoreApplication::translate("ombrix-cli", "Used %1\n")
            .arg(chooser::stampsWithSpentFirst(use.Line, use.SpentFirst)));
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

} // namespace

CommandList searchCommands() {
    return {
        {QStringLiteral("search"),
         {
             {"search [--alias NAME] [--country COUNTRY] [--deductible] [--verbose] [--stats] "
              "[--on YYYY-MM-DD] [--suggest] [--numbered] [--at-most N] [--spend-first] AMOUNT",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Run the postage search for AMOUNT dollars (0.01 to 100) on the\n"
                  "class given (default Canada, not deductible) and print its lines,\n"
                  "rate stamps at their value on the day (default today).\n"
                  "--stats adds to standard error how many times each statement ran, and\n"
                  "the rows and statements of the copy of the class the search ran on.\n"
                  "--suggest adds, when the stock pays only by overpaying or not at\n"
                  "all, a line with the fewest stamps of the class's kinds to buy that\n"
                  "with the stock on hand pay AMOUNT exactly, on one letter (at most 10\n"
                  "stamps, or the cap), never of a kind marked spend first.\n"
                  "--at-most N lists only combinations of at most N stamps (1 to 99;\n"
                  "default the household's cap, see at-most); --spend-first puts the\n"
                  "kinds marked spend first before fewer stamps (see spend-first).\n"
                  "--numbered puts before each combination listed its number, [1], [2]...,\n"
                  "as use --line N counts them.")},
             {"search [--alias NAME] [--country COUNTRY] [--deductible] [--verbose] [--stats] "
              "[--suggest] [--numbered] --to COUNTRY --weight WEIGHT [--oversize] [--on "
              "YYYY-MM-DD] [--at-most N] [--spend-first]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "The same for the postage of a letter posted in the class's country,\n"
                  "as postage gives it; its first line names the rates it used.")},
         },
         {},
         cmdSearch},
        {QStringLiteral("use"),
         {
             {"use [--alias NAME] [--country COUNTRY] [--deductible] [--line N] [--note TEXT] "
              "[--yes] [--dry-run] [--on YYYY-MM-DD] [--at-most N] [--spend-first] AMOUNT",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Run the quiet search for AMOUNT as search does and take the stamps of\n"
                  "its selected line (the last), or of the N-th line listed (from 1), off\n"
                  "the stock in one transaction; exit code 1 when there is nothing to use\n"
                  "or a kind no longer has enough on hand (then nothing changes).\n"
                  "--note keeps the use's purpose or recipient with it.\n"
                  "At a terminal, --line N of a line worth more than AMOUNT asks first;\n"
                  "--yes takes it without asking. --dry-run shows what the use would\n"
                  "change, and changes nothing. --at-most and --spend-first as search.")},
             {"use [--alias NAME] [--country COUNTRY] [--deductible] [--line N] [--note TEXT] "
              "[--yes] [--dry-run] --to COUNTRY --weight WEIGHT [--oversize] [--on YYYY-MM-DD] "
              "[--at-most N] [--spend-first]",
              QT_TRANSLATE_NOOP("ombrix-cli",
                                "The same for the postage of a letter, as search takes it.")},
         },
         {},
         cmdUse},
        {QStringLiteral("undo"),
         {
             {"undo [--alias NAME] [--dry-run]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Put back the stamps of the latest use not yet undone; --dry-run shows\n"
                  "what that would change, and changes nothing.")},
         },
         {},
         cmdUndo},
        {QStringLiteral("history"),
         {
             {"history [--alias NAME] [--year YEAR] [--country COUNTRY] [--deductible] [--csv "
              "[FILE [--force]]]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "One line per use, newest first: local date and time, class, amount,\n"
                  "the line, its note, and \"undone\" where it was undone; on a terminal\n"
                  "as a table whose columns line up. --year keeps the uses of a year, and\n"
                  "--country with --deductible those of a class (Canada when --country\n"
                  "is not given), as the History window's filters do. --csv writes them\n"
                  "as CSV, as the History window exports them, to standard output or to\n"
                  "FILE; an existing file is replaced only with --force.")},
         },
         {},
         cmdHistory},
    };
}

} // namespace cli
