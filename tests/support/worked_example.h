// The worked example: Canada, not deductible, 4 x 0.25, 2 x 0.50 and 1 x 0.85,
// searched for $1.00. The suites of the search, the tool and the server engine
// all check its lines.
#pragma once

#include <QStringList>

namespace testing {

class TestDatabase;

// Adds the example's three rows.
void addWorkedExample(TestDatabase& db);
// The lines of a quiet search for $1.00.
QStringList workedExampleLines();
// The lines of a verbose search for $1.00: every count tried, and the two
// solutions among them (lines 7 and 9).
QStringList workedExampleTrace();

} // namespace testing
