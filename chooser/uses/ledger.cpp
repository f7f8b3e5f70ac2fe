// The ledger of uses: notes, face value, the history as CSV and the yearly report.
#include "ledger.h"

#include "error.h"
#include "format.h"
#include "outside_text.h"
#include "query.h"
#include "spent_first.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace chooser {

using platform::Connection;
using platform::Currency;
using platform::Query;

namespace {

const QString kNotes = QStringLiteral("stampusenotes");

QString dollars(Currency value) {
    return platform::RegionalDollars(value.toString(2));
}

QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvLine(const QStringList& fields) {
    QStringList cells;
    for (const QString& field : fields)
        cells << csvField(field);
    return cells.join(u',') + QStringLiteral("\r\n");
}

void add(MonthTotal& total, const StampUse& use) {
    ++total.uses;
    total.amount = Currency::fromRaw(total.amount.raw() + use.Amount.raw());
    total.faceValue = Currency::fromRaw(total.faceValue.raw() + faceValue(use).raw());
}

// One kind's part of a use, `count` x `value`, split where rate stamps gave
// some of it: the fixed stamps first, as the use takes them, then each rate
// stamp by its name.
QStringList namedParts(std::int32_t count, Currency denomination, const QString& value,
                       const std::vector<KindTaken>& rateStamps) {
    std::vector<std::pair<QString, std::int64_t>> named;
    std::int64_t fromRateStamps = 0;
    for (const KindTaken& t : rateStamps) {
        if (t.Name.isNull() || t.Denomination != denomination)
            continue;
        fromRateStamps += t.Taken;
        const auto same = std::find_if(named.begin(), named.end(),
                                       [&](const auto& n) { return n.first == t.Name; });
        if (same == named.end())
            named.emplace_back(t.Name, t.Taken);
        else
            same->second += t.Taken;
    }
    QStringList parts;
    if (count - fromRateStamps > 0 || named.empty())
        parts << QStringLiteral("%1 x %2").arg(count - fromRateStamps).arg(value);
    for (const auto& [name, taken] : named)
        parts << QStringLiteral("%1 x %2 (%3)").arg(taken).arg(name, value);
    return parts;
}

} // namespace

bool hasUseNotes(Connection& connection) {
    return connection.tableExists(kNotes);
}

void recordUseNote(Connection& connection, std::int64_t id, const QString& note) {
    if (note.trimmed().isEmpty())
        return;
    Query q(QStringLiteral("qRecordUseNote"), &connection,
            {QStringLiteral("insert into StampUseNotes (UseID, Note)"),
             QStringLiteral("values (:UseID, :Note)")});
    q.ParamByName(QStringLiteral("UseID")).setAsLargeInt(id);
    q.ParamByName(QStringLiteral("Note")).setAsString(note.trimmed());
    q.ExecSQL();
}

QStringList earlierNotes(Connection& connection) {
    QStringList notes;
    if (!hasUseNotes(connection))
        return notes;
    // The latest uses' by the table's index on UseID, however long the books.
    Query q(QStringLiteral("qGetLatestNotes"), &connection,
            {QStringLiteral("select Note from StampUseNotes"),
             QStringLiteral("order by UseID desc"), QStringLiteral("limit 1000")});
    q.Open();
    for (; !q.Eof(); q.Next())
        if (const QString note = q.FieldByName(QStringLiteral("Note")).AsString();
            !notes.contains(note))
            notes << note;
    q.Close();
    return notes;
}

Currency faceValue(const StampUse& use) {
    std::int64_t raw = 0;
    for (const auto& [denomination, count] : use.Kinds)
        raw += denomination.raw() * count;
    return Currency::fromRaw(raw);
}

QString stampsText(const StampUse& use) {
    QStringList parts;
    for (const auto& [denomination, count] : use.Kinds)
        parts << namedParts(count, denomination, dollars(denomination), use.RateStamps);
    return parts.join(QStringLiteral(", "));
}

