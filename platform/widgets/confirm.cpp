// The confirmation question.
#include "confirm.h"

#include "error_reporting.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
ConfirmHandler& handler() {
    static ConfirmHandler h;
    return h;
}
} // namespace

ConfirmHandler setConfirmHandler(ConfirmHandler h) {
    ConfirmHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

bool confirm(const QString& question, QWidget* parent) {
    if (handler())
        return handler()(question);
    QMessageBox box(QMessageBox::Question, applicationTitle(), question,
                    QMessageBox::Ok | QMessageBox::Cancel,
                    parent ? parent : QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

} // namespace platform
