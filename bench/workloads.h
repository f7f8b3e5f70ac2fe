// The benchmark workloads: stock fixtures, the request each one makes, the
// seeded generator the fixtures come from, and the rows of other classes that
// the table-size measurement adds.
#pragma once

#include "currency.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace bench {

// One row of the inventory as a fixture holds it.
struct StampRow {
    QString country;
    bool deductible = false;
    std::optional<platform::Currency> denomination; // nullopt: a null in the table
    std::optional<std::int32_t> onHand;
    QString comment;
};

// A request against a fixture: the class searched and the amount needed.
struct Workload {
    QString name;
    QString fixture; // file name in the fixtures folder
    QString country = QStringLiteral("Canada");
    bool deductible = false;
    QString amount; // dollars, as typed in the amount field ("5.00")
    // Stop before the first statement of a level once this many have run
    // (0: run to the end). For a search too big to finish in any time.
    std::uint64_t statementBudget = 0;
    QString note;
    // The household's choice: at most this many stamps (0: any), and the
    // order of merit with the marked kinds spent first.
    int atMost = 0;
    bool spendFirst = false;

    double postage() const;
};

// Deterministic numbers from a fixed seed (SplitMix64), the same on every
// machine and compiler, unlike the standard distributions.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // A whole number from lo to hi, both included.
    std::int64_t between(std::int64_t lo, std::int64_t hi);

private:
    std::uint64_t m_state;
};

constexpr std::uint64_t kFixtureSeed = 20240611;

// The fixtures' CSV text (header Country,Deductible,Denomination,OnHand,TheComment).
QString toCsv(const QList<StampRow>& rows);
// Reads fixture CSV with the inventory's own parser. Throws platform::Error.
QList<StampRow> fromCsv(const QString& csv);

// The manifest: one line per workload, in the order they are run.
QString manifestCsv(const QList<Workload>& workloads);
QList<Workload> manifestFromCsv(const QString& csv);

QString readTextFile(const QString& path); // throws platform::Error
void writeTextFile(const QString& path, const QString& text);

// `count` rows of classes other than (country, deductible), with distinct
// denominations within each class, from the fixed seed.
QList<StampRow> otherClassRows(const QString& country, bool deductible, int count);

} // namespace bench
