// What a household chooses for every letter it pays, kept in the database so
// that machines sharing one (PostgreSQL) share the choice: a cap on the
// stamps one letter carries, and the kinds it wants to spend first.
//
// Two tables beside Stamps, whose layout stays as it is: HouseholdSettings
// (a setting's name and its value as text) and SpendFirst (the key of each
// marked kind). Both are made on the first write; reading a database made
// before them finds no cap and no mark and changes nothing.
//
// A kind that goes takes its mark with it (forgetMarksOfGoneKinds, called
// after every delete of kinds the program makes): the engine may give a freed
// key to a kind made later, which must not start marked. An undo that brings
// a deleted kind back brings it unmarked.
//
// Error contract: every function throws platform::Error with the message the
// user reads (the engine's for database errors); a write that throws has
// changed nothing.
#pragma once

#include "connection.h"

#include <QSet>
#include <QString>

namespace chooser {

// The highest cap a household can set. An envelope's corner holds a handful
// of stamps and the widest search there is takes a few hundred; 99 keeps
// the cap to two digits in a narrow control, well above any sensible letter,
// and lets the bound's counts of stamps stay small.
constexpr int kMaxAtMost = 99;

// The household's cap on stamps for one letter; 0 = none (the default, and
// what a stored value that is not a cap in range reads as).
int HouseholdAtMost(platform::Connection& connection);
// 0 clears the cap; below 0 or above kMaxAtMost is refused with the range.
void SetHouseholdAtMost(platform::Connection& connection, int atMost);
// Why a number cannot be the household's cap (empty when it can).
QString atMostRefusal(int atMost);

// The keys (Stamps.ID) of the kinds marked to be spent first.
QSet<int> SpendFirstKinds(platform::Connection& connection);
// Marks or unmarks a kind; refuses a key that is no kind of the stock.
void SetSpendFirst(platform::Connection& connection, int stampId, bool marked);
// Forgets the marks of kinds no longer in Stamps; called after a delete of
// kinds, inside its transaction where it has one. Returns the marks forgotten.
int forgetMarksOfGoneKinds(platform::Connection& connection);

} // namespace chooser
