// The household's cap and its spend-first kinds, on the command line.
#include "household_choice_commands.h"

#include "at_most_text.h"
#include "connection.h"
#include "error.h"
#include "household_choice.h"
#include "pluralize.h"
#include "postage_rates.h"
#include "shopping_list.h"
#include "stamp_use.h"
#include "stock_levels.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace cli {

namespace {

const QCommandLineOption kAtMost(QStringLiteral("at-most"), QString(), QStringLiteral("N"));
const QCommandLineOption kSpendFirst(QStringLiteral("spend-first"));

QCommandLineOption aliasOf() {
    return QCommandLineOption(QStringLiteral("alias"), QString(), QStringLiteral("NAME"),
                              QStringLiteral("Household"));
}

QCommandLineOption countryOf() {
    return QCommandLineOption(QStringLiteral("country"), QString(), QStringLiteral("TEXT"),
                              QStringLiteral("Canada"));
}

QStringList parsed(QCommandLineParser& parser, const QStringList& args, int maxPositional,
                   const ToolHooks& tool) {
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(args))
        tool.refuse(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > maxPositional)
        tool.refuse(QCoreApplication::translate("ombrix-cli", "%1: unexpected argument '%2'")
                        .arg(args.value(0), positional.value(maxPositional)));
    return positional;
}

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

HouseholdChoice::HouseholdChoice(const QString& command, const QCommandLineParser& parser,
                                 const ToolHooks& tool)
    : m_spendFirst(parser.isSet(kSpendFirst)) {
    if (!parser.isSet(kAtMost))
        return;
    // Empty is the window's "none"; on the command line a cap is a number.
    const QString given = parser.value(kAtMost);
    const std::optional<int> atMost = chooser::readAtMost(given);
    if (!atMost || *atMost == 0)
        tool.refuse(QCoreApplication::translate("ombrix-cli", "%1: --at-most: %2")
                        .arg(command, chooser::atMostRefusal(given)));
    m_atMost = atMost;
}

void HouseholdChoice::applyTo(platform::Connection& connection, int& atMost,
                              bool& spendFirst) const {
    atMost = m_atMost ? *m_atMost : chooser::HouseholdAtMost(connection);
    spendFirst = m_spendFirst;
}

int cmdAtMost(const QStringList& args, const ToolHooks& tool) {
    QCommandLineParser parser;
    const QCommandLineOption alias = aliasOf();
    const QCommandLineOption clear(QStringLiteral("clear"));
    parser.addOptions({alias, clear});
    // "-3" is a cap refused, not an option misspelt.
    for (const QString& arg : args.mid(1)) {
        bool number = false;
        if (arg.startsWith(u'-') && (arg.toInt(&number), number))
            tool.refuse(QCoreApplication::translate("ombrix-cli", "at-most: %1")
                            .arg(chooser::atMostRefusal(arg)));
    }
    const QStringList positional = parsed(parser, args, 1, tool);
    if (parser.isSet(clear) && !positional.isEmpty())
        tool.refuse(
            QCoreApplication::translate("ombrix-cli", "at-most: give N or --clear, not both"));
    std::optional<int> atMost;
    if (!positional.isEmpty()) {
        atMost = chooser::readAtMost(positional[0]);
        if (!atMost || *atMost == 0)
            tool.refuse(QCoreApplication::translate("ombrix-cli", "at-most: %1")
                            .arg(chooser::atMostRefusal(positional[0])));
    } else if (parser.isSet(clear)) {
        atMost = 0;
    }
    platform::Connection connection(QStringLiteral("at-most"));
    if (!atMost)
        connection.readOnly = true;
    tool.connect(connection, parser.value(alias));
    if (atMost)
        chooser::SetHouseholdAtMost(connection, *atMost);
    const int now = chooser::HouseholdAtMost(connection);
    tool.out(
        now == 0
            ? QCoreApplication::translate("ombrix-cli", "The household sets no cap on stamps.\n")
            : QCoreApplication::translate("ombrix-cli",
                                          "The household puts at most %1 on a letter.\n")
                  .arg(myutils::CountPhrase(now, QT_TRANSLATE_N_NOOP("CountPhrase", "%n stamp(s)"),
                                            QStringLiteral("stamp"))));
    return 0;
}

int cmdSpendFirst(const QStringList& args, const ToolHooks& tool) {
    QCommandLineParser parser;
    const QCommandLineOption alias = aliasOf();
    const QCommandLineOption country = countryOf();
    const QCommandLineOption deductible(QStringLiteral("deductible"));
    const QCommandLineOption clear(QStringLiteral("clear"));
    parser.addOptions({alias, country, deductible, clear});
    const QStringList given = parsed(parser, args, 1000, tool);
    const QString countryName = tool.country(QStringLiteral("spend-first"), parser.value(country));
    const bool deductibleStock = parser.isSet(deductible);
    const QString klass = chooser::className(countryName, deductibleStock);
    if (given.isEmpty() && parser.isSet(clear))
        tool.refuse(QCoreApplication::translate(
            "ombrix-cli", "spend-first: give the DENOMINATION of each kind to unmark"));
    for (const QString& text : given)
        if (!chooser::rates::rateStampRule(text.trimmed(), countryName)) {
            const auto denomination = platform::Currency::tryParse(text);
            if (!denomination || denomination->raw() <= 0)
                tool.refuse(QCoreApplication::translate(
                                "ombrix-cli",
                                "spend-first: '%1' is neither a denomination nor a rate stamp "
                                "of %2")
                                .arg(text, countryName));
        }

    platform::Connection connection(QStringLiteral("spend-first"));
    if (given.isEmpty())
        connection.readOnly = true;
    tool.connect(connection, parser.value(alias));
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
        tool.out(
            (parser.isSet(clear)
                 ? QCoreApplication::translate("ombrix-cli", "%1 in %2: no longer spent first.\n")
                 : QCoreApplication::translate("ombrix-cli", "%1 in %2: spent first.\n"))
                .arg(names.join(QStringLiteral(", ")), klass));
        return 0;
    }
    const QList<chooser::StockKind> kinds =
        chooser::classStock(connection, countryName, deductibleStock);
    if (kinds.isEmpty()) {
        tool.out(QCoreApplication::translate("ombrix-cli", "%1 has no kinds.\n").arg(klass));
        return 0;
    }
    const QSet<int> marked = chooser::SpendFirstKinds(connection);
    tool.out(klass + QStringLiteral(":\n"));
    for (const chooser::StockKind& kind : kinds)
        tool.out(QCoreApplication::translate("ombrix-cli", "  %1: %2 on hand%3\n")
                     .arg(chooser::kindName(kind))
                     .arg(kind.OnHand)
                     .arg(marked.contains(int(kind.ID))
                              ? QCoreApplication::translate("ombrix-cli", ", spend first")
                              : QString()));
    return 0;
}

} // namespace cli
