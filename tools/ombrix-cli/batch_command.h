// `ombrix-cli batch`: a batch of letters from a CSV file, planned together
// from the class's stock, printed, and taken off the stock as one use.
#pragma once

#include "dry_run.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Connection;
}

namespace cli {

// What the command takes of the tool's runner.
struct CommandKit {
    // Parses a command's options; returns its positional arguments.
    std::function<QStringList(QCommandLineParser&, const QStringList&, int, int)> parse;
    std::function<void(const QString&)> out;
    // The class's country as the command line gives it (a wrong one throws).
    std::function<QString(const QString&, const QString&)> country;
    std::function<void(platform::Connection&, const QString&)> connect;
    std::function<void(const QStringList&, const DryRun&)> printDryRun;
    // Throws the runner's error of a wrong command line (exit code 2).
    std::function<void(const QString&)> usageError;
};

int cmdBatch(const QStringList& args, const CommandKit& kit);

} // namespace cli
