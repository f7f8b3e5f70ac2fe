// The household's own choice of how a letter is paid: at most N stamps on an
// envelope, and the kinds it wants to spend first.
//
// Error contract: every function throws platform::Error with the message the
// user reads; a write that throws has changed nothing.
#pragma once

#include "connection.h"

#include <QSet>

namespace chooser {

// The largest cap a household may set.
constexpr int kMaxAtMost = 20;

// The household's cap, 0 for none.
int HouseholdAtMost(platform::Connection& connection);
// Sets the cap (0 takes it away); refuses one outside 1..kMaxAtMost.
void SetHouseholdAtMost(platform::Connection& connection, int atMost);

// The kinds marked "spend first", by their Stamps ID.
QSet<int> SpendFirstKinds(platform::Connection& connection);
// Marks or unmarks a kind; inside the caller's transaction where it has one.
void SetSpendFirst(platform::Connection& connection, int stampId, bool marked);

} // namespace chooser
