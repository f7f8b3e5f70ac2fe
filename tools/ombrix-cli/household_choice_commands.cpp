// The household's cap and its spend-first kinds, on the command line.
#include "household_choice_commands.h"

#include "at_most_text.h"
#include "connection.h"
#include "error.h"
#include "household_choice.h"
#include "options.h"
#include "pluralize.h"
#include "postage_rates.h"
#include "shopping_list.h"
#include "stamp_use.h"
#include "stock_levels.h"
#include "tool_output.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <limits>

namespace cli {

namespace {

const QCommandLineOption kAtMost(QStringLiteral("at-most"), QString(), QStringLiteral("N"));
const QCommandLineOption kSpendFirst(QStringLiteral("spend-first"));

// The class's kind a command line names: by its denomination, or a rate
// stamp by its name ("P").
chooser::StockKind namedKind(const QList<chooser::StockKind>& stock, const QString& given,
                             const QString& country, bool deductible) {
    const QString text = given.trimmed();
    const auto rateStamp = chooser::rates::rateStampRule(text, country);
    const auto denomination = platform::Currency::tryParse(text);
    QList<chooser::StockKind> named;
    for (const chooser::StockKind& kind : stock)
        if (rateStamp ? kind.RateStamp == rateStamp->kind
                      : !kind.RateStamp && kind.Denomination == *denomination)
            named << kind;
    const QString klass = chooser::className(country, deductible);
    if (named.isEmpty())
        throw platform::Error(
            QCoreApplication::translate("ombrix-cli",
                                        "The stock of %1 has no kind of %2; nothing was marked")
                .arg(klass, text));
    if (named.size() > 1)
        throw platform::Error(
            QCoreApplication::translate("ombrix-cli",
                                        "%1 is in the stock of %2 %3 times, so it is not clear "
                                        "which to mark; 'ombrix-cli check' lists the rows")
                .arg(text, klass)
                .arg(named.size()));
    return named[0];
}

} // namespace

QList<QCommandLineOption> householdChoiceOptions() {
    return {kAtMost, kSpendFirst};
}

HouseholdChoice::HouseholdChoice(const QString& command, const QCommandLineParser& parser)
    : m_spendFirst(parser.isSet(kSpendFirst)) {
    if (!parser.isSet(kAtMost))
        return;
    // Empty is the window's "none"; on the command line a cap is a number.
    const QString given = parser.value(kAtMost);
    const std::optional<int> atMost = chooser::readAtMost(given);
    if (!atMost || *atMost == 0)
        throw UsageError{QCoreApplication::translate("ombrix-cli", "%1: --at-most: %2")
                             .arg(command, chooser::atMostRefusal(given))};
    m_atMost = atMost;
}

void HouseholdChoice::applyTo(platform::Connection& connection, int& atMost,
                              bool& spendFirst) const {
    atMost = m_atMost ? *m_atMost : chooser::HouseholdAtMost(connection);
    spendFirst = m_spendFirst;
}

namespace {

int cmdAtMost(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption clear(QStringLiteral("clear"));
    parser.addOptions({aliasOption, clear});
    // "-3" is a cap refused, not an option misspelt.
    for (const QString& arg : args.mid(1)) {
        bool number = false;
        if (arg.startsWith(u'-') && (arg.toInt(&number), number))
            throw UsageError{QCoreApplication::translate("ombrix-cli", "at-most: %1")
                                 .arg(chooser::atMostRefusal(arg))};
    }
    const QStringList positional = parse(parser, args, 0, 1);
    if (parser.isSet(clear) && !positional.isEmpty())
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "at-most: give N or --clear, not both")};
    std::optional<int> atMost;
    if (!positional.isEmpty()) {
        atMost = chooser::readAtMost(positional[0]);
        if (!atMost || *atMost == 0)
            throw UsageError{QCoreApplication::translate("ombrix-cli", "at-most: %1")
                                 .arg(chooser::atMostRefusal(positional[0]))};
    } else if (parser.isSet(clear)) {
        atMost = 0;
    }
    platform::Connection connection(QStringLiteral("at-most"));
    if (!atMost)
        connection.readOnly = true;
    connectAlias(connection, parser.value(aliasOption));
    if (atMost)
        chooser::SetHouseholdAtMost(connection, *atMost);
    const int now = chooser::HouseholdAtMost(connection);
    out(now == 0
            ? QCoreApplication::translate("ombrix-cli", "The household sets no cap on stamps.\n")
            : QCoreApplication::translate("ombrix-cli",
                                          "The household puts at most %1 on a letter.\n")
                  .arg(myutils::CountPhrase(now, QT_TRANSLATE_N_NOOP("CountPhrase", "%n stamp(s)"),
                                            QStringLiteral("stamp"))));
    return 0;
}

