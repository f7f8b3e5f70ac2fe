// The cap on stamps as text.
#include "at_most_text.h"

#include "household_choice.h"

#include <QCoreApplication>

namespace chooser {

std::optional<int> readAtMost(const QString& text, QString* why) {
    const QString given = text.trimmed();
    if (given.isEmpty())
        return 0;
    bool ok = false;
    const int n = given.toInt(&ok);
    if (ok && n >= 1 && n <= kMaxAtMost)
        return n;
    if (why)
        *why = atMostRefusal(given);
    return std::nullopt;
}

QString atMostRefusal(const QString& text) {
    return QCoreApplication::translate("HouseholdChoice",
                                       "the cap on stamps is a whole number from 1 to %1, not '%2'")
        .arg(kMaxAtMost)
        .arg(text.trimmed());
}

} // namespace chooser
