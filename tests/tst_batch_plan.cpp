// The batch planner on its own, without a database: every plan is checked
// from the outside (each paid letter's stamps pay its postage, no kind is
// spent beyond its stock, no letter over the cap, every letter paid or listed
// unpaid, the totals add up), and on small batches against an exhaustive
// search over every way of putting stamps on every letter.
#include "batch_plan.h"
#include "currency.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

using chooser::BatchKind;
using chooser::BatchLetter;
using chooser::BatchOptions;
using chooser::BatchPlan;
using platform::Currency;

namespace {

// "1.00x4 0.50x4*": value x on hand, a star for a kind marked to spend first.
std::vector<BatchKind> kindsOf(const QString& text) {
    std::vector<BatchKind> kinds;
    for (QString kind : text.split(u' ', Qt::SkipEmptyParts)) {
        const bool marked = kind.endsWith(u'*');
        if (marked)
            kind.chop(1);
        const QStringList parts = kind.split(u'x');
        kinds.push_back(
            {std::int64_t(kinds.size()) + 1, Currency::parse(parts[0]), parts[1].toInt(), marked});
    }
    return kinds;
}

// "1.24x3 2.10x1": postage x letters, one line each.
std::vector<BatchLetter> lettersOf(const QString& text) {
    std::vector<BatchLetter> letters;
    for (const QString& line : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'x');
        letters.push_back({Currency::parse(parts[0]), parts[1].toInt(),
                           QStringLiteral("line %1").arg(letters.size() + 1)});
    }
    return letters;
}

// The plan as it stands on its own: fails the test where it breaks a rule.
void checkPlan(const std::vector<BatchKind>& kinds, const std::vector<BatchLetter>& letters,
               const BatchOptions& options, const BatchPlan& plan) {
    std::vector<std::int64_t> accounted(letters.size(), 0), used(kinds.size(), 0);
    std::int64_t over = 0, stamps = 0, marked = 0, paid = 0;
    int lastLine = -1;
    for (const BatchPlan::Paid& p : plan.paid) {
        QVERIFY(p.letter >= 0 && std::size_t(p.letter) < letters.size());
        QVERIFY2(p.letter >= lastLine, "the paid letters go by line");
        lastLine = p.letter;
        QVERIFY(p.copies > 0);
        QVERIFY(!p.pattern.stamps.empty());
        std::int64_t value = 0;
        std::int32_t count = 0;
        for (const auto& [kind, n] : p.pattern.stamps) {
            QVERIFY(kind >= 0 && std::size_t(kind) < kinds.size());
            QVERIFY(n > 0);
            value += kinds[std::size_t(kind)].value.raw() * n;
            count += n;
            used[std::size_t(kind)] += std::int64_t(n) * p.copies;
            if (kinds[std::size_t(kind)].spendFirst)
                marked += std::int64_t(n) * p.copies;
        }
        const std::int64_t postage = letters[std::size_t(p.letter)].postage.raw();
        QVERIFY2(value >= postage,
                 qPrintable(QStringLiteral("line %1 is paid short").arg(p.letter)));
        if (options.atMost > 0)
            QVERIFY2(count <= options.atMost, "a letter over the cap");
        QCOMPARE(count, p.pattern.stampCount());
        QCOMPARE(value, p.pattern.value(kinds).raw());
        accounted[std::size_t(p.letter)] += p.copies;
        over += (value - postage) * p.copies;
        stamps += std::int64_t(count) * p.copies;
        paid += p.copies;
    }
    lastLine = -1;
    for (const auto& [line, copies] : plan.unpaid) {
        QVERIFY(line > lastLine);
        lastLine = line;
        QVERIFY(copies > 0);
        accounted[std::size_t(line)] += copies;
    }
    for (std::size_t i = 0; i < letters.size(); ++i)
        QCOMPARE(accounted[i], std::int64_t(letters[i].count));
    for (std::size_t k = 0; k < kinds.size(); ++k)
        QVERIFY2(used[k] <= kinds[k].onHand, "a kind spent beyond its stock");
    QCOMPARE(plan.stampsOfKind(kinds.size()), used);
    QCOMPARE(plan.overpayment.raw(), over);
    QCOMPARE(plan.stamps, stamps);
    QCOMPARE(plan.markedStamps, marked);
    QCOMPARE(plan.lettersPaid, paid);
}

