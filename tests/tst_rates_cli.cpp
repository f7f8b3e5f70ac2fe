// The household's postage rates in its database: made and filled by the
// set-up, made on first use in a database from before, read and written whole.
#include "cli_runner.h"
#include "connection.h"
#include "inventory.h"
#include "postage_rates.h"
#include "query.h"
#include "rate_store.h"
#include "stamp_use.h"
#include "test_database.h"
#include "transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

QString readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

const QByteArray kHeader = "country,service,up_to,step,price,from,until,source\n";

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
    void initFillsTheRates_data() { testing::engineColumn(); }
    void initFillsTheRates();
    void listAroundAChange_data();
    void listAroundAChange();
    void importRefusesByLine_data();
    void importRefusesByLine();
    void importClosesTheOpenRow_data() { testing::engineColumn(); }
    void importClosesTheOpenRow();
    void importEveryRegulationVersion_data();
    void importEveryRegulationVersion();
    void importRefusesOtherXml_data() { testing::engineColumn(); }
    void importRefusesOtherXml();
    void upgradeBringsTheNewShippedRows_data() { testing::engineColumn(); }
    void upgradeBringsTheNewShippedRows();
    void upgradeBringsTheJuly2026Prices_data() { testing::engineColumn(); }
    void upgradeBringsTheJuly2026Prices();
    void exportRoundTrip_data() { testing::engineColumn(); }
    void exportRoundTrip();
    void importWaitsForAnotherWriter_data() { testing::engineColumn(); }
    void importWaitsForAnotherWriter();
    void postage_data();
    void postage();
    void searchAndUseByLetter_data() { testing::engineColumn(); }
    void searchAndUseByLetter();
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
    // Made already: an opening changes nothing.
    QVERIFY(!chooser::inventory::bringUpToDate(db.admin()).changed());
    QCOMPARE(db.admin().tableExists(QStringLiteral("postagerates")), true);
}

void TestRatesCli::olderDatabaseGetsTheRatesOnFirstUse() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.exec(QStringLiteral("drop table PostageRates"));
    db.forgetLayoutVersion();
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.92"), 3, QStringLiteral("P"));
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.73"), 5);
    const QStringList before = testing::stored(db);
    // A database that reads as having no rates yet, and is not changed by reading.
    QCOMPARE(chooser::readRates(db.admin()).rows().size(), 0);
    QVERIFY(!chooser::hasPostageRates(db.admin()));

    Cli cli(db.folder());
    const Run list = cli({QStringLiteral("rates"), QStringLiteral("list")});
    QVERIFY2(list.exitCode == 0, qPrintable(list.err));
    QVERIFY(!list.out.isEmpty());
    QCOMPARE(writeCsv(chooser::readRates(db.admin()).rows()), writeCsv(shippedRows()));
    QCOMPARE(testing::stored(db), before);
    QVERIFY(chooser::useHistory(db.admin()).isEmpty());
    QVERIFY(!chooser::inventory::bringUpToDate(db.admin()).changed());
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

void TestRatesCli::initFillsTheRates() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine, false);
    Cli cli(db.folder());
    const Run init =
        engine == u"sqlite"
            ? cli({QStringLiteral("init"), QStringLiteral("--force"), QStringLiteral("--database"),
                   db.folder() + QStringLiteral("/made.sqlite")})
            : cli({QStringLiteral("init"), QStringLiteral("--force"),
                   QStringLiteral("--postgresql"), db.connInfo()});
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    const Run exported = cli({QStringLiteral("rates"), QStringLiteral("export")});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    QCOMPARE(exported.out, writeCsv(shippedRows()));
}

void TestRatesCli::listAroundAChange_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("expected");
    const QString older = QStringLiteral("Domestic letter up to 1 oz $0.73 2024-07-14 2025-07-12");
    const QString newer = QStringLiteral("Domestic letter up to 1 oz $0.78 2025-07-13 2026-07-11");
    const QString newest =
        QStringLiteral("Domestic letter up to 1 oz $0.82 2026-07-12 until further notice");
    for (const QString& engine : testing::engines()) {
        const QByteArray e = engine.toUtf8();
        QTest::newRow(e + " the day before") << engine << "2025-07-12" << QStringList{older};
        QTest::newRow(e + " the day it changes") << engine << "2025-07-13" << QStringList{newer};
        QTest::newRow(e + " the day before the next")
            << engine << "2026-07-11" << QStringList{newer};
        QTest::newRow(e + " the day of the next") << engine << "2026-07-12" << QStringList{newest};
        QTest::newRow(e + " after") << engine << "2026-12-24" << QStringList{newest};
        QTest::newRow(e + " before any row") << engine << "2019-01-01" << QStringList{};
    }
}

