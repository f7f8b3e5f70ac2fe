// A batch of letters against the household's stock: the class's kinds as
// the planner takes them, the plan as the household reads it, what to buy
// for letters the stock cannot pay, and taking the plan off the stock as
// one group of uses, a use per letter line (undo puts the batch back whole).
//
// Error contract: every function that reads or writes the database throws
// platform::Error with the message the user reads; a take that throws has
// changed nothing. The others throw nothing but std::bad_alloc.
#pragma once

#include "batch_file.h"
#include "batch_plan.h"
#include "connection.h"
#include "stamp_use.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace chooser {

// The class's stock on `on` (today when null) as a plan pays from it: a
// kind per denomination, rate stamps at their value then, run-out kinds
// with none on hand (they are still kinds to buy), marked as the household
// marked them to be spent first.
std::vector<BatchKind> batchKinds(platform::Connection& connection, const QString& country,
                                  bool deductible, QDate on = QDate());

// The household's marks of kinds to spend first (Stamps.ID), and its cap of
// stamps on a letter, where it sets one.
std::set<std::int64_t> spendFirstMarks(platform::Connection& connection);
std::optional<std::int32_t> householdAtMost(platform::Connection& connection);

// "40 letters", in the user's language.
QString letterCount(std::int64_t n);

// The stamps of a pattern: "2 x $0.50, 1 x $0.24", largest first.
QString patternText(const BatchPattern& pattern, const std::vector<BatchKind>& kinds);

// The plan as the tool prints it and the dialog shows it, a line each:
//   line 2, 30g to USA (cards): $1.80 a letter, 40 letters
//     38 letters: 1 x $1.24, 1 x $0.56
//   line 3, $0.92: 2 of 5 letters left unpaid
//   Totals: 120 stamps, overpayment $0.00, 4 marked stamps; proven optimal
// then, where letters are left, which ones and what to buy for them.
// `lines` are the lines the letters were priced from, one each.
QStringList planText(const BatchPlan& plan, const std::vector<BatchKind>& kinds,
                     const std::vector<BatchLetter>& letters, const QList<BatchLine>& lines);

// The fewest stamps to buy, by the purchase suggestion's rule letter by
// letter, that with what the plan leaves on hand pay the letters it leaves
// unpaid: "Buy 2 x $0.50 ($1.00) to pay the 2 letters left", or why no
// purchase of the class's kinds does; empty where none is left.
QString batchPurchase(const BatchPlan& plan, const std::vector<BatchKind>& kinds,
                      const std::vector<BatchLetter>& letters);

// The uses that take the plan off the stock: one per letter line with a
// letter paid, its amount the postage of its letters paid, its note the
// line's, its kinds every stamp on them.
std::vector<StampUse> batchUses(const BatchPlan& plan, const std::vector<BatchKind>& kinds,
                                const std::vector<BatchLetter>& letters, const QString& country,
                                bool deductible);

// Takes them in one transaction, as one group that undo puts back whole.
// Throws when the plan pays no letter.
std::vector<StampUse> takeBatch(platform::Connection& connection, const std::vector<StampUse>& uses,
                                QDate on = QDate());

} // namespace chooser
