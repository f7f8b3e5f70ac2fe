// Setting up and maintaining the inventory.
#include "inventory.h"

#include "boolean_text.h"
#include "currency.h"
#include "database_layout.h"
#include "error.h"
#include "household_choice.h"
#include "ledger.h"
#include "money_text.h"
#include "outside_text.h"
#include "query.h"
#include "rate_kinds.h"
#include "rate_store.h"
#include "schema.h"
#include "spend_first_file.h"
#include "stamp_use.h"
#include "stock_levels.h"
#include "transaction.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileDevice>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace chooser::inventory {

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

// Rows by class and denomination. Country texts sort by their characters on
// every engine.
QString classOrder(const Connection& connection) {
    return QStringLiteral("order by %1, Deductible, Denomination, ID")
        .arg(connection.textOrder(QStringLiteral("Country")));
}

} // namespace

namespace {

// The rows a table starts with: the shipped postage rates.
void fillNewTable(Connection& connection, const QString& table) {
    if (table == u"PostageRates")
        chooser::fillShippedRates(connection);
}

} // namespace

void describeTables(Connection& connection) {
    schema::describe(connection);
}

void createSchema(Connection& connection) {
    schema::describe(connection);
    schema::create(connection, fillNewTable);
}

schema::Upgrade bringUpToDate(Connection& connection) {
    return schema::bringUpToDate(connection, fillNewTable);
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

namespace {

// Reads CSV one character at a time: inside quotes, or between cells. The
// text comes in pieces that end at line ends (a quoted pair or a "\r\n" never
// spans two), and each row goes to `row` as soon as it ends.
class CsvReader {
public:
    explicit CsvReader(std::function<void(CsvRow&)> row) : m_emit(std::move(row)) {
        m_row.line = 1;
    }

    void feed(const QString& piece) {
        m_csv = &piece;
        for (m_at = 0; m_at < piece.size(); ++m_at) {
            if (m_inQuotes)
                quoted(piece[m_at]);
            else
                plain(piece[m_at]);
        }
        m_csv = nullptr;
    }

    void finish() {
        if (m_inQuotes)
            throw Error(
                QCoreApplication::translate("Inventory", "line %1: a quoted cell is not closed")
                    .arg(m_row.line));
        if (m_cellStarted || !m_row.cells.isEmpty() || m_cell.quoted)
            endRow();
    }

private:
    bool next(QChar c) const { return m_at + 1 < m_csv->size() && (*m_csv)[m_at + 1] == c; }

    void quoted(QChar c) {
        if (c == u'"') {
            if (next(u'"')) {
                m_cell.text += u'"';
                ++m_at;
            } else {
                m_inQuotes = false;
                m_afterQuote = true;
            }
            return;
        }
        if (c == u'\n')
            ++m_line;
        m_cell.text += c;
    }

    void plain(QChar c) {
        if (c == u',') {
            endCell();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && next(u'\n'))
                ++m_at;
            ++m_line;
            endRow();
        } else if (c == u'"' && !m_cellStarted && !m_afterQuote) {
            m_inQuotes = true;
            m_cell.quoted = true;
            m_cellStarted = true;
        } else if (m_afterQuote) {
            throw Error(
                QCoreApplication::translate("Inventory", "line %1: text after a closing quote")
                    .arg(m_line));
        } else {
            m_cell.text += c;
            m_cellStarted = true;
        }
    }

    void endCell() {
        m_row.cells << m_cell;
        m_cell = CsvCell{};
        m_cellStarted = false;
        m_afterQuote = false;
    }

    void endRow() {
        endCell();
        // A blank line is no row.
        if (!(m_row.cells.size() == 1 && m_row.cells[0].text.isEmpty() && !m_row.cells[0].quoted))
            m_emit(m_row);
        m_row = CsvRow{};
        m_row.line = m_line;
    }

    std::function<void(CsvRow&)> m_emit;
    const QString* m_csv = nullptr;
    qsizetype m_at = 0;
    CsvRow m_row;
    CsvCell m_cell;
    int m_line = 1;
    bool m_inQuotes = false, m_cellStarted = false, m_afterQuote = false;
};

} // namespace