void TestRatesCli::listAroundAChange() {
    QFETCH(QString, engine);
    QFETCH(QString, day);
    QFETCH(QStringList, expected);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    const Run list = cli({QStringLiteral("rates"), QStringLiteral("list"), QStringLiteral("--on"),
                          day, QStringLiteral("--country"), QStringLiteral("usa")});
    QVERIFY2(list.exitCode == 0, qPrintable(list.err));
    QStringList got;
    for (const QString& line : lines(list.out))
        if (line.startsWith(u"Domestic letter "))
            got << line.simplified();
    QCOMPARE(got, expected);
    if (expected.isEmpty())
        QCOMPARE(list.out, QStringLiteral("No postage rates are in force on %1.\n").arg(day));
    else
        QVERIFY2(list.out.startsWith(QStringLiteral("USA rates as known on 2026-11-13\n")),
                 qPrintable(list.out));
    // The sources under the table, with --sources.
    const Run sources =
        cli({QStringLiteral("rates"), QStringLiteral("list"), QStringLiteral("--on"), day,
             QStringLiteral("--country"), QStringLiteral("usa"), QStringLiteral("--sources")});
    QVERIFY(sources.out.startsWith(list.out.section(u'\n', 0, 1)));
    QCOMPARE(
        lines(sources.out).filter(QStringLiteral("  Domestic letter, up to 1 oz, from 20")).size(),
        expected.size());
    // Only the country asked for.
    QVERIFY(lines(list.out).filter(QStringLiteral("Canada ")).isEmpty());
}

void TestRatesCli::importRefusesByLine_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error");
    const QByteArray good = "Canada,domestic-letter,30 g,,1.50,2031-01-13,,a notice\n";
    for (const QString& engine : testing::engines()) {
        const QByteArray e = engine.toUtf8();
        QTest::newRow(e + " overlap")
            << engine << kHeader + good + "Canada,domestic-letter,30 g,,1.60,2031-06-01,,another\n"
            << "line 3: Canada domestic-letter up to 30 g from 2031-06-01 overlaps line 2";
        // A row of the file against one kept: the file's line is named, both
        // periods given.
        QTest::newRow(e + " overlap with a stored row")
            << engine << kHeader + "Canada,domestic-letter,50 g,,1.80,2024-01-01,2025-06-01,x\n"
            << "line 2: Canada domestic-letter up to 50 g 2024-01-01 to 2025-06-01 overlaps the "
               "stored row (2020-01-13 to 2024-05-05): both are in force on 2024-01-01\n"
               "line 2: Canada domestic-letter up to 50 g 2024-01-01 to 2025-06-01 overlaps the "
               "stored row (2024-05-06 to 2025-01-12): both are in force on 2024-05-06\n"
               "line 2: Canada domestic-letter up to 50 g 2024-01-01 to 2025-06-01 overlaps the "
               "stored row (from 2025-01-13): both are in force on 2025-01-13";
        QTest::newRow(e + " five decimals")
            << engine << kHeader + good + "Canada,domestic-letter,50 g,,1.23456,2031-01-13,,x\n"
            << "line 3: the price \"1.23456\" has more than four decimals";
        QTest::newRow(e + " unknown service")
            << engine << kHeader + "Canada,parcel,30 g,,1.50,2031-01-13,,x\n" + good
            << "line 2: unknown service \"parcel\"";
    }
}

void TestRatesCli::importRefusesByLine() {
    QFETCH(QString, engine);
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    const QString file = writeFile(db.folder() + QStringLiteral("/new.csv"), csv);
    const Run import = cli({QStringLiteral("rates"), QStringLiteral("import"), file});
    QCOMPARE(import.exitCode, 1);
    QVERIFY2(import.err.contains(QStringLiteral("nothing was imported")) &&
                 import.err.contains(error),
             qPrintable(import.err));
    QCOMPARE(writeCsv(chooser::readRates(db.admin()).rows()), writeCsv(shippedRows()));
}

void TestRatesCli::importClosesTheOpenRow() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    // The regulation's XML: its rows supersede the shipped open ones.
    const Run xml = cli({QStringLiteral("rates"), QStringLiteral("import"),
                         QStringLiteral(OMBRIX_RATES_FIXTURES "/letter_rates_schedule.xml")});
    QVERIFY2(xml.exitCode == 0, qPrintable(xml.err));
    QCOMPARE(xml.out, QStringLiteral("Imported 5 rate rows.\n"));
    // The first row of the table and its source.
    auto first = [&](const char* day) {
        const Run list =
            cli({QStringLiteral("rates"), QStringLiteral("list"), QStringLiteral("--country"),
                 QStringLiteral("Canada"), QStringLiteral("--on"), QString::fromLatin1(day),
                 QStringLiteral("--sources")});
        const QStringList got = lines(list.out);
        return got.value(2).simplified() + u'|' +
               got.value(got.indexOf(QStringLiteral("Sources:")) + 1);
    };
    QVERIFY2(
        first("2031-01-12")
            .startsWith(QStringLiteral("Domestic letter up to 30 g $1.44 2025-01-13 2031-01-12|")),
        qPrintable(first("2031-01-12")));
    QVERIFY2(first("2031-01-13")
                 .startsWith(QStringLiteral(
                     "Domestic letter up to 30 g $2.11 2031-01-13 until further notice|  Domestic "
                     "letter, up to 30 g, from 2031-01-13: letter_rates_schedule.xml; SOR/88-430 "
                     "schedule item ")),
             qPrintable(first("2031-01-13")));
}

