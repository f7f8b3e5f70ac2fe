// The application's error reporting.
#include "error_reporting.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace platform {

namespace {
ErrorHandler& handler() {
    static ErrorHandler h;
    return h;
}
} // namespace

QString applicationTitleFor(const QString& fileName) {
    QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString applicationTitle() {
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

ErrorHandler setErrorHandler(ErrorHandler h) {
    ErrorHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void showErrorBox(const Error& error, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, applicationTitle(), withFullStop(error.message()),
                    QMessageBox::Ok, parent ? parent : QApplication::activeWindow());
    box.exec();
}

void reportError(const Error& error) {
    if (handler()) {
        handler()(error);
        return;
    }
    showErrorBox(error);
}

} // namespace platform
