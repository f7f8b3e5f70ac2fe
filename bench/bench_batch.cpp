// ombrix-bench-batch: batches of letters planned together from the stock
// (chooser_batch, GLPK) against paying them one by one, in memory.
//
// Random stocks of 10, 30 and 60 kinds (whole cents, and with half cents) and
// batches of 10, 40 and 100 letters at today's shipped Canadian rates, from a
// fixed seed, with a cap of 6 and with none: the time to the plan (each
// batch's fastest of --runs), whether it was proven, the stamps, the
// overpayment and the unpaid letters of the plan and of paying one letter
// after another, each letter's own best (least overpayment, then fewest
// stamps) from what the letters before it left. Then a hoard of small values
// and 40 letters, with a cap of 6, with and without spending the stamps of
// 12 cents or less first.
#include "workloads.h"

#include "batch_plan.h"
#include "postage_rates.h"
#include "rate_store.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

namespace {

using chooser::BatchKind;
using chooser::BatchLetter;
using chooser::BatchOptions;
using chooser::BatchPlan;
using platform::Currency;
using namespace chooser::rates;

struct Mailing {
    QString what;
    Letter letter;
};

// The letters a household mails, most often first: the random batches draw
// from the first ones more often.
QList<Mailing> mailings(QDate day) {
    auto letter = [&](const char* to, int grams, Item item = Item::Letter) {
        Letter l;
        l.to = QString::fromLatin1(to);
        l.weight = Weight::grams(grams);
        l.item = item;
        l.on = day;
        return l;
    };
    return {
        {QStringLiteral("domestic 30 g"), letter("Canada", 30)},
        {QStringLiteral("domestic 30 g"), letter("Canada", 20)},
        {QStringLiteral("domestic 50 g"), letter("Canada", 45)},
        {QStringLiteral("USA 30 g"), letter("USA", 25)},
        {QStringLiteral("domestic oversize 100 g"), letter("Canada", 90, Item::Oversize)},
        {QStringLiteral("international 30 g"), letter("France", 20)},
        {QStringLiteral("USA 50 g"), letter("USA", 40)},
        {QStringLiteral("domestic oversize 200 g"), letter("Canada", 180, Item::Oversize)},
        {QStringLiteral("international 50 g"), letter("France", 45)},
    };
}

Currency postageOf(const RateTable& table, const Letter& letter) {
    const Postage p = table.postage(letter);
    if (!p.ok()) {
        std::fprintf(stderr, "no rate: %s\n", qPrintable(p.error));
        std::exit(1);
    }
    return p.price;
}

// `count` letters in lines of one postage.
std::vector<BatchLetter> batchOf(const RateTable& table, QDate day, int count,
                                 bench::SeededRandom& random) {
    const QList<Mailing> kinds = mailings(day);
    std::vector<int> counts(std::size_t(kinds.size()), 0);
    for (int i = 0; i < count; ++i) {
        // Half of the letters the first two kinds, the rest spread.
        const auto pick =
            random.between(0, 1) == 0 ? random.between(0, 1) : random.between(0, kinds.size() - 1);
        ++counts[std::size_t(pick)];
    }
    std::vector<BatchLetter> letters;
    for (qsizetype k = 0; k < kinds.size(); ++k)
        if (counts[std::size_t(k)] > 0)
            letters.push_back(
                {postageOf(table, kinds[k].letter), counts[std::size_t(k)], kinds[k].what});
    return letters;
}

// Distinct values up to 2 dollars, more of them small, each 4 to 40 on hand;
// with half cents, a third of them end in half a cent.
std::vector<BatchKind> stockOf(int kinds, bool halfCents, bench::SeededRandom& random) {
    std::set<std::int64_t> values;
    while (int(values.size()) < kinds) {
        std::int64_t cents =
            random.between(0, 2) == 0 ? random.between(1, 200) : random.between(1, 60);
        std::int64_t raw = cents * 100;
        if (halfCents && random.between(0, 2) == 0)
            raw -= 50;
        values.insert(raw);
    }
    std::vector<BatchKind> out;
    for (std::int64_t raw : values)
        out.push_back({std::int64_t(out.size()) + 1, Currency::fromRaw(raw),
                       std::int32_t(random.between(4, 40)), false});
    return out;
}

struct Measure {
    BatchPlan plan;
    double seconds = 0;
};

Measure timedPlan(const std::vector<BatchKind>& kinds, const std::vector<BatchLetter>& letters,
                  const BatchOptions& options, int runs) {
    Measure m;
    m.seconds = 1e9;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        m.plan = chooser::planBatch(kinds, letters, options);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        m.seconds = std::min(m.seconds, took.count());
        if (m.seconds > 2)
            break; // one slow run says enough
    }
    return m;
}

