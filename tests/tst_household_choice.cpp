// The household's choice kept in the database on both engines: the cap on
// stamps for a letter and the kinds marked to be spent first; their
// refusals, which change nothing; a second machine's connection seeing them;
// and a mark going with its kind.
#include "checks.h"
#include "error.h"
#include "household_choice.h"
#include "inventory.h"
#include "test_database.h"

#include <QtTest>
#include <climits>

using testing::errorOf;

namespace {

// The mark of each kind in key order, as "denomination*" for a marked one.
QStringList marks(testing::TestDatabase& db) {
    const QSet<int> marked = chooser::SpendFirstKinds(db.admin());
    QStringList out;
    platform::Query q(QStringLiteral("qKinds"), &db.admin(),
                      {QStringLiteral("select ID, Denomination from Stamps order by ID")});
    q.OpenEach([&] {
        const int id = q.FieldByName(QStringLiteral("ID")).AsInteger();
        out << q.FieldByName(QStringLiteral("Denomination")).AsCurrency().toString() +
                   (marked.contains(id) ? QStringLiteral("*") : QString());
    });
    return out;
}

int idOf(testing::TestDatabase& db, const char* denomination) {
    platform::Query q(QStringLiteral("qId"), &db.admin(),
                      {QStringLiteral("select ID from Stamps where Denomination = :D")});
    q.ParamByName(QStringLiteral("D")).setAsCurrency(testing::money(denomination));
    q.Open();
    return q.FieldByName(QStringLiteral("ID")).AsInteger();
}

// The rows of one of the choice's tables, a name of the program's own.
int rowsOf(testing::TestDatabase& db, const QString& table) {
    platform::Query q(QStringLiteral("qRows") + table, &db.admin(),
                      {QStringLiteral("select count(*) as N from ") + table});
    q.Open();
    return q.FieldByName(QStringLiteral("N")).AsInteger();
}

void addStock(testing::TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.05"), 30);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.12"), 20);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("1.00"), 4);
}

} // namespace

class TestHouseholdChoice : public QObject {
    Q_OBJECT
private slots:
    void atMostIsKept_data() { testing::engineColumn(); }
    void atMostIsKept();
    void atMostRefused_data();
    void atMostRefused();
    void marksAreKept_data() { testing::engineColumn(); }
    void marksAreKept();
    void markOfNoKindRefused_data() { testing::engineColumn(); }
    void markOfNoKindRefused();
    void marksGoWithTheirKind_data() { testing::engineColumn(); }
    void marksGoWithTheirKind();
};

void TestHouseholdChoice::atMostIsKept() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const QStringList before = testing::stored(db);
    // A new database: no cap.
    QCOMPARE(chooser::HouseholdAtMost(db.admin()), 0);

    chooser::SetHouseholdAtMost(db.admin(), 6);
    QCOMPARE(chooser::HouseholdAtMost(db.admin()), 6);
    // Another machine on the same database reads the same cap.
    platform::Connection other(QStringLiteral("other"));
    other.OpenDefinition(db.alias());
    QCOMPARE(chooser::HouseholdAtMost(other), 6);
    chooser::SetHouseholdAtMost(other, chooser::kMaxAtMost);
    QCOMPARE(chooser::HouseholdAtMost(db.admin()), chooser::kMaxAtMost);
    chooser::SetHouseholdAtMost(db.admin(), 0);
    QCOMPARE(chooser::HouseholdAtMost(other), 0);
    QCOMPARE(db.countRows(), 3);
    QCOMPARE(testing::stored(db), before);

    // A stored value this program cannot honour is no cap.
    for (const char* value : {"-3", "100", "six", ""}) {
        db.exec(QStringLiteral("delete from HouseholdSettings"));
        db.exec(
            QStringLiteral("insert into HouseholdSettings (Name, Value) values ('AtMost', '%1')")
                .arg(QLatin1String(value)));
        QCOMPARE(chooser::HouseholdAtMost(db.admin()), 0);
    }
}

void TestHouseholdChoice::atMostRefused_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("tablesFirst"); // whether a cap was set before
    QTest::addColumn<int>("atMost");
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: negative", qPrintable(e)) << e << true << -1;
        QTest::addRow("%s: one above the range", qPrintable(e)) << e << true << 100;
        QTest::addRow("%s: the least integer", qPrintable(e)) << e << true << INT_MIN;
        QTest::addRow("%s: the largest integer, no cap yet", qPrintable(e))
            << e << false << INT_MAX;
    }
}

