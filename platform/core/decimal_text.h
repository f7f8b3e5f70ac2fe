// Reading a decimal number that a person typed.
#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace platform {

// An optional sign, digits and at most one decimal separator: the locale's, or
// '.' which is always understood. No group separators, no exponent. Leading and
// trailing blanks are ignored. nullopt for anything else, including empty text.
std::optional<double> ReadDecimal(const QString& text, const QLocale& locale);

// The shortest decimal text that reads back as `value` ("1.23", "1.3", "2"),
// with the locale's decimal separator.
QString ShortestDecimal(double value, const QLocale& locale);

} // namespace platform
