// The household's postage rates in its database: made and filled by the
// set-up, made on first use in a database from before, read and written whole.
#include "cli_runner.h"
#include "connection.h"
#include "postage_rates.h"
#include "query.h"
#include "rate_store.h"
#include "stamp_use.h"
#include "test_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace chooser::rates;
using Run = testing::CliRun;
using testing::Cli;
using testing::lines;

QList<RateRow> shippedRows() {
    return readCsv(chooser::shippedRatesCsv()).rows;
}

} // namespace

class TestRatesCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void setUpMakesAndFillsTheRates_data() { testing::engineColumn(); }
    void setUpMakesAndFillsTheRates();
    void olderDatabaseGetsTheRatesOnFirstUse_data() { testing::engineColumn(); }
    void olderDatabaseGetsTheRatesOnFirstUse();
    void writeKeepsEveryFieldOrNothing_data() { testing::engineColumn(); }
    void writeKeepsEveryFieldOrNothing();
};

void TestRatesCli::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const CsvResult shipped = readCsv(chooser::shippedRatesCsv());
    QVERIFY2(shipped.errors.isEmpty(), qPrintable(shipped.errors.join(u'\n')));
    QVERIFY(!shipped.rows.isEmpty());
}

void TestRatesCli::setUpMakesAndFillsTheRates() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    QVERIFY(chooser::hasPostageRates(db.admin()));
    QCOMPARE(writeCsv(chooser::readRates(db.admin()).rows()), writeCsv(shippedRows()));
    // Made already: a first use changes nothing.
    QVERIFY(!chooser::ensureRates(db.admin()));
    QCOMPARE(db.admin().tableExists(QStringLiteral("postagerates")), true);
}

void TestRatesCli::olderDatabaseGetsTheRatesOnFirstUse() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.exec(QStringLiteral("drop table PostageRates"));
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.92"), 3, QStringLiteral("P"));
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.73"), 5);
    const QStringList before = testing::stored(db);
    // A database that reads as having no rates yet, and is not changed by reading.
    QCOMPARE(chooser::readRates(db.admin()).rows().size(), 0);
    QVERIFY(!chooser::hasPostageRates(db.admin()));

    QVERIFY(chooser::ensureRates(db.admin()));
    QCOMPARE(writeCsv(chooser::readRates(db.admin()).rows()), writeCsv(shippedRows()));
    QCOMPARE(testing::stored(db), before);
    QVERIFY(chooser::useHistory(db.admin()).isEmpty());
    QVERIFY(!chooser::ensureRates(db.admin()));
    QCOMPARE(chooser::readRates(db.admin()).rows().size(), shippedRows().size());
}

void TestRatesCli::writeKeepsEveryFieldOrNothing() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    // Ounces and grams, a step, four decimals, an open row and a closed one.
    const CsvResult mine = readCsv(QStringLiteral(
        "country,service,up_to,step,price,from,until,source\n"
        "USA,additional-ounce,3.5 oz,1 oz,0.2875,2024-07-14,2025-07-12,\"press, \"\"quoted\"\"\"\n"
        "USA,additional-ounce,3.5 oz,1 oz,0.29,2025-07-13,,a price list\n"
        "Canada,domestic-oversize,500 g,,7.3600,2025-01-13,,the regulation\n"));
    QVERIFY2(mine.errors.isEmpty(), qPrintable(mine.errors.join(u'\n')));
    QVERIFY(chooser::writeRates(db.admin(), mine.rows).isEmpty());
    QCOMPARE(writeCsv(chooser::readRates(db.admin()).rows()), writeCsv(mine.rows));

    // Two rows of one band in force on a common day: refused, the table as it was.
    QList<RateRow> overlapping = mine.rows;
    overlapping[1].from = QDate(2025, 7, 1);
    const QStringList refused = chooser::writeRates(db.admin(), overlapping);
    QVERIFY(!refused.isEmpty());
    QCOMPARE(writeCsv(chooser::readRates(db.admin()).rows()), writeCsv(mine.rows));
}

QTEST_GUILESS_MAIN(TestRatesCli)
#include "tst_rates_cli.moc"
