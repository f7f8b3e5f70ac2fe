// The household's own choice on the command line: the cap on stamps for one
// letter (at-most, and --at-most on search and use), and the kinds it spends
// first (spend-first, and --spend-first on search and use).
#pragma once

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

// What these commands take from the tool's entry point.
struct ToolHooks {
    void (*connect)(platform::Connection& connection, const QString& alias);
    void (*out)(const QString& text);
    // The class's country as the tool reads --country; refuses another.
    QString (*country)(const QString& command, const QString& text);
    // Ends the command as a wrong command line (exit code 2).
    [[noreturn]] void (*refuse)(const QString& message);
};

// --at-most N and --spend-first, for search and use.
QList<QCommandLineOption> householdChoiceOptions();

// What the command line asks of one search: its cap (the household's where
// --at-most is not given) and whether marked kinds go first.
class HouseholdChoice {
public:
    // Refuses an --at-most that is not a cap, before anything is opened.
    HouseholdChoice(const QString& command, const QCommandLineParser& parser,
                    const ToolHooks& tool);
    // The cap and the option for a search on that connection.
    void applyTo(platform::Connection& connection, int& atMost, bool& spendFirst) const;

private:
    std::optional<int> m_atMost;
    bool m_spendFirst = false;
};

// ombrix-cli at-most [N | --clear]: the household's cap, shown or set.
int cmdAtMost(const QStringList& args, const ToolHooks& tool);
// ombrix-cli spend-first [DENOMINATION... [--clear]]: the class's marks,
// listed or set.
int cmdSpendFirst(const QStringList& args, const ToolHooks& tool);

} // namespace cli
