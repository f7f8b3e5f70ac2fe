// The window probe: loaded into the ombrix program (LD_PRELOAD) by
// ombrix-bench-window, it notes the moments the main window is first exposed
// and first painted, and, when asked, ticks verbose, sets the amount and
// presses Go through the window's own controls and times the search. Then
// it closes the window, so that the program ends as a user would end it.
//
// It speaks through the file descriptor named by OMBRIX_PROBE_FD, one line per
// event: "exposed NS", "painted NS", "search LINES NS_BEGIN NS_END", with
// CLOCK_MONOTONIC nanoseconds, which the parent process shares.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void say(const QByteArray& line) {
    const int fd = qEnvironmentVariableIntValue("OMBRIX_PROBE_FD");
    if (fd <= 2)
        return;
    const QByteArray text = line + '\n';
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n =
            ::write(fd, text.constData() + written, std::size_t(text.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}

QWidget* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"fmOmbrix")
            return w;
    return nullptr;
}

class Probe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_exposed || event->type() != QEvent::Expose)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        QWidget* main = mainWindow();
        if (!window || !main || main->windowHandle() != window || !window->isExposed())
            return false;
        m_exposed = true;
        say("exposed " + QByteArray::number(monotonicNs()));
        // The expose is handled (and the window painted) before this runs.
        QTimer::singleShot(0, this, [this] { afterFirstPaint(); });
        return false;
    }

private:
    void afterFirstPaint() {
        say("painted " + QByteArray::number(monotonicNs()));
        QWidget* main = mainWindow();
        if (!main)
            return;
        const QByteArray amount = qgetenv("OMBRIX_PROBE_SEARCH");
        if (!amount.isEmpty()) {
            auto* verbose = main->findChild<QCheckBox*>(QStringLiteral("ckbxVerbose"));
            auto* go = main->findChild<QAbstractButton*>(QStringLiteral("btnGo"));
            // Any list with a "count" property: the probe links no class of the program.
            auto* list = main->findChild<QWidget*>(QStringLiteral("lbxSolutions"));
            QObject* spin = main->findChild<QObject*>(QStringLiteral("spinPostageNeeded"));
            if (!verbose || !go || !list || !spin) {
                say("error the window lacks ckbxVerbose, btnGo, lbxSolutions or spinPostageNeeded");
            } else {
                verbose->setChecked(qgetenv("OMBRIX_PROBE_VERBOSE") != "0");
                spin->setProperty("Value", amount.toDouble());
                const long long begin = monotonicNs();
                go->click(); // the search runs inside the click, as the user's would
                const long long end = monotonicNs();
                say("search " + QByteArray::number(list->property("count").toInt()) + ' ' +
                    QByteArray::number(begin) + ' ' + QByteArray::number(end));
            }
        }
        main->close();
    }

    bool m_exposed = false;
};

void installProbe() {
    if (qEnvironmentVariableIsEmpty("OMBRIX_PROBE_FD"))
        return;
    // Called as the application object is made: it lives as long as the program.
    auto* probe = new Probe;
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
