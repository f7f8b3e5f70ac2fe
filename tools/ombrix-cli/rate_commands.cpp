// The household's postage rates, and a letter priced by them.
#include "command.h"
#include "connection.h"
#include "error.h"
#include "format.h"
#include "letter_options.h"
#include "options.h"
#include "pluralize.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "tool_output.h"
#include "whole_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace cli {

namespace {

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

// The rates commands: a database made with older shipped rows gets this
// program's.
void connectRates(platform::Connection& connection, const QString& alias) {
    connectAlias(connection, alias);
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
    // The rows listed and the notices under them on one reading of the table.
    chooser::OperationRates rates(connection);
    const chooser::rates::RateTable& table = rates.table();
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
             connection, rates, day,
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
    chooser::OperationRates rates(connection);
    const chooser::rates::RateTable& table = letterRates(connection, rates);
    const chooser::rates::Postage postage = letterPostage(table, letter);
    out(postageLine(
        QT_TRANSLATE_NOOP("ombrix-cli", "Postage %1 for %2 of %3 from %4 to %5 on %6\n"), letter,
        postage));
    if (!postage.note.isEmpty())
        out(QCoreApplication::translate("ombrix-cli", "Note: %1\n").arg(postage.note));
    for (const chooser::rates::RateRow& row : postage.used)
        out(QCoreApplication::translate("ombrix-cli", "Rate used: %1\n").arg(rateLine(row)));
    if (const QString age = letterAge(table, letter); !age.isEmpty())
        out(age + u'\n');
    return 0;
}

} // namespace

CommandList rateCommands() {
    return {
        {QStringLiteral("rates"),
         {
             {"rates list [--alias NAME] [--country COUNTRY] [--on YYYY-MM-DD] [--sources]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "The postage rates in force on the day (default today), of one posting\n"
                  "country (Canada or USA) or of both, as a table of service, band,\n"
                  "price and dates under the day the rates are known on (--sources adds\n"
                  "each row's source), then what the next known change does to the rate\n"
                  "stamps in stock.")},
             {"rates import FILE [--alias NAME]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Add dated rate rows from a CSV file as rates export writes it, or\n"
                  "from the Canadian regulation's official consolidated XML; an open\n"
                  "row of the same band is closed on the day before the new one. A row\n"
                  "refused (by its line) leaves the rates as they were.")},
             {"rates export [--alias NAME] [FILE.csv [--force]]",
              QT_TRANSLATE_NOOP("ombrix-cli",
                                "Write every rate row as CSV, to the file or to standard output.")},
         },
         {},
         cmdRates},
        {QStringLiteral("postage"),
         {
             {"postage --to COUNTRY --weight WEIGHT [--country COUNTRY] [--oversize] "
              "[--single-stamp] [--nonmachinable] [--on YYYY-MM-DD] [--alias NAME]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "The postage of a letter (an oversize one with --oversize) posted in\n"
                  "Canada (or the country of --from or --country) on the day (default\n"
                  "today) to Canada, USA or any other country, and the rates it takes\n"
                  "with their dates. WEIGHT has its unit: 45g, 30.1 g, 1.5oz.\n"
                  "A letter within Canada takes the booklet, coil or pane rate (the P\n"
                  "stamp's) unless --single-stamp asks for the single stamp's;\n"
                  "--nonmachinable adds the USA's surcharge. search and use take both.")},
         },
         {{"--from", "--country"}},
         cmdPostage},
    };
}

} // namespace cli
