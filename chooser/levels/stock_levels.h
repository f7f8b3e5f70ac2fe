// How many of each kind the household means to keep: a minimum, below which
// the kind is to be bought again, and a wanted count, what a purchase brings
// it back up to. Kept in the table StockLevels beside Stamps, one row per
// kind, keyed by the kind's Stamps.ID.
//
// Reading a database made before levels were kept, opened only to read,
// finds no levels and changes nothing.
//
// A kind that goes takes its levels with it: every delete of kinds the
// program makes (the grid, import --replace) forgets the levels of the kinds
// gone, so that a kind made later under the same key (SQLite gives a freed
// largest key again) starts without any; a replace of the whole stock gives
// them back to the kinds of the same class and denomination.
//
// Error contract: every function throws platform::Error with the message the
// user reads (the engine's for database errors); a write that throws has
// changed nothing.
#pragma once

#include "connection.h"
#include "currency.h"
#include "postage_rates.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace chooser {

// A kind of one class as the levels and the shopping list see it.
struct StockKind {
    std::int64_t ID = 0;
    platform::Currency Denomination;
    std::int32_t OnHand = 0; // an empty count is none
    std::optional<std::int32_t> Minimum, Wanted;
    // Set where the kind is a rate stamp (P, Forever...): it is then worth
    // the rate in force on the day, not its denomination. The stock as read
    // here holds fixed denominations only.
    std::optional<rates::RateStamp> RateStamp;

    bool belowMinimum() const { return Minimum && OnHand < *Minimum; }
};

bool hasStockLevels(platform::Connection& connection);

// The class's kinds in ascending denomination, each with its levels where it
// has them (a kind whose denomination is empty takes no part).
QList<StockKind> classStock(platform::Connection& connection, const QString& country,
                            bool deductible);

// The class's kind of that denomination; refuses one the class does not
// hold, and one it holds twice.
StockKind findKind(platform::Connection& connection, const QString& country, bool deductible,
                   platform::Currency denomination);

// Sets the levels of the class's kind of that denomination. Refuses a count
// below 0, a wanted count below the minimum, a kind the class does not hold,
// and one it holds twice. Returns the kind as it now stands.
StockKind setLevels(platform::Connection& connection, const QString& country, bool deductible,
                    platform::Currency denomination, std::int32_t minimum, std::int32_t wanted);
// The same for a kind known by its key (the window's current row).
void setLevels(platform::Connection& connection, std::int64_t stampID, std::int32_t minimum,
               std::int32_t wanted);
// Takes the levels of the kind away; true when it had some.
bool clearLevels(platform::Connection& connection, std::int64_t stampID);

// Forgets the levels of kinds that are no longer in Stamps; called after a
// delete of kinds, inside its transaction where it has one. Returns the
// levels forgotten (minimum, wanted), for a kind that may be put back.
QList<std::pair<std::int32_t, std::int32_t>>
forgetLevelsOfGoneKinds(platform::Connection& connection);

// A replace of the whole stock (import --replace) makes every kind anew:
// the levels are taken by class and denomination before the old kinds go,
// and given back to the kinds of the same class and denomination it brings,
// inside the replace's transaction.
struct KeptLevels {
    QString Country;
    bool Deductible = false;
    platform::Currency Denomination;
    std::int32_t Minimum = 0, Wanted = 0;
};
QList<KeptLevels> takeLevelsForReplace(platform::Connection& connection);
void giveLevelsBack(platform::Connection& connection, const QList<KeptLevels>& kept);

// Why a pair of counts cannot be the levels of a kind (empty when they can).
QString levelsRefusal(std::int32_t minimum, std::int32_t wanted);

// "minimum 10, wanted 40", or "no levels".
QString levelsText(const StockKind& kind);

} // namespace chooser