int cmdSpendFirst(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption country(QStringLiteral("country"), QString(),
                                     QStringLiteral("COUNTRY"), QStringLiteral("Canada"));
    const QCommandLineOption deductible(QStringLiteral("deductible"));
    const QCommandLineOption clear(QStringLiteral("clear"));
    parser.addOptions({aliasOption, country, deductible, clear});
    const QStringList given = parse(parser, args, 0, std::numeric_limits<int>::max());
    const QString countryName = searchCountry(QStringLiteral("spend-first"), parser.value(country));
    const bool deductibleStock = parser.isSet(deductible);
    const QString klass = chooser::className(countryName, deductibleStock);
    if (given.isEmpty() && parser.isSet(clear))
        throw UsageError{QCoreApplication::translate(
            "ombrix-cli", "spend-first: give the DENOMINATION of each kind to unmark")};
    for (const QString& text : given)
        if (!chooser::rates::rateStampRule(text.trimmed(), countryName)) {
            const auto denomination = platform::Currency::tryParse(text);
            if (!denomination || denomination->raw() <= 0)
                throw UsageError{QCoreApplication::translate(
                                     "ombrix-cli",
                                     "spend-first: '%1' is neither a denomination nor a rate stamp "
                                     "of %2")
                                     .arg(text, countryName)};
        }

    platform::Connection connection(QStringLiteral("spend-first"));
    if (given.isEmpty())
        connection.readOnly = true;
    connectAlias(connection, parser.value(aliasOption));
    if (!given.isEmpty()) {
        // Every kind named is found before any is marked: a name the class
        // does not hold changes nothing.
        const QList<chooser::StockKind> stock =
            chooser::classStock(connection, countryName, deductibleStock);
        QList<chooser::StockKind> named;
        QStringList names;
        for (const QString& text : given) {
            named << namedKind(stock, text, countryName, deductibleStock);
            names << chooser::kindName(named.back());
        }
        for (const chooser::StockKind& kind : std::as_const(named))
            chooser::SetSpendFirst(connection, int(kind.ID), !parser.isSet(clear));
        out((parser.isSet(clear)
                 ? QCoreApplication::translate("ombrix-cli", "%1 in %2: no longer spent first.\n")
                 : QCoreApplication::translate("ombrix-cli", "%1 in %2: spent first.\n"))
                .arg(names.join(QStringLiteral(", ")), klass));
        return 0;
    }
    const QList<chooser::StockKind> kinds =
        chooser::classStock(connection, countryName, deductibleStock);
    if (kinds.isEmpty()) {
        out(QCoreApplication::translate("ombrix-cli", "%1 has no kinds.\n").arg(klass));
        return 0;
    }
    const QSet<int> marked = chooser::SpendFirstKinds(connection);
    out(klass + QStringLiteral(":\n"));
    for (const chooser::StockKind& kind : kinds)
        out(QCoreApplication::translate("ombrix-cli", "  %1: %2 on hand%3\n")
                .arg(chooser::kindName(kind))
                .arg(kind.OnHand)
                .arg(marked.contains(int(kind.ID))
                         ? QCoreApplication::translate("ombrix-cli", ", spend first")
                         : QString()));
    return 0;
}

} // namespace

CommandList householdChoiceCommands() {
    return {
        {QStringLiteral("at-most"),
         {
             {"at-most [--alias NAME] [N | --clear]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Show the household's cap on stamps for one letter, or set it to N\n"
                  "(1 to 99), or take it away with --clear. Every search and use, in\n"
                  "the window and here, lists only combinations of at most that many\n"
                  "stamps unless --at-most says otherwise.")},
         },
         {},
         cmdAtMost},
        {QStringLiteral("spend-first"),
         {
             {"spend-first [--alias NAME] [--country COUNTRY] [--deductible]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "List the class's kinds and which of them are marked spend first.")},
             {"spend-first [--alias NAME] [--country COUNTRY] [--deductible] DENOMINATION... "
              "[--clear]",
              QT_TRANSLATE_NOOP(
                  "ombrix-cli",
                  "Mark the class's kinds of each DENOMINATION (0.05, say, or a rate\n"
                  "stamp's name such as P) spend first, or unmark them with --clear;\n"
                  "a kind the class does not hold changes nothing. A search with\n"
                  "--spend-first (the window's spend first) takes, among combinations\n"
                  "that overpay the least, those with the most marked stamps; the\n"
                  "shopping list and --suggest never buy a marked kind.")},
         },
         {},
         cmdSpendFirst},
    };
}

} // namespace cli