QString namedLine(const StampUse& use) {
    if (use.RateStamps.empty())
        return use.Line;
    // "N stamps totalling $T: n x $d, ...", a part a kind in the order of Kinds;
    // each value keeps the line's own writing. A line of another shape stays.
    const QString separator = QStringLiteral(", ");
    const qsizetype colon = use.Line.indexOf(QStringLiteral(": "));
    const QStringList given = use.Line.mid(colon + 2).split(separator);
    if (colon < 0 || given.size() != qsizetype(use.Kinds.size()))
        return use.Line;
    QStringList parts;
    for (std::size_t i = 0; i < use.Kinds.size(); ++i) {
        const auto& [denomination, count] = use.Kinds[i];
        const QString prefix = QStringLiteral("%1 x ").arg(count);
        if (!given[qsizetype(i)].startsWith(prefix))
            return use.Line;
        parts << namedParts(count, denomination, given[qsizetype(i)].mid(prefix.size()),
                            use.RateStamps);
    }
    return use.Line.left(colon + 2) + parts.join(separator);
}

QDateTime localTime(const StampUse& use) {
    return use.UsedAt.toLocalTime();
}

QList<StampUse> useLedger(Connection& connection) {
    QList<StampUse> uses;
    forEachUse(connection, LedgerFilter(), LedgerOrder::NewestFirst,
               [&](const StampUse& use) { uses << use; });
    return uses;
}

void forEachUse(Connection& connection, const LedgerFilter& filter, LedgerOrder order,
                const std::function<void(const StampUse&)>& each) {
    if (!hasStampUses(connection))
        return;
    const bool notes = hasUseNotes(connection);
    const bool spentFirst = hasSpentFirst(connection);
    // Which rate stamps gave what, read before the uses stream in.
    const auto rated = rateStampsTaken(connection);
    QStringList text = {
        QStringLiteral("select"),
        QStringLiteral("  u.ID as ID, u.UsedAt as UsedAt, u.Country as Country,"),
        QStringLiteral("  u.Deductible as Deductible, u.Amount as Amount, u.Line as Line,"),
        QStringLiteral("  u.Kinds as Kinds, u.Undone as Undone") +
            (notes ? QStringLiteral(", n.Note as Note") : QString()) +
            (spentFirst ? QStringLiteral(", f.Spent as SpentFirst") : QString()),
        QStringLiteral("from"),
        QStringLiteral("  StampUses u")};
    if (notes)
        text << QStringLiteral("  left join StampUseNotes n on n.UseID = u.ID");
    if (spentFirst)
        text << QStringLiteral("  left join StampUseSpendFirst f on f.UseID = u.ID");
    // Times are kept as ISO text in UTC, which sorts as the times do. The
    // bounds are a day wider than asked and each use is checked exactly
    // below, so that one written in another form is not lost at an edge.
    const auto day = [](const QDateTime& at) {
        return at.toUTC().toString(QStringLiteral("yyyy-MM-dd"));
    };
    std::optional<QString> from, to;
    if (filter.year) {
        from = day(QDateTime(QDate(*filter.year, 1, 1), QTime(0, 0)).addDays(-1));
        to = day(QDateTime(QDate(*filter.year + 1, 1, 1), QTime(0, 0)).addDays(1));
    }
    if (filter.since)
        if (const QString since = day(filter.since->addDays(-1)); !from || since > *from)
            from = since;
    QStringList where;
    if (from)
        where << QStringLiteral("u.UsedAt >= :From");
    if (to)
        where << QStringLiteral("u.UsedAt < :To");
    if (filter.country)
        where << QStringLiteral("u.Country = :Country")
              << QStringLiteral("u.Deductible = :Deductible");
    if (!where.isEmpty())
        text << QStringLiteral("where")
             << QStringLiteral("  ") + where.join(QStringLiteral(" and "));
    text << (order == LedgerOrder::NewestFirst ? QStringLiteral("order by u.ID desc")
                                               : QStringLiteral("order by u.UsedAt, u.ID"));
    Query q(QStringLiteral("qGetLedger"), &connection, text);
    if (from)
        q.ParamByName(QStringLiteral("From")).setAsString(*from);
    if (to)
        q.ParamByName(QStringLiteral("To")).setAsString(*to);
    if (filter.country) {
        q.ParamByName(QStringLiteral("Country")).setAsString(*filter.country);
        q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(filter.deductible);
    }
    q.OpenEach([&] {
        StampUse use = readUse(q);
        if (notes)
            use.Note = q.FieldByName(QStringLiteral("Note")).AsString();
        if (spentFirst)
            use.SpentFirst = q.FieldByName(QStringLiteral("SpentFirst")).AsInteger();
        if (const auto taken = rated.find(use.ID); taken != rated.end())
            use.RateStamps = taken->second;
        if (filter.accepts(use))
            each(use);
    });
}

