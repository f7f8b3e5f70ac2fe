// The household's postage rates, kept in the table PostageRates beside Stamps
// so that a household sharing a server shares its rates.
//
// The layout makes the table and fills it with the shipped rows (init, or
// the opening of a database made before rates were kept).
//
// Error contract: every function throws platform::Error with the message the
// user reads; a write that throws has changed nothing.
#pragma once

#include "connection.h"
#include "postage_rates.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace chooser {

// Whether the database keeps rates (one made before, opened only to read,
// has none: the shipped rows stand in).
bool hasPostageRates(platform::Connection& connection);

// The rows the program ships, each naming its source.
QString shippedRatesCsv();

// Adds the shipped rows to the empty table, inside the caller's transaction.
void fillShippedRates(platform::Connection& connection);

// How the rows this program ships are marked: "shipped with Ombrix 1.0".
QString shippedOrigin();

// The day up to which a country's rates are known to be right: the day the
// sources read confirm the shipped rows to (the newest consolidation read,
// the newest report of a price), or the day the household last imported
// rows of the country, whichever is later. Null for a country not shipped.
QDate ratesKnownOn(const rates::RateTable& table, const QString& country);

// "rates as known on 2025-07-24", and once that day is more than six months
// before `today`, that a newer change may be in force and how to bring it.
QString ratesAgeText(const rates::RateTable& table, const QString& country, QDate today);

// Brings a database up to the rows this program ships, once: on its first
// use by a newer program (or by one that records where rows came from, or
// by one that ships rows its shipped rows lack) it gets the shipped rows it
// lacks, each open shipped row that a new one
// follows is closed, and the rows the household imported are never touched;
// a shipped row that would overlap one of them is left out. Under the search
// lock, so that machines sharing a server that upgrade at once add each row
// once. Returns what it added as the household reads it ("Added 6 postage
// rates shipped with Ombrix 1.1: USA from 2026-07-12"), or nothing.
QString upgradeShippedRates(platform::Connection& connection);

// Every row of the table, in the order they were written; none before the
// table is made.
rates::RateTable readRates(platform::Connection& connection);
// How many times this process has read the table's rows: the suites see
// with it that an operation reads its rates once.
std::uint64_t rateTableReads();

// Replaces the table's rows by `rows` in one transaction, after validating
// them: refused rows leave the table as it was and the refusals are returned.
QStringList writeRates(platform::Connection& connection, const QList<rates::RateRow>& rows);

} // namespace chooser
