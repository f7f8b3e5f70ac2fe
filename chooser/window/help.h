// The program's short manual, shown by F1, and its About box: the version,
// the license and where the data lives.
#pragma once

#include <QString>

class QWidget;

namespace chooser {

// The manual as the program carries it (HTML).
QString manualText();
// Shows the manual in a window of its own beside `parent`; F1 again raises it.
void showManual(QWidget* parent);

// Where the database of the alias "Household" is, in words: the alias file
// and the SQLite file or the PostgreSQL settings (which never hold a password).
QString dataLocationText();
// The About box's text.
QString aboutText();
void showAbout(QWidget* parent);

} // namespace chooser
