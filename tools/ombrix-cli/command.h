// The tool's commands as the entry point's table holds them: each with its
// forms, whose synopses and descriptions are the one text that --help,
// COMMAND --help and the manual page are all made of.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace cli {

// A command line that cannot be carried out as written: exit code 2. Not a
// platform::Error, which is work that failed (exit code 1).
struct UsageError {
    QString message;
};

// One way to call a command: its synopsis in the command line's own words
// (never translated), and what it does, in lines of at most 72 characters,
// a text of the "ombrix-cli" context (QT_TRANSLATE_NOOP).
struct Form {
    const char* synopsis;
    const char* description;
};

// An option's older name, still taken so that the scripts written with it
// keep working; the help lists it beside the name it stands for.
struct Spelling {
    const char* older;
    const char* current;
};

struct Command {
    QString name;
    QList<Form> forms;
    QList<Spelling> spellings;
    // Runs the command on the whole command line after the program's name
    // (the command's name first); returns the exit code.
    int (*run)(const QStringList& args);
};
using CommandList = QList<Command>;

// The command groups, one file each; the entry point's table lists them.
CommandList setupCommands();
CommandList stockCommands();
CommandList searchCommands();
CommandList rateCommands();
CommandList bookCommands();
// household_choice_commands.cpp: at-most and spend-first.
CommandList householdChoiceCommands();
CommandList batchCommands();

// Parses a command's options; positional arguments are returned. An error
// names the command (args' first) as every other refusal of it does.
QStringList parse(QCommandLineParser& parser, const QStringList& args, int minPositional,
                  int maxPositional);

// The whole usage: every command with its forms, and the exit codes.
QString usage(const CommandList& commands);
// The usage of one command: its forms and their descriptions, and the exit codes.
QString commandUsage(const Command& command);
// The manual page's section of the commands, in roff, from the same text.
QString manualSection(const CommandList& commands);

} // namespace cli
