// The stocks the sweeps run over.
#include "sweep_stocks.h"

#include "currency.h"

#include <algorithm>
#include <set>
#include <utility>

namespace bench {

namespace {

StampRow kindOf(std::int64_t tenThousandths, std::int32_t onHand) {
    StampRow r;
    r.country = QStringLiteral("Canada");
    r.deductible = false;
    r.denomination = platform::Currency::fromRaw(tenThousandths);
    r.onHand = onHand;
    return r;
}

QList<StampRow> rowsOf(const QList<std::pair<std::int64_t, std::int32_t>>& kinds) {
    QList<StampRow> rows;
    for (const auto& [cents, onHand] : kinds)
        rows << kindOf(cents * 100, onHand);
    return rows;
}

// Kinds from `first` to `last` cents, `step` apart, `onHand` of each.
QList<StampRow> rangeOf(int first, int last, int step, std::int32_t onHand) {
    QList<StampRow> rows;
    for (int c = first; c <= last; c += step)
        rows << kindOf(std::int64_t(c) * 100, onHand);
    return rows;
}

// 1.00, 1.05, 1.10, ... with 5 of each: nearly equal kinds, and no exact
// payment for an amount that ends in 1 cent.
Stock family(int kinds, QStringList before) {
    QList<std::pair<std::int64_t, std::int32_t>> k;
    for (int i = 0; i < kinds; ++i)
        k.append({100 + 5 * i, 5});
    return {QStringLiteral("%1 kinds 1.00, 1.05, ..., 5 of each").arg(kinds),
            rowsOf(k),
            std::move(before),
            1,
            {}};
}

// `kinds` distinct denominations drawn from `unit`, 2 x `unit`, ... up to
// `most` (in ten-thousandths), 1 to 5 on hand of each.
Stock randomKinds(const QString& name, int kinds, std::int64_t unit, std::int64_t most,
                  std::uint64_t seed, QList<int> alsoAt) {
    bench::SeededRandom random(seed);
    std::set<std::int64_t> picked;
    while (picked.size() < std::size_t(kinds))
        picked.insert(unit * random.between(1, most / unit));
    QList<StampRow> rows;
    for (std::int64_t d : picked)
        rows << kindOf(d, std::int32_t(random.between(1, 5)));
    return {name, rows, {}, 53, std::move(alsoAt)};
}

} // namespace

QList<Stock> stocks() {
    QList<Stock> out;
    const QList<StampRow> household = rowsOf(
        {{1, 50}, {2, 50}, {5, 30}, {10, 30}, {25, 20}, {50, 10}, {92, 20}, {130, 5}, {271, 5}});
    out << Stock{
        QStringLiteral("household (9 kinds)"), household, {QStringLiteral("49.64")}, 1, {}};
    out << family(10, {QStringLiteral("30.61")});
    out << family(16, {QStringLiteral("57.51")});
    out << family(40, {QStringLiteral("57.51")});
    // 20 kinds of 5 each, spread from 0.01 to 4.99.
    bench::SeededRandom random(bench::kFixtureSeed);
    std::set<std::int64_t> cents{1, 499};
    while (cents.size() < 20)
        cents.insert(random.between(2, 498));
    QList<std::pair<std::int64_t, std::int32_t>> k;
    for (std::int64_t c : cents)
        k.append({c, 5});
    out << Stock{QStringLiteral("20 kinds of 5, spread 0.01 to 4.99"),
                 rowsOf(k),
                 {QStringLiteral("65.00")},
                 1,
                 {}};
    // Stocks a household keeps that the bound once left to what the stock
    // can reach: stamps worth a fraction of a cent, one kind dearer than any
    // postage, a collection of hundreds of kinds.
    out << Stock{QStringLiteral("household + 0.125 x 5"),
                 household + QList<StampRow>{kindOf(1250, 5)},
                 {QStringLiteral("3.53"), QStringLiteral("49.99")},
                 1,
                 {353, 4999}};
    out << Stock{QStringLiteral("household + 0.005 x 10"),
                 household + QList<StampRow>{kindOf(50, 10)},
                 {QStringLiteral("49.93")},
                 1,
                 {4993}};
    out << Stock{QStringLiteral("household + 600.00 x 1"),
                 household + QList<StampRow>{kindOf(6000000, 1)},
                 {QStringLiteral("55.35")},
                 1,
                 {5535}};
    out << Stock{QStringLiteral("250 kinds 0.02, 0.04, ..., 5.00, 10 of each"),
                 rangeOf(2, 500, 2, 10),
                 {QStringLiteral("80.01")},
                 7,
                 {8001}};
    out << Stock{QStringLiteral("500 kinds 0.01, 0.02, ..., 5.00, 10 of each"),
                 rangeOf(1, 500, 1, 10),
                 {QStringLiteral("37.03")},
                 7,
                 {3703}};
    // Stocks of a collector: up to 2,000 kinds drawn at random (seeded), in
    // whole cents, half cents and ten-thousandths of a dollar.
    out << randomKinds(QStringLiteral("1,000 random kinds in whole cents to 20.00 (seeded)"), 1000,
                       100, 200000, bench::kFixtureSeed, {9999, 5000});
    out << randomKinds(QStringLiteral("2,000 random kinds in whole cents to 20.00 (seeded)"), 2000,
                       100, 200000, bench::kFixtureSeed, {9999, 5000});
    out << randomKinds(QStringLiteral("1,000 random kinds in half cents to 10.00 (seeded)"), 1000,
                       50, 100000, bench::kFixtureSeed, {9999, 5000});
    out << randomKinds(QStringLiteral("2,000 random kinds in half cents to 10.00 (seeded)"), 2000,
                       50, 100000, bench::kFixtureSeed, {9999, 5000});
    out << randomKinds(QStringLiteral("1,000 random kinds in ten-thousandths to 10.00 (seeded)"),
                       1000, 1, 100000, bench::kFixtureSeed, {9985, 5000});
    out << randomKinds(QStringLiteral("2,000 random kinds in ten-thousandths to 10.00 (seeded)"),
                       2000, 1, 100000, bench::kFixtureSeed, {9999, 9985, 5000});
    // 0.001, 0.002, ..., 3.000, one of each.
    QList<StampRow> thousandths;
    for (std::int64_t d = 10; d <= 30000; d += 10)
        thousandths << kindOf(d, 1);
    out << Stock{QStringLiteral("3,000 kinds 0.001, 0.002, ..., 3.000, one of each"),
                 thousandths,
                 {},
                 997,
                 {9999}};
    return out;
}

QList<int> sweepAmounts(const Stock& stock, int step) {
    const int stockStep = std::max(step, stock.step);
    QList<int> amounts;
    for (int c = 1; c <= 10000; c += stockStep)
        amounts << c;
    for (int c : stock.alsoAt)
        if (!amounts.contains(c))
            amounts << c;
    return amounts;
}

} // namespace bench
