// The search with the household's choice, on both engines: a cap on stamps
// and the order of merit with the marked kinds spent first, line for line
// against an exhaustive search of small random stocks (verbose and quiet
// alike), the line that says what the cap cost, and a choice that is not
// used changing no line and no statement count.
#include "household_choice.h"
#include "postage_search.h"
#include "test_database.h"

#include <QRandomGenerator>
#include <QtTest>
#include <optional>

using chooser::HeadlessHost;
using chooser::StampStore;
using platform::Currency;

namespace {

struct Kind {
    QString denomination;
    int onHand;
    bool marked;
};

struct Choice {
    int atMost = 0;
    bool spendFirst = false;
};

QString dollars(std::int64_t cents) {
    return QStringLiteral("$%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
}

std::int64_t totalOf(std::int64_t value) {
    const std::int64_t q = value / 100, r = value % 100;
    return r > 50 || (r == 50 && (q & 1) != 0) ? q + 1 : q;
}

// What the search must list: every count of every kind in the order the
// levels take them (the smallest kind's count first; in the order of merit a
// marked kind's counts from the most down, the others' from 0), a combination taken
// where its cents reach the postage only with its largest kind's last stamp,
// at most the cap's stamps and a Total that pays; listed where it improves on
// what was listed before it. Then the line on what the cap cost.
//
// In the order of merit the least Total within the cap comes first: a
// combination that pays more is never listed.
struct Expected {
    QStringList lines; // each listed combination, as "0.5x2 0.25x1"
    QString note;      // empty for none
    std::optional<std::int64_t> leastCapped;
};

Expected exhaustive(const QList<Kind>& stock, std::int32_t postage, const Choice& choice,
                    std::optional<std::int64_t> leastFirst = std::nullopt) {
    struct K {
        Currency d;
        std::int64_t cents, onHand;
        bool marked;
    };
    std::vector<K> kinds;
    bool anyMarked = false;
    for (const Kind& k : stock) {
        anyMarked = anyMarked || k.marked;
        const Currency d = Currency::parse(k.denomination);
        if (k.onHand > 0)
            kinds.push_back({d, d.cents(), k.onHand, k.marked});
    }
    std::sort(kinds.begin(), kinds.end(), [](const K& a, const K& b) { return a.d < b.d; });
    const bool merit = choice.spendFirst && anyMarked;
    Expected out;
    std::vector<std::int64_t> n(kinds.size(), 0);
    auto down = [&](std::size_t i) { return merit && kinds[i].marked; };
    for (std::size_t i = 0; i < kinds.size(); ++i)
        n[i] = down(i) ? kinds[i].onHand : 0;
    // The two bests, or the best in the order of merit.
    std::int64_t fewest = INT64_MAX, fewestTotal = INT64_MAX,
                 least = merit ? leastFirst.value_or(INT64_MAX) : INT64_MAX,
                 leastStamps = INT64_MAX, bestMarked = -1;
    std::optional<std::int64_t> leastAny, leastCapped;
    std::int64_t mostBelow = 0;
    for (;;) {
        std::int64_t stamps = 0, cents = 0, value = 0, marked = 0;
        int last = -1;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            stamps += n[i];
            cents += n[i] * kinds[i].cents;
            value += n[i] * kinds[i].d.raw();
            marked += kinds[i].marked ? n[i] : 0;
            if (n[i] > 0)
                last = int(i);
        }
        const std::int64_t total = totalOf(value);
        const bool capped = choice.atMost > 0 && stamps > choice.atMost;
        if (cents < postage && !capped)
            mostBelow = std::max(mostBelow, cents);
        if (last >= 0 && cents >= postage && cents - kinds[std::size_t(last)].cents < postage &&
            total >= postage) {
            leastAny = std::min(leastAny.value_or(INT64_MAX), total);
            if (!capped) {
                leastCapped = std::min(leastCapped.value_or(INT64_MAX), total);
                bool improves = false;
                if (merit) {
                    improves = total < least ||
                               (total == least && (marked > bestMarked ||
                                                   (marked == bestMarked && stamps < leastStamps)));
                    if (improves) {
                        least = total;
                        bestMarked = marked;
                        leastStamps = stamps;
                    }
                } else {
                    if (stamps < fewest || (stamps == fewest && total < fewestTotal)) {
                        fewest = stamps;
                        fewestTotal = total;
                        improves = true;
                    }
                    if (total < least || (total == least && stamps < leastStamps)) {
                        least = total;
                        leastStamps = stamps;
                        improves = true;
                    }
                }
                if (improves) {
                    QStringList parts;
                    for (std::size_t i = kinds.size(); i-- > 0;)
                        if (n[i] > 0)
                            parts << QStringLiteral("%1x%2").arg(kinds[i].d.toString()).arg(n[i]);
                    out.lines << parts.join(u' ');
                }
            }
        }
        // The next counts, the last kind's changing fastest.
        std::size_t i = kinds.size();
        while (i > 0 && n[i - 1] == (down(i - 1) ? 0 : kinds[i - 1].onHand)) {
            --i;
            n[i] = down(i) ? kinds[i].onHand : 0;
        }
        if (i == 0)
            break;
        n[i - 1] += down(i - 1) ? -1 : 1;
    }
    out.leastCapped = leastCapped;
    if (merit && leastCapped && !leastFirst)
        return exhaustive(stock, postage, choice, leastCapped);
    if (choice.atMost > 0 && leastAny) {
        const QString stamps = choice.atMost == 1 ? QStringLiteral("1 stamp")
                                                  : QStringLiteral("%1 stamps").arg(choice.atMost);
        if (!leastCapped)
            out.note = QStringLiteral("At most %1 leave %2 unpaid: without the limit the stock "
                                      "pays %3")
                           .arg(stamps, dollars(postage - mostBelow), dollars(*leastAny));
        else if (*leastCapped > *leastAny)
            out.note = QStringLiteral("At most %1 pay %2 more than the stock can: %3 in place of "
                                      "%4")
                           .arg(stamps, dollars(*leastCapped - *leastAny), dollars(*leastCapped),
                                dollars(*leastAny));
    }
    return out;
}

void fill(testing::TestDatabase& db, const QList<Kind>& stock) {
    db.exec(QStringLiteral("delete from Stamps"));
    chooser::forgetMarksOfGoneKinds(db.admin());
    for (const Kind& k : stock) {
        db.addStamp(QStringLiteral("Canada"), false, k.denomination, k.onHand);
        if (!k.marked)
            continue;
        platform::Query q(QStringLiteral("qId"), &db.admin(),
                          {QStringLiteral("select ID from Stamps where Denomination = :D")});
        q.ParamByName(QStringLiteral("D")).setAsCurrency(Currency::parse(k.denomination));
        q.Open();
        chooser::SetSpendFirst(db.admin(), q.FieldByName(QStringLiteral("ID")).AsInteger(), true);
    }
}

struct Run {
    QStringList combinations; // the result lines' kinds, as exhaustive() writes them
    QString selected;         // the selected line
    QString last;             // the last line
    QStringList lines;
    std::uint64_t statements = 0;
    std::optional<int> lastResult; // index of the last result line
};

// The statements a search runs.
std::vector<platform::Query*> searchStatements(StampStore& store) {
    return {&store.qZeroStampsUsed,     &store.qSetNUsed,    &store.qGetSmallestStamp,
            &store.qGetTotalsUsed,      &store.qGetSolution, &store.qGetClassStock,
            &store.qGetMarkedTotalsUsed};
}

Run search(StampStore& store, double postage, const Choice& choice, bool verbose) {
    for (platform::Query* q : searchStatements(store))
        q->resetRunCount();
    HeadlessHost host;
    host.postage = postage;
    host.verbose = verbose;
    host.atMost = choice.atMost;
    host.spendFirst = choice.spendFirst;
    chooser::SearchRecord record;
    chooser::FindSolutions(store, host, record);
    Run run;
    for (const auto& [index, listed] : record.Lines) {
        QStringList parts;
        for (const auto& [denomination, n] : listed.Kinds)
            parts << QStringLiteral("%1x%2").arg(denomination.toString()).arg(n);
        run.combinations << parts.join(u' ');
        run.lastResult = index;
    }
    run.lines = host.lines;
    run.selected = host.selected >= 0 ? host.lines[host.selected] : QString();
    run.last = host.lines.isEmpty() ? QString() : host.lines.last();
    for (platform::Query* q : searchStatements(store))
        run.statements += q->runCount();
    return run;
}

// Three to five kinds, a few of each, some of them marked; now and then a
// kind of a fraction of a cent.
QList<Kind> randomStock(QRandomGenerator& random) {
    static const char* const pool[] = {"0.01", "0.02",  "0.05",  "0.07", "0.10", "0.12",
                                       "0.17", "0.25",  "0.30",  "0.45", "0.50", "0.92",
                                       "1.00", "0.125", "0.005", "0.375"};
    QList<Kind> stock;
    QSet<int> taken;
    const int kinds = random.bounded(3, 6);
    while (stock.size() < kinds) {
        const int at = random.bounded(int(std::size(pool)));
        if (taken.contains(at))
            continue;
        taken.insert(at);
        stock << Kind{QString::fromLatin1(pool[at]), random.bounded(0, 4), random.bounded(5) < 2};
    }
    stock[random.bounded(int(stock.size()))].marked = true;
    return stock;
}

} // namespace

