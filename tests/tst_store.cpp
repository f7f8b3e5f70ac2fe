// The connection, the named statements and the six statements of the store.
#include "aliases.h"
#include "dataset.h"
#include "error.h"
#include "inventory.h"
#include "postage_search.h"
#include "query.h"
#include "search_run.h"
#include "stamp_store.h"
#include "test_database.h"

#include <QFile>
#include <QtTest>

using chooser::StampStore;
using platform::Currency;

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void connectionErrors_data();
    void connectionErrors();
    void namesNotFound_data() { testing::engineColumn(); }
    void namesNotFound();
    void readRules_data();
    void readRules();
    void decimalsReadAlike_data();
    void decimalsReadAlike();
    void smallestStamp_data() { testing::engineColumn(); }
    void smallestStamp();
    void totalsAfterZero_data() { testing::engineColumn(); }
    void totalsAfterZero();
    void totalsAreExact_data();
    void totalsAreExact();
    void setNUsed_data() { testing::engineColumn(); }
    void setNUsed();
    void zeroClearsEveryRow_data() { testing::engineColumn(); }
    void zeroClearsEveryRow();
    void solutionListsEveryClass_data() { testing::engineColumn(); }
    void solutionListsEveryClass();
    void denominationsFindTheirRows_data() { testing::engineColumn(); }
    void denominationsFindTheirRows();
    void stampsShowsOneClass_data() { testing::engineColumn(); }
    void stampsShowsOneClass();
    void textsReadBackAsStored_data();
    void textsReadBackAsStored();
    void reconnectPreparesAgain();
    void gridRefusesInWords_data();
    void gridRefusesInWords();
    void olderFileStillWorks();
};

void TestStore::connectionErrors_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message"); // a fragment of the engine's text, or the exact text
    QTest::addColumn<bool>("exact");
    QTest::newRow("alias not defined") << "no alias"
                                       << "TAdsConnection.AliasName is not valid" << true;
    // The engine's words about a file name the file.
    QTest::newRow("database file missing") << "missing file"
                                           << "%1: unable to open database file" << true;
    QTest::newRow("not a database") << "junk file"
                                    << "%1: file is not a database" << true;
}

void TestStore::connectionErrors() {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(bool, exact);
    testing::TestDatabase db;
    StampStore store(setup == u"no alias" ? QStringLiteral("Elsewhere")
                                          : QStringLiteral("Household"));
    const QString file = db.databaseFile();
    db.admin().Close();
    if (setup == u"missing file") {
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        QVERIFY(QFile::remove(file));
    } else if (setup == u"junk file") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    try {
        store.Connect();
        QFAIL("connected");
    } catch (const platform::Error& e) {
        if (exact)
            QCOMPARE(e.message(), message.contains(u'%') ? message.arg(file) : message);
        else
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QVERIFY(!store.cnHousehold.IsConnected());
    // Opening never creates a database.
    if (setup == u"missing file")
        QVERIFY(!QFile::exists(file));
}

void TestStore::namesNotFound() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    StampStore store;
    store.Connect();
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const platform::Error& e) {
            return e.message();
        }
        return QString();
    };
    QCOMPARE(message([&] { store.qStamps.ParamByName(QStringLiteral("Colour")); }),
             QStringLiteral("qStamps: Parameter 'Colour' not found"));
    store.qGetTotalsUsed.Open();
    QCOMPARE(message([&] { store.qGetTotalsUsed.FieldByName(QStringLiteral("Average")); }),
             QStringLiteral("qGetTotalsUsed: Field 'Average' not found"));
    // Parameter and column names are found whatever their case.
    QCOMPARE(store.qGetTotalsUsed.FieldByName(QStringLiteral("nstamps")).AsInteger(), 0);
    QCOMPARE(message([&] { store.qSetNUsed.ExecSQL(); }),
             QStringLiteral("qSetNUsed: Parameter 'NUsed' has no value"));
}

