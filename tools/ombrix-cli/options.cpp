#include "options.h"

#include "aliases.h"
#include "connection.h"
#include "database_layout.h"
#include "decimal_text.h"
#include "dry_run.h"
#include "format.h"
#include "inventory.h"
#include "outside_text.h"
#include "stamp_store.h"
#include "tool_output.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace cli {

double searchAmount(const QString& command, const QString& text) {
    // The amount reads as the amount field reads typed text.
    const auto amount = platform::ReadDecimal(text, platform::regionalLocale());
    if (!amount)
        throw UsageError{QCoreApplication::translate("ombrix-cli", "%1: '%2' is not an amount")
                             .arg(command, text)};
    if (!(*amount >= 0.01 && *amount <= 100.0))
        throw UsageError{QCoreApplication::translate(
                             "ombrix-cli", "%1: the amount must be from 0.01 to 100.00, not '%2'")
                             .arg(command, text)};
    return *amount;
}

QString searchCountry(const QString& command, const QString& country) {
    if (country != u"Canada" && country != u"USA")
        throw UsageError{QCoreApplication::translate(
                             "ombrix-cli", "%1: the country must be Canada or USA, not '%2'")
                             .arg(command, country)};
    return country;
}

const QCommandLineOption aliasOption(QStringLiteral("alias"), QStringLiteral("The database alias."),
                                     QStringLiteral("NAME"), QStringLiteral("Household"));
const QCommandLineOption dryRunOption(QStringLiteral("dry-run"));

QDate optionDay(const QString& command, const QCommandLineParser& parser,
                const QCommandLineOption& option) {
    if (!parser.isSet(option))
        return QDate::currentDate();
    const QDate day = QDate::fromString(parser.value(option), Qt::ISODate);
    if (!day.isValid())
        throw UsageError{QCoreApplication::translate("ombrix-cli",
                                                     "%1: --on takes a day as YYYY-MM-DD, not '%2'")
                             .arg(command, parser.value(option))};
    return day;
}

bool aliasDefined(const QString& alias) {
    return platform::AliasConfig::find(alias).has_value();
}

platform::Error undefinedAlias(const QString& alias, const platform::Error& e) {
    return platform::Error(chooser::undefinedAliasText(alias), e.className());
}

void connectAlias(platform::Connection& connection, const QString& alias) {
    chooser::inventory::describeTables(connection);
    connection.AliasName = alias;
    openAlias(alias, [&] { connection.Open(); });
    if (connection.readOnly)
        chooser::schema::refuseNewer(connection);
    else
        chooser::inventory::bringUpToDate(connection);
}

void checkAliasName(const QString& command, const QString& aliasName) {
    if (aliasName.trimmed().isEmpty() || aliasName.contains(u'/') || aliasName.contains(u'\\') ||
        aliasName.contains(u'[') || aliasName.contains(u']'))
        throw UsageError{
            QCoreApplication::translate("ombrix-cli", "%1: '%2' is not a usable alias name")
                .arg(command, aliasName)};
}

void refuseToReplace(const QString& path, bool force) {
    if (!force && QFileInfo::exists(path))
        throw platform::Error(QCoreApplication::translate(
                                  "ombrix-cli", "%1 already exists; give --force to replace it")
                                  .arg(path));
}

platform::WholeFile::Existing replacing(bool force) {
    return force ? platform::WholeFile::Existing::Replace : platform::WholeFile::Existing::Refuse;
}

void printDryRun(const QStringList& done, const DryRun& dryRun) {
    const bool terminal = toTerminal();
    for (const QString& line : done + dryRun.report())
        out((terminal ? platform::terminalText(line) : line) + u'\n');
}

} // namespace cli
