// Stamp kinds worth a rate (P, Forever...): which rows of Stamps they are, what
// each is worth on a day, and the class's stock as the search sees it on that
// day.
//
// A rate kind is a row of Stamps like any other, so that the grid, the uses and
// everything keyed by Stamps.ID keep working, with a row of RateStampKinds
// naming the stamp as the operator's rule spells it. Its Denomination holds the
// first free ten-thousandth above its value when it was stored or last used (a
// use of today's stamps moves it): the unique index of the class then holds, a
// fixed stamp of the printed value can still be added, and a program that
// knows no rate kinds reads nearly the right value.
//
// Error contract: every function throws platform::Error with the message the
// user reads; a write that throws has changed nothing.
#pragma once

#include "connection.h"
#include "currency.h"
#include "postage_rates.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace chooser {

// Whether the database keeps rate kinds (one made before, opened only to
// read, has none).
bool hasRateKinds(platform::Connection& connection);

struct RateKind {
    std::int64_t StampID = 0;
    QString Country;
    bool Deductible = false;
    QString Name; // as the rule spells it: "P", "Forever"...
    rates::RateStamp Stamp = rates::RateStamp::CanadaPermanent;
    platform::Currency Stored; // the row's Denomination
    std::optional<std::int32_t> OnHand;
};

// The rate kinds of a class, or of every class without `country`, by ID.
QList<RateKind> rateKinds(platform::Connection& connection,
                          const std::optional<QString>& country = std::nullopt,
                          bool deductible = false);

// The household's rates: its table, or the shipped rows where it has none yet.
rates::RateTable householdRates(platform::Connection& connection);

// The household's rates as one operation (a use, an undo, a search, a
// shopping list, an import) sees them: read at its first need and kept, so
// that every step values stamps on the same rows and the table is read once.
// An operation that needs none reads nothing.
class OperationRates {
public:
    explicit OperationRates(platform::Connection& connection) : m_connection(connection) {}
    const rates::RateTable& table();

private:
    platform::Connection& m_connection;
    std::optional<rates::RateTable> m_table;
};

// The kind's value on a day; throws when no rate of its rule is in force
// then, with the rate import that would give it one (rateNeeded).
platform::Currency rateKindValue(const rates::RateTable& table, const RateKind& kind, QDate on);

// Where a stamp's value is not known ("no rate is known for the P stamp of
// Canada on 2027-01-04"), that message and the way out: the rate import it
// needs, with the row it takes.
QString rateNeeded(const rates::RateTable& table, const QString& error, rates::RateStamp stamp);

// The class's kind of the rate stamp that `name` names ("p" and "P" alike),
// where it keeps one; an older file may keep more, and this is the first.
std::optional<RateKind> classRateKind(platform::Connection& connection, const QString& country,
                                      bool deductible, const QString& name);

// Why a second kind of a rate stamp its class keeps in `kept` is refused: a
// class keeps each rate stamp in one row, as it keeps each denomination.
QString secondRateKindRefusal(const RateKind& kept);

// Stores a new rate kind of the class, inside the caller's transaction, and
// returns its Stamps.ID. `name` must be a rate stamp of the class's country
// that the class does not keep yet (secondRateKindRefusal()).
std::int64_t addRateKind(platform::Connection& connection, const QString& country, bool deductible,
                         const QString& name, std::optional<std::int32_t> onHand,
                         const QString& comment, QDate on = QDate());
// The same within an operation that has its rates already.
std::int64_t addRateKind(platform::Connection& connection, OperationRates& rates,
                         const QString& country, bool deductible, const QString& name,
                         std::optional<std::int32_t> onHand, const QString& comment,
                         QDate on = QDate());

// Moves each rate kind of the class whose Denomination no longer lies within a
// cent above its value today to the first free ten-thousandth above it, inside
// the caller's transaction, so that a program that knows no rate kinds keeps
// reading nearly the right value.
void revalueRateKinds(platform::Connection& connection, const QString& country, bool deductible,
                      const QList<RateKind>& kinds, const rates::RateTable& table);

// A row of a class's stock as a search sees it.
struct ClassRow {
    std::int64_t ID = 0;
    QString Country;
    bool Deductible = false;
    platform::Currency Denomination;
    std::optional<std::int32_t> OnHand;
    std::int32_t NUsed = 0;
    QString TheComment; // null when there is none
};

// The class's rows as a search sees them on a day, in ID order: each rate
// kind at its value then, and one row per denomination (a rate kind worth
// what another row is worth adds its count to that row, the first fixed one
// if there is one; fixed rows stay as they are, twice held ones included).
// A class without rate kinds gets its rows as they are stored.
std::vector<ClassRow> searchedClassRows(platform::Connection& connection, OperationRates& rates,
                                        const QString& country, bool deductible, QDate on);

// The next known change of value of each rate kind in stock, on the day after
// `today` or later: "from DATE the P stamp is worth $X; your N P stamps then
// pay $Y more". Kinds with none on hand say nothing. Of the household's stock,
// or of one country's, or of one class's with `deductible` too.
QStringList rateChangeNotices(platform::Connection& connection, QDate today,
                              const std::optional<QString>& country = std::nullopt,
                              std::optional<bool> deductible = std::nullopt);
QStringList rateChangeNotices(platform::Connection& connection, OperationRates& rates, QDate today,
                              const std::optional<QString>& country = std::nullopt,
                              std::optional<bool> deductible = std::nullopt);

// "P ($1.24)": a rate kind as the grid shows it.
QString rateKindLabel(const QString& name, std::optional<platform::Currency> value);

} // namespace chooser