// The order of merit as one comparable value: unpaid letters, overpayment,
// marked stamps (negated, where they count), stamps.
using Merit = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

Merit meritOf(const BatchPlan& plan, bool spendFirst) {
    return {plan.lettersUnpaid(), plan.overpayment.raw(), spendFirst ? -plan.markedStamps : 0,
            plan.stamps};
}

// The best merit over every assignment of stamps to every letter (any
// multiset within the stock and the cap, or none), letter by letter, with
// the stock left as the state.
class Exhaustive {
public:
    Exhaustive(const std::vector<BatchKind>& kinds, const std::vector<BatchLetter>& letters,
               const BatchOptions& options)
        : m_kinds(kinds), m_options(options) {
        for (const BatchLetter& l : letters)
            for (int i = 0; i < l.count; ++i)
                m_postages.push_back(l.postage.raw());
    }

    Merit best() {
        std::vector<std::int32_t> stock;
        for (const BatchKind& k : m_kinds)
            stock.push_back(k.onHand);
        return bestFrom(0, stock);
    }

private:
    Merit bestFrom(std::size_t letter, const std::vector<std::int32_t>& stock) {
        if (letter == m_postages.size())
            return {0, 0, 0, 0};
        const auto key = std::make_pair(letter, stock);
        if (auto at = m_memo.find(key); at != m_memo.end())
            return at->second;
        const Merit rest = bestFrom(letter + 1, stock);
        Merit best{std::get<0>(rest) + 1, std::get<1>(rest), std::get<2>(rest), std::get<3>(rest)};
        std::vector<std::int32_t> take(stock.size(), 0);
        // Every multiset of the stock, as an odometer over the kinds.
        while (true) {
            std::size_t k = 0;
            while (k < take.size() && take[k] == stock[k])
                take[k++] = 0;
            if (k == take.size())
                break;
            ++take[k];
            std::int64_t value = 0, count = 0, marked = 0;
            std::vector<std::int32_t> left = stock;
            for (std::size_t i = 0; i < take.size(); ++i) {
                value += m_kinds[i].value.raw() * take[i];
                count += take[i];
                if (m_kinds[i].spendFirst && m_options.spendFirst)
                    marked += take[i];
                left[i] -= take[i];
            }
            if (value < m_postages[letter] || (m_options.atMost > 0 && count > m_options.atMost))
                continue;
            const Merit after = bestFrom(letter + 1, left);
            const Merit with{std::get<0>(after), std::get<1>(after) + value - m_postages[letter],
                             std::get<2>(after) - marked, std::get<3>(after) + count};
            best = std::min(best, with);
        }
        m_memo.emplace(key, best);
        return best;
    }

    const std::vector<BatchKind>& m_kinds;
    BatchOptions m_options;
    std::vector<std::int64_t> m_postages;
    std::map<std::pair<std::size_t, std::vector<std::int32_t>>, Merit> m_memo;
};

} // namespace

class TestBatchPlan : public QObject {
    Q_OBJECT

private slots:
    void plans_data();
    void plans();
    void matchesExhaustiveSearch_data();
    void matchesExhaustiveSearch();
    void linesOfOnePostageShareThePlan();
    void smallValuesPayWhatLargeOnesCannot();
    void notProvenWhenCutShort_data();
    void notProvenWhenCutShort();
    void refusesInputOutsideItsRange_data();
    void refusesInputOutsideItsRange();
};