bool LedgerFilter::accepts(const StampUse& use) const {
    if (year && localTime(use).date().year() != *year)
        return false;
    if (since && use.UsedAt < *since)
        return false;
    return !country || (use.Country == *country && use.Deductible == deductible);
}

QList<StampUse> filtered(const QList<StampUse>& uses, const LedgerFilter& filter) {
    QList<StampUse> kept;
    std::copy_if(uses.begin(), uses.end(), std::back_inserter(kept),
                 [&](const StampUse& use) { return filter.accepts(use); });
    return kept;
}

QList<int> yearsOf(const QList<StampUse>& uses) {
    QList<int> years;
    for (const StampUse& use : uses)
        if (const int year = localTime(use).date().year(); !years.contains(year))
            years << year;
    std::sort(years.begin(), years.end(), std::greater<>());
    return years;
}

namespace {

QStringList historyHeading() {
    return {QCoreApplication::translate("Ledger", "Date"),
            QCoreApplication::translate("Ledger", "Time"),
            QCoreApplication::translate("Ledger", "Country"),
            QCoreApplication::translate("Ledger", "Deductible"),
            QCoreApplication::translate("Ledger", "Amount"),
            QCoreApplication::translate("Ledger", "Stamps"),
            QCoreApplication::translate("Ledger", "Face value"),
            QCoreApplication::translate("Ledger", "Note"),
            QCoreApplication::translate("Ledger", "Undone")};
}

QStringList historyFields(const StampUse& use) {
    const QDateTime when = localTime(use);
    return {when.toString(QStringLiteral("yyyy-MM-dd")),
            when.toString(QStringLiteral("HH:mm:ss")),
            use.Country,
            use.Deductible ? QStringLiteral("true") : QStringLiteral("false"),
            use.Amount.toString(2),
            stampsText(use),
            faceValue(use).toString(2),
            platform::spreadsheetCell(use.Note),
            use.Undone ? QStringLiteral("true") : QStringLiteral("false")};
}

YearReport emptyReport(int year, const QString& country, bool deductible) {
    YearReport report;
    report.year = year;
    report.country = country;
    report.deductible = deductible;
    return report;
}

void count(YearReport& report, const StampUse& use) {
    ++report.listed;
    if (use.Undone)
        return;
    add(report.months[std::size_t(localTime(use).date().month() - 1)], use);
    add(report.total, use);
}

} // namespace