// Every stored version of the two regulations' official XML (their body
// text cut out, the schedules whole), as justicecanada/laws-lois-xml keeps them.
void TestRatesCli::importEveryRegulationVersion_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("notInForce");
    const QDir dir(QStringLiteral(OMBRIX_RATES_FIXTURES "/regulations"));
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 13);
    for (const QString& engine : testing::engines())
        for (const QString& name : files)
            QTest::newRow(qPrintable(engine + u' ' + name))
                << engine << dir.filePath(name) << (name.startsWith(u"SOR-88-430") ? 8 : 10)
                << name.contains(u"2024-05-01");
}

void TestRatesCli::importEveryRegulationVersion() {
    QFETCH(QString, engine);
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(bool, notInForce);
    SKIP_UNLESS_ENGINE(engine);
    const QString note = QStringLiteral(
        "Note: the schedule \"AMENDMENTS NOT IN FORCE\" was left out: its amendments are not "
        "in force\n");
    auto booklet = [](Cli& cli, const char* on) {
        const Run run =
            cli({QStringLiteral("postage"), QStringLiteral("--to"), QStringLiteral("Canada"),
                 QStringLiteral("--weight"), QStringLiteral("20g"), QStringLiteral("--on"),
                 QString::fromLatin1(on)});
        return lines(run.out).value(0).section(u' ', 1, 1);
    };
    {
        // Into an empty table: every priced row of the file, open.
        testing::TestDatabase db(engine);
        QVERIFY(chooser::writeRates(db.admin(), {}).isEmpty());
        Cli cli(db.folder());
        const Run import = cli({QStringLiteral("rates"), QStringLiteral("import"), file});
        QVERIFY2(import.exitCode == 0, qPrintable(import.err));
        QCOMPARE(import.out, (notInForce ? note : QString()) +
                                 QStringLiteral("Imported %1 rate rows.\n").arg(rows));
        QCOMPARE(chooser::readRates(db.admin()).rows().size(), qsizetype(rows));
        const RateTable table = chooser::readRates(db.admin());
        for (const RateRow& row : table.rows())
            QVERIFY(row.until.isNull());
    }
    {
        // Beside the shipped rows: what they hold already is kept once, and
        // the rates of every day stay what the regulation says.
        testing::TestDatabase db(engine);
        Cli cli(db.folder());
        const qsizetype before = chooser::readRates(db.admin()).rows().size();
        const Run import = cli({QStringLiteral("rates"), QStringLiteral("import"), file});
        QVERIFY2(import.exitCode == 0, qPrintable(import.err));
        const qsizetype added = chooser::readRates(db.admin()).rows().size() - before;
        auto count = [](qsizetype n, const char* what) {
            return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1StringView(what),
                                                        n == 1 ? QString() : QStringLiteral("s"));
        };
        const QString imported =
            added == rows ? QStringLiteral("Imported %1.\n").arg(count(added, "rate row"))
                          : QStringLiteral("Imported %1; %2 already kept.\n")
                                .arg(count(added, "rate row"), count(rows - added, "row"));
        QVERIFY2(import.out.endsWith(imported), qPrintable(import.out));
        QCOMPARE(booklet(cli, "2020-06-01"), QStringLiteral("0.92"));
        QCOMPARE(booklet(cli, "2024-05-05"), QStringLiteral("0.92"));
        QCOMPARE(booklet(cli, "2025-02-01"), QStringLiteral("1.24"));
    }
    {
        // Beside rows that lack the version's period: an older version fills
        // the gap before the next kept row of each band.
        testing::TestDatabase db(engine);
        QList<RateRow> kept;
        for (const RateRow& row : shippedRows())
            if (row.country != u"Canada" || row.from.year() != 2024)
                kept << row;
        for (RateRow& row : kept)
            if (row.country == u"Canada" && row.from.year() == 2020)
                row.until = QDate(2024, 5, 5);
        QVERIFY(chooser::writeRates(db.admin(), kept).isEmpty());
        Cli cli(db.folder());
        const Run import = cli({QStringLiteral("rates"), QStringLiteral("import"), file});
        QVERIFY2(import.exitCode == 0, qPrintable(import.err));
        QCOMPARE(booklet(cli, "2024-05-05"), QStringLiteral("0.92"));
        QCOMPARE(booklet(cli, "2025-02-01"), QStringLiteral("1.24"));
        if (file.contains(u"2024-05-14")) {
            QVERIFY2(import.out.endsWith(QStringLiteral("Imported %1 rate rows.\n").arg(rows)),
                     qPrintable(import.out));
            if (rows == 8)
                QCOMPARE(booklet(cli, "2024-08-01"), QStringLiteral("0.99"));
            const RateTable table = chooser::readRates(db.admin());
            for (const RateRow& row : table.rows())
                if (row.from == QDate(2024, 5, 6))
                    QCOMPARE(row.until, QDate(2025, 1, 12));
        }
    }
}