// Letter after letter, each its own best from the stock the ones before left.
BatchPlan oneByOne(std::vector<BatchKind> kinds, const std::vector<BatchLetter>& letters,
                   const BatchOptions& options) {
    BatchPlan total;
    for (std::size_t i = 0; i < letters.size(); ++i)
        for (std::int32_t c = 0; c < letters[i].count; ++c) {
            const BatchPlan one = chooser::planBatch(kinds, {{letters[i].postage, 1, {}}}, options);
            for (const auto& p : one.paid)
                for (const auto& [kind, n] : p.pattern.stamps)
                    kinds[std::size_t(kind)].onHand -= n;
            total.lettersPaid += one.lettersPaid;
            total.stamps += one.stamps;
            total.markedStamps += one.markedStamps;
            total.overpayment = Currency::fromRaw(total.overpayment.raw() + one.overpayment.raw());
            if (one.lettersPaid == 0)
                total.unpaid.emplace_back(int(i), 1);
        }
    return total;
}

QString money(Currency c) {
    return c.toString(2);
}

std::size_t postageCount(const std::vector<BatchLetter>& letters) {
    std::set<Currency> postages;
    for (const BatchLetter& l : letters)
        postages.insert(l.postage);
    return postages.size();
}

int letterCount(const std::vector<BatchLetter>& letters) {
    int n = 0;
    for (const BatchLetter& l : letters)
        n += l.count;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 3;
    double seconds = 20;
    QString only;
    QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QStringLiteral("--seconds") && i + 1 < args.size())
            seconds = args[++i].toDouble();
        else if (args[i] == QStringLiteral("--only") && i + 1 < args.size())
            only = args[++i];
        else {
            std::fprintf(stderr,
                         "usage: ombrix-bench-batch [--runs N] [--seconds S] [--only TEXT]\n");
            return 2;
        }
    }

    const RateTable table(readCsv(chooser::shippedRatesCsv()).rows);
    const QDate day = QDate::currentDate();
    std::printf("Canadian rates in force on %s (shipped), time limit %g s a plan, fastest of %d "
                "runs\n\n",
                qPrintable(day.toString(Qt::ISODate)), seconds, runs);
    std::printf("| stock | letters | cap | time to plan | proven | stamps: batch / one by one "
                "| overpayment: batch / one by one | unpaid: batch / one by one | postages "
                "|\n|---|---|---|---|---|---|---|---|---|\n");
    for (const bool half : {false, true})
        for (const int kindCount : {10, 30, 60})
            for (const int count : {10, 40, 100})
                for (const int cap : {6, 0}) {
                    const QString row =
                        QStringLiteral("%1 kinds%2 | %3 letters | cap %4")
                            .arg(kindCount)
                            .arg(half ? QStringLiteral(", half cents") : QString())
                            .arg(count)
                            .arg(cap ? QString::number(cap) : QStringLiteral("none"));
                    if (!only.isEmpty() && !row.contains(only))
                        continue;
                    bench::SeededRandom random(bench::kFixtureSeed +
                                               std::uint64_t(kindCount) * 1000 +
                                               std::uint64_t(count) * 10 + (half ? 1 : 0));
                    const auto kinds = stockOf(kindCount, half, random);
                    const auto letters = batchOf(table, day, count, random);
                    BatchOptions options;
                    options.atMost = cap;
                    options.secondsLimit = seconds;
                    const Measure m = timedPlan(kinds, letters, options, runs);
                    const BatchPlan one = oneByOne(kinds, letters, options);
                    std::printf("| %d kinds%s | %d | %s | %.3f s | %s | %lld / %lld | %s / %s | "
                                "%lld / %lld | %zu |\n",
                                kindCount, half ? ", half cents" : "", letterCount(letters),
                                cap ? qPrintable(QString::number(cap)) : "none", m.seconds,
                                m.plan.proven ? "yes" : "no", (long long)m.plan.stamps,
                                (long long)one.stamps, qPrintable(money(m.plan.overpayment)),
                                qPrintable(money(one.overpayment)),
                                (long long)m.plan.lettersUnpaid(), (long long)one.lettersUnpaid(),
                                postageCount(letters));
                    std::fflush(stdout);
                }

    // The hoard: 18 kinds under a dollar, 147 stamps of 12 cents or less,
    // and P stamps valued at today's rate.
    const Currency p = table.stampValue(RateStamp::CanadaPermanent, day).value;
    const std::vector<std::pair<const char*, int>> hoardRows = {
        {"0.01", 30}, {"0.02", 20}, {"0.05", 25}, {"0.06", 12}, {"0.08", 15}, {"0.10", 25},
        {"0.12", 20}, {"0.17", 8},  {"0.25", 10}, {"0.30", 6},  {"0.37", 5},  {"0.45", 6},
        {"0.50", 8},  {"0.52", 4},  {"0.60", 5},  {"0.85", 4},  {"0.92", 6},  {"0.99", 4}};
    std::vector<BatchKind> hoard;
    int small = 0;
    for (const auto& [value, onHand] : hoardRows) {
        const Currency v = Currency::parse(QString::fromLatin1(value));
        const bool marked = v <= Currency::parse(u"0.12");
        if (marked)
            small += onHand;
        hoard.push_back({std::int64_t(hoard.size()) + 1, v, onHand, marked});
    }
    hoard.push_back({std::int64_t(hoard.size()) + 1, p, 20, false});
    const QList<Mailing> kinds = mailings(day);
    const std::vector<BatchLetter> forty = {{postageOf(table, kinds[0].letter), 24, kinds[0].what},
                                            {postageOf(table, kinds[2].letter), 6, kinds[2].what},
                                            {postageOf(table, kinds[3].letter), 5, kinds[3].what},
                                            {postageOf(table, kinds[4].letter), 3, kinds[4].what},
                                            {postageOf(table, kinds[5].letter), 2, kinds[5].what}};
    std::printf("\nThe hoard: %zu kinds (%d stamps of 12 cents or less, marked; P at %s), "
                "40 letters:",
                hoard.size(), small, qPrintable(money(p)));
    for (const BatchLetter& l : forty)
        std::printf(" %d x %s (%s)", l.count, qPrintable(money(l.postage)), qPrintable(l.note));
    std::printf("\n\n| cap 6 | time to plan | proven | stamps: batch / one by one | marked "
                "stamps: batch / one by one | overpayment: batch / one by one | unpaid |\n"
                "|---|---|---|---|---|---|---|\n");
    for (const bool spendFirst : {false, true}) {
        BatchOptions options;
        options.atMost = 6;
        options.spendFirst = spendFirst;
        options.secondsLimit = seconds;
        const Measure m = timedPlan(hoard, forty, options, runs);
        const BatchPlan one = oneByOne(hoard, forty, options);
        std::printf("| %s | %.3f s | %s | %lld / %lld | %lld / %lld | %s / %s | %lld / %lld |\n",
                    spendFirst ? "spend first" : "plain", m.seconds, m.plan.proven ? "yes" : "no",
                    (long long)m.plan.stamps, (long long)one.stamps, (long long)m.plan.markedStamps,
                    (long long)one.markedStamps, qPrintable(money(m.plan.overpayment)),
                    qPrintable(money(one.overpayment)), (long long)m.plan.lettersUnpaid(),
                    (long long)one.lettersUnpaid());
    }
    return 0;
}