QList<int> ledgerYears(Connection& connection) {
    QList<int> years;
    if (!hasStampUses(connection))
        return years;
    // A use's year in UTC is its local one, or the one before or after.
    QList<int> near;
    Query utc(QStringLiteral("qGetUseYears"), &connection,
              {QStringLiteral("select distinct substr(UsedAt, 1, 4) as UtcYear from StampUses")});
    utc.OpenEach([&] {
        const int year = utc.FieldByName(QStringLiteral("UtcYear")).AsString().toInt();
        for (const int y : {year - 1, year, year + 1})
            if (!near.contains(y))
                near << y;
    });
    Query any(QStringLiteral("qGetUseInYear"), &connection,
              {QStringLiteral("select 1 as Found from StampUses"),
               QStringLiteral("where UsedAt >= :From and UsedAt < :To limit 1")});
    const auto start = [](int year) {
        return QDateTime(QDate(year, 1, 1), QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs);
    };
    for (const int year : std::as_const(near)) {
        any.ParamByName(QStringLiteral("From")).setAsString(start(year));
        any.ParamByName(QStringLiteral("To")).setAsString(start(year + 1));
        any.Open();
        if (!any.Eof())
            years << year;
        any.Close();
    }
    std::sort(years.begin(), years.end(), std::greater<>());
    return years;
}

QList<std::pair<QString, bool>> ledgerClasses(Connection& connection) {
    QList<std::pair<QString, bool>> classes;
    if (!hasStampUses(connection))
        return classes;
    Query q(QStringLiteral("qGetUseClasses"), &connection,
            {QStringLiteral("select distinct Country, Deductible from StampUses")});
    q.OpenEach([&] {
        classes.append({q.FieldByName(QStringLiteral("Country")).AsString(),
                        q.FieldByName(QStringLiteral("Deductible")).AsBoolean()});
    });
    return classes;
}

QString historyCsv(const QList<StampUse>& uses) {
    QString csv = historyCsvHeading();
    for (const StampUse& use : uses)
        csv += historyCsvLine(use);
    return csv;
}

QString historyCsvHeading() {
    return csvLine(historyHeading());
}

QString historyCsvLine(const StampUse& use) {
    return csvLine(historyFields(use));
}

LedgerFilter YearReport::filter() const {
    return LedgerFilter{year, country, deductible, std::nullopt};
}

YearReport yearReport(Connection& connection, int year, const QString& country, bool deductible,
                      bool keepUses) {
    YearReport report = emptyReport(year, country, deductible);
    forEachReportUse(connection, report, [&](const StampUse& use) {
        count(report, use);
        if (keepUses)
            report.uses << use;
    });
    return report;
}

void forEachReportUse(Connection& connection, const YearReport& report,
                      const std::function<void(const StampUse&)>& each) {
    forEachUse(connection, report.filter(), LedgerOrder::OldestFirst, each);
}

YearReport yearReport(const QList<StampUse>& uses, int year, const QString& country,
                      bool deductible) {
    YearReport report = emptyReport(year, country, deductible);
    report.uses = filtered(uses, report.filter());
    // Oldest first, as books are kept; uses of one moment in the order made.
    std::reverse(report.uses.begin(), report.uses.end());
    std::stable_sort(report.uses.begin(), report.uses.end(),
                     [](const StampUse& a, const StampUse& b) { return a.UsedAt < b.UsedAt; });
    for (const StampUse& use : std::as_const(report.uses))
        count(report, use);
    return report;
}

QString monthName(int month) {
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("Ledger", "January"),   QT_TRANSLATE_NOOP("Ledger", "February"),
        QT_TRANSLATE_NOOP("Ledger", "March"),     QT_TRANSLATE_NOOP("Ledger", "April"),
        QT_TRANSLATE_NOOP("Ledger", "May"),       QT_TRANSLATE_NOOP("Ledger", "June"),
        QT_TRANSLATE_NOOP("Ledger", "July"),      QT_TRANSLATE_NOOP("Ledger", "August"),
        QT_TRANSLATE_NOOP("Ledger", "September"), QT_TRANSLATE_NOOP("Ledger", "October"),
        QT_TRANSLATE_NOOP("Ledger", "November"),  QT_TRANSLATE_NOOP("Ledger", "December")};
    if (month < 1 || month > 12)
        return QLocale(QLocale::English).standaloneMonthName(month);
    return QCoreApplication::translate("Ledger", names[month - 1]);
}

QString reportTitle(const YearReport& report) {
    return QCoreApplication::translate("Ledger", "Postage used in %1: %2")
        .arg(report.year)
        .arg(className(report.country, report.deductible));
}

