// Reading a batch of letters, and pricing its lines.
#include "batch_file.h"

#include "boolean_text.h"
#include "error.h"
#include "money_text.h"
#include "outside_text.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSet>
#include <algorithm>

namespace chooser {

using platform::Currency;
using platform::Error;

namespace {

// Turns CSV rows into checked batch lines and gives each its postage. The first row fixes the
// column order; each later row that isn't blank is read cell by cell through the column names. A
// line comes out with either a letter or an amount, and pricing and text both count on that when
// they read the letter because the amount is absent. The posting country and the day enter only at
// pricing. The first bad line stops the work with an error naming it.
QString quoted(const QString& text) {
    return inventory::quotedCell(text);
}

Error atLine(int line, const QString& why) {
    return Error(QCoreApplication::translate("Batch", "line %1: %2").arg(line).arg(why));
}

// Returns the columns in the file's order but spelled as batchColumns() spells them, so " weight "
// becomes "Weight" and later lookups can compare exactly. An empty header cell matches no column
// and is refused as unknown.
QStringList readHeader(const inventory::CsvRow& row) {
    QStringList header;
    QSet<QString> seen;
    for (const inventory::CsvCell& cell : row.cells) {
        const QString name = cell.text.trimmed();
        QString known;
        for (const QString& column : batchColumns())
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                known = column;
        if (known.isEmpty())
            throw atLine(
                row.line,
                QCoreApplication::translate("Batch", "unknown column %1 (the columns are %2)")
                    .arg(quoted(name), batchColumns().join(QStringLiteral(", "))));
        // Tested on the known spelling, so "Note" and "note" clash. Lookups stop at the first
        // match, so the cells of a second such column would be ignored without a word.
        if (seen.contains(known))
            throw atLine(
                row.line,
                QCoreApplication::translate("Batch", "column '%1' appears twice").arg(known));
        seen.insert(known);
        header << known;
    }
    // The header needs at least one way to reach a postage. It may offer both, and then each line
    // picks its own.
    if (!seen.contains(QStringLiteral("Amount")) &&
        !(seen.contains(QStringLiteral("To")) && seen.contains(QStringLiteral("Weight"))))
        throw atLine(row.line, QCoreApplication::translate(
                                   "Batch", "the header names neither To and Weight nor Amount"));
    return header;
}

// The text of a cell, refused where it holds what no column may.
QString cellText(int line, const QString& column, const inventory::CsvCell& cell) {
    if (cell.text.contains(QChar(0xFEFF)) || cell.text.contains(QChar(0)))
        throw atLine(line, QCoreApplication::translate(
                               "Batch", "%1 holds a byte-order mark or a NUL character")
                               .arg(column));
    return cell.text.trimmed();
}

// An absent column, a short row and an empty cell all arrive here as empty text and take the
// default, which the caller chooses: true for Booklet, false for Nonmachinable.
bool booleanCell(int line, const QString& column, const QString& text, bool byDefault) {
    if (text.isEmpty())
        return byDefault;
    const std::optional<bool> value = platform::parseBooleanText(text);
    if (!value)
        throw atLine(line, QCoreApplication::translate(
                               "Batch", "%1 %2 is not true/false, t/f, 1/0 or yes/no")
                               .arg(column, quoted(text)));
    return *value;
}

} // namespace

QStringList batchColumns() {
    return {QStringLiteral("To"),      QStringLiteral("Weight"),        QStringLiteral("Size"),
            QStringLiteral("Booklet"), QStringLiteral("Nonmachinable"), QStringLiteral("Amount"),
            QStringLiteral("Count"),   QStringLiteral("Note")};
}

BatchLine readBatchLine(int line, const QStringList& columns,
                        const QList<inventory::CsvCell>& cells) {
    // Only a surplus of cells is refused, since no column would name them. A shorter row is fine:
    // under To, Weight, Count, the row "USA,30g" is one letter.
    if (cells.size() > columns.size())
        throw atLine(line, QCoreApplication::translate(
                               "Batch", "the line has %1 cells and the header names %2 columns")
                               .arg(cells.size())
                               .arg(columns.size()));
    // Matches the column name exactly, so `columns` must use the spelling of batchColumns(). An
    // index of -1 or one past the row's end gives empty text.
    auto cell = [&](const char* column) {
        const qsizetype at = columns.indexOf(QLatin1String(column));
        return at < 0 || at >= cells.size() ? QString()
                                            : cellText(line, QLatin1String(column), cells[at]);
    };
    BatchLine batch;
    batch.line = line;
    const QString to = cell("To"), weight = cell("Weight"), amount = cell("Amount");
    const QString size = cell("Size");
    // Either cell alone makes the line a letter, so a line with only a weight is told that To is
    // missing instead of getting the general message.
    const bool byLetter = !to.isEmpty() || !weight.isEmpty();
    if (byLetter && !amount.isEmpty())
        throw atLine(line, QCoreApplication::translate(
                               "Batch", "give a letter's To and Weight or an Amount, not both"));
    if (!byLetter && amount.isEmpty())
        throw atLine(line, QCoreApplication::translate(
                               "Batch", "give a letter's To and Weight, or an Amount"));
    if (byLetter) {
        if (to.isEmpty())
            throw atLine(line, QCoreApplication::translate(
                                   "Batch", "To names the country the letter goes to"));
        if (weight.isEmpty())
            throw atLine(line,
                         QCoreApplication::translate(
                             "Batch", "Weight gives the letter's weight with its unit, as 45g or "
                                      "1.5oz"));
        rates::Letter letter;
        // A name that postingCountry() gives no value for is kept as typed; a refusal by the rate
        // table comes later, in priceBatch().
        letter.to = rates::postingCountry(to).value_or(to);
        QString why;
        const auto parsed = rates::Weight::parse(weight, &why);
        if (!parsed)
            throw atLine(
                line,
                QCoreApplication::translate("Batch", "Weight %1: %2").arg(quoted(weight), why));
        letter.weight = *parsed;
        if (size.isEmpty() || size.compare(QLatin1String("letter"), Qt::CaseInsensitive) == 0)
            letter.item = rates::Item::Letter;
        else if (size.compare(QLatin1String("oversize"), Qt::CaseInsensitive) == 0)
            letter.item = rates::Item::Oversize;
        else
            throw atLine(line,
                         QCoreApplication::translate("Batch", "Size is letter or oversize, not %1")
                             .arg(quoted(size)));
        letter.booklet = booleanCell(line, QStringLiteral("Booklet"), cell("Booklet"), true);
        letter.nonmachinable =
            booleanCell(line, QStringLiteral("Nonmachinable"), cell("Nonmachinable"), false);
        batch.letter = letter;
    } else {
        // The test is for any text, not for its meaning: even "false" under Booklet is refused
        // beside an Amount, where it would have no effect. Count and Note remain allowed.
        if (!size.isEmpty() || !cell("Booklet").isEmpty() || !cell("Nonmachinable").isEmpty())
            throw atLine(line,
                         QCoreApplication::translate(
                             "Batch", "Size, Booklet and Nonmachinable describe a letter, not an "
                                      "Amount"));
        const std::optional<Currency> value = Currency::tryParse(amount);
        // Bounds in raw units, both inclusive: 100 raw is 0.01, so 1'000'000 raw is 100.00. The
        // lower one also keeps the postage above zero, as planBatch() requires.
        if (!value || *value < Currency::fromRaw(100) || *value > Currency::fromRaw(1'000'000))
            throw atLine(line, QCoreApplication::translate(
                                   "Batch", "Amount must be from 0.01 to 100.00, not %1")
                                   .arg(quoted(amount)));
        batch.amount = *value;
    }
    // An empty cell leaves the count at 1. Text such as "2.5" or "1,000" fails toInt(). The range
    // is the one planBatch() demands, and the message spells the limit out, so it must change
    // together with maxLettersPerLine.
    if (const QString count = cell("Count"); !count.isEmpty()) {
        bool ok = false;
        batch.count = count.toInt(&ok);
        if (!ok || batch.count < 1 || batch.count > maxLettersPerLine)
            throw atLine(line, QCoreApplication::translate(
                                   "Batch", "Count must be a whole number from 1 to 10,000, not %1")
                                   .arg(quoted(count)));
    }
    const qsizetype noteAt = columns.indexOf(QLatin1String("Note"));
    if (noteAt >= 0 && noteAt < cells.size())
        batch.note =
            platform::fromSpreadsheetCell(cellText(line, QStringLiteral("Note"), cells[noteAt]));
    return batch;
}

// Rows arrive one at a time, and `headed` and `header` carry the state between them. The first row
// is taken as the header before the blank test, so a blank first row is refused, not skipped.
QList<BatchLine> readBatch(QIODevice& csv) {
    QStringList header;
    bool headed = false;
    QList<BatchLine> lines;
    inventory::readCsv(csv, [&](inventory::CsvRow& row) {
        if (!headed) {
            header = readHeader(row);
            headed = true;
            return;
        }
        // A spreadsheet saves the rows it has formatted, empty or not.
        if (std::all_of(row.cells.cbegin(), row.cells.cend(), [](const inventory::CsvCell& c) {
                // A quoted cell counts as content even when empty, so a row of "" goes on to
                // readBatchLine(). A blank row wider than the header is dropped here, before its
                // cells are counted against the columns.
                return c.text.trimmed().isEmpty() && !c.quoted;
            }))
            return;
        lines << readBatchLine(row.line, header, row.cells);
    });
    if (lines.isEmpty())
        throw Error(
            headed ? QCoreApplication::translate(
                         "Batch", "the file lists no letters: after its header, a line per letter")
                   : QCoreApplication::translate(
                         "Batch", "the file is empty: it needs a header and a line per letter"));
    return lines;
}

QList<BatchLine> readBatch(const QString& csv) {
    QByteArray bytes = csv.toUtf8();
    // The buffer reads from `bytes` through the pointer, so the array has to outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readBatch(buffer);
}

// Entry i of the result belongs to lines[i]; planText() relies on this pairing. The postage is
// that of one letter, with the count carried beside it and not multiplied in.
std::vector<BatchLetter> priceBatch(const rates::RateTable& table, const QList<BatchLine>& lines,
                                    const QString& posting, QDate on) {
    std::vector<BatchLetter> letters;
    for (const BatchLine& line : lines) {
        BatchLetter letter;
        letter.count = line.count;
        letter.note = line.note;
        if (line.amount) {
            letter.postage = *line.amount;
        } else {
            // Works on a copy, so the posting country and day don't stick to the line and the same
            // lines can be priced again for another day.
            rates::Letter priced = *line.letter;
            priced.from = posting;
            priced.on = on;
            const rates::Postage postage = table.postage(priced);
            if (!postage.ok())
                throw atLine(line.line, postage.error);
            letter.postage = postage.price;
        }
        letters.push_back(letter);
    }
    return letters;
}

// Mentions only what departs from the defaults: an oversize, nonmachinable letter with the note
// "cards" reads "30g to USA, oversize, nonmachinable (cards)".
QString batchLineText(const BatchLine& line) {
    QString text;
    if (line.amount) {
        text = money(*line.amount);
    } else {
        const rates::Letter& letter = *line.letter;
        text = QCoreApplication::translate("Batch", "%1 to %2")
                   .arg(letter.weight.toString(), letter.to);
        if (letter.item == rates::Item::Oversize)
            text += QCoreApplication::translate("Batch", ", oversize");
        if (!letter.booklet)
            text += QCoreApplication::translate("Batch", ", single stamp");
        if (letter.nonmachinable)
            text += QCoreApplication::translate("Batch", ", nonmachinable");
    }
    if (!line.note.isEmpty())
        text += QCoreApplication::translate("Batch", " (%1)").arg(line.note);
    return text;
}

} // namespace chooser
