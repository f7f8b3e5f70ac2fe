// The database layout and its version: a database of every earlier layout,
// made as the program of its time made it (tests/fixtures/layouts), is
// brought to the current layout with its rows intact when it is opened, a
// second opening changes nothing, and a newer layout is refused, changing
// nothing; on both engines.
#include "cli_runner.h"
#include "connection.h"
#include "database_layout.h"
#include "error.h"
#include "inventory.h"
#include "query.h"
#include "rate_store.h"
#include "stamp_store.h"
#include "stamp_use.h"
#include "test_database.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The sections of the engine's fixture, by name ("1" to "9", "first use").
QMap<QString, QStringList> fixtureSections(const QString& engine) {
    QFile file(QStringLiteral(OMBRIX_LAYOUT_FIXTURES "/%1.sql").arg(engine));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no layout fixture for %s", qPrintable(engine));
    QMap<QString, QStringList> sections;
    QString current;
    static const QRegularExpression marker(QStringLiteral("^-- (?:layout )?(.+)$"));
    QString statement;
    const auto flush = [&] {
        if (!statement.trimmed().isEmpty())
            sections[current] << statement.trimmed();
        statement.clear();
    };
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (const auto match = marker.match(line); match.hasMatch()) {
            flush();
            current = match.captured(1);
            sections[current];
        } else if (line.trimmed().isEmpty()) {
            flush();
        } else {
            statement += line + u'\n';
        }
    }
    flush();
    return sections;
}

// Makes the database the fixture's sections describe, in order.
void makeLayout(testing::TestDatabase& db, const QStringList& sections) {
    const QMap<QString, QStringList> fixture = fixtureSections(db.engine());
    for (const QString& section : sections) {
        if (!fixture.contains(section))
            qFatal("no section %s in the layout fixture", qPrintable(section));
        for (const QString& sql : fixture[section])
            db.exec(sql);
    }
}

// Every table, index, column and notice the current layout holds, in words:
// what two databases of one layout have alike.
QStringList layoutOf(platform::Connection& c) {
    QStringList held;
    for (const QString& table : chooser::schema::tableNames())
        if (c.tableExists(table))
            held << table;
    for (const char* index : {"StampsClassDenomination", "StampsInUse", "StampUsesUsedAt",
                              "StampUseNotesUse", "RateStampKindsStamp"})
        if (c.indexExists(QString::fromLatin1(index)))
            held << QString::fromLatin1(index);
    if (c.columnExists(QStringLiteral("PostageRates"), QStringLiteral("Origin")))
        held << QStringLiteral("PostageRates.Origin");
    if (c.hasChangeNotices(QStringLiteral("Stamps")))
        held << QStringLiteral("notices of Stamps");
    return held;
}

QStringList rowsOf(platform::Connection& c, const QString& select) {
    platform::Query q(QStringLiteral("qRows"), &c, {select});
    QStringList rows;
    q.Open();
    for (; !q.Eof(); q.Next()) {
        QStringList cells;
        for (const QString& column : q.fieldNames())
            cells << (q.FieldByName(column).IsNull() ? QStringLiteral("null")
                                                     : q.FieldByName(column).AsString());
        rows << cells.join(u'|');
    }
    q.Close();
    return rows;
}

