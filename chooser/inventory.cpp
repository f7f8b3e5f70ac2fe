// Setting up and maintaining the inventory.
#include "inventory.h"

#include "boolean_text.h"
#include "currency.h"
#include "driver.h"
#include "error.h"
#include "query.h"
#include "transaction.h"

#include <QMap>
#include <QSet>
#include <cmath>
#include <limits>

namespace chooser::inventory {

using platform::Column;
using platform::Connection;
using platform::Currency;
using platform::Error;
using platform::Query;

namespace {

const QStringList kColumns = {QStringLiteral("Country"), QStringLiteral("Deductible"),
                              QStringLiteral("Denomination"), QStringLiteral("OnHand"),
                              QStringLiteral("TheComment")};

QString csvQuote(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("\"\"");
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r') && text.trimmed() == text)
        return text;
    QString q = text;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// A number as the user wrote it: PostgreSQL gives a NUMERIC as text at the
// column's scale ("0.123450"), SQLite the shortest double ("0.12345").
QString shownNumber(const QVariant& value) {
    QString text = value.toString();
    if (value.typeId() == QMetaType::QString && text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

// Rows by class and denomination. Country texts sort by their characters on
// every engine.
QString classOrder(const Connection& connection) {
    return QStringLiteral("order by %1, Deductible, Denomination, ID")
        .arg(connection.textOrder(QStringLiteral("Country")));
}

} // namespace

void createSchema(Connection& connection) {
    using Type = Column::Type;
    const QList<Column> columns = {
        Column(QStringLiteral("ID"), Type::RowKey),
        Column(QStringLiteral("Country"), Type::VarChar, 20).required(),
        Column(QStringLiteral("Deductible"), Type::Boolean).required().byDefault(false),
        Column(QStringLiteral("Denomination"), Type::Money).required().aboveZero(),
        Column(QStringLiteral("OnHand"), Type::StrictInteger),
        Column(QStringLiteral("NUsed"), Type::Integer).byDefault(0),
        Column(QStringLiteral("TheComment"), Type::Text),
    };
    QStringList definitions;
    for (const Column& column : columns)
        definitions << QStringLiteral("  ") + connection.columnDefinition(column);
    QStringList statements;
    statements << QStringLiteral("create table Stamps (\n%1\n)")
                      .arg(definitions.join(QStringLiteral(",\n")));
    statements << QStringLiteral("create unique index StampsClassDenomination on Stamps (Country, "
                                 "Deductible, Denomination)");
    // Only the rows of the trial combination are in it, so totalling the
    // combination costs the same whatever else the table holds.
    statements << QStringLiteral("create index StampsInUse on Stamps (Denomination, NUsed)\n"
                                 "  where NUsed <> 0 or NUsed is null");
    platform::Transaction t(connection);
    for (const QString& sql : statements)
        connection.execDirect(sql);
    t.commit();
}

QString sampleCsv() {
    return QStringLiteral("Country,Deductible,Denomination,OnHand,TheComment\n"
                          "Canada,false,0.01,40,Maple leaf low value\n"
                          "Canada,false,0.05,25,Beaver\n"
                          "Canada,false,0.10,20,\n"
                          "Canada,false,0.25,12,Caribou\n"
                          "Canada,false,0.50,8,\n"
                          "Canada,false,0.92,20,Domestic Permanent rate\n"
                          "Canada,false,1.30,6,US rate\n"
                          "Canada,false,2.71,4,International rate\n"
                          "Canada,true,0.92,50,Business stock\n"
                          "Canada,true,1.30,10,Business stock\n"
                          "Canada,true,0.10,30,\n"
                          "USA,false,0.01,30,\n"
                          "USA,false,0.05,20,\n"
                          "USA,false,0.10,15,\n"
                          "USA,false,0.24,10,Postcard\n"
                          "USA,false,0.73,20,Forever stamp\n"
                          "USA,false,1.55,5,Global Forever\n"
                          "USA,true,0.73,40,Office supply\n");
}

QList<CsvRow> parseCsv(const QString& csv) {
    QList<CsvRow> rows;
    CsvRow row;
    CsvCell cell;
    int line = 1;
    row.line = 1;
    bool inQuotes = false, cellStarted = false, afterQuote = false;
    auto endCell = [&] {
        row.cells << cell;
        cell = CsvCell{};
        cellStarted = false;
        afterQuote = false;
    };
    auto endRow = [&] {
        endCell();
        // A blank line is no row.
        if (!(row.cells.size() == 1 && row.cells[0].text.isEmpty() && !row.cells[0].quoted))
            rows << row;
        row = CsvRow{};
        row.line = line;
    };
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < csv.size() && csv[i + 1] == u'"') {
                    cell.text += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
            } else {
                if (c == u'\n')
                    ++line;
                cell.text += c;
            }
            continue;
        }
        if (c == u',') {
            endCell();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < csv.size() && csv[i + 1] == u'\n')
                ++i;
            ++line;
            endRow();
        } else if (c == u'"' && !cellStarted && !afterQuote) {
            inQuotes = true;
            cell.quoted = true;
            cellStarted = true;
        } else if (afterQuote) {
            throw Error(QStringLiteral("line %1: text after a closing quote").arg(line));
        } else {
            cell.text += c;
            cellStarted = true;
        }
    }
    if (inQuotes)
        throw Error(QStringLiteral("line %1: a quoted cell is not closed").arg(row.line));
    if (cellStarted || !row.cells.isEmpty() || cell.quoted)
        endRow();
    return rows;
}

