// The household's database as the program keeps it: every table, its columns,
// indexes and the engine's notices of changes, in one place, and the layout
// version that says which of them a database holds.
//
// A layout is reached by steps, one per version, each adding what that
// version brought. A database records its version in LayoutVersion; one made
// before versions were recorded is known by what it holds. Opening a database
// for writing brings it up to date: the steps it lacks run in order, once,
// in one transaction under the lock that uses hold (machines sharing a
// server that open it at once take them once). A database of a newer layout
// is refused and left as it is.
//
// A new version is one more entry at the end of the steps (layoutSteps in
// database_layout.cpp) naming what it adds: a table described in
// tableLayouts, an index, a column, the notices of changes.
//
// Error contract: throws platform::Error with the message the user reads
// (the engine's for database errors); an upgrade that throws changed nothing.
#pragma once

#include "connection.h"
#include "schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace chooser::schema {

// The columns of each table as this layout makes them.
QList<platform::Column> stampColumns();
QList<platform::Column> stampUseColumns();
QList<platform::Column> rateColumns();
QList<platform::Column> stockLevelColumns();

// Tells the connection what the columns of the tables the grid and the
// users' imports write accept, so that the message of a refused value says
// it and the editable result set gives each column its kind.
void describe(platform::Connection& connection);

// The newest layout this program knows.
int currentVersion();

// A table the layout makes, in the order of the steps that added them.
QStringList tableNames();

// Called inside the upgrade's transaction with each table it has just made,
// for the rows a table starts with (the shipped postage rates).
using TableMade = std::function<void(platform::Connection&, const QString& table)>;

// The layout of a new database: every table at the current version, inside
// one transaction.
void create(platform::Connection& connection, const TableMade& made = {});

// The version a database holds: the recorded one, or for a database made
// before versions were recorded, the newest layout whose every part it
// holds, at least 1 where it has the table Stamps (made by the program or
// elsewhere); 0 without it (no household's).
int storedVersion(platform::Connection& connection);

// What bringUpToDate did: the version found, and the one reached.
struct Upgrade {
    int from = 0;
    int to = 0;
    bool changed() const { return from != to; }
};

// Brings the database to the current layout (see above); a database at it
// costs one read. A database without Stamps is left alone (from and to 0).
// Throws, changing nothing, on a database newer than this program.
Upgrade bringUpToDate(platform::Connection& connection, const TableMade& made = {});

// Refuses a database newer than this program, for work that only reads and
// leaves an older one as it is.
void refuseNewer(platform::Connection& connection);

// Rows of PostageRates from before each row recorded where it came from hold
// this Origin once the column is there (a row written since holds none or
// its own).
QString originNotRecorded();

} // namespace chooser::schema
