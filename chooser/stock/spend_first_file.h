// The spend-first marks as the stock's files and its uses see them. In the
// inventory's CSV files: a SpendFirst column
// (true/false) that export writes only while some kind is marked, so that a
// household that marks nothing gets the same file as before and older
// readers keep reading it, and that import takes where a file has it.
//
// A replace by a file without the column keeps the marks of the kinds it
// brings back (by class and denomination), as it keeps their levels; a file
// with the column says itself which kinds are marked.
#pragma once

#include "connection.h"
#include "currency.h"
#include "stamp_use.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace chooser::inventory {

QString spendFirstColumn();

// The cell's mark: true/false, t/f, 1/0, yes/no, or empty for none; nothing
// where it is none of them.
std::optional<bool> spendFirstCell(const QString& text);
// Why a cell is no mark.
QString spendFirstRefusal(const QString& text);

// Marks the kind imported, inside the import's transaction.
void markImported(platform::Connection& connection, std::int64_t stampID);

struct KeptMark {
    QString Country;
    bool Deductible = false;
    platform::Currency Denomination;
};
// Inside the replace's transaction: the marks by class and denomination
// before the old kinds go, and given back to the kinds of the same class and
// denomination that the file brings.
QList<KeptMark> takeMarksForReplace(platform::Connection& connection);
void giveMarksBack(platform::Connection& connection, const QList<KeptMark>& kept);

} // namespace chooser::inventory

namespace chooser {

// The marked stamps among those a use takes: the rate stamps of `taken`
// (which rate kind gives how many, as rateStampsToTake plans it) by their
// kind, and the rest of each denomination by the class's fixed kind of it.
// The use records it as its SpentFirst.
std::int32_t markedStampsIn(platform::Connection& connection, const StampUse& use,
                            const std::vector<KindTaken>& taken);

} // namespace chooser