void TestRatesCli::importRefusesOtherXml() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    const QString file =
        writeFile(db.folder() + QStringLiteral("/other.xml"),
                  "\xEF\xBB\xBF<?xml version=\"1.0\"?><Statute><Schedule><table><tbody><row>"
                  "<entry>30 g or less</entry><entry>$1.00</entry></row></tbody></table>"
                  "</Schedule></Statute>");
    const Run import = cli({QStringLiteral("rates"), QStringLiteral("import"), file});
    QCOMPARE(import.exitCode, 1);
    QCOMPARE(import.err,
             QStringLiteral("ombrix-cli: %1 is refused, nothing was imported:\nthe file is "
                            "neither the Letter Mail Regulations (SOR/88-430) nor the "
                            "International Letter-post Items Regulations (SOR/83-807) in their "
                            "official XML\n")
                 .arg(file));
    QCOMPARE(writeCsv(chooser::readRates(db.admin()).rows()), writeCsv(shippedRows()));
}

// The shipped rows as they were before the USA's prices of 2026-07-12: the
// rows of 2025-07-13 open, none from 2026-07-12.
QList<RateRow> rowsBeforeJuly2026() {
    const QDate july(2026, 7, 12);
    QList<RateRow> rows;
    for (RateRow row : shippedRows()) {
        if (row.country == u"USA" && row.from == july)
            continue;
        if (row.country == u"USA" && row.until == july.addDays(-1))
            row.until = QDate();
        rows << row;
    }
    return rows;
}

// A database as the program before this one made it: its shipped rows
// without Canada's 2024 rows, the USA's postcard and surcharge and the
// USA's prices of 2026-07-12, no record of where rows came from, and two
// rows of the household's own.
void makeOlderRates(testing::TestDatabase& db) {
    QList<RateRow> rows;
    for (const RateRow& row : rowsBeforeJuly2026())
        if (!(row.country == u"Canada" && row.from.year() == 2024) &&
            row.service != Service::Postcard && row.service != Service::NonmachinableSurcharge)
            rows << row;
    const CsvResult own =
        readCsv(QStringLiteral("country,service,up_to,step,price,from,until,source\n"
                               "Canada,domestic-letter,30 g,,1.50,2031-01-13,,a notice of our own\n"
                               "USA,postcard,1 oz,,0.57,2024-07-14,,a price list of our own\n"));
    QVERIFY(own.errors.isEmpty());
    RateTable table(rows);
    QVERIFY(table.supersede(own.rows).isEmpty());
    QVERIFY(chooser::writeRates(db.admin(), table.rows()).isEmpty());
    db.exec(QStringLiteral("alter table PostageRates drop column Origin"));
    db.forgetLayoutVersion();
}

void TestRatesCli::upgradeBringsTheNewShippedRows() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    makeOlderRates(db);
    if (QTest::currentTestFailed())
        return;
    // Read as it is by what does not bring the new rows (a search by amount).
    QCOMPARE(chooser::readRates(db.admin()).rows().size(), shippedRows().size() - 25 + 2);
    const QString version = chooser::shippedOrigin().section(u' ', -1);
    // Canada's 18 rows of 2024, the two surcharge rows and the letter, the
    // additional ounce and the international letter of 2026-07-12; the
    // household's own postcard row stands where the shipped ones would.
    const QString added =
        QStringLiteral("Added 23 postage rates shipped with Ombrix %1: Canada from 2024-05-06, "
                       "USA from 2026-07-12\n")
            .arg(version);
    Cli cli(db.folder());
    const QStringList postage = {QStringLiteral("postage"),   QStringLiteral("--to"),
                                 QStringLiteral("Canada"),    QStringLiteral("--weight"),
                                 QStringLiteral("20g"),       QStringLiteral("--on"),
                                 QStringLiteral("2024-08-01")};
    const Run first = cli(postage);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QVERIFY2(first.out.startsWith(added + QStringLiteral("Postage 0.99 for a letter of 20 g")),
             qPrintable(first.out));
    // Said once.
    const Run again = cli(postage);
    QVERIFY2(again.out.startsWith(QStringLiteral("Postage 0.99")), qPrintable(again.out));

    const RateTable table = chooser::readRates(db.admin());
    QCOMPARE(table.rows().size(), shippedRows().size());
    for (const RateRow& row : table.rows()) {
        // The USA's open rows of 2025-07-13 end where the prices of 2026-07-12 begin.
        if (row.country == u"USA" && row.from == QDate(2025, 7, 13))
            QCOMPARE(row.until, QDate(2026, 7, 11));
        if (row.source.endsWith(u"of our own")) {
            QCOMPARE(row.origin, QStringLiteral("kept before origins were recorded"));
            QVERIFY(row.until.isNull());
        } else {
            QCOMPARE(row.origin, chooser::shippedOrigin());
        }
        // The household closed the shipped row before its own; it stays closed.
        if (row.country == u"Canada" && row.service == Service::DomesticLetter &&
            row.upTo == Weight::grams(30) && row.from == QDate(2025, 1, 13))
            QCOMPARE(row.until, QDate(2031, 1, 12));
        if (row.service == Service::Postcard)
            QCOMPARE(row.price.toString(2), QStringLiteral("0.57"));
    }

    // Two machines that upgrade at once add each row once, and one says so.
    testing::TestDatabase shared(engine);
    makeOlderRates(shared);
    Cli one(shared.folder());
    QProcess* a = one.start({QStringLiteral("rates"), QStringLiteral("list")});
    QProcess* b = one.start({QStringLiteral("rates"), QStringLiteral("list")});
    const Run ra = Cli::finish(a);
    const Run rb = Cli::finish(b);
    QVERIFY2(ra.exitCode == 0, qPrintable(ra.err));
    QVERIFY2(rb.exitCode == 0, qPrintable(rb.err));
    QCOMPARE(int(ra.out.startsWith(added)) + int(rb.out.startsWith(added)), 1);
    QCOMPARE(writeCsv(chooser::readRates(shared.admin()).rows()), writeCsv(table.rows()));
}

