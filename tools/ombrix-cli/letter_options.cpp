#include "letter_options.h"

#include "connection.h"
#include "format.h"
#include "options.h"
#include "outside_text.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "tool_output.h"
#include "translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace cli {

namespace {

// The letter options in place of AMOUNT: true when they are given. --on
// alone goes with AMOUNT too: the day rate stamps are valued on.
bool letterGiven(const QCommandLineParser& parser) {
    for (const QCommandLineOption& option : letterOptions())
        if (option.names().first() != u"on" && parser.isSet(option.names().first()))
            return true;
    return false;
}

} // namespace

QString shownSource(const chooser::rates::RateRow& row) {
    return toTerminal() ? platform::terminalText(row.source) : row.source;
}

QString rateLine(const chooser::rates::RateRow& row, bool withSource) {
    const QString line = chooser::rates::rateWithDays(row);
    return withSource
               ? line + QCoreApplication::translate("ombrix-cli", "; source: ") + shownSource(row)
               : line;
}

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

const chooser::rates::RateTable& letterRates(platform::Connection& connection,
                                             chooser::OperationRates& rates, bool upgradeToStderr) {
    if (const QString added = chooser::upgradeShippedRates(connection); !added.isEmpty())
        (upgradeToStderr ? err : out)(added + u'\n');
    return rates.table();
}

chooser::rates::Postage letterPostage(const chooser::rates::RateTable& rates,
                                      const chooser::rates::Letter& letter) {
    chooser::rates::Postage postage = rates.postage(letter);
    if (!postage.ok())
        throw platform::Error(postage.error);
    return postage;
}

QString postageLine(const char* source, const chooser::rates::Letter& letter,
                    const chooser::rates::Postage& postage, const QString& by) {
    return chooser::rates::postageLine(QCoreApplication::translate("ombrix-cli", source),
                                       platform::isTranslated("ombrix-cli", source),
                                       platform::RegionalNumber(postage.price.toString(2)), letter,
                                       postage, by);
}

QString letterLine(const chooser::rates::Letter& letter, const chooser::rates::Postage& postage,
                   const QString& age) {
    QStringList rows;
    for (const chooser::rates::RateRow& row : postage.used)
        rows << rateLine(row, false);
    return postageLine(QT_TRANSLATE_NOOP("ombrix-cli",
                                         "Postage %1 for %2 of %3 from %4 to %5 on %6, by %7\n"),
                       letter, postage,
                       rows.join(QCoreApplication::translate("ombrix-cli", " and "))) +
           (age.isEmpty() ? QString() : age + u'\n');
}

QString letterAge(const chooser::rates::RateTable& rates, const chooser::rates::Letter& letter) {
    return chooser::ratesAgeText(rates, letter.from, QDate::currentDate());
}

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

} // namespace cli
