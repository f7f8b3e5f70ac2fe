// The shopping list of a stamp class: each kind below its minimum, how many
// to buy to bring it back to its wanted count and what they cost at face
// value, and, at the pace of the class's uses of the last 90 days, how many
// weeks the kind lasts; with the saving of buying the rate stamps before a
// known increase of their rate.
//
// Every value goes through faceValue(): a fixed stamp is worth its
// denomination, a rate stamp the rate in force on the day.
//
// Error contract: the functions that read the database throw platform::Error
// with the message the user reads; the others throw nothing.
#pragma once

#include "connection.h"
#include "currency.h"
#include "postage_rates.h"
#include "stock_levels.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace chooser {

class OperationRates;

// The window of uses that sets a kind's pace.
constexpr int kPaceDays = 90;

// What one stamp of the kind is worth on the day: its denomination, or for a
// rate stamp the rate in force then (with the error where none is known).
rates::RateValue faceValue(const StockKind& kind, QDate on, const rates::RateTable& rates);

// "$0.92", or a rate stamp's name ("P").
QString kindName(const StockKind& kind);

struct ShoppingItem {
    StockKind Kind;
    std::int32_t Buy = 0; // up to the wanted count
    rates::RateValue Value;
    platform::Currency Cost; // Buy stamps at Value
    std::int32_t Used = 0;   // in the kPaceDays before the list's day, undone uses left out
};

struct RateIncrease {
    QDate On;
    platform::Currency Saves; // on the list's rate stamps, bought before it
};

struct ShoppingList {
    QString Country;
    bool Deductible = false;
    QDate On;
    QList<ShoppingItem> Items; // in ascending denomination
    std::int32_t Stamps = 0;
    platform::Currency Cost;
    QList<RateIncrease> Increases; // the next known increase of each rate, by day
};

// The stamps of each denomination the class's uses took since `since`, the
// uses undone left out.
QMap<platform::Currency, std::int32_t> usedSince(platform::Connection& connection,
                                                 const QString& country, bool deductible,
                                                 const QDateTime& since);

// The list from the class's kinds and what its uses took in the last kPaceDays.
ShoppingList shoppingList(const QString& country, bool deductible, const QList<StockKind>& kinds,
                          const QMap<platform::Currency, std::int32_t>& used, QDate on,
                          const rates::RateTable& rates);
// The same as stored now, on the local day of `now`.
ShoppingList shoppingList(platform::Connection& connection, const QString& country, bool deductible,
                          const QDateTime& now);
// The same within an operation that lists several classes on one reading of the rates.
ShoppingList shoppingList(platform::Connection& connection, OperationRates& rates,
                          const QString& country, bool deductible, const QDateTime& now);

// The list as ombrix-cli prints it and the window shows it.
QStringList shoppingListLines(const ShoppingList& list);

// "lasts 3 weeks", at the pace of `used` stamps in kPaceDays.
QString lastsText(std::int32_t onHand, std::int32_t used);

} // namespace chooser