// The rows the fixtures hold, by table, for every table that is there.
QMap<QString, QStringList> fixtureRows(platform::Connection& c) {
    QMap<QString, QStringList> rows;
    rows[QStringLiteral("Stamps")] =
        rowsOf(c, QStringLiteral("select ID, Country, Deductible, Denomination, OnHand, "
                                 "TheComment from Stamps order by ID"));
    for (const auto& [table, select] : std::initializer_list<std::pair<const char*, const char*>>{
             {"StampUses", "select ID, UsedAt, Amount, Kinds, Undone from StampUses order by ID"},
             {"StampUseNotes", "select UseID, Note from StampUseNotes order by UseID"},
             {"StockLevels", "select StampID, Minimum, Wanted from StockLevels order by StampID"},
             {"StampRecounts", "select ReplacedAt, LastUse from StampRecounts order by ID"},
             {"PostageRates", "select Country, Service, UpTo, Price, InForceFrom, InForceUntil "
                              "from PostageRates order by ID"}})
        if (c.tableExists(QString::fromLatin1(table)))
            rows[QString::fromLatin1(table)] = rowsOf(c, QString::fromLatin1(select));
    return rows;
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void everyLayoutOpensAtTheCurrentOne_data();
    void everyLayoutOpensAtTheCurrentOne();
    void stampsMadeElsewhereKeepTheirIndexes_data() { testing::engineColumn(); }
    void stampsMadeElsewhereKeepTheirIndexes();
    void newerLayoutIsRefused_data();
    void newerLayoutIsRefused();
    void twoOpeningsAtOnceTakeEachStepOnce_data() { testing::engineColumn(); }
    void twoOpeningsAtOnceTakeEachStepOnce();
    void readerWorksOnTheDatabaseAsItIs_data() { testing::engineColumn(); }
    void readerWorksOnTheDatabaseAsItIs();
    void failedUpgradeChangesNothing_data() { testing::engineColumn(); }
    void failedUpgradeChangesNothing();
    void newDatabaseIsAtTheCurrentLayout_data() { testing::engineColumn(); }
    void newDatabaseIsAtTheCurrentLayout();
};

void TestLayout::everyLayoutOpensAtTheCurrentOne_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<int>("identified");
    for (const QString& e : testing::engines()) {
        QStringList sections;
        // Up to the current one, which opens as it is.
        for (int layout = 1; layout <= chooser::schema::currentVersion(); ++layout) {
            // Made on their first use before, by every database since.
            if (layout == 10)
                sections << QStringLiteral("first use");
            sections << QString::number(layout);
            // On SQLite, which needs nothing to tell of changes, layout 3 is 4.
            const int known = e == u"sqlite" && layout == 3 ? 4 : layout;
            QTest::addRow("%s: layout %d", qPrintable(e), layout) << e << sections << known;
        }
        QTest::addRow("%s: layout 9 with the tables of first uses", qPrintable(e))
            << e << (sections.mid(0, 9) << QStringLiteral("first use")) << 9;
        // An old database that later programs gave what they made on first
        // use, but never what only their set-up made: known by what it lacks.
        QTest::addRow("%s: layout 1 with uses, rates and notes made later", qPrintable(e))
            << e
            << QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5"),
                           QStringLiteral("6"), QStringLiteral("first use")}
            << 1;
    }
}

void TestLayout::everyLayoutOpensAtTheCurrentOne() {
    QFETCH(QString, engine);
    QFETCH(QStringList, sections);
    QFETCH(int, identified);
    SKIP_UNLESS_ENGINE(engine);

    testing::TestDatabase current(engine);
    const QStringList currentLayout = layoutOf(current.admin());

    testing::TestDatabase db(engine, false);
    makeLayout(db, sections);
    const QMap<QString, QStringList> rows = fixtureRows(db.admin());
    QCOMPARE(chooser::schema::storedVersion(db.admin()), identified);

    // Opened by the tool, as by any command that writes: a rates command,
    // which brings the shipped rows too.
    testing::Cli cli(db.folder());
    const testing::CliRun list = cli({QStringLiteral("rates"), QStringLiteral("list")});
    QVERIFY2(list.exitCode == 0, qPrintable(list.err));

    QCOMPARE(chooser::schema::storedVersion(db.admin()), chooser::schema::currentVersion());
    QCOMPARE(layoutOf(db.admin()), currentLayout);
    const QMap<QString, QStringList> upgraded = fixtureRows(db.admin());
    for (auto table = rows.cbegin(); table != rows.cend(); ++table) {
        if (table.key() == u"PostageRates") {
            // The household's row is kept, the shipped ones join it.
            QVERIFY(upgraded[table.key()].contains(table.value().constFirst()));
            continue;
        }
        QCOMPARE(upgraded[table.key()], table.value());
    }
    for (auto table = upgraded.cbegin(); table != upgraded.cend(); ++table)
        if (!rows.contains(table.key()) && table.key() != u"PostageRates")
            QVERIFY2(table.value().isEmpty(), qPrintable(table.key()));
    // Every rate row says where it came from, those from before origins were
    // recorded included.
    const QList<chooser::rates::RateRow> rates = chooser::readRates(db.admin()).rows();
    QVERIFY(rates.size() > 1);
    for (const chooser::rates::RateRow& row : rates)
        QVERIFY2(!row.origin.isEmpty(), qPrintable(row.source));

    // A second opening, by the window's store this time, changes nothing;
    // nor does a use, which needs every table of uses.
    QCOMPARE(chooser::inventory::bringUpToDate(db.admin()).changed(), false);
    chooser::StampStore store(QStringLiteral("Household"));
    store.Connect();
    QCOMPARE(layoutOf(db.admin()), currentLayout);
    QCOMPARE(fixtureRows(db.admin()), upgraded);
    const testing::CliRun use = cli({QStringLiteral("use"), QStringLiteral("0.92"),
                                     QStringLiteral("--note"), QStringLiteral("a card")});
    QVERIFY2(use.exitCode == 0, qPrintable(use.err));
    QCOMPARE(chooser::schema::storedVersion(db.admin()), chooser::schema::currentVersion());
}

