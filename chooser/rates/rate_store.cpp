// Reading and writing the household's postage rates.
#include "rate_store.h"

#include "database_layout.h"
#include "error.h"
#include "query.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>

// The shipped rows live in the rates library's resources, which a static
// library registers by hand, from the global namespace.
static void registerShippedRates() {
    Q_INIT_RESOURCE(rates);
}

namespace chooser {

using platform::Connection;
using platform::Query;
using rates::RateRow;
using rates::Weight;
using rates::WeightUnit;

namespace {

const QString kTable = QStringLiteral("postagerates");

QString unitName(WeightUnit unit) {
    return unit == WeightUnit::Gram ? QStringLiteral("g") : QStringLiteral("oz");
}

std::optional<WeightUnit> unitFromName(const QString& name) {
    if (name == u"g")
        return WeightUnit::Gram;
    if (name == u"oz")
        return WeightUnit::Ounce;
    return std::nullopt;
}

QString day(QDate date) {
    return date.toString(Qt::ISODate);
}

// A table made before rows recorded where they came from has no Origin, in
// a database opened only to read.
bool hasOriginColumn(Connection& connection) {
    return connection.columnExists(kTable, QStringLiteral("Origin"));
}

// Whether every row records where it came from: brought up to date, a table
// made before rows did marks the rows it held then (see database_layout.h).
bool hasOrigins(Connection& connection) {
    if (!hasOriginColumn(connection))
        return false;
    Query q(QStringLiteral("qCountRatesBeforeOrigins"), &connection,
            {QStringLiteral("select count(*) as Rows from PostageRates"),
             QStringLiteral("where Origin = :NotRecorded")});
    q.ParamByName(QStringLiteral("NotRecorded")).setAsString(schema::originNotRecorded());
    q.Open();
    const bool before = q.FieldByName(QStringLiteral("Rows")).AsInteger() > 0;
    q.Close();
    return !before;
}

void insertRow(Connection& connection, const RateRow& row) {
    Query q(QStringLiteral("qInsertRate"), &connection,
            {QStringLiteral("insert into PostageRates (Country, Service, UpTo, Unit, Step, "
                            "StepUnit, Price, InForceFrom, InForceUntil, Source, Origin)"),
             QStringLiteral("values (:Country, :Service, :UpTo, :Unit, :Step, :StepUnit, "
                            ":Price, :InForceFrom, :InForceUntil, :Source, :Origin)")});
    if (row.origin.isEmpty())
        q.ParamByName(QStringLiteral("Origin")).setNull();
    else
        q.ParamByName(QStringLiteral("Origin")).setAsString(row.origin);
    q.ParamByName(QStringLiteral("Country")).setAsString(row.country);
    q.ParamByName(QStringLiteral("Service")).setAsString(rates::serviceName(row.service));
    q.ParamByName(QStringLiteral("UpTo")).setAsInteger(std::int32_t(row.upTo.thousandths()));
    q.ParamByName(QStringLiteral("Unit")).setAsString(unitName(row.upTo.unit()));
    if (row.step) {
        q.ParamByName(QStringLiteral("Step")).setAsInteger(std::int32_t(row.step->thousandths()));
        q.ParamByName(QStringLiteral("StepUnit")).setAsString(unitName(row.step->unit()));
    } else {
        q.ParamByName(QStringLiteral("Step")).setNull();
        q.ParamByName(QStringLiteral("StepUnit")).setNull();
    }
    q.ParamByName(QStringLiteral("Price")).setAsCurrency(row.price);
    q.ParamByName(QStringLiteral("InForceFrom")).setAsString(day(row.from));
    if (row.until.isNull())
        q.ParamByName(QStringLiteral("InForceUntil")).setNull();
    else
        q.ParamByName(QStringLiteral("InForceUntil")).setAsString(day(row.until));
    q.ParamByName(QStringLiteral("Source")).setAsString(row.source);
    q.ExecSQL();
}

} // namespace

bool hasPostageRates(Connection& connection) {
    return connection.tableExists(kTable);
}

QString shippedRatesCsv() {
    registerShippedRates();
    QFile file(QStringLiteral(":/rates/rates.csv"));
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(
            QCoreApplication::translate("RateStore", "the shipped postage rates are missing"));
    return QString::fromUtf8(file.readAll());
}

void fillShippedRates(Connection& connection) {
    const rates::CsvResult shipped = rates::readCsv(shippedRatesCsv());
    if (!shipped.errors.isEmpty())
        throw platform::Error(
            QCoreApplication::translate("RateStore", "the shipped postage rates are refused: %1")
                .arg(shipped.errors.join(QStringLiteral("; "))));
    for (RateRow row : shipped.rows) {
        row.origin = shippedOrigin();
        insertRow(connection, row);
    }
}

namespace {
std::atomic<std::uint64_t> g_rateTableReads{0};
} // namespace

std::uint64_t rateTableReads() {
    return g_rateTableReads.load();
}

rates::RateTable readRates(Connection& connection) {
    QList<RateRow> rows;
    if (!hasPostageRates(connection))
        return rates::RateTable(rows);
    ++g_rateTableReads;
    const bool origins = hasOriginColumn(connection);
    Query q(origins ? QStringLiteral("qGetRates") : QStringLiteral("qGetRatesBeforeOrigins"),
            &connection,
            {QStringLiteral("select Country, Service, UpTo, Unit, Step, StepUnit, Price, "
                            "InForceFrom, InForceUntil, Source%1")
                 .arg(origins ? QStringLiteral(", Origin") : QString()),
             QStringLiteral("from PostageRates order by ID")});
    q.Open();
    int line = 0;
    while (!q.Eof()) {
        RateRow row;
        ++line;
        row.country = q.FieldByName(QStringLiteral("Country")).AsString();
        const QString service = q.FieldByName(QStringLiteral("Service")).AsString();
        const QString unitText = q.FieldByName(QStringLiteral("Unit")).AsString();
        const bool stepped = !q.FieldByName(QStringLiteral("Step")).IsNull();
        const QString stepUnitText = q.FieldByName(QStringLiteral("StepUnit")).AsString();
        const auto known = rates::serviceFromName(service);
        const auto unit = unitFromName(unitText);
        const auto stepUnit = stepped ? unitFromName(stepUnitText) : unit;
        if (!known || !unit || !stepUnit)
            throw platform::Error(
                QCoreApplication::translate(
                    "RateStore", "PostageRates row %1: unknown service '%2' or unit '%3'")
                    .arg(line)
                    .arg(service, stepped && !stepUnit ? stepUnitText : unitText));
        row.service = *known;
        row.upTo =
            Weight::fromThousandths(q.FieldByName(QStringLiteral("UpTo")).AsInteger(), *unit);
        if (stepped)
            row.step = Weight::fromThousandths(q.FieldByName(QStringLiteral("Step")).AsInteger(),
                                               *stepUnit);
        row.price = q.FieldByName(QStringLiteral("Price")).AsCurrency();
        row.from =
            QDate::fromString(q.FieldByName(QStringLiteral("InForceFrom")).AsString(), Qt::ISODate);
        if (!q.FieldByName(QStringLiteral("InForceUntil")).IsNull())
            row.until = QDate::fromString(q.FieldByName(QStringLiteral("InForceUntil")).AsString(),
                                          Qt::ISODate);
        row.source = q.FieldByName(QStringLiteral("Source")).AsString();
        if (origins)
            row.origin = q.FieldByName(QStringLiteral("Origin")).AsString();
        rows << row;
        q.Next();
    }
    q.Close();
    return rates::RateTable(rows);
}

namespace {

// One row of a band on one first day: what the shipped set and a database
// have in common.
bool sameRow(const RateRow& a, const RateRow& b) {
    return rates::sameBand(a, b) && a.from == b.from;
}

bool isShipped(const RateRow& row) {
    return row.origin.startsWith(QStringLiteral("shipped with "));
}

QList<RateRow> shippedRows() {
    const rates::CsvResult shipped = rates::readCsv(shippedRatesCsv());
    if (!shipped.errors.isEmpty())
        throw platform::Error(
            QCoreApplication::translate("RateStore", "the shipped postage rates are refused: %1")
                .arg(shipped.errors.join(QStringLiteral("; "))));
    QList<RateRow> rows = shipped.rows;
    for (RateRow& row : rows) {
        row.origin = shippedOrigin();
        row.line = 0;
    }
    return rows;
}

struct Upgrade {
    QList<RateRow> rows;  // the table as it is to be
    QList<RateRow> added; // the shipped rows it gains
};

// The household's rows with the shipped ones: a stored row that is a shipped
// one (same band, first day and price) is marked shipped by this version and
// takes its last day and source, unless the household closed it itself.
Upgrade planUpgrade(QList<RateRow> stored, const QList<RateRow>& shipped) {
    for (RateRow& row : stored) {
        row.line = 0;
        const auto match = std::find_if(shipped.begin(), shipped.end(), [&](const RateRow& s) {
            return sameRow(s, row) && s.price == row.price;
        });
        if (match != shipped.end() && (row.origin.isEmpty() || isShipped(row))) {
            if (row.until.isNull() || row.until == match->until)
                row.until = match->until;
            row.source = match->source;
            row.origin = match->origin;
        } else if (row.origin.isEmpty()) {
            row.origin = QStringLiteral("kept before origins were recorded");
        }
    }
    Upgrade plan{stored, {}};
    for (const RateRow& row : shipped) {
        if (std::any_of(plan.rows.begin(), plan.rows.end(),
                        [&](const RateRow& kept) { return sameRow(kept, row); }))
            continue;
        QList<RateRow> tried = plan.rows;
        for (RateRow& kept : tried)
            if (isShipped(kept) && rates::sameBand(kept, row) && kept.until.isNull() &&
                kept.from < row.from)
                kept.until = row.from.addDays(-1);
        tried << row;
        // A row the household imported for the same days wins.
        if (!rates::RateTable::validate(tried).isEmpty())
            continue;
        plan.rows = tried;
        plan.added << row;
    }
    return plan;
}

// Whether the rows want the shipped rows of this program: they were made by
// a program that recorded no origins, or hold shipped rows of another
// version, or lack shipped rows they can take (this version ships rows that
// a database made with its earlier rows has not got). A table without any
// shipped row is the household's alone and is left as it is.
bool wantsShipped(const QList<RateRow>& rows, bool origins, const QList<RateRow>& shipped) {
    if (!origins)
        return true;
    const QString mine = shippedOrigin();
    bool any = false;
    for (const RateRow& row : rows) {
        if (isShipped(row) && row.origin != mine)
            return true;
        any = any || isShipped(row);
    }
    return any && !planUpgrade(rows, shipped).added.isEmpty();
}

QString addedText(const QList<RateRow>& added) {
    QMap<QString, QDate> first;
    for (const RateRow& row : added)
        if (!first.contains(row.country) || row.from < first[row.country])
            first[row.country] = row.from;
    QStringList what;
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        what << QCoreApplication::translate("RateStore", "%1 from %2")
                    .arg(it.key(), day(it.value()));
    return QCoreApplication::translate("RateStore", "Added %1 shipped with Ombrix %2: %3")
        .arg(added.size() == 1
                 ? QCoreApplication::translate("RateStore", "1 postage rate")
                 : QCoreApplication::translate("RateStore", "%1 postage rates").arg(added.size()),
             QStringLiteral(OMBRIX_RATES_VERSION), what.join(QStringLiteral(", ")));
}

} // namespace

QDate ratesKnownOn(const rates::RateTable& table, const QString& country) {
    // The day the rows of each country were last confirmed by their sources,
    // read 2027-01-03 and 2027-01-04. Canada: the newest consolidations of
    // the two regulations, current to 2025-07-24 (SOR/88-430) and 2025-10-14
    // (SOR/83-807). USA: the day the price lists of Notice 123 that hold the
    // rows from 2026-07-12 (and the same prices from 2026-10-04) were read
    // from Postal Explorer by the dataset the rows cite, 2026-11-13.
    static const QMap<QString, QDate> shipped{
        {QStringLiteral("Canada"), QDate(2025, 7, 24)},
        {QStringLiteral("USA"), QDate(2026, 11, 13)},
    };
    QDate known = shipped.value(country);
    static const QRegularExpression imported(
        QStringLiteral("^imported from .* on (\\d{4}-\\d{2}-\\d{2})$"));
    for (const RateRow& row : table.rows())
        if (row.country == country)
            if (const auto match = imported.match(row.origin); match.hasMatch())
                known = std::max(known, QDate::fromString(match.captured(1), Qt::ISODate));
    return known;
}

QString ratesAgeText(const rates::RateTable& table, const QString& country, QDate today) {
    const QDate known = ratesKnownOn(table, country);
    if (!known.isValid())
        return {};
    QString text = QCoreApplication::translate("RateStore", "%1 rates as known on %2")
                       .arg(country, day(known));
    if (known.addMonths(6) < today)
        text += country == u"Canada"
                    ? QCoreApplication::translate(
                          "RateStore", "; a newer change may be in force: a newer Ombrix brings "
                                       "it, or ombrix-cli rates import of the regulations' "
                                       "official XML")
                    : QCoreApplication::translate(
                          "RateStore", "; a newer change may be in force: a newer Ombrix brings "
                                       "it, or ombrix-cli rates import of rows citing the "
                                       "operator's price list");
    return text;
}

QString shippedOrigin() {
    return QStringLiteral("shipped with Ombrix %1").arg(QStringLiteral(OMBRIX_RATES_VERSION));
}

QString upgradeShippedRates(Connection& connection) {
    if (!hasPostageRates(connection))
        return {};
    // Asked without the lock first: a database up to date costs one read.
    const QList<RateRow> shipped = shippedRows();
    if (!wantsShipped(readRates(connection).rows(), hasOrigins(connection), shipped))
        return {};
    platform::SearchLock lock(connection, platform::SearchLock::WithTransaction);
    const bool origins = hasOrigins(connection);
    const QList<RateRow> stored = readRates(connection).rows();
    // Another machine sharing the server may have done it meanwhile.
    if (!wantsShipped(stored, origins, shipped)) {
        lock.commit();
        return {};
    }
    const Upgrade plan = planUpgrade(stored, shipped);
    connection.execDirect(QStringLiteral("delete from PostageRates"));
    for (const RateRow& row : plan.rows)
        insertRow(connection, row);
    lock.commit();
    return plan.added.isEmpty() ? QString() : addedText(plan.added);
}

QStringList writeRates(Connection& connection, const QList<RateRow>& rows) {
    const QStringList refusals = rates::RateTable::validate(rows);
    if (!refusals.isEmpty())
        return refusals;
    platform::Transaction t(connection);
    // Every row goes, those of a writer that came just before included.
    connection.lockTable(QStringLiteral("PostageRates"));
    connection.execDirect(QStringLiteral("delete from PostageRates"));
    for (const RateRow& row : rows)
        insertRow(connection, row);
    t.commit();
    return {};
}

} // namespace chooser
