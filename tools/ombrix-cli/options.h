// What several commands read off their command lines alike: the alias, the
// amount and the class of a search, a day, a file to write.
#pragma once

#include "command.h"
#include "error.h"
#include "whole_file.h"

#include <QCommandLineOption>
#include <QDate>
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace platform {
class Connection;
}

namespace cli {

class DryRun;

extern const QCommandLineOption aliasOption;
// Shows what use, undo or import would change, and changes nothing.
extern const QCommandLineOption dryRunOption;

// The amount and the class as the window's controls give them: the amount
// field's range, and a country button's caption. A value they never give
// would search an empty class or be paid short, so it is a wrong command line.
double searchAmount(const QString& command, const QString& text);
QString searchCountry(const QString& command, const QString& country);

// The day of `option` (--on), today when it is not given.
QDate optionDay(const QString& command, const QCommandLineParser& parser,
                const QCommandLineOption& option);

// The components' text for an alias that is not defined names neither the
// alias nor a way out; the tool says both in its place.
bool aliasDefined(const QString& alias);
platform::Error undefinedAlias(const QString& alias, const platform::Error& e);
template <typename Open> void openAlias(const QString& alias, Open open) {
    try {
        open();
    } catch (const platform::Error& e) {
        if (aliasDefined(alias))
            throw;
        throw undefinedAlias(alias, e);
    }
}

// Every command opens its database here: one opened to write is brought to
// this program's layout, and one of a newer layout is refused either way.
void connectAlias(platform::Connection& connection, const QString& alias);

// An alias name becomes an INI section name.
void checkAliasName(const QString& command, const QString& aliasName);

// An export keeps a file that is there already unless --force says otherwise.
void refuseToReplace(const QString& path, bool force);

// Where a command writes a file of its own: whole or not at all, and never
// over a file of the database it reads.
platform::WholeFile::Existing replacing(bool force);

// What a dry run did, and what it would change; a comment among them is the
// household's text, shown on a terminal and never run.
void printDryRun(const QStringList& done, const DryRun& dryRun);

} // namespace cli
