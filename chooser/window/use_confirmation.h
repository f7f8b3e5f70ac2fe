// The question before a use, with a field for the use's note (its purpose or
// recipient). The field starts empty: a note is what this letter is for, and
// one filled in ahead would go into the books unread. The notes given before
// are offered as completions as the user types.
//
// Tests install a handler that answers in place of the dialog; a handler of
// the plain question (platform::setConfirmHandler) answers it too, and the
// note is then empty.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace chooser {

// The note to use, trimmed, when the user answers OK; nothing when not.
// `earlier` are the notes given before, most recent first (earlierNotes).
std::optional<QString> confirmUse(const QString& question, QWidget* parent = nullptr,
                                  const QStringList& earlier = {});

// Answers with the note to use, or nothing for Cancel; `earlier` are the
// completions the field offers.
using UseConfirmHandler =
    std::function<std::optional<QString>(const QString& question, const QStringList& earlier)>;
// Replaces the handler; returns the one before. An empty handler restores the dialog.
UseConfirmHandler setUseConfirmHandler(UseConfirmHandler handler);

// The dialog itself, made but not shown: the question, the empty note field
// (object name "editUseNote") completing from `earlier`, and OK / Cancel.
QDialog* makeUseDialog(const QString& question, const QStringList& earlier, QWidget* parent);

} // namespace chooser
