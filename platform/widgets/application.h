// Application: the application object of a windowed program.
//
// It is the last net for an error that reaches the event loop (every handler
// has its own guard first), and it gives the last-resort report for an error
// that ends the start of the program: a box titled "Application Error" with
// "Exception <class> in module <file> at <address>." and, on the next line,
// the error's message with the full-stop rule. Where no one could see or
// answer a box (a platform without a display), the same text goes to the
// standard error stream instead of waiting for an answer that never comes.
#pragma once

#include "error.h"

#include <QApplication>
#include <QString>
#include <functional>

namespace platform {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The last-resort box's title and text.
QString lastResortTitle();
QString lastResortText(const Error& error);

using LastResortHandler = std::function<void(const QString& title, const QString& text)>;
// Replaces the report; returns the one before. An empty handler restores the box.
LastResortHandler setLastResortHandler(LastResortHandler handler);
void reportLastResort(const Error& error);

// Whether the platform shows windows to a person (not "offscreen" or "minimal").
bool platformHasDisplay();

} // namespace platform