class TestSearchChoice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void linesAgainstExhaustive_data();
    void linesAgainstExhaustive();
    void capNote_data();
    void capNote();
    void unusedChoiceChangesNothing_data() { testing::engineColumn(); }
    void unusedChoiceChangesNothing();
};

void TestSearchChoice::linesAgainstExhaustive_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("cap");
    QTest::addColumn<bool>("spendFirst");
    QTest::addColumn<int>("seed");
    for (const QString& e : testing::engines())
        for (int seed = 1; seed <= 6; ++seed) {
            QTest::addRow("%s: usual order, seed %d", qPrintable(e), seed)
                << e << false << false << seed;
            QTest::addRow("%s: cap, seed %d", qPrintable(e), seed) << e << true << false << seed;
            QTest::addRow("%s: spend first, seed %d", qPrintable(e), seed)
                << e << false << true << seed;
            QTest::addRow("%s: cap and spend first, seed %d", qPrintable(e), seed)
                << e << true << true << seed;
        }
}

void TestSearchChoice::linesAgainstExhaustive() {
    QFETCH(QString, engine);
    QFETCH(bool, cap);
    QFETCH(bool, spendFirst);
    QFETCH(int, seed);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    StampStore store;
    store.ConnectTo(db.alias());
    QRandomGenerator random(quint32(seed * 7919 + (cap ? 1 : 0) + (spendFirst ? 2 : 0)));
    for (int stocks = 0; stocks < 3; ++stocks) {
        const QList<Kind> stock = randomStock(random);
        fill(db, stock);
        std::int64_t reach = 0;
        for (const Kind& k : stock)
            reach += Currency::parse(k.denomination).cents() * k.onHand;
        for (int amounts = 0; amounts < 4; ++amounts) {
            const auto postage = std::int32_t(random.bounded(1, int(reach) + 20));
            const Choice choice{cap ? random.bounded(1, 5) : 0, spendFirst};
            const Expected expected = exhaustive(stock, postage, choice);
            QStringList described;
            for (const Kind& k : stock)
                described << QStringLiteral("%1x%2%3")
                                 .arg(k.denomination)
                                 .arg(k.onHand)
                                 .arg(k.marked ? QStringLiteral("*") : QString());
            const QByteArray what = QStringLiteral("%1 at %2, at most %3")
                                        .arg(described.join(u' '), dollars(postage))
                                        .arg(choice.atMost)
                                        .toUtf8();
            for (bool verbose : {false, true}) {
                const Run run = search(store, double(postage) / 100, choice, verbose);
                QVERIFY2(run.combinations == expected.lines,
                         what + (verbose ? " verbose: " : " quiet: ") +
                             run.combinations.join(u'|').toUtf8() + " where " +
                             expected.lines.join(u'|').toUtf8());
                // The best is selected (a verbose search selects each trace line).
                if (!verbose && run.lastResult)
                    QCOMPARE(run.selected, run.lines[*run.lastResult]);
                else if (!verbose)
                    QCOMPARE(run.selected, QStringLiteral("(need more stamps)"));
                if (expected.note.isEmpty())
                    QVERIFY2(!run.last.startsWith(QStringLiteral("At most")), what);
                else
                    QCOMPARE(run.last, expected.note);
            }
        }
    }
}

