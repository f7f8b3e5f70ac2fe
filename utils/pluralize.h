// The count phrase: "1 stamp", "3 stamps".
#pragma once

#include <QString>
#include <cstdint>

namespace myutils {

// "1 " and the word for a count of 1; otherwise the count, a blank, the word
// and "s". No other plural rule, no change of case.
QString Pluralize(std::int32_t count, const QString& word);

} // namespace myutils