void TestLayout::stampsMadeElsewhereKeepTheirIndexes() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase current(engine);
    QStringList expected = layoutOf(current.admin());
    expected.removeAll(QStringLiteral("StampsClassDenomination"));
    testing::TestDatabase db(engine, false);
    makeLayout(db, {QStringLiteral("elsewhere")});
    const QMap<QString, QStringList> rows = fixtureRows(db.admin());
    QCOMPARE(chooser::schema::storedVersion(db.admin()), 1);

    testing::Cli cli(db.folder());
    const testing::CliRun list = cli({QStringLiteral("rates"), QStringLiteral("list")});
    QVERIFY2(list.exitCode == 0, qPrintable(list.err));
    QCOMPARE(layoutOf(db.admin()), expected);
    QCOMPARE(fixtureRows(db.admin())[QStringLiteral("Stamps")], rows[QStringLiteral("Stamps")]);
    // The kind held twice is the household's to mend, as before.
    const testing::CliRun check = cli({QStringLiteral("check")});
    QVERIFY2((check.out + check.err).contains(QStringLiteral("appears more than once")),
             qPrintable(check.out + check.err));
}

void TestLayout::newerLayoutIsRefused_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("readOnly");
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: a command that writes", qPrintable(e)) << e << false;
        QTest::addRow("%s: a command that reads", qPrintable(e)) << e << true;
    }
}

void TestLayout::newerLayoutIsRefused() {
    QFETCH(QString, engine);
    QFETCH(bool, readOnly);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.92"), 3);
    const int newer = chooser::schema::currentVersion() + 1;
    db.exec(QStringLiteral("update LayoutVersion set Version = %1").arg(newer));
    const QMap<QString, QStringList> before = fixtureRows(db.admin());

    testing::Cli cli(db.folder());
    const testing::CliRun run =
        readOnly ? cli({QStringLiteral("export")})
                 : cli({QStringLiteral("levels"), QStringLiteral("0.92"), QStringLiteral("--min"),
                        QStringLiteral("1"), QStringLiteral("--wanted"), QStringLiteral("2")});
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains(QStringLiteral("The database has the layout of version %1, which a "
                                             "newer Ombrix made")
                                  .arg(newer)),
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());

    chooser::StampStore store(QStringLiteral("Household"));
    bool refused = false;
    try {
        store.Connect();
    } catch (const platform::Error&) {
        refused = true;
    }
    QVERIFY(refused);
    QVERIFY(!store.cnHousehold.IsConnected());
    QCOMPARE(fixtureRows(db.admin()), before);
    QCOMPARE(chooser::schema::storedVersion(db.admin()), newer);
}

