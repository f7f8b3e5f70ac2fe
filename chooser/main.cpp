// Ombrix, the stamp chooser: the program's start and end.
#include "application.h"
#include "main_block.h"

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    // What the About box says.
    QCoreApplication::setApplicationVersion(QStringLiteral(OMBRIX_VERSION));
    // Ties the windows to the desktop entry, for the icon and name the desktop shows.
    QGuiApplication::setDesktopFileName(QStringLiteral("ombrix"));
    return chooser::RunMainBlock();
}
