// How many of a use's stamps were of kinds the household marks "spend
// first" (counted by markedStampsIn, spend_first_file.h): kept with the use,
// and said in the question before it and in the history.
//
// Kept in the table StampUseSpendFirst beside StampUses, one row per use
// that took any, keyed by the use's ID. A use that took none has no row, so
// a household that marks nothing writes nothing there.
//
// Error contract: every function that reads or writes the database throws
// platform::Error with the message the user reads.
#pragma once

#include "connection.h"
#include "stamp_use.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace chooser {

bool hasSpentFirst(platform::Connection& connection);

// Keeps the count with the use `id`, inside the use's own transaction; a use
// that took no marked stamp keeps nothing.
void recordSpentFirst(platform::Connection& connection, std::int64_t id, std::int32_t count);

// "3 spend-first stamps"; empty for none.
QString spentFirstText(std::int32_t count);
// What the history shows of a use's stamps, with its spend-first count after them.
QString stampsWithSpentFirst(const QString& stamps, std::int32_t count);
// The question before a use with the marked stamps it takes said after it.
QString withSpentFirst(const QString& question, std::int32_t count);

} // namespace chooser