int importCsv(Connection& connection, const QString& csv, bool replace) {
    const QList<CsvRow> rows = parseCsv(csv);
    if (rows.isEmpty())
        throw Error(QStringLiteral("line 1: the file has no header row"));
    // Map the header onto the known columns; the insert names only those.
    QList<QString> header;
    QSet<QString> seen;
    for (const CsvCell& cell : rows[0].cells) {
        const QString name = cell.text.trimmed();
        QString known;
        for (const QString& column : kColumns)
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                known = column;
        if (known.isEmpty())
            throw Error(QStringLiteral("line 1: unknown column '%1' (the columns are %2)")
                            .arg(name, kColumns.join(QStringLiteral(", "))));
        if (seen.contains(known))
            throw Error(QStringLiteral("line 1: column '%1' appears twice").arg(known));
        seen.insert(known);
        header << known;
    }
    QStringList values;
    for (const QString& column : header)
        values << u':' + column;
    Query insert(QStringLiteral("import"), &connection,
                 {QStringLiteral("insert into Stamps (%1)").arg(header.join(QStringLiteral(", "))),
                  QStringLiteral("values (%1)").arg(values.join(QStringLiteral(", ")))});
    platform::Transaction t(connection);
    if (replace)
        connection.execDirect(QStringLiteral("delete from Stamps"));
    int imported = 0;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        auto fail = [&](const QString& what) -> Error {
            return Error(QStringLiteral("line %1: %2").arg(row.line).arg(what));
        };
        if (row.cells.size() != header.size())
            throw fail(QStringLiteral("%1 cells where the header has %2")
                           .arg(row.cells.size())
                           .arg(header.size()));
        for (qsizetype c = 0; c < header.size(); ++c) {
            const QString& column = header[c];
            const CsvCell& cell = row.cells[c];
            platform::Param& p = insert.ParamByName(column);
            const bool isNull = cell.text.isEmpty() && !cell.quoted;
            if (isNull) {
                p.setNull();
                continue;
            }
            if (column == u"Deductible") {
                const auto b = platform::parseBooleanText(cell.text);
                if (!b)
                    throw fail(QStringLiteral("Deductible '%1' is not true/false, 1/0 or yes/no")
                                   .arg(cell.text));
                p.setAsBoolean(*b);
            } else if (column == u"Denomination") {
                QString why;
                const auto d = Currency::tryParse(cell.text, &why);
                if (!d)
                    throw fail(QStringLiteral("Denomination %1").arg(why));
                p.setAsCurrency(*d);
            } else if (column == u"OnHand") {
                bool ok = false;
                const int n = cell.text.trimmed().toInt(&ok);
                if (!ok)
                    throw fail(
                        QStringLiteral(
                            "OnHand '%1' is not a whole number from -2147483648 to 2147483647")
                            .arg(cell.text));
                p.setAsInteger(n);
            } else {
                // A quoted empty cell is an empty text, not a null.
                p.setAsString(cell.text.isNull() ? QStringLiteral("") : cell.text);
            }
        }
        try {
            insert.ExecSQL();
        } catch (const Error& e) {
            throw fail(e.message());
        }
        ++imported;
    }
    t.commit();
    return imported;
}