void TestStore::readRules_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("integer");
    struct Case {
        const char* name;
        const char* expression;
        int integer;
    };
    const Case cases[] = {
        {"null", "null", 0},
        {"whole", "42", 42},
        {"half rounds to even (down)", "2.5", 2},
        {"half rounds to even (up)", "3.5", 4},
        {"negative half", "-2.5", -2},
        {"just below half", "2.4999", 2},
        {"a sum a little off", "100 * 0.29", 29},
        {"text of a decimal", "'134.5000'", 134},
        {"text above half", "'134.5001'", 135},
    };
    for (const QString& e : testing::engines())
        for (const Case& c : cases)
            QTest::addRow("%s: %s", qPrintable(e), c.name) << e << c.expression << c.integer;
}

void TestStore::readRules() {
    QFETCH(QString, engine);
    QFETCH(QString, expression);
    QFETCH(int, integer);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    // The expression comes from the test table above, never from a user.
    platform::Query q(QStringLiteral("q"), &db.admin(),
                      {QStringLiteral("select %1 as V").arg(expression)});
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("V")).AsInteger(), integer);
    q.Next();
    QVERIFY(q.Eof());
    // Past the last row every read is 0.
    QCOMPARE(q.FieldByName(QStringLiteral("V")).AsInteger(), 0);
    QCOMPARE(q.FieldByName(QStringLiteral("V")).AsCurrency(), Currency());
}

void TestStore::decimalsReadAlike_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    struct Case {
        const char* name;
        const char* expression;
        const char* text;
    };
    // What one engine hands as a double and another as its text at the
    // column's scale reads the same from both.
    const Case cases[] = {
        {"cents", "cast(0.92 as numeric(19,4))", "0.92"},
        {"whole", "cast(3 as numeric(19,4))", "3"},
        {"four decimals", "cast(0.1234 as numeric(19,4))", "0.1234"},
        {"a larger scale", "cast(0.12345 as numeric(19,6))", "0.12345"},
        {"a sum divided", "sum(NUsed * cast(round(Denomination * 10000) as bigint)) / 100.0",
         "255"},
    };
    for (const QString& e : testing::engines())
        for (const Case& c : cases)
            QTest::addRow("%s: %s", qPrintable(e), c.name) << e << c.expression << c.text;
}

void TestStore::decimalsReadAlike() {
    QFETCH(QString, engine);
    QFETCH(QString, expression);
    QFETCH(QString, text);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    db.exec(QStringLiteral("update Stamps set NUsed = 3"));
    // The expression comes from the test table above, never from a user.
    platform::Query q(QStringLiteral("q"), &db.admin(),
                      {QStringLiteral("select %1 as V from Stamps").arg(expression)});
    q.Open();
    const platform::Field v = q.FieldByName(QStringLiteral("V"));
    QCOMPARE(v.value().toString(), text);
    if (!text.contains(QStringLiteral("12345")))
        QCOMPARE(v.AsCurrency(), Currency::parse(text));
}

void TestStore::smallestStamp() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.30"), 9);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.26"), 9);
    StampStore store;
    store.Connect();
    auto smallestAbove = [&](const char* bound) {
        platform::Query& q = store.qGetSmallestStamp;
        q.Close();
        q.ParamByName(QStringLiteral("BiggestStampUsed"))
            .setAsCurrency(Currency::parse(QString::fromLatin1(bound)));
        q.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("Canada"));
        q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(false);
        q.Open();
        return QStringLiteral("%1/%2")
            .arg(q.FieldByName(QStringLiteral("Denomination")).AsCurrency().toString())
            .arg(q.FieldByName(QStringLiteral("OnHand")).AsInteger());
    };
    QCOMPARE(smallestAbove("0"), QStringLiteral("0.25/4"));
    QCOMPARE(smallestAbove("0.25"), QStringLiteral("0.5/2")); // equal to the bound: not returned
    QCOMPARE(smallestAbove("0.2501"), QStringLiteral("0.5/2"));
    QCOMPARE(smallestAbove("0.50"), QStringLiteral("0/0")); // no row reads 0 and 0
    QVERIFY(store.qGetSmallestStamp.Eof());
}

