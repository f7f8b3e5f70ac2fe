// The household's database layout, its version and the steps between versions.
#include "database_layout.h"

#include "error.h"
#include "query.h"
#include "transaction.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>
#include <utility>

namespace chooser::schema {

using platform::Column;
using platform::Connection;
using platform::Query;
using Type = Column::Type;

namespace {

const QString kStamps = QStringLiteral("Stamps");
const QString kStampUses = QStringLiteral("StampUses");
const QString kPostageRates = QStringLiteral("PostageRates");
const QString kStockLevels = QStringLiteral("StockLevels");
const QString kVersionTable = QStringLiteral("LayoutVersion");

Column originColumn() {
    return Column(QStringLiteral("Origin"), Type::VarChar, 300);
}

// A table as the layout makes it: its columns, then what constrains them
// together.
struct TableLayout {
    QString name;
    QList<Column> columns;
    QStringList constraints;
};

const QList<TableLayout>& tableLayouts() {
    static const QList<TableLayout> tables = {
        {kStamps, stampColumns(), {}},
        // The record of stamps used, for undo and the history.
        {kStampUses, stampUseColumns(), {}},
        // The household's postage rates, filled with the shipped rows.
        {kPostageRates, rateColumns(), {}},
        // What each use was for.
        {QStringLiteral("StampUseNotes"),
         {Column(QStringLiteral("ID"), Type::RowKey),
          Column(QStringLiteral("UseID"), Type::Integer).required(),
          Column(QStringLiteral("Note"), Type::Text).required()},
         {}},
        // How many of each kind the household means to keep; one row per
        // kind, since a second would leave it unclear which levels hold.
        {kStockLevels, stockLevelColumns(), {QStringLiteral("unique (StampID)")}},
        // Each replace of the whole stock, which ends what can be undone.
        {QStringLiteral("StampRecounts"),
         {Column(QStringLiteral("ID"), Type::RowKey),
          Column(QStringLiteral("ReplacedAt"), Type::VarChar, 30).required(),
          Column(QStringLiteral("LastUse"), Type::Integer).required()},
         {}},
        // The rows of Stamps that are rate stamps. The row's Denomination is
        // stored with it: a row of Stamps that later takes a deleted kind's
        // number is not taken for a rate kind.
        {QStringLiteral("RateStampKinds"),
         {Column(QStringLiteral("StampID"), Type::Integer).required(),
          Column(QStringLiteral("Name"), Type::VarChar, 40).required(),
          Column(QStringLiteral("Denomination"), Type::Money).required()},
         {}},
        // Which kind gave the stamps of a use from a class with rate stamps.
        {QStringLiteral("StampUseKinds"),
         {Column(QStringLiteral("UseID"), Type::Integer).required(),
          Column(QStringLiteral("StampID"), Type::Integer).required(),
          Column(QStringLiteral("Denomination"), Type::Money).required(),
          Column(QStringLiteral("Taken"), Type::Integer).required(),
          // The rate stamp's name; null for a fixed kind.
          Column(QStringLiteral("Name"), Type::VarChar, 40)},
         {}},
        // The household's own settings, by name (the cap on stamps).
        {QStringLiteral("HouseholdSettings"),
         {Column(QStringLiteral("Name"), Type::VarChar, 40).required(),
          Column(QStringLiteral("Value"), Type::VarChar, 200)},
         {QStringLiteral("primary key (Name)")}},
        // The kinds the household spends first.
        {QStringLiteral("SpendFirst"),
         {Column(QStringLiteral("StampID"), Type::Integer).required()},
         {QStringLiteral("primary key (StampID)")}},
        // How many of a use's stamps were of kinds spent first, as marked then.
        {QStringLiteral("StampUseSpendFirst"),
         {Column(QStringLiteral("UseID"), Type::Integer).required(),
          Column(QStringLiteral("Spent"), Type::StrictInteger).required().atLeastZero()},
         {QStringLiteral("unique (UseID)")}},
        // The uses taken together as one (a batch of letters), each with the
        // first use of its group.
        {QStringLiteral("StampUseGroups"),
         {Column(QStringLiteral("UseID"), Type::Integer).required(),
          Column(QStringLiteral("GroupID"), Type::Integer).required()},
         {}},
        // The layout this database holds, one row.
        {kVersionTable, {Column(QStringLiteral("Version"), Type::Integer).required()}, {}},
    };
    return tables;
}

const TableLayout& tableLayout(const QString& name) {
    const QList<TableLayout>& tables = tableLayouts();
    const auto found = std::find_if(tables.begin(), tables.end(),
                                    [&](const TableLayout& t) { return t.name == name; });
    Q_ASSERT(found != tables.end());
    return *found;
}

// One thing a step adds to the database.
struct Part {
    enum class Kind { Table, Index, Column, ChangeNotices };
    Kind kind;
    QString table;
    QString name;       // the index's or the column's
    QString definition; // the index's "create index" text
    // For a column: what the rows there already take, when not null.
    std::optional<QString> existingRows = std::nullopt;
};

Part table(const QString& name) {
    return {Part::Kind::Table, name, {}, {}};
}
Part index(const QString& table, const QString& name, const QString& definition) {
    return {Part::Kind::Index, table, name, definition};
}
Part changeNotices(const QString& table) {
    return {Part::Kind::ChangeNotices, table, {}, {}};
}
// A column of the table as described, added to a table that may hold rows:
// they take `existingRows`, or null.
Part column(const QString& table, const QString& name,
            std::optional<QString> existingRows = std::nullopt) {
    return {Part::Kind::Column, table, name, {}, std::move(existingRows)};
}

struct Step {
    int version;
    QList<Part> adds;
};

// Every layout the program has made, oldest first: the first is the stock
// alone, and each one after adds what its version brought. Before version
// 10 the tables of uses from a class with rate stamps, of rate stamps and
// of replaces were made on their first use only.
const QList<Step>& layoutSteps() {
    static const QList<Step> steps = {
        {1,
         {table(kStamps),
          index(kStamps, QStringLiteral("StampsClassDenomination"),
                QStringLiteral("create unique index StampsClassDenomination on Stamps (Country, "
                               "Deductible, Denomination)"))}},
        // Only the rows of the trial combination are in it, so totalling the
        // combination costs the same whatever else the table holds.
        {2,
         {index(kStamps, QStringLiteral("StampsInUse"),
                QStringLiteral("create index StampsInUse on Stamps (Denomination, NUsed)\n"
                               "  where NUsed <> 0 or NUsed is null"))}},
        {3, {table(kStampUses)}},
        // Where the engine needs it, what tells windows of changes to the stock.
        {4, {changeNotices(kStamps)}},
        {5, {table(kPostageRates)}},
        {6,
         {table(QStringLiteral("StampUseNotes")),
          // One note a use.
          index(QStringLiteral("StampUseNotes"), QStringLiteral("StampUseNotesUse"),
                QStringLiteral("create unique index StampUseNotesUse on StampUseNotes (UseID)"))}},
        {7, {table(kStockLevels)}},
        // The books of a year read only that year's uses.
        {8,
         {index(kStampUses, QStringLiteral("StampUsesUsedAt"),
                QStringLiteral("create index StampUsesUsedAt on StampUses (UsedAt)"))}},
        {9, {column(kPostageRates, originColumn().name, originNotRecorded())}},
        {10,
         {table(QStringLiteral("StampRecounts")), table(QStringLiteral("RateStampKinds")),
          index(QStringLiteral("RateStampKinds"), QStringLiteral("RateStampKindsStamp"),
                QStringLiteral(
                    "create unique index RateStampKindsStamp on RateStampKinds (StampID)")),
          table(QStringLiteral("StampUseKinds")), table(kVersionTable)}},
        // The household's cap on stamps and the kinds it spends first, and
        // the uses taken together as a batch of letters.
        {11,
         {table(QStringLiteral("HouseholdSettings")), table(QStringLiteral("SpendFirst")),
          table(QStringLiteral("StampUseSpendFirst")), table(QStringLiteral("StampUseGroups")),
          index(
              QStringLiteral("StampUseGroups"), QStringLiteral("StampUseGroupsUse"),
              QStringLiteral("create unique index StampUseGroupsUse on StampUseGroups (UseID)"))}},
    };
    return steps;
}

bool holds(Connection& connection, const Part& part) {
    switch (part.kind) {
    case Part::Kind::Table:
        return connection.tableExists(part.table);
    case Part::Kind::Index:
        return connection.indexExists(part.name);
    case Part::Kind::Column:
        return connection.columnExists(part.table, part.name);
    case Part::Kind::ChangeNotices:
        return connection.hasChangeNotices(part.table);
    }
    return false;
}

QString createTable(const Connection& connection, const TableLayout& layout) {
    QStringList definitions;
    for (const Column& column : layout.columns)
        definitions << QStringLiteral("  ") + connection.columnDefinition(column);
    for (const QString& constraint : layout.constraints)
        definitions << QStringLiteral("  ") + constraint;
    return QStringLiteral("create table %1 (\n%2\n)")
        .arg(layout.name, definitions.join(QStringLiteral(",\n")));
}

// The one way a part is made: only where it is missing, since a database of
// the time may have made a table on its first use.
void makeMissing(Connection& connection, const Part& part, const TableMade& made) {
    if (holds(connection, part))
        return;
    switch (part.kind) {
    case Part::Kind::Table:
        connection.execDirect(createTable(connection, tableLayout(part.table)));
        if (made)
            made(connection, part.table);
        break;
    case Part::Kind::Index:
        connection.execDirect(part.definition);
        break;
    case Part::Kind::Column: {
        const TableLayout& layout = tableLayout(part.table);
        const auto column = std::find_if(layout.columns.begin(), layout.columns.end(),
                                         [&](const Column& c) { return c.name == part.name; });
        Q_ASSERT(column != layout.columns.end());
        connection.execDirect(QStringLiteral("alter table %1 add column %2")
                                  .arg(part.table, connection.columnDefinition(*column)));
        if (part.existingRows) {
            Query fill(QStringLiteral("qFillNewColumn"), &connection,
                       {QStringLiteral("update %1 set %2 = :Value").arg(part.table, part.name)});
            fill.ParamByName(QStringLiteral("Value")).setAsString(*part.existingRows);
            fill.ExecSQL();
        }
        break;
    }
    case Part::Kind::ChangeNotices:
        for (const QString& sql : connection.changeNoticeSchema(part.table))
            connection.execDirect(sql);
        break;
    }
}

void writeVersion(Connection& connection, int version) {
    connection.execDirect(QStringLiteral("delete from LayoutVersion"));
    Query q(QStringLiteral("qSetLayoutVersion"), &connection,
            {QStringLiteral("insert into LayoutVersion (Version) values (:Version)")});
    q.ParamByName(QStringLiteral("Version")).setAsInteger(version);
    q.ExecSQL();
}

// Runs the steps after `from`, inside the caller's transaction.
void runSteps(Connection& connection, int from, const TableMade& made) {
    for (const Step& step : layoutSteps())
        if (step.version > from)
            for (const Part& part : step.adds)
                makeMissing(connection, part, made);
    writeVersion(connection, currentVersion());
}

platform::Error newerRefusal(int stored) {
    return platform::Error(
        QCoreApplication::translate(
            "DatabaseLayout",
            "The database has the layout of version %1, which a newer Ombrix made; this one "
            "knows layouts up to %2 and leaves it as it is: open it with that newer Ombrix")
            .arg(stored)
            .arg(currentVersion()));
}

} // namespace

QList<Column> stampColumns() {
    return {
        Column(QStringLiteral("ID"), Type::RowKey),
        Column(QStringLiteral("Country"), Type::VarChar, 20).required(),
        Column(QStringLiteral("Deductible"), Type::Boolean).required().byDefault(false),
        Column(QStringLiteral("Denomination"), Type::Money).required().aboveZero(),
        // A count the search and a use can work with: none on hand is 0. A
        // table made before this check keeps the counts it holds.
        Column(QStringLiteral("OnHand"), Type::StrictInteger).atLeastZero(),
        Column(QStringLiteral("NUsed"), Type::Integer).byDefault(0),
        Column(QStringLiteral("TheComment"), Type::Text),
    };
}

QList<Column> stampUseColumns() {
    return {
        Column(QStringLiteral("ID"), Type::RowKey),
        Column(QStringLiteral("UsedAt"), Type::VarChar, 30).required(),
        Column(QStringLiteral("Country"), Type::VarChar, 20).required(),
        Column(QStringLiteral("Deductible"), Type::Boolean).required(),
        Column(QStringLiteral("Amount"), Type::Money).required(),
        Column(QStringLiteral("Line"), Type::Text).required(),
        Column(QStringLiteral("Kinds"), Type::Text).required(),
        Column(QStringLiteral("Undone"), Type::Boolean).required().byDefault(false),
    };
}

QList<Column> rateColumns() {
    return {
        Column(QStringLiteral("ID"), Type::RowKey),
        Column(QStringLiteral("Country"), Type::VarChar, 20).required(),
        Column(QStringLiteral("Service"), Type::VarChar, 40).required(),
        // The band's weight in thousandths of its unit, exact in both units.
        Column(QStringLiteral("UpTo"), Type::StrictInteger).required().atLeastZero(),
        Column(QStringLiteral("Unit"), Type::VarChar, 2).required(),
        Column(QStringLiteral("Step"), Type::StrictInteger).atLeastZero(),
        Column(QStringLiteral("StepUnit"), Type::VarChar, 2),
        Column(QStringLiteral("Price"), Type::Money).required(),
        // Days as YYYY-MM-DD, which every engine orders as dates.
        Column(QStringLiteral("InForceFrom"), Type::VarChar, 10).required(),
        Column(QStringLiteral("InForceUntil"), Type::VarChar, 10),
        Column(QStringLiteral("Source"), Type::Text).required(),
        originColumn(),
    };
}

QList<Column> stockLevelColumns() {
    return {
        Column(QStringLiteral("StampID"), Type::Integer).required(),
        Column(QStringLiteral("Minimum"), Type::StrictInteger).required().atLeastZero(),
        Column(QStringLiteral("Wanted"), Type::StrictInteger).required().atLeastZero(),
    };
}

void describe(Connection& connection) {
    connection.describeTables({{kStamps, stampColumns()},
                               {kStampUses, stampUseColumns()},
                               {kPostageRates, rateColumns()},
                               {kStockLevels, stockLevelColumns()}});
}

int currentVersion() {
    return layoutSteps().constLast().version;
}

QStringList tableNames() {
    QStringList names;
    for (const Step& step : layoutSteps())
        for (const Part& part : step.adds)
            if (part.kind == Part::Kind::Table)
                names << part.table;
    return names;
}

QString originNotRecorded() {
    // Never written otherwise: a row without an origin stores none.
    return QStringLiteral("");
}

void create(Connection& connection, const TableMade& made) {
    platform::Transaction t(connection);
    runSteps(connection, 0, made);
    t.commit();
}

int storedVersion(Connection& connection) {
    if (connection.tableExists(kVersionTable)) {
        Query q(QStringLiteral("qGetLayoutVersion"), &connection,
                {QStringLiteral("select max(Version) as Version from LayoutVersion")});
        q.Open();
        const platform::Field version = q.FieldByName(QStringLiteral("Version"));
        const int stored = version.IsNull() ? 0 : version.AsInteger();
        q.Close();
        if (stored > 0)
            return stored;
    }
    // A table Stamps made elsewhere may lack the unique index of layout 1
    // (and hold a class's denomination twice): it is the stock all the
    // same, and the steps after it make only the program's own parts.
    if (!connection.tableExists(kStamps))
        return 0;
    int held = 1;
    for (const Step& step : layoutSteps()) {
        if (step.version == 1)
            continue;
        for (const Part& part : step.adds)
            if (!holds(connection, part))
                return held;
        held = step.version;
    }
    return held;
}

Upgrade bringUpToDate(Connection& connection, const TableMade& made) {
    Upgrade upgrade;
    upgrade.from = upgrade.to = storedVersion(connection);
    if (upgrade.from == currentVersion() || upgrade.from == 0)
        return upgrade;
    if (upgrade.from > currentVersion())
        throw newerRefusal(upgrade.from);
    platform::SearchLock lock(connection, platform::SearchLock::WithTransaction);
    // Another machine sharing the server may have done it meanwhile.
    upgrade.from = storedVersion(connection);
    if (upgrade.from > currentVersion())
        throw newerRefusal(upgrade.from);
    if (upgrade.from < currentVersion())
        runSteps(connection, upgrade.from, made);
    lock.commit();
    upgrade.to = currentVersion();
    return upgrade;
}

void refuseNewer(Connection& connection) {
    if (!connection.tableExists(kVersionTable))
        return;
    if (const int stored = storedVersion(connection); stored > currentVersion())
        throw newerRefusal(stored);
}

} // namespace chooser::schema