QString exportCsv(Connection& connection) {
    Query q(QStringLiteral("export"), &connection,
            {QStringLiteral("select Country, Deductible, Denomination, OnHand, TheComment"),
             QStringLiteral("from Stamps"), classOrder(connection)});
    q.Open();
    QString out = kColumns.join(u',') + u'\n';
    while (!q.Eof()) {
        QStringList cells;
        auto text = [&](const char* name) {
            const auto f = q.FieldByName(QString::fromLatin1(name));
            return f.IsNull() ? QString() : csvQuote(f.AsString());
        };
        cells << text("Country");
        const auto deductible = q.FieldByName(QStringLiteral("Deductible"));
        cells << (deductible.IsNull()      ? QString()
                  : deductible.AsBoolean() ? QStringLiteral("true")
                                           : QStringLiteral("false"));
        const auto denomination = q.FieldByName(QStringLiteral("Denomination"));
        cells << (denomination.IsNull() ? QString() : denomination.AsCurrency().toString());
        const auto onHand = q.FieldByName(QStringLiteral("OnHand"));
        cells << (onHand.IsNull() ? QString() : QString::number(onHand.AsInteger()));
        cells << text("TheComment");
        out += cells.join(u',') + u'\n';
        q.Next();
    }
    q.Close();
    return out;
}

QStringList check(Connection& connection) {
    QStringList problems;
    Query q(QStringLiteral("check"), &connection,
            {QStringLiteral("select ID, Country, Deductible, Denomination, NUsed"),
             QStringLiteral("from Stamps"), classOrder(connection)});
    q.Open();
    QMap<QString, int> perClass;
    QMap<QString, QString> firstOfKey;
    while (!q.Eof()) {
        const QString id = q.FieldByName(QStringLiteral("ID")).AsString();
        const QString country = q.FieldByName(QStringLiteral("Country")).AsString();
        const bool deductible = q.FieldByName(QStringLiteral("Deductible")).AsBoolean();
        const auto denominationField = q.FieldByName(QStringLiteral("Denomination"));
        const QVariant raw = denominationField.value();
        const QString klass = QStringLiteral("%1, %2").arg(
            country, deductible ? QStringLiteral("deductible") : QStringLiteral("not deductible"));
        const QString where = QStringLiteral("row %1 (%2)").arg(id, klass);
        if (country != u"Canada" && country != u"USA")
            problems
                << QStringLiteral("%1: country '%2' is neither Canada nor USA").arg(where, country);
        if (raw.isNull()) {
            problems << QStringLiteral("%1: the denomination is empty").arg(where);
        } else {
            std::optional<Currency> value;
            bool exact = true;
            if (raw.typeId() == QMetaType::Double) {
                const double d = raw.toDouble();
                const double scaled = d * 10000.0;
                exact = std::isfinite(d) && std::fabs(scaled - std::round(scaled)) < 1e-6;
                value = Currency::fromDouble(d);
            } else {
                try {
                    value = denominationField.AsCurrency();
                } catch (const Error&) {
                    exact = false;
                }
            }
            if (!exact || !value)
                problems << QStringLiteral("%1: denomination %2 is not an exact currency value (at "
                                           "most four decimals)")
                                .arg(where, shownNumber(raw));
            else if (*value < Currency::fromRaw(10))
                problems << QStringLiteral(
                                "%1: denomination %2 is below 0.0010 and counts as no cents")
                                .arg(where, value->toString());
            if (value) {
                const QString key = klass + u'|' + value->toString();
                if (++perClass[key] == 2)
                    problems << QStringLiteral("%1: denomination %2 appears more than once in its "
                                               "class (also row %3)")
                                    .arg(where, value->toString(), firstOfKey.value(key));
                else if (perClass[key] == 1)
                    firstOfKey[key] = id;
            }
        }
        const std::int32_t nUsed = q.FieldByName(QStringLiteral("NUsed")).AsInteger();
        if (nUsed != 0)
            problems << QStringLiteral("%1: NUsed is %2, not 0 (a search was cut short)")
                            .arg(where)
                            .arg(nUsed);
        q.Next();
    }
    q.Close();
    return problems;
}

} // namespace chooser::inventory