void TestStore::totalsAfterZero() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    StampStore store;
    store.Connect();
    for (int pass = 0; pass < 2; ++pass) {
        // An empty table first (the sums have no value), then one with rows.
        store.qZeroStampsUsed.ExecSQL();
        store.qGetTotalsUsed.Open();
        QCOMPARE(store.qGetTotalsUsed.RecordCount(), 1);
        QCOMPARE(store.qGetTotalsUsed.FieldByName(QStringLiteral("NStamps")).AsInteger(), 0);
        QCOMPARE(store.qGetTotalsUsed.FieldByName(QStringLiteral("Total")).AsInteger(), 0);
        store.qGetTotalsUsed.Close();
        if (pass == 0) {
            db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
            db.exec(QStringLiteral("update Stamps set NUsed = 3"));
        }
    }
}

void TestStore::totalsAreExact_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("used"); // "count x denomination"
    QTest::addColumn<int>("total");        // the cents as read, halves to even
    for (const QString& e : testing::engines()) {
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(e), name) << e;
        };
        // 9.425 dollars: 942.5 cents, even 942 (a drifting sum reads 943).
        row("a half cent rounds to even, down")
            << QStringList{"4x2.00", "1x1.30", "1x0.125"} << 942;
        row("a half cent rounds to even, up") << QStringList{"1x0.0150"} << 2;
        row("half a cent alone") << QStringList{"1x0.0050"} << 0;
        row("tenths that binary cannot hold") << QStringList{"3x0.1", "7x0.7"} << 520;
        row("just below a half") << QStringList{"1x0.0049", "1x1.30"} << 130;
        row("just above a half") << QStringList{"1x0.0051", "1x1.30"} << 131;
        row("large amounts") << QStringList{"100x99999.9999", "3x0.3333"} << 1000000099;
    }
}

void TestStore::totalsAreExact() {
    QFETCH(QString, engine);
    QFETCH(QStringList, used);
    QFETCH(int, total);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    QMap<QString, int> counts;
    for (const QString& u : used) {
        const QString denomination = u.section(u'x', 1);
        counts[Currency::parse(denomination).toFixed4()] = u.section(u'x', 0, 0).toInt();
        db.addStamp(QStringLiteral("USA"), false, denomination, 10);
    }
    StampStore store;
    store.Connect();
    platform::Query& set = store.qSetNUsed;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        set.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("USA"));
        set.ParamByName(QStringLiteral("Deductible")).setAsBoolean(false);
        set.ParamByName(QStringLiteral("Denomination")).setAsCurrency(Currency::parse(it.key()));
        set.ParamByName(QStringLiteral("NUsed")).setAsInteger(it.value());
        set.ExecSQL();
        QCOMPARE(set.RowsAffected(), 1);
    }
    store.qGetTotalsUsed.Open();
    QCOMPARE(store.qGetTotalsUsed.FieldByName(QStringLiteral("Total")).AsInteger(), total);
    // The grid's statement gives every value back exactly as it was stored.
    platform::Query& grid = store.qStamps;
    grid.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("USA"));
    grid.ParamByName(QStringLiteral("Deductible")).setAsBoolean(false);
    grid.Open();
    QStringList shown;
    for (; !grid.Eof(); grid.Next())
        shown << grid.FieldByName(QStringLiteral("Denomination")).AsCurrency().toFixed4();
    QCOMPARE(shown, QStringList(counts.keys()));
}

