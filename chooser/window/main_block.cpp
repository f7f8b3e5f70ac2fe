// The main block.
#include "main_block.h"

#include "aliases.h"
#include "application.h"
#include "main_window.h"
#include "stamp_store.h"

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace chooser {

namespace {

void sayOnTerminal(const QString& text) {
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// The box is all a start from the desktop shows. Started from a terminal,
// the person reads there too, and a first start without an alias gets the
// commands that make one.
void reportStartFailure(const platform::Error& error) {
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const QString alias = QString::fromLatin1(StampStore::kAliasName);
    const bool noAlias = !platform::AliasConfig::find(alias);
    const QString wayOut = QStringLiteral("ombrix: ") + undefinedAliasText(alias, true);
    if (!platform::platformHasDisplay()) {
        // The report goes to the terminal already.
        platform::reportLastResort(error);
        if (terminal && noAlias)
            sayOnTerminal(wayOut);
        return;
    }
    if (terminal) {
        sayOnTerminal(platform::lastResortTitle() + u'\n' + platform::lastResortText(error));
        if (noAlias)
            sayOnTerminal(wayOut);
    }
    platform::reportLastResort(error);
}

} // namespace

void showProgramName() {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Ombrix"));
}

int RunMainBlock() {
    // The application owns the main window: it lives until the loop has ended.
    std::unique_ptr<tfmOmbrix> fmOmbrix;
    try {
        fmOmbrix = std::make_unique<tfmOmbrix>();
    } catch (const platform::Error& e) {
        reportStartFailure(e);
        return 1;
    } catch (const std::exception& e) {
        reportStartFailure(platform::Error(QString::fromLocal8Bit(e.what())));
        return 1;
    }
    // Only once the window is there: the last-resort box of a failed start
    // is titled "Application Error" alone.
    showProgramName();
    fmOmbrix->show();
    // Closing the main window ends the loop with 0.
    return QApplication::exec();
}

} // namespace chooser
