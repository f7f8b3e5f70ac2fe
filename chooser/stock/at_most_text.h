// The cap on stamps as the household types it, in the window's field and on
// the tool's command line alike: a whole number from 1 to kMaxAtMost, or
// nothing for no cap.
#pragma once

#include <QString>
#include <optional>

namespace chooser {

// The cap the text gives (0 for an empty text: no cap), or nothing when the
// text is none; `why` then says so, with the range.
std::optional<int> readAtMost(const QString& text, QString* why = nullptr);

// Why the text is no cap, with the range.
QString atMostRefusal(const QString& text);

} // namespace chooser