void TestStore::setNUsed() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.dropUniqueIndex();
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 3);
    db.addStamp(QStringLiteral("Canada"), true, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    StampStore store;
    store.Connect();
    auto set = [&](const char* denomination, int n) {
        platform::Query& q = store.qSetNUsed;
        q.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("Canada"));
        q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(false);
        q.ParamByName(QStringLiteral("Denomination"))
            .setAsCurrency(Currency::parse(QString::fromLatin1(denomination)));
        q.ParamByName(QStringLiteral("NUsed")).setAsInteger(n);
        q.ExecSQL();
        return q.RowsAffected();
    };
    QCOMPARE(set("0.70", 5), 0); // a denomination the class does not hold
    QCOMPARE(set("0.50", 2), 2); // held twice: both rows
    QCOMPARE(db.nUsed(), QStringList({"Canada/0/0.5=2", "Canada/0/0.5=2", "Canada/1/0.5=0",
                                      "Canada/0/0.85=0"}));
}

void TestStore::zeroClearsEveryRow() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.73"), 2);
    db.addStamp(QStringLiteral("Mexico"), false, QStringLiteral("0.10"), 2);
    db.exec(QStringLiteral("update Stamps set NUsed = 4 where Country = 'USA'"));
    db.exec(QStringLiteral("update Stamps set NUsed = null where Country = 'Mexico'"));
    StampStore store;
    store.Connect();
    store.qZeroStampsUsed.ExecSQL();
    QCOMPARE(db.nUsed(), QStringList({"Canada/0/0.5=0", "USA/1/0.73=0", "Mexico/0/0.1=0"}));
}

void TestStore::solutionListsEveryClass() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 2);
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("1.55"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.10"), 2);
    db.exec(QStringLiteral("update Stamps set NUsed = 2 where Denomination <> 0.10"));
    StampStore store;
    store.Connect();
    platform::Query& q = store.qGetSolution;
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << QStringLiteral("%1x%2")
                    .arg(q.FieldByName(QStringLiteral("NUsed")).AsInteger())
                    .arg(q.FieldByName(QStringLiteral("Denomination")).AsCurrency().toString());
    QCOMPARE(rows, QStringList({"2x1.55", "2x0.85", "2x0.25"}));
    store.qGetTotalsUsed.Open();
    QCOMPARE(store.qGetTotalsUsed.FieldByName(QStringLiteral("Total")).AsInteger(), 530);
    QCOMPARE(store.qGetTotalsUsed.FieldByName(QStringLiteral("NStamps")).AsInteger(), 6);
}

void TestStore::denominationsFindTheirRows() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    // The search binds back exactly the value it read; every four-decimal
    // value must find its own row and no other.
    testing::TestDatabase db(engine);
    const QStringList values = {"0.0010",   "0.0001", "0.29", "0.1", "1.2345", "0.3333", "19.9999",
                                "199.9999", "7",      "0.07", "0.7", "2.71",   "1.0001", "0.9999"};
    for (const QString& v : values)
        db.addStamp(QStringLiteral("Canada"), false, v, 1);
    StampStore store;
    store.Connect();
    int seen = 0;
    Currency bound;
    for (;;) {
        platform::Query& q = store.qGetSmallestStamp;
        q.Close();
        q.ParamByName(QStringLiteral("BiggestStampUsed")).setAsCurrency(bound);
        q.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("Canada"));
        q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(false);
        q.Open();
        if (q.Eof())
            break;
        bound = q.FieldByName(QStringLiteral("Denomination")).AsCurrency();
        platform::Query& set = store.qSetNUsed;
        set.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("Canada"));
        set.ParamByName(QStringLiteral("Deductible")).setAsBoolean(false);
        set.ParamByName(QStringLiteral("Denomination")).setAsCurrency(bound);
        set.ParamByName(QStringLiteral("NUsed")).setAsInteger(1);
        set.ExecSQL();
        QCOMPARE(set.RowsAffected(), 1);
        QVERIFY(values.contains(bound.toFixed4()) || values.contains(bound.toString()));
        ++seen;
    }
    QCOMPARE(seen, int(values.size()));
}