void TestHouseholdChoice::atMostRefused() {
    QFETCH(QString, engine);
    QFETCH(bool, tablesFirst);
    QFETCH(int, atMost);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    if (tablesFirst)
        chooser::SetHouseholdAtMost(db.admin(), 4);
    QCOMPARE(errorOf([&] { chooser::SetHouseholdAtMost(db.admin(), atMost); }),
             QStringLiteral("The stamps on a letter are at most a number from 1 to 99, or 0 for "
                            "no limit, not %1")
                 .arg(atMost));
    QCOMPARE(chooser::HouseholdAtMost(db.admin()), tablesFirst ? 4 : 0);
    QCOMPARE(rowsOf(db, QStringLiteral("HouseholdSettings")), tablesFirst ? 1 : 0);
}

void TestHouseholdChoice::marksAreKept() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    const QStringList before = testing::stored(db);
    const QString exported = chooser::inventory::exportCsv(db.admin());
    QCOMPARE(marks(db), QStringList({"0.05", "0.12", "1"}));
    // Unmarking a kind that has no mark writes nothing.
    chooser::SetSpendFirst(db.admin(), idOf(db, "0.12"), false);
    QCOMPARE(rowsOf(db, QStringLiteral("SpendFirst")), 0);

    chooser::SetSpendFirst(db.admin(), idOf(db, "0.05"), true);
    chooser::SetSpendFirst(db.admin(), idOf(db, "0.12"), true);
    chooser::SetSpendFirst(db.admin(), idOf(db, "0.12"), true); // twice is once
    QCOMPARE(marks(db), QStringList({"0.05*", "0.12*", "1"}));
    chooser::SetSpendFirst(db.admin(), idOf(db, "0.05"), false);
    chooser::SetSpendFirst(db.admin(), idOf(db, "1.00"), false); // not marked: nothing to do
    QCOMPARE(marks(db), QStringList({"0.05", "0.12*", "1"}));
    platform::Connection other(QStringLiteral("other"));
    other.OpenDefinition(db.alias());
    QCOMPARE(chooser::SpendFirstKinds(other), QSet<int>({idOf(db, "0.12")}));
    // The stock itself stays as it was; its file gains the marks' column, and
    // only while a kind is marked.
    QCOMPARE(testing::stored(db), before);
    QCOMPARE(chooser::inventory::exportCsv(db.admin()),
             QStringLiteral("Country,Deductible,Denomination,OnHand,TheComment,SpendFirst\n"
                            "Canada,false,0.05,30,,false\n"
                            "Canada,false,0.12,20,,true\n"
                            "Canada,false,1.00,4,,false\n"));
    chooser::SetSpendFirst(db.admin(), idOf(db, "0.12"), false);
    QCOMPARE(chooser::inventory::exportCsv(db.admin()), exported);
}

void TestHouseholdChoice::markOfNoKindRefused() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    chooser::SetSpendFirst(db.admin(), idOf(db, "0.05"), true);
    const int none = idOf(db, "1.00") + 1;
    for (bool marked : {true, false})
        QCOMPARE(errorOf([&] { chooser::SetSpendFirst(db.admin(), none, marked); }),
                 QStringLiteral("There is no kind %1 in the stock; nothing was marked").arg(none));
    QCOMPARE(marks(db), QStringList({"0.05*", "0.12", "1"}));
    QCOMPARE(db.countRows(), 3);
}

void TestHouseholdChoice::marksGoWithTheirKind() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addStock(db);
    chooser::SetSpendFirst(db.admin(), idOf(db, "0.05"), true);
    chooser::SetSpendFirst(db.admin(), idOf(db, "1.00"), true);
    // The kind of the largest key goes; SQLite gives its key to the next
    // kind made, which must not start marked.
    const int gone = idOf(db, "1.00");
    db.exec(QStringLiteral("delete from Stamps where Denomination = 1"));
    QCOMPARE(chooser::forgetMarksOfGoneKinds(db.admin()), 1);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("2.00"), 1);
    if (engine == QLatin1String("sqlite"))
        QCOMPARE(idOf(db, "2.00"), gone);
    QCOMPARE(marks(db), QStringList({"0.05*", "0.12", "2"}));

    // A replace of the whole stock makes every kind anew: a file without the
    // marks' column gives them back to the kinds of the same class and
    // denomination, as their levels; a file with it says which are marked.
    chooser::inventory::importCsv(db.admin(),
                                  QStringLiteral("Country,Deductible,Denomination,OnHand\n"
                                                 "Canada,False,0.05,30\n"
                                                 "Canada,False,0.12,20\n"),
                                  true);
    QCOMPARE(marks(db), QStringList({"0.05*", "0.12"}));
    chooser::inventory::importCsv(
        db.admin(),
        QStringLiteral("Country,Deductible,Denomination,OnHand,SpendFirst\n"
                       "Canada,False,0.05,30,false\n"
                       "Canada,False,0.12,20,true\n"),
        true);
    QCOMPARE(marks(db), QStringList({"0.05", "0.12*"}));
}

QTEST_GUILESS_MAIN(TestHouseholdChoice)
#include "tst_household_choice.moc"