// Reads CSV from a device a line at a time, as UTF-8 that must be valid:
// text with bytes that are not UTF-8 is refused with its line, never read
// with replacement characters. Any readable stream will do (a pipe, a FIFO):
// the end is where a read gives nothing more, never asked for in advance.
void readCsv(QIODevice& device, const std::function<void(CsvRow&)>& row) {
    CsvReader reader(row);
    // No UTF-8 sequence holds a line break's byte, so each line decodes on
    // its own: one cut short at the very end is an error like any other. A
    // byte-order mark is kept as a character, so that one inside a cell is
    // seen (and refused); the one a file may begin with is the file's own.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    int line = 1;
    for (bool first = true;; first = false) {
        QByteArray bytes = device.readLine();
        if (bytes.isEmpty()) {
            if (const auto* file = qobject_cast<QFileDevice*>(&device);
                file && file->error() != QFileDevice::NoError)
                throw Error(QCoreApplication::translate("Inventory", "line %1: %2")
                                .arg(line)
                                .arg(device.errorString()));
            break;
        }
        if (first && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        const QString text = utf8.decode(bytes);
        if (utf8.hasError())
            throw Error(
                QCoreApplication::translate("Inventory", "line %1: the text is not valid UTF-8")
                    .arg(line));
        reader.feed(text);
        if (bytes.endsWith('\n'))
            ++line;
    }
    reader.finish();
}

QList<CsvRow> parseCsv(const QString& csv) {
    QList<CsvRow> rows;
    CsvReader reader([&](CsvRow& row) { rows << row; });
    reader.feed(csv);
    reader.finish();
    return rows;
}

QString quotedCell(const QString& text) {
    constexpr qsizetype kShown = 60;
    if (text.size() <= kShown)
        return u'\'' + text + u'\'';
    const qsizetype cut = text[kShown - 1].isHighSurrogate() ? kShown - 1 : kShown;
    return u'\'' + text.left(cut) + QStringLiteral("\u2026'");
}

namespace {

// The header's columns, each one of the known ones, none twice.
QList<QString> readHeader(const CsvRow& row) {
    QList<QString> header;
    QSet<QString> seen;
    const QStringList columns = kColumns + QStringList{spendFirstColumn()};
    for (const CsvCell& cell : row.cells) {
        const QString name = cell.text.trimmed();
        if (name.contains(QChar(0xFEFF)))
            throw Error(QCoreApplication::translate(
                "Inventory", "line 1: a column's name holds a byte-order mark (U+FEFF)"));
        QString known;
        for (const QString& column : columns)
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                known = column;
        // A spreadsheet of a region whose decimal mark is a comma saves its
        // "CSV" separated by semicolons: one cell, its names inside.
        if (known.isEmpty() && row.cells.size() == 1 && name.contains(u';'))
            throw Error(QCoreApplication::translate(
                            "inventory", "line 1: the file is separated by semicolons, not commas "
                                         "(its header is %1); save it again as CSV separated "
                                         "by commas, with . as the decimal mark")
                            .arg(quotedCell(name)));
        if (known.isEmpty())
            throw Error(QCoreApplication::translate(
                            "Inventory", "line 1: unknown column %1 (the columns are %2)")
                            .arg(quotedCell(name), kColumns.join(QStringLiteral(", "))));
        if (seen.contains(known))
            throw Error(
                QCoreApplication::translate("Inventory", "line 1: column '%1' appears twice")
                    .arg(known));
        seen.insert(known);
        header << known;
    }
    return header;
}

// Sets the parameter of one cell; what the column cannot hold is returned
// as the reason (empty when the cell is set).
QString setCell(platform::Param& p, const QString& column, const CsvCell& cell) {
    // Only a file's first bytes may be its byte-order mark: inside a cell it
    // would make a text that looks like another and matches nothing.
    if (cell.text.contains(QChar(0xFEFF)))
        return QCoreApplication::translate("Inventory", "%1 holds a byte-order mark (U+FEFF)")
            .arg(column);
    if (cell.text.isEmpty() && !cell.quoted) {
        p.setNull();
    } else if (column == u"Country") {
        // As the class buttons spell it: any other text would be a class that
        // the window and the search never show.
        if (cell.text != u"Canada" && cell.text != u"USA")
            return QCoreApplication::translate(
                       "Inventory", "Country %1 is neither \"Canada\" nor \"USA\", as the class "
                                    "buttons spell them")
                .arg(quotedCell(cell.text));
        p.setAsString(cell.text);
    } else if (column == u"Deductible") {
        const auto b = platform::parseBooleanText(cell.text);
        if (!b)
            return QCoreApplication::translate(
                       "Inventory", "Deductible %1 is not true/false, t/f, 1/0 or yes/no")
                .arg(quotedCell(cell.text));
        p.setAsBoolean(*b);
    } else if (column == u"Denomination") {
        QString why;
        const auto d = Currency::tryParse(cell.text, &why);
        if (!d) {
            const QString trimmed = cell.text.trimmed();
            return QCoreApplication::translate("Inventory", "Denomination %1")
                .arg(why.replace(u'\'' + trimmed + u'\'', quotedCell(trimmed)));
        }
        p.setAsCurrency(*d);
    } else if (column == u"OnHand") {
        bool ok = false;
        const int n = cell.text.trimmed().toInt(&ok);
        if (!ok)
            return QCoreApplication::translate(
                       "Inventory",
                       "OnHand %1 is not a whole number from -2147483648 to 2147483647")
                .arg(quotedCell(cell.text));
        if (n < 0)
            return QCoreApplication::translate("Inventory", "OnHand %1: on hand cannot be negative")
                .arg(quotedCell(cell.text));
        p.setAsInteger(n);
    } else {
        // A quoted empty cell is an empty text, not a null; a comment that
        // export marked as text for a spreadsheet reads as it was typed.
        p.setAsString(cell.text.isNull() ? QStringLiteral("")
                                         : platform::fromSpreadsheetCell(cell.text));
    }
    return QString();
}

// A Denomination cell that names a rate stamp ("P", "Forever"...) of any
// country; the row's own country is checked when it is stored.
bool isRateStampName(const CsvCell& cell) {
    if (Currency::tryParse(cell.text))
        return false;
    for (const chooser::rates::RateStampRule& rule : chooser::rates::rateStampRules())
        if (cell.text.trimmed().compare(rule.name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A row whose Denomination names a rate stamp: its other cells are checked as
// any row's, then it is stored as a rate kind of its class.
std::int64_t importRateKind(Connection& connection, chooser::OperationRates& rates, Query& insert,
                            const QList<QString>& header, const CsvRow& row,
                            qsizetype denominationAt,
                            const std::function<Error(const QString&)>& fail) {
    QString country;
    bool deductible = false;
    std::optional<std::int32_t> onHand;
    QString comment;
    for (qsizetype c = 0; c < header.size(); ++c) {
        if (c == denominationAt || header[c] == spendFirstColumn())
            continue;
        const CsvCell& cell = row.cells[c];
        // Set as the insert would take it, which it never runs for this row.
        if (const QString why = setCell(insert.ParamByName(header[c]), header[c], cell);
            !why.isEmpty())
            throw fail(why);
        if (cell.text.isEmpty() && !cell.quoted)
            continue;
        if (header[c] == u"Country")
            country = cell.text;
        else if (header[c] == u"Deductible")
            deductible = *platform::parseBooleanText(cell.text);
        else if (header[c] == u"OnHand")
            onHand = cell.text.trimmed().toInt();
        else if (header[c] == u"TheComment")
            comment =
                cell.text.isNull() ? QStringLiteral("") : platform::fromSpreadsheetCell(cell.text);
    }
    if (country.isEmpty())
        throw fail(QCoreApplication::translate("Inventory",
                                               "the rate stamp %1 needs the Country of its class")
                       .arg(quotedCell(row.cells[denominationAt].text.trimmed())));
    try {
        return chooser::addRateKind(connection, rates, country, deductible,
                                    row.cells[denominationAt].text.trimmed(), onHand, comment);
    } catch (const Error& e) {
        throw fail(e.message());
    }
}

// The way out when an import (not a replace) brings a kind that the stock
// keeps already: an import adds kinds, it does not count them anew. Empty
// when the stock has no such kind (the file lists it twice, say).
QString keptAlready(Connection& connection, Query& insert, const QList<QString>& header) {
    for (const char* column : {"Country", "Deductible", "Denomination"})
        if (!header.contains(QString::fromLatin1(column)))
            return QString();
    const platform::Param* country = &insert.ParamByName(QStringLiteral("Country"));
    const platform::Param* deductible = &insert.ParamByName(QStringLiteral("Deductible"));
    const platform::Param* denomination = &insert.ParamByName(QStringLiteral("Denomination"));
    if (country->value().isNull() || deductible->value().isNull() || denomination->value().isNull())
        return QString();
    Query q(QStringLiteral("qKindKept"), &connection,
            {QStringLiteral("select count(*) as Kept from Stamps"),
             QStringLiteral("where Country = :Country and Deductible = :Deductible and "
                            "Denomination = :Denomination")});
    const Currency value = Currency::fromRaw(denomination->value().toLongLong());
    q.ParamByName(QStringLiteral("Country")).setAsString(country->value().toString());
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(deductible->value().toBool());
    q.ParamByName(QStringLiteral("Denomination")).setAsCurrency(value);
    q.Open();
    const bool kept = q.FieldByName(QStringLiteral("Kept")).AsInteger() > 0;
    q.Close();
    if (!kept)
        return QString();
    return QCoreApplication::translate(
               "inventory",
               "The stock of %1 has a kind of %2 already, and an import adds kinds: change its "
               "count in the grid instead, or give --replace to replace the whole stock by the "
               "file (export it first, edit the count there and import it with --replace)")
        .arg(chooser::className(country->value().toString(), deductible->value().toBool()),
             chooser::money(value));
}

} // namespace

int importCsv(Connection& connection, QIODevice& csv, bool replace) {
    describeTables(connection);
    std::optional<Query> insert;
    QList<QString> header;
    std::optional<platform::Transaction> t;
    std::optional<platform::SearchLock> replacing;
    QList<chooser::KeptLevels> levels;
    QList<KeptMark> marks;
    // A file with the SpendFirst column marks the kinds it brings; its
    // insert reads back each row's key for it.
    qsizetype markAt = -1;
    // Every rate stamp of the file is valued on the same rows.
    chooser::OperationRates rates(connection);
    int imported = 0;
    readCsv(csv, [&](CsvRow& row) {
        if (!insert) {
            // The insert names only the columns of the header.
            header = readHeader(row);
            markAt = header.indexOf(spendFirstColumn());
            QStringList columns = header, values;
            columns.removeAll(spendFirstColumn());
            for (const QString& column : std::as_const(columns))
                values << u':' + column;
            QStringList text{
                QStringLiteral("insert into Stamps (%1)").arg(columns.join(QStringLiteral(", "))),
                QStringLiteral("values (%1)").arg(values.join(QStringLiteral(", ")))};
            if (markAt >= 0)
                text << QStringLiteral("returning ID");
            insert.emplace(QStringLiteral("import"), &connection, text);
            if (replace) {
                // Under the lock a use and an undo hold: no undo reads the
                // counts while they are replaced.
                replacing.emplace(connection, platform::SearchLock::WithTransaction);
                chooser::endUndoAtReplace(connection);
                levels = chooser::takeLevelsForReplace(connection);
                if (markAt < 0)
                    marks = takeMarksForReplace(connection);
                connection.execDirect(QStringLiteral("delete from Stamps"));
                chooser::forgetMarksOfGoneKinds(connection);
                // The rows they named are gone, and their numbers may come again.
                if (chooser::hasRateKinds(connection))
                    connection.execDirect(QStringLiteral("delete from RateStampKinds"));
            } else {
                t.emplace(connection);
            }
            return;
        }
        auto fail = [&](const QString& what) -> Error {
            return Error(
                QCoreApplication::translate("Inventory", "line %1: %2").arg(row.line).arg(what));
        };
        if (row.cells.size() != header.size())
            throw fail(QCoreApplication::translate("Inventory", "%1 cells where the header has %2")
                           .arg(row.cells.size())
                           .arg(header.size()));
        std::optional<bool> marked;
        if (markAt >= 0) {
            marked = spendFirstCell(row.cells[markAt].text);
            if (!marked)
                throw fail(spendFirstRefusal(row.cells[markAt].text));
        }
        if (const qsizetype at = header.indexOf(QStringLiteral("Denomination"));
            at >= 0 && isRateStampName(row.cells[at])) {
            const std::int64_t id =
                importRateKind(connection, rates, *insert, header, row, at, fail);
            if (marked.value_or(false))
                markImported(connection, id);
            ++imported;
            return;
        }
        for (qsizetype c = 0; c < header.size(); ++c)
            if (c != markAt)
                if (const QString why =
                        setCell(insert->ParamByName(header[c]), header[c], row.cells[c]);
                    !why.isEmpty())
                    throw fail(why);
        try {
            if (markAt < 0) {
                insert->ExecSQL();
            } else {
                insert->Open();
                const std::int64_t id =
                    insert->FieldByName(QStringLiteral("ID")).value().toLongLong();
                insert->Close();
                if (*marked)
                    markImported(connection, id);
            }
        } catch (const Error& e) {
            if (!replace) {
                // Rolled back first: a server refuses any statement in a
                // transaction that has failed.
                t.reset();
                if (const QString kept = keptAlready(connection, *insert, header); !kept.isEmpty())
                    throw Error(fail(e.message()).message() + u'\n' + kept);
            }
            throw fail(e.message());
        }
        ++imported;
    });
    if (!insert)
        throw Error(QCoreApplication::translate("Inventory", "line 1: the file has no header row"));
    if (replacing) {
        chooser::giveLevelsBack(connection, levels);
        giveMarksBack(connection, marks);
        replacing->commit();
    } else
        t->commit();
    return imported;
}

int importCsv(Connection& connection, const QString& csv, bool replace) {
    QByteArray bytes = csv.toUtf8();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return importCsv(connection, buffer, replace);
}

void exportCsv(Connection& connection, QIODevice& out, bool toTerminal) {
    // A rate kind is written by its stamp's name, as import takes it.
    const bool rated = chooser::hasRateKinds(connection);
    // The column of marks only where some kind has one: the file is then
    // what it was before kinds were marked.
    const QSet<int> marked = SpendFirstKinds(connection);
    Query q(QStringLiteral("export"), &connection,
            rated ? QStringList{QStringLiteral("select s.Country, s.Deductible, s.Denomination, "
                                               "s.OnHand, s.TheComment, k.Name, s.ID"),
                                QStringLiteral("from Stamps s left join RateStampKinds k"),
                                QStringLiteral("  on k.StampID = s.ID and k.Denomination = "
                                               "s.Denomination"),
                                QStringLiteral("order by %1, s.Deductible, s.Denomination, s.ID")
                                    .arg(connection.textOrder(QStringLiteral("s.Country")))}
                  : QStringList{QStringLiteral("select Country, Deductible, Denomination, "
                                               "OnHand, TheComment, ID"),
                                QStringLiteral("from Stamps"), classOrder(connection)});
    auto write = [&](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        if (out.write(bytes) != bytes.size())
            throw Error(QCoreApplication::translate("Inventory", "cannot write the CSV: %1")
                            .arg(out.errorString()));
    };
    write(kColumns.join(u',') + (marked.isEmpty() ? QString() : u',' + spendFirstColumn()) + u'\n');
    q.OpenEach([&] {
        QStringList cells;
        auto shown = [&](const QString& cell) {
            return toTerminal ? platform::terminalText(cell) : cell;
        };
        auto text = [&](const char* name) {
            const auto f = q.FieldByName(QString::fromLatin1(name));
            return f.IsNull() ? QString() : shown(csvQuote(f.AsString()));
        };
        cells << text("Country");
        const auto deductible = q.FieldByName(QStringLiteral("Deductible"));
        cells << (deductible.IsNull()      ? QString()
                  : deductible.AsBoolean() ? QStringLiteral("true")
                                           : QStringLiteral("false"));
        // As amounts are written: 0.10 and 3.00, not 0.1 and 3.
        const auto denomination = q.FieldByName(QStringLiteral("Denomination"));
        if (rated && !q.FieldByName(QStringLiteral("Name")).IsNull())
            cells << csvQuote(q.FieldByName(QStringLiteral("Name")).AsString());
        else
            cells << (denomination.IsNull() ? QString() : denomination.AsCurrency().toString(2));
        const auto onHand = q.FieldByName(QStringLiteral("OnHand"));
        cells << (onHand.IsNull() ? QString() : QString::number(onHand.AsInteger()));
        // A comment a spreadsheet would run as a formula is written as text.
        const auto comment = q.FieldByName(QStringLiteral("TheComment"));
        cells << (comment.IsNull()
                      ? QString()
                      : shown(csvQuote(platform::spreadsheetCell(comment.AsString()))));
        if (!marked.isEmpty())
            cells << (marked.contains(q.FieldByName(QStringLiteral("ID")).AsInteger())
                          ? QStringLiteral("true")
                          : QStringLiteral("false"));
        write(cells.join(u',') + u'\n');
    });
}

QString exportCsv(Connection& connection) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    exportCsv(connection, buffer);
    return QString::fromUtf8(bytes);
}

namespace {

// The denomination as a currency value, when it is one exactly (at most four
// decimals); `exact` tells whether it was.
std::optional<Currency> readDenomination(const platform::Field& field, bool& exact) {
    const QVariant raw = field.value();
    exact = true;
    if (raw.typeId() == QMetaType::Double) {
        const double d = raw.toDouble();
        const double scaled = d * 10000.0;
        exact = std::isfinite(d) && std::fabs(scaled - std::round(scaled)) < 1e-6;
        return Currency::fromDouble(d);
    }
    try {
        return field.AsCurrency();
    } catch (const Error&) {
        exact = false;
        return std::nullopt;
    }
}

// What the rules say of the rows, one at a time, in class order.
class RowCheck {
public:
    QStringList problems;

    void row(Query& q) {
        const QString id = q.FieldByName(QStringLiteral("ID")).AsString();
        const QString country = q.FieldByName(QStringLiteral("Country")).AsString();
        const bool deductible = q.FieldByName(QStringLiteral("Deductible")).AsBoolean();
        const QString klass = QStringLiteral("%1, %2").arg(
            country, deductible ? QCoreApplication::translate("Inventory", "deductible")
                                : QCoreApplication::translate("Inventory", "not deductible"));
        const QString where =
            QCoreApplication::translate("Inventory", "row %1 (%2)").arg(id, klass);
        if (country != u"Canada" && country != u"USA")
            problems << QCoreApplication::translate("Inventory",
                                                    "%1: country '%2' is neither Canada nor USA")
                            .arg(where, country);
        denomination(q.FieldByName(QStringLiteral("Denomination")), id, klass, where);
        // The search and a use take a count below 1 for none on hand; an
        // older table may hold one the set-up now refuses.
        const platform::Field onHand = q.FieldByName(QStringLiteral("OnHand"));
        if (onHand.IsNull())
            problems << QCoreApplication::translate("Inventory", "%1: the count on hand is empty")
                            .arg(where);
        else if (const std::int32_t n = onHand.AsInteger(); n < 0)
            problems << QCoreApplication::translate("Inventory",
                                                    "%1: the count on hand is %2, below 0")
                            .arg(where)
                            .arg(n);
        const std::int32_t nUsed = q.FieldByName(QStringLiteral("NUsed")).AsInteger();
        if (nUsed != 0)
            problems << QCoreApplication::translate(
                            "Inventory", "%1: NUsed is %2, not 0 (a search was cut short)")
                            .arg(where)
                            .arg(nUsed);
    }

private:
    void denomination(const platform::Field& field, const QString& id, const QString& klass,
                      const QString& where) {
        if (field.IsNull()) {
            problems << QCoreApplication::translate("Inventory", "%1: the denomination is empty")
                            .arg(where);
            return;
        }
        bool exact = true;
        const std::optional<Currency> value = readDenomination(field, exact);
        if (!exact || !value)
            problems << QCoreApplication::translate(
                            "Inventory", "%1: denomination %2 is not an exact currency value (at "
                                         "most four decimals)")
                            .arg(where, field.value().toString());
        else if (*value < Currency::fromRaw(10))
            problems << QCoreApplication::translate(
                            "Inventory",
                            "%1: denomination %2 is below 0.0010 and counts as no cents")
                            .arg(where, value->toString());
        if (!value)
            return;
        // Rows come in class and denomination order, and a stored value
        // never reads as a smaller currency value than one before it: the
        // rows of one denomination of a class are next to each other, so
        // only the one before is remembered, whatever the table's size.
        const QString key = klass + u'|' + value->toString();
        if (key != m_key) {
            m_key = key;
            m_firstOfKey = id;
            m_reported = false;
        } else if (!m_reported) {
            m_reported = true;
            problems << QCoreApplication::translate(
                            "Inventory", "%1: denomination %2 appears more than once in its "
                                         "class (also row %3)")
                            .arg(where, value->toString(), m_firstOfKey);
        }
    }

    QString m_key, m_firstOfKey;
    bool m_reported = false;
};

} // namespace

int check(Connection& connection, const std::function<void(const QString&)>& report) {
    Query q(QStringLiteral("check"), &connection,
            {QStringLiteral("select ID, Country, Deductible, Denomination, OnHand, NUsed"),
             QStringLiteral("from Stamps"), classOrder(connection)});
    RowCheck rules;
    int found = 0;
    q.OpenEach([&] {
        rules.row(q);
        for (const QString& problem : std::exchange(rules.problems, {})) {
            ++found;
            report(problem);
        }
    });
    if (!chooser::hasRateKinds(connection))
        return found;
    // Each rate kind must be a stamp of its class's country with a rate known today.
    Query kinds(QStringLiteral("checkRateKinds"), &connection,
                {QStringLiteral("select s.ID, s.Country, s.Deductible, k.Name"),
                 QStringLiteral("from Stamps s join RateStampKinds k"),
                 QStringLiteral("  on k.StampID = s.ID and k.Denomination = s.Denomination"),
                 QStringLiteral("order by s.ID")});
    const chooser::rates::RateTable rates = chooser::householdRates(connection);
    // The first row of each rate stamp in each class, by ID: a class keeps
    // each in one row, and an older file may hold a second.
    QMap<QString, QString> firstOfStamp;
    kinds.OpenEach([&] {
        const QString id = kinds.FieldByName(QStringLiteral("ID")).AsString();
        const QString country = kinds.FieldByName(QStringLiteral("Country")).AsString();
        const bool deductible = kinds.FieldByName(QStringLiteral("Deductible")).AsBoolean();
        const QString name = kinds.FieldByName(QStringLiteral("Name")).AsString();
        const QString where = QCoreApplication::translate("Inventory", "row %1 (%2)")
                                  .arg(id, chooser::className(country, deductible));
        const auto rule = chooser::rates::rateStampRule(name, country);
        QString problem;
        if (!rule) {
            problem = QCoreApplication::translate("Inventory", "%1: '%2' is no rate stamp of %3")
                          .arg(where, name, country);
        } else if (const auto value = rates.stampValue(rule->kind, QDate::currentDate());
                   !value.ok()) {
            problem = QStringLiteral("%1: %2").arg(
                where, chooser::rateNeeded(rates, value.error, rule->kind));
        }
        if (!problem.isEmpty()) {
            ++found;
            report(problem);
        }
        if (!rule)
            return;
        const QString stamp =
            QStringLiteral("%1|%2|%3").arg(country).arg(deductible).arg(rule->name);
        if (const auto first = firstOfStamp.constFind(stamp); first != firstOfStamp.constEnd()) {
            ++found;
            report(QCoreApplication::translate(
                       "Inventory", "%1: a second row of %2 stamps in its class (also row %3)")
                       .arg(where, rule->name, *first));
        } else {
            firstOfStamp.insert(stamp, id);
        }
    });
    return found;
}

QStringList check(Connection& connection) {
    QStringList problems;
    check(connection, [&](const QString& problem) { problems << problem; });
    return problems;
}

} // namespace chooser::inventory