// A database made with the shipped rows of before the USA's prices of
// 2026-07-12, every row saying where it came from, and a row the household
// imported: the first use brings the new prices, said once, and keeps the
// imported row as it is.
void TestRatesCli::upgradeBringsTheJuly2026Prices() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    QList<RateRow> before = rowsBeforeJuly2026();
    for (RateRow& row : before)
        row.origin = chooser::shippedOrigin();
    CsvResult own = readCsv(
        QStringLiteral("country,service,up_to,step,price,from,until,source\n"
                       "Canada,domestic-letter,30 g,,1.50,2031-01-13,,a notice of our own\n"));
    QVERIFY(own.errors.isEmpty());
    const QString imported = QStringLiteral("imported from ours.csv on 2026-12-01");
    own.rows[0].origin = imported;
    RateTable made(before);
    QVERIFY(made.supersede(own.rows).isEmpty());
    QVERIFY(chooser::writeRates(db.admin(), made.rows()).isEmpty());

    const QString added =
        QStringLiteral("Added 5 postage rates shipped with Ombrix %1: USA from 2026-07-12\n")
            .arg(chooser::shippedOrigin().section(u' ', -1));
    Cli cli(db.folder());
    const QStringList postage = {
        QStringLiteral("postage"), QStringLiteral("--from"), QStringLiteral("USA"),
        QStringLiteral("--to"),    QStringLiteral("USA"),    QStringLiteral("--weight"),
        QStringLiteral("1oz"),     QStringLiteral("--on"),   QStringLiteral("2026-08-01")};
    const Run first = cli(postage);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QVERIFY2(first.out.startsWith(added + QStringLiteral("Postage 0.82 for a letter of 1 oz from "
                                                         "USA to USA on 2026-08-01\n")),
             qPrintable(first.out));
    const Run again = cli(postage);
    QVERIFY2(again.out.startsWith(QStringLiteral("Postage 0.82")), qPrintable(again.out));

    const RateTable table = chooser::readRates(db.admin());
    QCOMPARE(table.rows().size(), shippedRows().size() + 1);
    int imports = 0;
    for (const RateRow& row : table.rows()) {
        if (row.origin == imported) {
            ++imports;
            QCOMPARE(row.source, QStringLiteral("a notice of our own"));
            QVERIFY(row.until.isNull());
            continue;
        }
        QCOMPARE(row.origin, chooser::shippedOrigin());
        if (row.country == u"USA" && row.from == QDate(2025, 7, 13))
            QCOMPARE(row.until, QDate(2026, 7, 11));
        // The household closed the shipped row before its own; it stays closed.
        if (row.country == u"Canada" && row.service == Service::DomesticLetter &&
            row.upTo == Weight::grams(30) && row.from == QDate(2025, 1, 13))
            QCOMPARE(row.until, QDate(2031, 1, 12));
    }
    QCOMPARE(imports, 1);
    // The rates of each day are those the program ships, the household's beside them.
    RateTable expected(shippedRows());
    QVERIFY(expected.supersede(own.rows).isEmpty());
    QStringList got = lines(writeCsv(table.rows()));
    QStringList want = lines(writeCsv(expected.rows()));
    got.sort();
    want.sort();
    QCOMPARE(got, want);
}

