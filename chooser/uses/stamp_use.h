// Using the stamps of a chosen combination: taking them off the stock in one
// transaction, putting the latest use back, and the history of uses, kept in
// the table StampUses beside Stamps.
//
// StampUses is made by `init`, or by the first use on a database made before
// it; putting back and the history read a database without it as one where
// nothing was used yet, and change nothing.
//
// A use or an undo holds the database's lock of uses for its transaction (on
// SQLite that is BEGIN IMMEDIATE; Connection's search lock, which searches
// no longer take): two of them never interleave. A search works on a copy of
// its own, so a use waits for none, and a use of a line whose stamps another
// use took since the search changes nothing: each count goes down only where
// that many are still on hand, so no count ever goes below 0 through a use.
//
// Error contract: every function throws platform::Error with the message the
// user reads (the engine's for database errors); a use or undo that throws
// has changed nothing.
#pragma once

#include "combination.h"
#include "connection.h"
#include "currency.h"
#include "query.h"
#include "stamp_class.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace chooser {

struct KindTaken;
class OperationRates;

struct StampUse {
    std::int64_t ID = 0;
    QDateTime UsedAt; // UTC
    QString Country;
    bool Deductible = false;
    platform::Currency Amount; // the postage needed the search ran for
    QString Line;              // the result line as the search wrote it
    Combination Kinds;         // each kind's denomination and the count taken
    bool Undone = false;
    QString Note; // its purpose or recipient, kept beside it (see ledger.h)
    // The rate stamps (P, Forever...) among its stamps: which kind gave how
    // many of which denomination, to name them where the use is shown; empty
    // where it took fixed stamps only, or where they were not read. A kind
    // without a name here is a fixed one and names nothing.
    std::vector<KindTaken> RateStamps;
    // How many of its stamps were of kinds marked "spend first", as the caller
    // counted them (markedStampsIn); recorded with the use (spent_first.h).
    std::int32_t SpentFirst = 0;
};

// Whether the database records uses: one made before they were, opened
// only to read, is read as it is (see database_layout.h).
bool hasStampUses(platform::Connection& connection);

// The use on the current row of a query that selects StampUses' columns by
// their names (its note is not among them).
StampUse readUse(const platform::Query& q);

// Takes the line's kinds off the class's stock and records the use. When a
// kind has fewer on hand than the line takes, nothing changes and the error
// says which kind and how many are left. Amount, Line and Kinds of `use`
// are what is recorded, and its Note where it has one; its ID, UsedAt and
// Undone are set here.
//
// In a class with rate stamps (P, Forever...) a denomination is taken from the
// fixed kind first, since a fixed stamp never gains value, then from the rate
// kinds worth that much on `on` (today when null); which kind gave how many is
// recorded in StampUseKinds, so that undo puts each stamp back into its own
// kind whatever the rates have done since. Kinds keeps the denominations.
StampUse useStamps(platform::Connection& connection, const StampUse& use, QDate on = QDate());
// The same on the rates the question before it read (rateStampsToTake), so
// that the use takes what the question named.
StampUse useStamps(platform::Connection& connection, OperationRates& rates, const StampUse& use,
                   QDate on = QDate());

// Takes the stamps of several lines in one transaction, as one group of
// uses: each is recorded as a use of its own, with its amount and note, and
// undo puts the whole group back at once. When any of them cannot be taken,
// nothing changes. Which uses went together is kept in the table
// StampUseGroups; a use taken alone has no row there.
std::vector<StampUse> useStampsTogether(platform::Connection& connection,
                                        const std::vector<StampUse>& uses, QDate on = QDate());

// What one kind of Stamps gave to a use in a class with rate stamps, as
// StampUseKinds records it; a use of fixed stamps only records none, its
// denominations naming its kinds.
struct KindTaken {
    std::int64_t StampID = 0;
    platform::Currency Denomination;
    std::int32_t Taken = 0;
    QString Name; // null for a fixed kind
};
std::vector<KindTaken> kindsTaken(platform::Connection& connection, std::int64_t useID);
// The rate stamps that each use took, by use: what kindsTaken gives with a
// name, for every use at once.
std::map<std::int64_t, std::vector<KindTaken>> rateStampsTaken(platform::Connection& connection);
// The rate stamps a use of `use` would take on `on` (today when null), as
// useStamps takes them; where the stock falls short, those there are.
std::vector<KindTaken> rateStampsToTake(platform::Connection& connection, const StampUse& use,
                                        QDate on = QDate());
std::vector<KindTaken> rateStampsToTake(platform::Connection& connection, OperationRates& rates,
                                        const StampUse& use, QDate on = QDate());

// The use that undo would put back: the latest one not undone, unless the
// stock was replaced after it.
// A use taken together with others comes as undoUse returns the group.
std::optional<StampUse> latestUse(platform::Connection& connection);

// Adds back exactly what the use took (the latest not undone, or the one of
// `id`) and marks it undone. Throws when there is none, or it was undone already.
// A use taken together with others goes back with them all; what is returned
// is then the group: its amounts and kinds summed, its lines joined by "; ".
StampUse undoUse(platform::Connection& connection, std::optional<std::int64_t> id = std::nullopt);

// Why undo has nothing to put back: no use yet, every one undone, or the
// stock replaced since the latest one.
QString nothingToUndo(platform::Connection& connection);
// Why the use `id` cannot be undone: the stock was replaced since.
QString replacedSince(std::int64_t id);

// A replace of the whole stock (import --replace) ends what can be undone:
// its counts are counted anew, and a use before it put back would count its
// stamps twice (or bring back a kind the replace left out). Recorded in the
// table StampRecounts, made by the first replace after a use; called inside
// the replace's transaction.
void endUndoAtReplace(platform::Connection& connection);

// Every use, newest first.
QList<StampUse> useHistory(platform::Connection& connection);

// A kind as it stood before it was deleted, to be put back as it was.
struct StampKind {
    QString Country;
    bool Deductible = false;
    std::optional<platform::Currency> Denomination;
    std::optional<std::int32_t> OnHand;
    QString TheComment; // null when it had none
    QString RateStamp;  // "P", "Forever"... for a rate stamp; null for a fixed kind
};
// Stores the kind again as a new row of Stamps (a rate stamp as a rate stamp).
void restoreKind(platform::Connection& connection, const StampKind& kind);

// The question before a use: "Use 2 Canada stamps, not deductible, totalling
// $1.00: 2 x $0.50?", the class named in the line's count phrase.
QString useQuestion(const StampUse& use);

// One line of the history: local date and time, class, amount, the line, and
// the note where it has one, and "undone" where it was undone.
QString historyLine(const StampUse& use);
// The same as its cells: date and time, class, amount, the line, the note
// (empty where it has none), and "undone" (empty where it was not).
QStringList historyCells(const StampUse& use);

} // namespace chooser
