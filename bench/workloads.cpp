// The benchmark workloads and their fixtures.
#include "workloads.h"

#include "error.h"
#include "inventory.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace bench {

using platform::Currency;
using platform::Error;

double Workload::postage() const {
    bool ok = false;
    const double value = amount.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("workload %1: '%2' is not an amount").arg(name, amount));
    return value;
}

std::uint64_t SeededRandom::next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::int64_t SeededRandom::between(std::int64_t lo, std::int64_t hi) {
    const auto span = std::uint64_t(hi - lo) + 1;
    return lo + std::int64_t(next() % span);
}

namespace {

QString csvCell(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The cells of a CSV row by header name; a missing column reads as empty.
struct HeaderMap {
    QStringList names;
    QString cell(const chooser::inventory::CsvRow& row, const QString& name) const {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i < row.cells.size() ? row.cells[i].text : QString();
        return QString();
    }
    bool has(const QString& name) const { return names.contains(name, Qt::CaseInsensitive); }
};

HeaderMap headerOf(const QList<chooser::inventory::CsvRow>& rows) {
    if (rows.isEmpty())
        throw Error(QStringLiteral("line 1: the file has no header row"));
    HeaderMap map;
    for (const auto& cell : rows[0].cells)
        map.names << cell.text.trimmed();
    return map;
}

bool readBool(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == u"true" || t == u"1" || t == u"yes";
}

} // namespace

QString toCsv(const QList<StampRow>& rows) {
    QString out = QStringLiteral("Country,Deductible,Denomination,OnHand,TheComment\n");
    for (const StampRow& r : rows) {
        out += csvCell(r.country) + u',' +
               (r.deductible ? QStringLiteral("true") : QStringLiteral("false")) + u',' +
               (r.denomination ? r.denomination->toFixed4() : QString()) + u',' +
               (r.onHand ? QString::number(*r.onHand) : QString()) + u',' + csvCell(r.comment) +
               u'\n';
    }
    return out;
}

QList<StampRow> fromCsv(const QString& csv) {
    const auto rows = chooser::inventory::parseCsv(csv);
    const HeaderMap header = headerOf(rows);
    QList<StampRow> out;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        StampRow r;
        r.country = header.cell(row, QStringLiteral("Country"));
        r.deductible = readBool(header.cell(row, QStringLiteral("Deductible")));
        const QString denomination = header.cell(row, QStringLiteral("Denomination"));
        if (!denomination.isEmpty())
            r.denomination = Currency::parse(denomination);
        const QString onHand = header.cell(row, QStringLiteral("OnHand"));
        if (!onHand.isEmpty()) {
            bool ok = false;
            r.onHand = onHand.toInt(&ok);
            if (!ok)
                throw Error(QStringLiteral("line %1: OnHand '%2' is not a whole number")
                                .arg(row.line)
                                .arg(onHand));
        }
        r.comment = header.cell(row, QStringLiteral("TheComment"));
        out << r;
    }
    return out;
}

QString manifestCsv(const QList<Workload>& workloads) {
    QString out = QStringLiteral("Name,Fixture,Country,Deductible,Amount,StatementBudget,Note\n");
    for (const Workload& w : workloads)
        out += csvCell(w.name) + u',' + csvCell(w.fixture) + u',' + csvCell(w.country) + u',' +
               (w.deductible ? QStringLiteral("true") : QStringLiteral("false")) + u',' + w.amount +
               u',' + QString::number(w.statementBudget) + u',' + csvCell(w.note) + u'\n';
    return out;
}

QList<Workload> manifestFromCsv(const QString& csv) {
    const auto rows = chooser::inventory::parseCsv(csv);
    const HeaderMap header = headerOf(rows);
    QList<Workload> out;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        Workload w;
        w.name = header.cell(row, QStringLiteral("Name"));
        w.fixture = header.cell(row, QStringLiteral("Fixture"));
        w.country = header.cell(row, QStringLiteral("Country"));
        w.deductible = readBool(header.cell(row, QStringLiteral("Deductible")));
        w.amount = header.cell(row, QStringLiteral("Amount"));
        w.statementBudget = header.cell(row, QStringLiteral("StatementBudget")).toULongLong();
        w.note = header.cell(row, QStringLiteral("Note"));
        if (w.name.isEmpty() || w.fixture.isEmpty())
            throw Error(QStringLiteral("manifest line %1: a workload needs a name and a fixture")
                            .arg(row.line));
        out << w;
    }
    return out;
}

QString readTextFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

void writeTextFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

QList<StampRow> otherClassRows(const QString& country, bool deductible, int count) {
    struct Class {
        QString country;
        bool deductible;
    };
    QList<Class> classes;
    for (const QString& c : {QStringLiteral("Canada"), QStringLiteral("USA")})
        for (bool d : {false, true})
            if (!(c == country && d == deductible))
                classes << Class{c, d};
    SeededRandom random(kFixtureSeed ^ 0x5EED0F0DDULL);
    QList<QSet<std::int64_t>> used(classes.size());
    QList<StampRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto k = qsizetype(i % classes.size());
        std::int64_t raw;
        do {
            // 0.0100 to 99.9999, four decimals: plenty of distinct values per class.
            raw = random.between(100, 999999);
        } while (used[k].contains(raw));
        used[k].insert(raw);
        StampRow r;
        r.country = classes[k].country;
        r.deductible = classes[k].deductible;
        r.denomination = Currency::fromRaw(raw);
        r.onHand = int(random.between(0, 50));
        rows << r;
    }
    return rows;
}

} // namespace bench