void TestBatchPlan::plans_data() {
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("atMost");
    QTest::addColumn<bool>("spendFirst");
    QTest::addColumn<qint64>("paid");
    QTest::addColumn<QString>("overpayment");
    QTest::addColumn<qint64>("stamps");
    QTest::addColumn<qint64>("marked");

    QTest::newRow("one kind pays exactly") << "0.50x10"
                                           << "1.00x3" << 0 << false << 3LL << "0" << 6LL << 0LL;
    QTest::newRow("exact with many stamps, no cap")
        << "0.33x9 1.00x2"
        << "0.99x2" << 0 << false << 2LL << "0" << 6LL << 0LL;
    QTest::newRow("the cap forces an overpayment")
        << "0.33x9 1.00x2"
        << "0.99x2" << 2 << false << 2LL << "0.02" << 2LL << 0LL;
    QTest::newRow("the cap leaves a letter unpaid")
        << "0.33x9 1.00x1"
        << "0.99x2" << 2 << false << 1LL << "0.01" << 1LL << 0LL;
    QTest::newRow("marks ignored without spend-first")
        << "1.00x4 0.50x4*"
        << "1.00x2" << 0 << false << 2LL << "0" << 2LL << 0LL;
    QTest::newRow("spend-first spends the marked")
        << "1.00x4 0.50x4*"
        << "1.00x2" << 0 << true << 2LL << "0" << 4LL << 4LL;
    QTest::newRow("spend-first spends what the stock holds")
        << "1.00x4 0.50x3*"
        << "1.00x2" << 0 << true << 2LL << "0" << 3LL << 2LL;
    QTest::newRow("spend-first never overpays to spend")
        << "1.00x2 0.30x10*"
        << "1.00x1" << 0 << true << 1LL << "0" << 1LL << 0LL;
    QTest::newRow("spend-first within the cap")
        << "1.00x4 0.25x8*"
        << "1.00x2" << 3 << true << 2LL << "0" << 2LL << 0LL;
    QTest::newRow("half cents") << "0.005x10 0.10x10"
                                << "0.105x2 0.205x1" << 0 << false << 3LL << "0" << 7LL << 0LL;
    // Letter by letter, the 0.60 is paid exactly with 0.50 and 0.10, and the
    // 0.80 then overpays by 0.20 with 0.70 and 0.30; together, 0.10.
    QTest::newRow("the batch together beats letter by letter")
        << "0.70x1 0.50x1 0.30x1 0.10x1"
        << "0.60x1 0.80x1" << 0 << false << 2LL << "0.1" << 3LL << 0LL;
    QTest::newRow("more letters paid before less overpayment")
        << "1.00x2"
        << "0.50x2" << 0 << false << 2LL << "1" << 2LL << 0LL;
    QTest::newRow("a stock short of letters pays as many as it can")
        << "1.00x3"
        << "1.00x2 1.00x2" << 0 << false << 3LL << "0" << 3LL << 0LL;
    QTest::newRow("a postage above the whole stock")
        << "0.10x2"
        << "1.00x1 0.20x1" << 0 << false << 1LL << "0" << 2LL << 0LL;
    QTest::newRow("no stock") << ""
                              << "1.00x5" << 0 << false << 0LL << "0" << 0LL << 0LL;
    QTest::newRow("a kind with none on hand") << "1.00x0 0.50x2"
                                              << "1.00x2" << 0 << false << 1LL << "0" << 2LL << 0LL;
    QTest::newRow("large stock and lines of 10,000")
        << "1.24x20000 0.01x30000"
        << "1.25x10000 1.24x10000" << 0 << false << 20000LL << "0" << 30000LL << 0LL;
    QTest::newRow("large stock, capped, marked")
        << "1.24x15000 0.62x30000* 0.01x30000"
        << "1.25x10000 1.24x10000" << 2 << true << 20000LL << "0" << 40000LL << 20000LL;
    // Countless patterns of thirty small values, yet provable: every letter at
    // its own fewest stamps, or the plan's stamps bounding those a better
    // plan could use so that they can all be offered.
    QString small;
    for (int cents = 1; cents <= 30; ++cents)
        small += QStringLiteral(" 0.%1x100").arg(cents, 2, 10, QLatin1Char('0'));
    QTest::newRow("countless patterns, each letter at its fewest")
        << small << "5.00x3" << 0 << false << 3LL << "0" << 51LL << 0LL;
    // One dollar stamp: the other letters need five stamps each, which only
    // the relaxation over every exact pattern (priced, not listed) proves.
    QTest::newRow("countless patterns, proven by the relaxation")
        << QStringLiteral("1.00x1") + small << "1.24x3" << 0 << false << 3LL << "0" << 12LL << 0LL;
    QTest::newRow("countless patterns, bounded by the plan")
        << QStringLiteral("1.00x2") + small << "1.00x3" << 0 << false << 3LL << "0" << 6LL << 0LL;
}

