// The format routine: printf-like conversions with the user's regional settings.
//
// Conversions: "%s" (text), "%d" (integer, plain decimal, no separators),
// "%.Nf" (fixed, N decimals, regional decimal separator, no grouping),
// "%.Nm" (money: regional currency symbol, its position, the negative form,
// grouping and decimal separators), and "%%". A value with more decimals than
// shown is rounded half away from zero; a floating value is first taken to 18
// significant digits, as an extended-precision value carries.
//
// Error contract: a conversion that is unknown, lacks its argument or does not
// fit the argument's kind throws ConvertError
// ("Format '<pattern>' invalid or incompatible with argument").
#pragma once

#include "currency.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <variant>

namespace platform {

using FormatArg = std::variant<QString, std::int64_t, long double, Currency>;

struct FormatSettings {
    QString decimalSeparator = QStringLiteral(".");
    QString thousandSeparator = QStringLiteral(",");
    // Currency templates with "%1" where the unsigned amount goes.
    QString currencyPositive = QStringLiteral("$%1");
    QString currencyNegative = QStringLiteral("-$%1");

    static FormatSettings fromLocale(const QLocale& locale);
    // The default locale's settings; the C/POSIX locale reads as English (United States).
    static FormatSettings current();
};

// The locale the regional settings come from: the default locale, or English
// (United States) where that is C/POSIX.
QLocale regionalLocale();

QString Format(const QString& pattern, std::initializer_list<FormatArg> args);
QString Format(const QString& pattern, std::initializer_list<FormatArg> args,
               const FormatSettings& settings);

} // namespace platform