void TestRatesCli::exportRoundTrip() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    const QString file = db.folder() + QStringLiteral("/rates.csv");
    const Run exported = cli({QStringLiteral("rates"), QStringLiteral("export"), file});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    QCOMPARE(readFile(file), writeCsv(shippedRows()));
    // An existing file stays unless --force.
    QCOMPARE(cli({QStringLiteral("rates"), QStringLiteral("export"), file}).exitCode, 1);
    // Into an empty table, the file gives the same rows back.
    QVERIFY(chooser::writeRates(db.admin(), {}).isEmpty());
    const Run imported = cli({QStringLiteral("rates"), QStringLiteral("import"), file});
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    QCOMPARE(cli({QStringLiteral("rates"), QStringLiteral("export")}).out, readFile(file));
}

// An import while another process writes the rates (as an import does:
// every row replaced) waits for it, and then lands whole, no row of the
// other left beside its own.
void TestRatesCli::importWaitsForAnotherWriter() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    const Cli cli(db.folder());
    const QByteArray csv = kHeader + "Canada,domestic-letter,30 g,,1.50,2031-01-13,,a notice\n";
    const QString file = writeFile(db.folder() + QStringLiteral("/new.csv"), csv);
    RateTable expected(shippedRows());
    QCOMPARE(expected.supersede(readCsv(QString::fromUtf8(csv)).rows), QStringList());
    QProcess* second = nullptr;
    {
        platform::Query last(QStringLiteral("qLastRate"), &db.admin(),
                             {QStringLiteral("select max(ID) as N from PostageRates")});
        last.Open();
        const std::int64_t before = last.FieldByName(QStringLiteral("N")).value().toLongLong();
        last.Close();
        platform::Transaction first(db.admin());
        const QString columns = QStringLiteral("Country, Service, UpTo, Unit, Step, StepUnit, "
                                               "Price, InForceFrom, InForceUntil, Source");
        db.admin().execDirect(QStringLiteral("insert into PostageRates (%1)\n"
                                             "select %1 from PostageRates order by ID")
                                  .arg(columns));
        platform::Query old(QStringLiteral("qDropOldRates"), &db.admin(),
                            {QStringLiteral("delete from PostageRates where ID <= :ID")});
        old.ParamByName(QStringLiteral("ID")).setAsLargeInt(before);
        old.ExecSQL();
        second = cli.start({QStringLiteral("rates"), QStringLiteral("import"), file});
        if (second->waitForFinished(1500)) {
            const Run r = Cli::finish(second);
            QFAIL(qPrintable(QStringLiteral("the import did not wait: ") + r.err));
        }
        first.commit();
    }
    const Run imported = Cli::finish(second);
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    QCOMPARE(imported.out, QStringLiteral("Imported 1 rate row.\n"));
    QCOMPARE(writeCsv(chooser::readRates(db.admin()).rows()), writeCsv(expected.rows()));
}

