// The confirmation question of the data-aware controls ("Delete record?").
//
// By default an OK / Cancel box with the question icon, titled with the
// application title. Tests install a handler of their own that answers.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

using ConfirmHandler = std::function<bool(const QString& question)>;

// True when the user answers OK.
bool confirm(const QString& question, QWidget* parent = nullptr);
// Replaces the handler; returns the one before. An empty handler restores the box.
ConfirmHandler setConfirmHandler(ConfirmHandler handler);

} // namespace platform