void TestStore::stampsShowsOneClass() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.73"), 2, QStringLiteral("office"));
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.24"), 5);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("usa"), true, QStringLiteral("0.10"), 2);
    StampStore store;
    store.Connect();
    platform::Query& q = store.qStamps;
    q.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("USA"));
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(true);
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << q.FieldByName(QStringLiteral("Denomination")).AsCurrency().toString() + u'/' +
                    q.FieldByName(QStringLiteral("TheComment")).AsString();
    QCOMPARE(rows, QStringList({"0.24/", "0.73/office"}));
}

void TestStore::textsReadBackAsStored_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("text");
    const QChar mark(0xFEFF);
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: a mark first", qPrintable(e)) << e << mark + QStringLiteral("office");
        QTest::addRow("%s: a mark alone", qPrintable(e)) << e << QString(mark);
        QTest::addRow("%s: two marks first", qPrintable(e))
            << e << QString(mark) + mark + QStringLiteral("x");
        QTest::addRow("%s: a mark inside", qPrintable(e)) << e << QStringLiteral("a") + mark;
    }
}

void TestStore::textsReadBackAsStored() {
    QFETCH(QString, engine);
    QFETCH(QString, text);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.73"), 2, text);
    // A country that only looks like one of the two is one neither.
    db.addStamp(QChar(0xFEFF) + QStringLiteral("Canada"), false, QStringLiteral("0.50"), 1);
    StampStore store;
    store.Connect();
    platform::Query& q = store.qStamps;
    q.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("USA"));
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(true);
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("TheComment")).AsString(), text);
    QString streamed;
    q.OpenEach([&] { streamed = q.FieldByName(QStringLiteral("TheComment")).AsString(); });
    QCOMPARE(streamed, text);
    // check reads the country as it is, and export writes it so.
    QCOMPARE(chooser::inventory::check(db.admin()).value(0),
             QStringLiteral("row 2 (%1Canada, not deductible): country '%1Canada' is neither "
                            "Canada nor USA")
                 .arg(QChar(0xFEFF)));
    QVERIFY(chooser::inventory::exportCsv(db.admin()).contains(u',' + text + u'\n'));
}

void TestStore::reconnectPreparesAgain() {
    testing::TestDatabase db;
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    StampStore store;
    store.Connect();
    store.qGetTotalsUsed.Open();
    store.cnHousehold.Close();
    try {
        store.qGetTotalsUsed.Open();
        QFAIL("ran on a closed connection");
    } catch (const platform::DatabaseError&) {
    }
    store.Connect();
    store.qGetTotalsUsed.Open();
    QCOMPARE(store.qGetTotalsUsed.RecordCount(), 1);
    QCOMPARE(store.qGetTotalsUsed.runCount(), 2u);
}

void TestStore::gridRefusesInWords_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text"); // the new value; "null" empties the cell
    QTest::addColumn<QString>("message");
    for (const QString& e : testing::engines()) {
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(e), name) << e;
        };
        const QString denomination =
            QStringLiteral("Denomination must be a positive amount with at most four decimals");
        row("negative denomination") << "Denomination"
                                     << "-1" << denomination;
        row("no denomination") << "Denomination"
                               << "null" << denomination;
        row("denomination the class holds")
            << "Denomination"
            << "0.85"
            << "Another row already has the same Country, Deductible and Denomination";
        row("country of 24 characters") << "Country"
                                        << "Canada (Atlantic region)"
                                        << "Country must be valid text of at most 20 characters";
        row("no country") << "Country"
                          << "null"
                          << "Country must be valid text of at most 20 characters";
        // None on hand is 0: a count below it is nothing the search can use.
        row("negative count") << "OnHand"
                              << "-1"
                              << "OnHand must be empty or a whole number from 0 to 2147483647";
        row("no flag") << "Deductible"
                       << "null"
                       << "Deductible must be true or false";
        row("NUL in a comment") << "TheComment" << QStringLiteral("a%1b").arg(QChar(0))
                                << "TheComment must be valid text without NUL characters";
        row("half a surrogate pair in a comment")
            << "TheComment" << QString(QChar(0xD83D))
            << "TheComment must be valid text without NUL characters";
    }
}