void TestBatchPlan::plans() {
    QFETCH(QString, kinds);
    QFETCH(QString, letters);
    QFETCH(int, atMost);
    QFETCH(bool, spendFirst);
    const auto k = kindsOf(kinds);
    const auto l = lettersOf(letters);
    BatchOptions options;
    options.atMost = atMost;
    options.spendFirst = spendFirst;
    const BatchPlan plan = chooser::planBatch(k, l, options);
    checkPlan(k, l, options, plan);
    QVERIFY(plan.proven);
    QTEST(qint64(plan.lettersPaid), "paid");
    QTEST(plan.overpayment.toString(), "overpayment");
    QTEST(qint64(plan.stamps), "stamps");
    QTEST(qint64(plan.markedStamps), "marked");
}

void TestBatchPlan::matchesExhaustiveSearch_data() {
    QTest::addColumn<int>("atMost");
    QTest::addColumn<bool>("spendFirst");
    QTest::addColumn<bool>("halfCents");
    QTest::newRow("plain") << 0 << false << false;
    QTest::newRow("cap 2") << 2 << false << false;
    QTest::newRow("cap 3, half cents") << 3 << false << true;
    QTest::newRow("marks") << 0 << true << false;
    QTest::newRow("marks, cap 2") << 2 << true << false;
    QTest::newRow("marks, cap 3, half cents") << 3 << true << true;
}

// Random small stocks and batches (seeded, so a failure repeats): the plan's
// merit is the exhaustive search's, and proven.
void TestBatchPlan::matchesExhaustiveSearch() {
    QFETCH(int, atMost);
    QFETCH(bool, spendFirst);
    QFETCH(bool, halfCents);
    const std::int64_t values[] = {10000, 20000, 30000, 50000, 70000, 100000, 120000};
    BatchOptions options;
    options.atMost = atMost;
    options.spendFirst = spendFirst;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        QRandomGenerator random(seed * 7919 + quint32(atMost) * 31 + (spendFirst ? 17 : 0));
        std::vector<BatchKind> kinds;
        const int kindCount = random.bounded(2, 5);
        for (int i = 0; i < kindCount; ++i) {
            std::int64_t value = values[random.bounded(7)] / 100 * std::int64_t(i + 1);
            if (halfCents && random.bounded(3) == 0)
                value += 50;
            kinds.push_back(
                {i + 1, Currency::fromRaw(value), random.bounded(0, 4), random.bounded(2) == 0});
        }
        std::vector<BatchLetter> letters;
        const int lineCount = random.bounded(1, 4);
        int total = 0;
        for (int i = 0; i < lineCount && total < 5; ++i) {
            const int count = random.bounded(1, std::min(3, 6 - total));
            total += count;
            std::int64_t postage = 50 * random.bounded(2, 60) * (halfCents ? 1 : 2);
            letters.push_back({Currency::fromRaw(postage), count, QString()});
        }
        const BatchPlan plan = chooser::planBatch(kinds, letters, options);
        checkPlan(kinds, letters, options, plan);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("seed %1").arg(seed)));
        QVERIFY2(plan.proven, qPrintable(QStringLiteral("seed %1").arg(seed)));
        const Merit expected = Exhaustive(kinds, letters, options).best();
        QVERIFY2(meritOf(plan, spendFirst) == expected,
                 qPrintable(QStringLiteral("seed %1: unpaid %2 over %3 marked %4 stamps %5, "
                                           "the best is %6 %7 %8 %9")
                                .arg(seed)
                                .arg(plan.lettersUnpaid())
                                .arg(plan.overpayment.raw())
                                .arg(plan.markedStamps)
                                .arg(plan.stamps)
                                .arg(std::get<0>(expected))
                                .arg(std::get<1>(expected))
                                .arg(-std::get<2>(expected))
                                .arg(std::get<3>(expected))));
    }
}