void TestSearchChoice::capNote_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<double>("postage");
    QTest::addColumn<int>("atMost");
    QTest::addColumn<QStringList>("lines");
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: an overpayment the cap forces", qPrintable(e))
            << e << QStringLiteral("0.25x4 1.15x1") << 1.00 << 1
            << QStringList{"1 stamp totalling $1.15: 1 x $1.15",
                           "At most 1 stamp pay $0.15 more than the stock can: $1.15 in place "
                           "of $1.00"};
        QTest::addRow("%s: the amount left unpaid", qPrintable(e))
            << e << QStringLiteral("0.25x4 0.10x3") << 1.07 << 4
            << QStringList{"(need more stamps)",
                           "At most 4 stamps leave $0.07 unpaid: without the limit the stock "
                           "pays $1.10"};
        QTest::addRow("%s: a cap that costs nothing", qPrintable(e))
            << e << QStringLiteral("0.25x4 0.50x2") << 1.00 << 2
            << QStringList{"2 stamps totalling $1.00: 2 x $0.50"};
        // Without the cap the stock cannot pay either: nothing to add.
        QTest::addRow("%s: a stock short of the amount", qPrintable(e))
            << e << QStringLiteral("0.25x2") << 1.00 << 3 << QStringList{"(need more stamps)"};
    }
}