void TestRatesCli::postage_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // Each line of the output begins with one of these, in order.
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");
    const QString on = QStringLiteral("2026-12-24");
    auto letter = [&](const char* to, const char* weight) {
        return QStringList{QStringLiteral("--to"),     QString::fromLatin1(to),
                           QStringLiteral("--weight"), QString::fromLatin1(weight),
                           QStringLiteral("--on"),     on};
    };
    // A one-ounce letter posted in the USA.
    auto fromUsa = [](const char* to, const char* day) {
        return QStringList{QStringLiteral("--from"),   QStringLiteral("USA"),
                           QStringLiteral("--to"),     QString::fromLatin1(to),
                           QStringLiteral("--weight"), QStringLiteral("1oz"),
                           QStringLiteral("--on"),     QString::fromLatin1(day)};
    };
    const QStringList nonmachinable{QStringLiteral("--nonmachinable")};
    for (const QString& engine : testing::engines()) {
        const QByteArray e = engine.toUtf8();
        QTest::newRow(e + " domestic at the band's edge")
            << engine << letter("Canada", "30 g") << 0
            << QStringList{"Postage 1.24 for a letter of 30 g from Canada to Canada on 2026-12-24",
                           "Rate used: Domestic letter, booklet, coil or pane, up to 30 g: $1.24, "
                           "from "
                           "2025-01-13 until further notice; source: Letter Mail Regulations"}
            << QString();
        QTest::newRow(e + " by a single stamp")
            << engine << letter("Canada", "30 g") + QStringList{QStringLiteral("--single-stamp")}
            << 0
            << QStringList{"Postage 1.44 for a letter of 30 g from Canada to Canada on 2026-12-24",
                           "Rate used: Domestic letter, up to 30 g: $1.44, from 2025-01-13"}
            << QString();
        QTest::newRow(e + " just over it")
            << engine << letter("canada", "30.1g") << 0
            << QStringList{"Postage 1.75 for a letter of 30.1 g from Canada to Canada",
                           "Rate used: Domestic letter, up to 50 g: $1.75, from 2025-01-13"}
            << QString();
        QTest::newRow(e + " a standard letter over its heaviest band")
            << engine << letter("Canada", "50.001 g") << 0
            << QStringList{"Postage 2.61 for a letter of 50.001 g",
                           "Note: a standard letter over 50 g takes the oversize rate",
                           "Rate used: Domestic oversize letter, up to 100 g: $2.61"}
            << QString();
        QTest::newRow(e + " to the USA")
            << engine << letter("USA", "45g") << 0
            << QStringList{"Postage 2.61 for a letter of 45 g from Canada to USA",
                           "Rate used: Letter to the USA, up to 50 g: $2.61, from 2025-01-13"}
            << QString();
        QTest::newRow(e + " to another country")
            << engine << letter("France", "1 oz") << 0
            << QStringList{"Postage 3.65 for a letter of 1 oz from Canada to France",
                           "Rate used: International letter, up to 30 g: $3.65"}
            << QString();
        QTest::newRow(e + " oversize")
            << engine << letter("France", "30 g") + QStringList{QStringLiteral("--oversize")} << 0
            << QStringList{"Postage 8.60 for an oversize letter of 30 g from Canada to France",
                           "Rate used: International oversize letter, up to 100 g: $8.60"}
            << QString();
        QTest::newRow(e + " beyond the heaviest band")
            << engine << letter("France", "500.001 g") << 1 << QStringList{}
            << "ombrix-cli: no rate is known for a letter from Canada to France of 500.001 g: the "
               "heaviest band known is 500 g\n";
        QTest::newRow(e + " from the USA, by the ounce")
            << engine << letter("USA", "2.5 oz") + QStringList{QStringLiteral("--from"), "USA"} << 0
            << QStringList{"Postage 1.40 for a letter of 2.5 oz from USA to USA",
                           "Rate used: Domestic letter, up to 1 oz: $0.82, from 2026-07-12",
                           "Rate used: Each additional ounce, up to 3.5 oz, per 1 oz: $0.29, "
                           "from 2026-07-12"}
            << QString();
        QTest::newRow(e + " --country says where it is posted")
            << engine << QStringList{"--country", "USA", "--to", "Canada",
                                     "--weight",  "1oz", "--on", "2025-07-12"}
            << 1 << QStringList{}
            << "ombrix-cli: no rate is known for a letter from USA to Canada on 2025-07-12\n";
        QTest::newRow(e + " the day before a change")
            << engine << fromUsa("USA", "2025-07-12") << 0
            << QStringList{"Postage 0.73 for a letter of 1 oz from USA to USA on 2025-07-12",
                           "Rate used: Domestic letter, up to 1 oz: $0.73, from 2024-07-14 "
                           "until 2025-07-12"}
            << QString();
        QTest::newRow(e + " nonmachinable, with no surcharge known")
            << engine << fromUsa("USA", "2026-07-11") + nonmachinable << 1 << QStringList{}
            << "ombrix-cli: no nonmachinable surcharge is known for USA on 2026-07-11\n";
        QTest::newRow(e + " nonmachinable, the surcharge's first edition")
            << engine << fromUsa("USA", "2026-08-01") + nonmachinable << 0
            << QStringList{"Postage 1.31 for a letter of 1 oz from USA to USA on 2026-08-01",
                           "Rate used: Domestic letter, up to 1 oz: $0.82",
                           "Rate used: Nonmachinable surcharge, up to 3.5 oz: $0.49, from "
                           "2026-07-12 until 2026-10-03; source: USPS Notice 123, the July 2026 "
                           "price change"}
            << QString();
        QTest::newRow(e + " nonmachinable")
            << engine << fromUsa("USA", "2026-12-24") + nonmachinable << 0
            << QStringList{"Postage 1.31 for a letter of 1 oz from USA to USA on 2026-12-24",
                           "Rate used: Domestic letter, up to 1 oz: $0.82",
                           "Rate used: Nonmachinable surcharge, up to 3.5 oz: $0.49, from "
                           "2026-10-04 until further notice; source: USPS Notice 123"}
            << QString();
        // The prices of 2026-07-12, each with its source and the day it was read.
        QTest::newRow(e + " the USA's July 2026 price")
            << engine << fromUsa("USA", "2026-08-01") << 0
            << QStringList{"Postage 0.82 for a letter of 1 oz from USA to USA on 2026-08-01",
                           "Rate used: Domestic letter, up to 1 oz: $0.82, from 2026-07-12 until "
                           "further notice; source: USPS Notice 123, the July 2026 price change "
                           "(\"July 2026 Price Change - 07082026 - Notice 123.xlsx\", prices of "
                           "2026-07-12 to 2026-10-03), First-Class Mail retail sheet: stamped "
                           "letter 1 oz 0.82;"}
            << QString();
        QTest::newRow(e + " the USA's price the day before")
            << engine << fromUsa("USA", "2026-07-11") << 0
            << QStringList{"Postage 0.78 for a letter of 1 oz from USA to USA on 2026-07-11",
                           "Rate used: Domestic letter, up to 1 oz: $0.78, from 2025-07-13 until "
                           "2026-07-11"}
            << QString();
        QTest::newRow(e + " from the USA abroad, July 2026")
            << engine << fromUsa("France", "2026-08-01") << 0
            << QStringList{"Postage 1.75 for a letter of 1 oz from USA to France on 2026-08-01",
                           "Rate used: International letter, up to 1 oz: $1.75, from 2026-07-12 "
                           "until further notice; source: First-Class Mail International letter "
                           "1 oz 1.75"}
            << QString();
        QTest::newRow(e + " Canada's 2024 rates")
            << engine << QStringList{"--to", "Canada", "--weight", "20g", "--on", "2024-08-01"} << 0
            << QStringList{"Postage 0.99 for a letter of 20 g from Canada to Canada on 2024-08-01",
                           "Rate used: Domestic letter, booklet, coil or pane, up to 30 g: $0.99, "
                           "from "
                           "2024-05-06 until 2025-01-12; source: Letter Mail Regulations "
                           "(SOR/88-430), official consolidated XML current to 2024-05-14"}
            << QString();
        QTest::newRow(e + " a weight without its unit")
            << engine << letter("Canada", "30") << 2 << QStringList{}
            << "ombrix-cli: postage: --weight 30: \"30\" is not a weight such as 30 g or 1.5 oz\n"
               "Try 'ombrix-cli postage --help'.\n";
    }
}

