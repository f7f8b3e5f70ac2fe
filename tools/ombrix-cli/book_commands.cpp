// The books: the year's report, the stock levels and the shopping list.
#include "command.h"
#include "connection.h"
#include "error.h"
#include "format.h"
#include "ledger.h"
#include "options.h"
#include "outside_text.h"
#include "rate_kinds.h"
#include "report_pdf.h"
#include "shopping_list.h"
#include "stock_levels.h"
#include "tool_output.h"
#include "whole_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <cstdint>
#include <functional>
#include <optional>

namespace cli {

namespace {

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

} // namespace

CommandList bookCommands() {
    return {
        {QStringLiteral("report"),
         {
             {"report --year YEAR [--alias NAME] [--country COUNTRY] [--deductible] [--csv FILE] "
              "[--months-csv FILE] [--pdf FILE] [--force]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "The postage one class (default Canada, not deductible) used in the\n"
                  "year, by month, with each use listed and its face value: as text on\n"
                  "standard output, or in the files given: the uses as CSV (a line per\n"
                  "use, with its month), the months' totals as CSV, and a printable\n"
                  "PDF; an existing file is replaced only with --force.")},
         },
         {},
         cmdReport},
        {QStringLiteral("levels"),
         {
             {"levels [--alias NAME] [--country COUNTRY] [--deductible]",
              QT_TRANSLATE_NOOP("ombrix-cli",
                                "List the class's kinds with their minimum and wanted counts.")},
             {"levels [--alias NAME] [--country COUNTRY] [--deductible] DENOMINATION --min N "
              "--wanted M | --clear",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Set the minimum and the wanted count of the class's kind of\n"
                  "DENOMINATION (0.92, say, or a rate stamp's name such as P), or take\n"
                  "them away with --clear.")},
         },
         {},
         cmdLevels},
        {QStringLiteral("shopping-list"),
         {
             {"shopping-list [--alias NAME] [--country COUNTRY] [--deductible]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Each kind of the class below its minimum: how many to buy to reach\n"
                  "its wanted count and their face value, and how many weeks the kind\n"
                  "lasts at the pace of the class's uses of the last 90 days.")},
         },
         {},
         cmdShoppingList},
    };
}

} // namespace cli