QString faceValueNote() {
    return QCoreApplication::translate(
        "Ledger", "Face value is what the stamps were worth as used: rate stamps count at "
                  "the rate in force on the day of the use.");
}

QString reportTextHead(const YearReport& report) {
    QString text = reportTitle(report) + u'\n' + faceValueNote() +
                   QCoreApplication::translate(
                       "Ledger", "\nUndone uses are listed and count in no total.\n\n");
    const QString headings[] = {QCoreApplication::translate("Ledger", "Month"),
                                QCoreApplication::translate("Ledger", "Uses"),
                                QCoreApplication::translate("Ledger", "Amount"),
                                QCoreApplication::translate("Ledger", "Face value")};
    // Each column as wide as its heading where a translation's is wider.
    const auto width = [&](int column, int least) {
        return int(std::max<qsizetype>(least, headings[column].size()));
    };
    const auto row = [&](const QString& month, const QString& uses, const QString& amount,
                         const QString& face) {
        return QStringLiteral("%1 %2 %3 %4\n")
            .arg(month, -width(0, 10))
            .arg(uses, width(1, 5))
            .arg(amount, width(2, 10))
            .arg(face, width(3, 11));
    };
    text += row(headings[0], headings[1], headings[2], headings[3]);
    for (int m = 1; m <= 12; ++m) {
        const MonthTotal& month = report.months[std::size_t(m - 1)];
        text += row(monthName(m), QString::number(month.uses), dollars(month.amount),
                    dollars(month.faceValue));
    }
    text += row(QCoreApplication::translate("Ledger", "Total"), QString::number(report.total.uses),
                dollars(report.total.amount), dollars(report.total.faceValue));
    text += u'\n';
    if (report.listed == 0)
        return text +
               QCoreApplication::translate("Ledger", "No stamps of this class were used in %1.\n")
                   .arg(report.year);
    return text + QCoreApplication::translate("Ledger", "Uses:\n");
}

QString reportTextLine(const StampUse& use) {
    QString line = QCoreApplication::translate("Ledger", "%1  %2  %3  face value %4")
                       .arg(localTime(use).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                            dollars(use.Amount), stampsText(use), dollars(faceValue(use)));
    if (!use.Note.isEmpty())
        line += QStringLiteral("  ") + use.Note;
    if (use.Undone)
        line += QCoreApplication::translate("Ledger", "  undone");
    return line + u'\n';
}

QString reportText(const YearReport& report) {
    QString text = reportTextHead(report);
    for (const StampUse& use : report.uses)
        text += reportTextLine(use);
    return text;
}

QString reportCsvHeading() {
    return csvLine(QStringList{QCoreApplication::translate("Ledger", "Month")} + historyHeading());
}

QString reportCsvLine(const StampUse& use) {
    return csvLine(QStringList{monthName(localTime(use).date().month())} + historyFields(use));
}

QString reportCsv(const YearReport& report) {
    QString csv = reportCsvHeading();
    for (const StampUse& use : report.uses)
        csv += reportCsvLine(use);
    return csv;
}

QString reportMonthsCsv(const YearReport& report) {
    QString csv = csvLine({QCoreApplication::translate("Ledger", "Month"),
                           QCoreApplication::translate("Ledger", "Uses"),
                           QCoreApplication::translate("Ledger", "Amount"),
                           QCoreApplication::translate("Ledger", "Face value")});
    for (int m = 1; m <= 12; ++m) {
        const MonthTotal& month = report.months[std::size_t(m - 1)];
        csv += csvLine({monthName(m), QString::number(month.uses), month.amount.toString(2),
                        month.faceValue.toString(2)});
    }
    csv +=
        csvLine({QCoreApplication::translate("Ledger", "Total"), QString::number(report.total.uses),
                 report.total.amount.toString(2), report.total.faceValue.toString(2)});
    return csv;
}

} // namespace chooser
