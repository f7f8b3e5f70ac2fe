// A stamp class as the household reads it: its country and whether it is
// deductible. Every feature names a class the same way, the rates' own
// messages included.
#pragma once

#include <QString>

namespace chooser {

// "Canada, not deductible".
QString className(const QString& country, bool deductible);

} // namespace chooser