void TestLayout::twoOpeningsAtOnceTakeEachStepOnce() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase current(engine);
    const QStringList currentLayout = layoutOf(current.admin());
    testing::TestDatabase db(engine, false);
    makeLayout(db, {QStringLiteral("1")});
    const QMap<QString, QStringList> rows = fixtureRows(db.admin());

    // Two machines sharing the database, each starting a command that writes.
    testing::Cli cli(db.folder());
    const QStringList list = {QStringLiteral("rates"), QStringLiteral("list")};
    QProcess* first = cli.start(list);
    QProcess* second = cli.start(list);
    const testing::CliRun a = testing::Cli::finish(first);
    const testing::CliRun b = testing::Cli::finish(second);
    QVERIFY2(a.exitCode == 0, qPrintable(a.err));
    QVERIFY2(b.exitCode == 0, qPrintable(b.err));
    QCOMPARE(layoutOf(db.admin()), currentLayout);
    QCOMPARE(fixtureRows(db.admin())[QStringLiteral("Stamps")], rows[QStringLiteral("Stamps")]);
    // The shipped rates went in once.
    QCOMPARE(chooser::readRates(db.admin()).rows().size(),
             chooser::rates::readCsv(chooser::shippedRatesCsv()).rows.size());
    QCOMPARE(rowsOf(db.admin(), QStringLiteral("select Version from LayoutVersion")),
             QStringList{QString::number(chooser::schema::currentVersion())});
}

void TestLayout::readerWorksOnTheDatabaseAsItIs() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine, false);
    makeLayout(db, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    const QStringList layout = layoutOf(db.admin());

    // A user the database lets read but not change: a read-only session of
    // the file, or a role of the server's that may only select.
    chooser::StampStore store(QStringLiteral("Household"));
    platform::AliasDefinition alias = db.alias();
    if (engine == u"postgresql") {
        db.exec(QStringLiteral("drop role if exists ombrix_reader"));
        db.exec(QStringLiteral("create role ombrix_reader login"));
        db.exec(QStringLiteral("grant select on all tables in schema public to ombrix_reader"));
        alias.settings[QStringLiteral("user")] = QStringLiteral("ombrix_reader");
    } else {
        store.cnHousehold.readOnly = true;
    }
    store.ConnectTo(alias);
    QVERIFY(store.cnHousehold.IsConnected());
    QCOMPARE(chooser::useHistory(store.cnHousehold).size(), 1);
    store.cnHousehold.Close();
    QCOMPARE(layoutOf(db.admin()), layout);
    QCOMPARE(chooser::schema::storedVersion(db.admin()), engine == u"sqlite" ? 4 : 3);
    if (engine == u"postgresql") {
        db.exec(QStringLiteral("revoke all on all tables in schema public from ombrix_reader"));
        db.exec(QStringLiteral("drop role ombrix_reader"));
    }
}

void TestLayout::failedUpgradeChangesNothing() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine, false);
    makeLayout(db, {QStringLiteral("1"), QStringLiteral("2")});
    // A version table that refuses the version the last step records: every
    // step before it has run by then.
    db.exec(QStringLiteral("create table LayoutVersion (Version integer not null check "
                           "(Version < 5))"));
    const QStringList layout = layoutOf(db.admin());
    const QMap<QString, QStringList> rows = fixtureRows(db.admin());

    testing::Cli cli(db.folder());
    const testing::CliRun run = cli({QStringLiteral("rates"), QStringLiteral("list")});
    QVERIFY(run.exitCode != 0);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(layoutOf(db.admin()), layout);
    QCOMPARE(fixtureRows(db.admin()), rows);
    QCOMPARE(chooser::schema::storedVersion(db.admin()), 2);
}

void TestLayout::newDatabaseIsAtTheCurrentLayout() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    // init, as the tool runs it.
    testing::TestDatabase db(engine, false);
    chooser::inventory::createSchema(db.admin());
    QCOMPARE(chooser::schema::storedVersion(db.admin()), chooser::schema::currentVersion());
    QCOMPARE(rowsOf(db.admin(), QStringLiteral("select Version from LayoutVersion")),
             QStringList{QString::number(chooser::schema::currentVersion())});
    const QStringList tables = chooser::schema::tableNames();
    for (const QString& table : tables)
        QVERIFY2(db.admin().tableExists(table), qPrintable(table));
    QCOMPARE(chooser::readRates(db.admin()).rows().size(),
             chooser::rates::readCsv(chooser::shippedRatesCsv()).rows.size());
    QCOMPARE(chooser::inventory::bringUpToDate(db.admin()).changed(), false);
}

QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
