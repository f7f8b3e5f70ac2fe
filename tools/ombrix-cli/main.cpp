// ombrix-cli: sets up and maintains the stamp database and runs the postage
// search headless, with the same lines the window shows.
#include "command.h"
#include "error.h"
#include "search_output.h"
#include "tool_output.h"
#include "translations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace {

using namespace cli;

// The table of commands: group by group, in the order the usage and the
// manual list them. A new group is its own file (in CMakeLists.txt, its
// function declared in command.h) and its name here; a new command of a
// group is one more entry in that group's list.
CommandList commands() {
    CommandList all;
    for (const auto group : {setupCommands, stockCommands, searchCommands, rateCommands,
                             bookCommands, householdChoiceCommands, batchCommands})
        all += group();
    return all;
}

const Command* findCommand(const CommandList& all, const QString& name) {
    for (const Command& command : all)
        if (command.name == name)
            return &command;
    return nullptr;
}

// Nothing may be allocated for this message: memory has run out.
int outOfMemory() {
    std::fflush(stdout);
    std::fputs("ombrix-cli: out of memory\n", stderr);
    return 1;
}

// A report's PDF is laid out in the GUI module's fonts, which need a
// QGuiApplication; the offscreen platform gives them without a display.
bool needsFonts(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "report") != 0)
        return false;
    for (int i = 2; i < argc; ++i)
        if (std::strncmp(argv[i], "--pdf", 5) == 0 || std::strncmp(argv[i], "-pdf", 4) == 0)
            return true;
    return false;
}

// The GUI module asks for a runtime folder the PDF never uses; outside a
// desktop session (cron, a terminal over ssh) it would warn of its absence
// on every report.
QtMessageHandler qtMessages = nullptr;
void dropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
    if (!message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        qtMessages(type, context, message);
}

int run(int argc, char** argv) {
    const bool fonts = needsFonts(argc, argv);
    if (fonts) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qtMessages = qInstallMessageHandler(dropRuntimeFolderWarning);
    }
    const std::unique_ptr<QCoreApplication> app =
        fonts ? std::make_unique<QGuiApplication>(argc, argv)
              : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ombrix-cli"));
    const platform::Translations translations(QStringLiteral("ombrix"));
    const CommandList all = commands();
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        err(usage(all));
        return 2;
    }
    const QString name = args[0];
    if (name == u"--help" || name == u"-h" || name == u"help") {
        if (args.size() == 1) {
            out(usage(all));
            return withOutputWritten(0);
        }
        // A misspelt name is a wrong command line, as it is without help.
        const Command* command = findCommand(all, args[1]);
        if (!command) {
            err(QCoreApplication::translate(
                    "ombrix-cli", "ombrix-cli: unknown command '%1'\nTry 'ombrix-cli --help'.\n")
                    .arg(args[1]));
            return 2;
        }
        out(commandUsage(*command));
        return withOutputWritten(0);
    }
    if (name == u"--version") {
        out(QStringLiteral("ombrix-cli %1\n").arg(QStringLiteral(OMBRIX_VERSION)));
        return withOutputWritten(0);
    }
    // The manual page's commands, which the build puts into the page: the
    // same text as the usage, so that the two cannot disagree.
    if (name == u"--manual-section" && args.size() == 1) {
        out(manualSection(all));
        return withOutputWritten(0);
    }
    const Command* command = findCommand(all, name);
    try {
        if (!command)
            throw UsageError{
                QCoreApplication::translate("ombrix-cli", "unknown command '%1'").arg(name)};
        if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
            out(commandUsage(*command));
            return withOutputWritten(0);
        }
        return withOutputWritten(command->run(args));
    } catch (const UsageError& e) {
        // The help to read is the command's own, once there is a command.
        err(command ? QCoreApplication::translate("ombrix-cli", "ombrix-cli: %1\nTry 'ombrix-cli "
                                                                "%2 --help'.\n")
                          .arg(e.message, command->name)
                    : QCoreApplication::translate("ombrix-cli",
                                                  "ombrix-cli: %1\nTry 'ombrix-cli --help'.\n")
                          .arg(e.message));
        return 2;
    } catch (const platform::Error& e) {
        err(QCoreApplication::translate("ombrix-cli", "ombrix-cli: %1\n").arg(e.message()));
        return 1;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    } catch (const std::exception& e) {
        // Reported like any failed work, never an abort.
        err(QCoreApplication::translate("ombrix-cli", "ombrix-cli: %1\n")
                .arg(QString::fromLocal8Bit(e.what())));
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    cli::endOnOutOfMemory();
    // What a library's own allocation throws when memory runs out (Qt's
    // containers do) ends the tool the same way.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}