void TestSearchChoice::capNote() {
    QFETCH(QString, engine);
    QFETCH(QString, stock);
    QFETCH(double, postage);
    QFETCH(int, atMost);
    QFETCH(QStringList, lines);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    QList<Kind> kinds;
    for (const QString& kind : stock.split(u' '))
        kinds << Kind{kind.section(u'x', 0, 0), kind.section(u'x', 1).toInt(), false};
    fill(db, kinds);
    StampStore store;
    store.ConnectTo(db.alias());
    const Run run = search(store, postage, {atMost, false}, false);
    QCOMPARE(run.lines, lines);
    // The line after the search's lines is not one to select or use.
    QCOMPARE(run.selected, lines[0]);
}

void TestSearchChoice::unusedChoiceChangesNothing() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    fill(db, {{"0.01", 10, false},
              {"0.05", 10, true},
              {"0.10", 10, false},
              {"0.25", 10, true},
              {"0.50", 10, false},
              {"0.92", 10, false},
              {"1.30", 10, false},
              {"2.99", 10, false}});
    // Marks of another class only.
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.68"), 5);
    platform::Connection& c = db.admin();
    db.exec(QStringLiteral("delete from SpendFirst"));
    platform::Query q(QStringLiteral("qId"), &c,
                      {QStringLiteral("select ID from Stamps where Country = 'USA'")});
    q.Open();
    const int usa = q.FieldByName(QStringLiteral("ID")).AsInteger();
    q.Close();
    chooser::SetSpendFirst(c, usa, true);
    chooser::SetHouseholdAtMost(c, 3); // the household's setting is the caller's to pass
    StampStore store;
    store.ConnectTo(db.alias());
    for (double postage : {0.37, 1.00, 2.13, 5.00}) {
        const Run plain = search(store, postage, {}, false);
        const Run unmarked = search(store, postage, {0, true}, false);
        QCOMPARE(unmarked.lines, plain.lines);
        QCOMPARE(unmarked.statements, plain.statements);
        // Marked kinds in the class, the option off.
        chooser::SetSpendFirst(c, usa, false);
        db.exec(QStringLiteral("insert into SpendFirst (StampID) select ID from Stamps where "
                               "Country = 'Canada' and Denomination < 0.3"));
        const Run off = search(store, postage, {}, false);
        QCOMPARE(off.lines, plain.lines);
        QCOMPARE(off.statements, plain.statements);
        db.exec(QStringLiteral("delete from SpendFirst"));
        chooser::SetSpendFirst(c, usa, true);
    }
}

QTEST_GUILESS_MAIN(TestSearchChoice)
#include "tst_search_choice.moc"
