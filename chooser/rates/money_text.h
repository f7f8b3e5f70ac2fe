// A sum of money as the household reads it in the program's texts: "$1.24",
// in the format settings in force.
#pragma once

#include "currency.h"
#include "format.h"

#include <QString>

namespace chooser {

inline QString money(platform::Currency value) {
    return platform::Format(QStringLiteral("%.2m"), {value}, platform::FormatSettings::current());
}

} // namespace chooser
