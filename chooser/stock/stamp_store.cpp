// The stamp inventory store.
#include "stamp_store.h"

#include "aliases.h"
#include "database_layout.h"
#include "error.h"
#include "inventory.h"

#include <QCoreApplication>

namespace chooser {

QStringList StampStore::zeroStampsUsedText() {
    // Every row ends with NUsed 0; only those not 0 already are written, so a
    // search does not rewrite the rows of every other class (the index of the
    // rows in use serves the filter).
    return {QStringLiteral("update"), QStringLiteral("  Stamps"),
            QStringLiteral("set"),    QStringLiteral("  NUsed = 0"),
            QStringLiteral("where"),  QStringLiteral("  NUsed <> 0 or NUsed is null")};
}

QStringList StampStore::setNUsedText() {
    return {QStringLiteral("update"),
            QStringLiteral("  Stamps"),
            QStringLiteral("set"),
            QStringLiteral("  NUsed = :NUsed"),
            QStringLiteral("where"),
            QStringLiteral("  Country      = :Country and"),
            QStringLiteral("  Deductible   = :Deductible and"),
            QStringLiteral("  Denomination = :Denomination")};
}

QStringList StampStore::getSmallestStampText() {
    // "select top 1 ... order by" becomes "select ... order by ... limit 1":
    // at most the first row in that order, on both engines.
    //
    // A kind the household has run out of (none, a negative count or no
    // count) is stepped over: it would otherwise end every branch that
    // reaches it and keep every larger kind of the class out of the search.
    return {QStringLiteral("select"),
            QStringLiteral("  Denomination,"),
            QStringLiteral("  OnHand"),
            QStringLiteral("from"),
            QStringLiteral("  Stamps"),
            QStringLiteral("where"),
            QStringLiteral("  Deductible = :Deductible and"),
            QStringLiteral("  Country = :Country and"),
            QStringLiteral("  OnHand > 0 and"),
            QStringLiteral("  Denomination > :BiggestStampUsed"),
            QStringLiteral("order by"),
            QStringLiteral("  Denomination"),
            QStringLiteral("limit 1")};
}

QStringList StampStore::getTotalsUsedText() {
    // Summed over the rows whose NUsed is not 0: the same sums as over the
    // whole table (the others add nothing), but an index of those rows serves
    // it, so rows that take no part in the search cost nothing.
    //
    // 100 times the sum of NUsed x Denomination, summed exactly on every
    // engine: in whole ten-thousandths, which are integers, divided by 100
    // once at the end. SQLite keeps a four-decimal value as a double, and a
    // sum of those drifts (942.5 comes back as 942.50000000000007, which reads
    // as 943); a sum of integers does not, and the one division gives the
    // double nearest a value of at most two decimals, whose halves binary
    // holds exactly, so it reads as the exact value would. PostgreSQL sums
    // its NUMERIC exactly either way.
    return {QStringLiteral("select"),
            QStringLiteral("  sum(NUsed * cast(round(Denomination * 10000) as bigint)) / 100.0 "
                           "as Total,"),
            QStringLiteral("  sum(NUsed) as NStamps"),
            QStringLiteral("from"),
            QStringLiteral("  Stamps"),
            QStringLiteral("where"),
            QStringLiteral("  NUsed <> 0")};
}

QStringList StampStore::getSolutionText() {
    return {QStringLiteral("select"),
            QStringLiteral("  Denomination,"),
            QStringLiteral("  NUsed"),
            QStringLiteral("from"),
            QStringLiteral("  Stamps"),
            QStringLiteral("where"),
            QStringLiteral("  NUsed <> 0"),
            QStringLiteral("order by"),
            QStringLiteral("  Denomination desc")};
}

QStringList StampStore::stampsText() {
    return {QStringLiteral("select"),
            QStringLiteral("  Country,"),
            QStringLiteral("  Deductible,"),
            QStringLiteral("  Denomination,"),
            QStringLiteral("  OnHand,"),
            QStringLiteral("  TheComment"),
            QStringLiteral("from"),
            QStringLiteral("  Stamps"),
            QStringLiteral("where"),
            QStringLiteral("  Deductible = :Deductible and"),
            QStringLiteral("  Country = :Country"),
            QStringLiteral("order by"),
            QStringLiteral("  Denomination")};
}

QStringList StampStore::getClassStockText() {
    // The rows the levels of the search meet one at a time through
    // qGetSmallestStamp, in the same order, and the run-out kinds among them
    // as well: the bound steps over those as the levels do, but must still
    // see a denomination held twice (qSetNUsed writes both rows, so the
    // totals count it twice) to stand aside.
    return {QStringLiteral("select"),
            QStringLiteral("  Denomination,"),
            QStringLiteral("  OnHand"),
            QStringLiteral("from"),
            QStringLiteral("  Stamps"),
            QStringLiteral("where"),
            QStringLiteral("  Deductible = :Deductible and"),
            QStringLiteral("  Country = :Country and"),
            QStringLiteral("  Denomination > 0"),
            QStringLiteral("order by"),
            QStringLiteral("  Denomination")};
}

QStringList StampStore::getMarkedTotalsUsedText() {
    // As qGetTotalsUsed, and the marked stamps: SpendFirst is 1 on a marked
    // kind's row of the search's copy, 0 elsewhere.
    QStringList text = getTotalsUsedText();
    text.insert(text.indexOf(QStringLiteral("  sum(NUsed) as NStamps")) + 1,
                QStringLiteral("  , sum(NUsed * SpendFirst) as NMarked"));
    return text;
}

StampStore::StampStore(QString aliasName)
    : cnHousehold(QStringLiteral("cnHousehold")),
      qZeroStampsUsed(QStringLiteral("qZeroStampsUsed"), &cnHousehold, zeroStampsUsedText()),
      qSetNUsed(QStringLiteral("qSetNUsed"), &cnHousehold, setNUsedText()),
      qGetSmallestStamp(QStringLiteral("qGetSmallestStamp"), &cnHousehold, getSmallestStampText()),
      qGetTotalsUsed(QStringLiteral("qGetTotalsUsed"), &cnHousehold, getTotalsUsedText()),
      qGetSolution(QStringLiteral("qGetSolution"), &cnHousehold, getSolutionText()),
      qStamps(QStringLiteral("qStamps"), &cnHousehold, stampsText()),
      qGetClassStock(QStringLiteral("qGetClassStock"), &cnHousehold, getClassStockText()),
      qGetMarkedTotalsUsed(QStringLiteral("qGetMarkedTotalsUsed"), &cnHousehold,
                           getMarkedTotalsUsedText()) {
    cnHousehold.AliasName = std::move(aliasName);
    inventory::describeTables(cnHousehold);
    // The search writes the trial counts at every node and reads back what
    // they add up to only now and then: a server may take them without a
    // round trip each.
    qZeroStampsUsed.setDeferred(true);
    qSetNUsed.setDeferred(true);
}

namespace {

// A database of a newer layout is not worked on: the connection closes
// again. One that this user may read but not change (a shared database, a
// read-only file) is worked on as it is, as the commands that only read
// do; the next opening by a user who may brings it up to date.
void bringUpToDate(platform::Connection& connection) {
    try {
        schema::refuseNewer(connection);
    } catch (...) {
        connection.Close();
        throw;
    }
    try {
        inventory::bringUpToDate(connection);
    } catch (const platform::DatabaseError&) {
        // Nothing changed: the upgrade is one transaction.
    }
}

} // namespace

void StampStore::Connect() {
    cnHousehold.Open();
    bringUpToDate(cnHousehold);
}

void StampStore::ConnectTo(const platform::AliasDefinition& alias) {
    cnHousehold.OpenDefinition(alias);
    bringUpToDate(cnHousehold);
}

QString undefinedAliasText(const QString& alias, bool fromWindow) {
    const QString init = alias == QLatin1String(StampStore::kAliasName)
                             ? QStringLiteral("'ombrix-cli init'")
                             : QStringLiteral("'ombrix-cli init --alias %1'").arg(alias);
    const QString launcher =
        fromWindow ? QCoreApplication::translate("chooser", "'ombrix-start' creates the default "
                                                            "database with a small sample "
                                                            "inventory and starts Ombrix, ")
                   : QString();
    return QCoreApplication::translate(
               "chooser", "no alias %1 is defined, neither in %2 nor in the system's "
                          "configuration; %3%4 creates a database with it, 'ombrix-cli alias %1 "
                          "--sqlite FILE' names a database that exists")
        .arg(alias, platform::AliasConfig::userFile(), launcher, init);
}

} // namespace chooser