// Lines of one postage are one pool: the plan fills them in order and leaves
// the last unpaid, and each keeps its own count.
void TestBatchPlan::linesOfOnePostageShareThePlan() {
    const auto kinds = kindsOf(QStringLiteral("1.00x3 0.50x3"));
    const auto letters = lettersOf(QStringLiteral("1.00x2 2.00x1 1.00x3"));
    const BatchPlan plan = chooser::planBatch(kinds, letters);
    checkPlan(kinds, letters, {}, plan);
    QVERIFY(plan.proven);
    // 4.50 on hand pays at most four letters, all of 1.00: the two of the first
    // line and the first two of the third.
    QCOMPARE(plan.lettersPaid, 4);
    QCOMPARE(plan.overpayment, Currency());
    QCOMPARE(plan.stamps, 5);
    const std::vector<std::pair<int, std::int32_t>> unpaid{{1, 1}, {2, 1}};
    QCOMPARE(plan.unpaid, unpaid);
    std::map<int, std::int32_t> paidOfLine;
    for (const BatchPlan::Paid& p : plan.paid)
        paidOfLine[p.letter] += p.copies;
    QCOMPARE(paidOfLine, (std::map<int, std::int32_t>{{0, 2}, {2, 2}}));
}

// Thirty small values, three of each: more ways to pay 1.24 than the planner
// offers, and the large values run out after a few letters; the rest are
// paid with many small stamps.
void TestBatchPlan::smallValuesPayWhatLargeOnesCannot() {
    QString small;
    for (int cents = 1; cents <= 30; ++cents)
        small += QStringLiteral(" 0.%1x3").arg(cents, 2, 10, QLatin1Char('0'));
    const auto kinds = kindsOf(small);
    const auto letters = lettersOf(QStringLiteral("1.24x7"));
    const BatchPlan plan = chooser::planBatch(kinds, letters);
    checkPlan(kinds, letters, {}, plan);
    QCOMPARE(plan.lettersPaid, 7);
    QCOMPARE(plan.overpayment, Currency());
}

void TestBatchPlan::notProvenWhenCutShort_data() {
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("allPaid");
    // Without time the plan is the first one found, postage after postage:
    // the 0.60 takes 0.50 and 0.10, and the 0.80 overpays.
    QTest::newRow("no time") << "0.70x1 0.50x1 0.30x1 0.10x1"
                             << "0.60x1 0.80x1" << 0.0 << true;
    // A postage of half a cent from whole cents: every letter overpays, so no
    // bound holds, and the patterns of thirty small values are more than the
    // planner offers the program.
    QString small;
    for (int cents = 1; cents <= 30; ++cents)
        small += QStringLiteral(" 0.%1x100").arg(cents, 2, 10, QLatin1Char('0'));
    QTest::newRow("more patterns than the budget") << small << "5.005x3" << 60.0 << true;
}

void TestBatchPlan::notProvenWhenCutShort() {
    QFETCH(QString, kinds);
    QFETCH(QString, letters);
    QFETCH(double, seconds);
    QFETCH(bool, allPaid);
    const auto k = kindsOf(kinds);
    const auto l = lettersOf(letters);
    BatchOptions options;
    options.secondsLimit = seconds;
    const BatchPlan plan = chooser::planBatch(k, l, options);
    checkPlan(k, l, options, plan);
    QVERIFY(!plan.proven);
    if (allPaid)
        QCOMPARE(plan.lettersUnpaid(), 0);
}

void TestBatchPlan::refusesInputOutsideItsRange_data() {
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("atMost");
    QTest::newRow("a count of 0") << "1.00x1"
                                  << "1.00x0" << 0;
    QTest::newRow("a count over 10,000") << "1.00x1"
                                         << "1.00x10001" << 0;
    QTest::newRow("a postage of 0") << "1.00x1"
                                    << "0x1" << 0;
    QTest::newRow("a kind of value 0") << "0x1"
                                       << "1.00x1" << 0;
    QTest::newRow("a negative stock") << "1.00x-1"
                                      << "1.00x1" << 0;
    QTest::newRow("a negative cap") << "1.00x1"
                                    << "1.00x1" << -1;
}

void TestBatchPlan::refusesInputOutsideItsRange() {
    QFETCH(QString, kinds);
    QFETCH(QString, letters);
    QFETCH(int, atMost);
    BatchOptions options;
    options.atMost = atMost;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             chooser::planBatch(kindsOf(kinds), lettersOf(letters), options));
}

QTEST_GUILESS_MAIN(TestBatchPlan)
#include "tst_batch_plan.moc"