void TestStore::gridRefusesInWords() {
    QFETCH(QString, engine);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    const QStringList before = testing::stored(db);
    StampStore store;
    store.Connect();
    platform::DataSet grid(QStringLiteral("qStamps"), &store.cnHousehold, StampStore::stampsText(),
                           QStringLiteral("Stamps"), QStringLiteral("ID"));
    grid.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("Canada"));
    grid.ParamByName(QStringLiteral("Deductible")).setAsBoolean(false);
    grid.Open();
    grid.Edit();
    auto field = grid.FieldByName(column);
    if (text == u"null")
        field.setNull();
    else
        field.setAsString(text);
    try {
        grid.Post();
        QFAIL("the row was posted");
    } catch (const platform::Error& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(testing::stored(db), before);
}

void TestStore::olderFileStillWorks() {
    // A file made before the text checks: its checks are unnamed, so SQLite
    // names them by their SQL, and it takes any width.
    testing::TestDatabase db(QStringLiteral("sqlite"), false);
    db.exec(QStringLiteral(
        "create table Stamps (\n"
        "  ID integer primary key,\n"
        "  Country varchar(20) not null,\n"
        "  Deductible boolean not null default 0 check (Deductible in (0, 1)),\n"
        "  Denomination numeric(19,4) not null\n"
        "    check (typeof(Denomination) in ('integer', 'real') and Denomination > 0\n"
        "           and abs(Denomination * 10000 - round(Denomination * 10000)) < 0.000001),\n"
        "  OnHand integer\n"
        "    check (OnHand is null or (typeof(OnHand) = 'integer'\n"
        "           and OnHand between -2147483648 and 2147483647)),\n"
        "  NUsed integer default 0,\n"
        "  TheComment text\n"
        ")"));
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.125"), 5);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("1.30"), 5);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("2.00"), 5);
    StampStore store;
    store.Connect();
    QCOMPARE(testing::runSearch(store, {.postage = 9.42, .country = QStringLiteral("USA")})
                 .lines()
                 .last(),
             QStringLiteral("6 stamps totalling $9.42: 4 x $2.00, 1 x $1.30, 1 x $0.13"));
    platform::DataSet grid(QStringLiteral("qStamps"), &store.cnHousehold, StampStore::stampsText(),
                           QStringLiteral("Stamps"), QStringLiteral("ID"));
    grid.ParamByName(QStringLiteral("Country")).setAsString(QStringLiteral("USA"));
    grid.ParamByName(QStringLiteral("Deductible")).setAsBoolean(false);
    grid.Open();
    grid.Edit();
    grid.FieldByName(QStringLiteral("Denomination")).setAsString(QStringLiteral("-2"));
    try {
        grid.Post();
        QFAIL("the denomination was stored");
    } catch (const platform::Error& e) {
        QCOMPARE(
            e.message(),
            QStringLiteral("Denomination must be a positive amount with at most four decimals"));
    }
    grid.Cancel();
    try {
        store.cnHousehold.execDirect(QStringLiteral("update Stamps set OnHand = 'many'"));
        QFAIL("the count was stored");
    } catch (const platform::Error& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("OnHand must be empty or a whole number from 0 to 2147483647"));
    }
    // Such a file takes a count below 0; the check of the inventory tells.
    store.cnHousehold.execDirect(QStringLiteral("update Stamps set OnHand = -1 where OnHand = 5"));
    // No width is enforced in such a file; the check of the inventory tells.
    db.addStamp(QStringLiteral("Canada (Atlantic region)"), false, QStringLiteral("0.50"), 1);
    QCOMPARE(db.countRows(), 4);
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