void TestRatesCli::postage() {
    QFETCH(QString, engine);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    const Run run = cli(QStringList{QStringLiteral("postage")} + args);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, exitCode);
    QStringList got = lines(run.out);
    // A postage found ends with the day its rates are known on.
    if (exitCode == 0) {
        QVERIFY(!got.isEmpty());
        const QString from =
            args.contains(QStringLiteral("USA")) && (args.contains(QStringLiteral("--from")) ||
                                                     args.contains(QStringLiteral("--country")))
                ? QStringLiteral("USA")
                : QStringLiteral("Canada");
        QVERIFY2(got.takeLast().startsWith(from + QStringLiteral(" rates as known on ") +
                                           (from == u"USA" ? QStringLiteral("2026-11-13")
                                                           : QStringLiteral("2025-07-24"))),
                 qPrintable(run.out));
    }
    QCOMPARE(got.size(), out.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(got[i].startsWith(out[i]), qPrintable(got[i]));
}

void TestRatesCli::searchAndUseByLetter() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    for (const char* denomination : {"0.01", "0.05", "0.25", "0.92", "1.30"})
        db.addStamp(QStringLiteral("Canada"), false, QString::fromLatin1(denomination), 10);
    Cli cli(db.folder());
    const QStringList letter = {QStringLiteral("--to"),     QStringLiteral("USA"),
                                QStringLiteral("--weight"), QStringLiteral("45g"),
                                QStringLiteral("--on"),     QStringLiteral("2026-12-24")};
    const QString rateLine = QStringLiteral(
        "Postage 2.61 for a letter of 45 g from Canada to USA on 2026-12-24, by Letter to the "
        "USA, up to 50 g: $2.61, from 2025-01-13 until further notice\n"
        "Canada rates as known on 2025-07-24; a newer change may be in force: a newer Ombrix "
        "brings it, or ombrix-cli rates import of the regulations' official XML\n");
    // The letter's line, then exactly the lines of a search by its amount.
    const Run byAmount = cli({QStringLiteral("search"), QStringLiteral("2.61")});
    QCOMPARE(byAmount.exitCode, 0);
    QVERIFY(!byAmount.out.startsWith(QStringLiteral("Postage")));
    const Run byLetter = cli(QStringList{QStringLiteral("search")} + letter);
    QVERIFY2(byLetter.exitCode == 0, qPrintable(byLetter.err));
    QCOMPARE(byLetter.out, rateLine + byAmount.out);

    const Run both = cli(QStringList{QStringLiteral("search"), QStringLiteral("2.61")} + letter);
    QCOMPARE(both.exitCode, 2);
    QVERIFY2(both.err.startsWith(QStringLiteral(
                 "ombrix-cli: search: give AMOUNT or the letter's --to and --weight, not both")),
             qPrintable(both.err));
    QCOMPARE(
        cli({QStringLiteral("search"), QStringLiteral("--to"), QStringLiteral("USA")}).exitCode, 2);

    const Run use = cli(QStringList{QStringLiteral("use")} + letter);
    QVERIFY2(use.exitCode == 0, qPrintable(use.err));
    QCOMPARE(lines(use.out).size(), 3);
    QVERIFY2(use.out.startsWith(rateLine + QStringLiteral("Used ")), qPrintable(use.out));
    const QList<chooser::StampUse> history = chooser::useHistory(db.admin());
    QCOMPARE(history.size(), 1);
    QCOMPARE(history[0].Amount.toString(2), QStringLiteral("2.61"));
}

QTEST_GUILESS_MAIN(TestRatesCli)
#include "tst_rates_cli.moc"
