// The manual and the About box.
#include "help.h"

#include "aliases.h"
#include "engine.h"
#include "stamp_store.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The manual lives in this library's resources, which a static library
// registers by hand, from the global namespace.
static void registerManual() {
    Q_INIT_RESOURCE(manual);
}

namespace chooser {

// Returns a null string when the resource cannot be opened; showManual() then shows an empty page
// instead of failing.
QString manualText() {
    registerManual();
    // The manual in the user's language names its own file.
    QFile file(QCoreApplication::translate("Help", ":/manual.html",
                                           "the manual's resource; each language has its own"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void showManual(QWidget* parent) {
    // The dialog deletes itself on closing, and QPointer turns null when it does. A call while the
    // manual is open finds the same window; a call after it was closed builds a new one.
    static QPointer<QDialog> shown;
    if (!shown) {
        auto* dialog = new QDialog(parent);
        dialog->setObjectName(QStringLiteral("manual"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(QCoreApplication::translate("Help", "Ombrix manual"));
        auto* text = new QTextBrowser(dialog);
        text->setObjectName(QStringLiteral("manualText"));
        text->setHtml(manualText());
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
        // A button with the help role does not emit rejected(), so opening the About box leaves
        // the manual open.
        QPushButton* about = buttons->addButton(QCoreApplication::translate("Help", "&About"),
                                                QDialogButtonBox::HelpRole);
        QObject::connect(about, &QPushButton::clicked, dialog, [dialog] { showAbout(dialog); });
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(text);
        layout->addWidget(buttons);
        dialog->resize(560, 520);
        shown = dialog;
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// Goes through the alias files in search order and stops at the first that defines the alias, so
// later definitions are not mentioned.
QString dataLocationText() {
    const QString name = QString::fromLatin1(StampStore::kAliasName);
    for (const QString& file : platform::AliasConfig::searchFiles()) {
        const auto alias = platform::AliasConfig::findIn(name, file);
        if (!alias)
            continue;
        // Null when the alias names an engine the program does not know; the text then quotes that
        // name instead of a place.
        const platform::Engine* engine = platform::Engine::find(alias->engine);
        const QString where =
            engine ? engine->where(*alias)
                   : QCoreApplication::translate("Help", "a database of the unknown engine '%1'")
                         .arg(alias->engine);
        // One arg() call with all three values replaces them in a single pass, so a "%2" inside a
        // path stays as it is.
        return QCoreApplication::translate(
                   "Help", "The stock is kept in %1, found through the alias \"%2\" in %3.")
            .arg(where, name, file);
    }
    // No searched file defines the alias, so the text names the user's own alias file.
    return QCoreApplication::translate("Help", "The alias \"%1\" is not defined in %2.")
        .arg(name, platform::AliasConfig::userFile());
}

QString aboutText() {
    const QString version = QCoreApplication::applicationVersion();
    // OMBRIX_LICENSE has to be a string literal for QStringLiteral to accept it; an empty one is
    // shown as not stated.
    const QString license = QStringLiteral(OMBRIX_LICENSE);
    return QCoreApplication::translate(
               "Help", "Ombrix, the stamp chooser, version %1.\n\nLicense: %2\n\n%3")
        .arg(version.isEmpty() ? QCoreApplication::translate("Help", "unknown") : version,
             license.isEmpty() ? QCoreApplication::translate("Help", "not stated in this build")
                               : license,
             dataLocationText());
}

void showAbout(QWidget* parent) {
    QMessageBox::about(parent, QCoreApplication::translate("Help", "About Ombrix"), aboutText());
}

} // namespace chooser
