// The household's own choice on the command line: the cap on stamps for one
// letter (at-most, and --at-most on search and use), and the kinds it spends
// first (spend-first, and --spend-first on search and use).
#pragma once

#include "command.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QCommandLineParser;

namespace platform {
class Connection;
}

namespace cli {

// --at-most N and --spend-first, for search and use.
QList<QCommandLineOption> householdChoiceOptions();

// What the command line asks of one search: its cap (the household's where
// --at-most is not given) and whether marked kinds go first.
class HouseholdChoice {
public:
    // Refuses an --at-most that is not a cap, before anything is opened.
    HouseholdChoice(const QString& command, const QCommandLineParser& parser);
    // The cap and the option for a search on that connection.
    void applyTo(platform::Connection& connection, int& atMost, bool& spendFirst) const;

private:
    std::optional<int> m_atMost;
    bool m_spendFirst = false;
};

} // namespace cli
