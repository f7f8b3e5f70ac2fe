// The yearly report as PDF, drawn row by row.
#include "report_pdf.h"

#include "error.h"
#include "format.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>

namespace chooser {

namespace {

// A heading of the tables, marked for translation where the tables are set.
QString heading(const char* text) {
    return QCoreApplication::translate("ReportPdf", text);
}

QString dollars(platform::Currency value) {
    return platform::RegionalDollars(value.toString(2));
}

struct TableColumn {
    const char* heading;
    qreal share; // of the page's width
    bool right;  // aligned right, as amounts are
};

// Widths that keep a date, an amount and the usual stamps on one line each;
// the note takes the rest and wraps.
constexpr std::array<TableColumn, 7> kUseColumns{
    {{QT_TRANSLATE_NOOP("ReportPdf", "Date"), 0.12, false},
     {QT_TRANSLATE_NOOP("ReportPdf", "Time"), 0.07, false},
     {QT_TRANSLATE_NOOP("ReportPdf", "Amount"), 0.09, true},
     {QT_TRANSLATE_NOOP("ReportPdf", "Stamps"), 0.24, false},
     {QT_TRANSLATE_NOOP("ReportPdf", "Face value"), 0.12, true},
     {QT_TRANSLATE_NOOP("ReportPdf", "Note"), 0.26, false},
     {QT_TRANSLATE_NOOP("ReportPdf", "Undone"), 0.10, false}}};
constexpr std::array<TableColumn, 4> kMonthColumns{
    {{QT_TRANSLATE_NOOP("ReportPdf", "Month"), 0.20, false},
     {QT_TRANSLATE_NOOP("ReportPdf", "Uses"), 0.09, true},
     {QT_TRANSLATE_NOOP("ReportPdf", "Amount"), 0.13, true},
     {QT_TRANSLATE_NOOP("ReportPdf", "Face value"), 0.13, true}}};

QStringList useCells(const StampUse& use) {
    const QDateTime when = localTime(use);
    return {when.toString(QStringLiteral("yyyy-MM-dd")),
            when.toString(QStringLiteral("HH:mm")),
            dollars(use.Amount),
            stampsText(use),
            dollars(faceValue(use)),
            use.Note,
            use.Undone ? QCoreApplication::translate("ReportPdf", "undone") : QString()};
}

template <std::size_t N> QStringList headings(const std::array<TableColumn, N>& columns) {
    QStringList cells;
    for (const TableColumn& column : columns)
        cells << heading(column.heading);
    return cells;
}

// The pages of one report: where each part goes, worked out alike for the
// pass that counts the pages and the one that draws them.
class ReportPages {
public:
    ReportPages(QPdfWriter& pdf, const YearReport& report, QDate printed)
        : m_pdf(pdf), m_report(report), m_printed(printed) {
        const qreal dpi = pdf.resolution();
        m_pt = dpi / 72.0;
        const QRect paint = pdf.pageLayout().paintRectPixels(pdf.resolution());
        m_width = paint.width();
        m_height = paint.height();
        // Letters as typed, not joined into ligatures: the text copied out of
        // the PDF (into an accountant's sheet, say) reads as it was written.
        m_body.setStyleStrategy(QFont::PreferNoShaping);
        m_body.setPointSizeF(9);
        m_bold = m_body;
        m_bold.setBold(true);
        m_struck = m_body;
        m_struck.setStrikeOut(true);
        m_title = m_bold;
        m_title.setPointSizeF(12);
        m_small = m_body;
        m_small.setPointSizeF(8);
        m_pad = 2.5 * m_pt;

        m_titleHeight = QFontMetricsF(m_title, &pdf).height();
        m_bodyTop = m_titleHeight + 10 * m_pt;
        m_bodyBottom = m_height - QFontMetricsF(m_small, &pdf).height() - 8 * m_pt;
        m_headingHeight = rowHeight(headings(kUseColumns), m_bold, kUseColumns);
        // A row taller than a page (a note of pages) is cut at the page's foot.
        m_tallest = m_bodyBottom - m_bodyTop - m_headingHeight;
        m_usesTop = introduction(nullptr);
    }

    // The pages the report takes.
    int count(const ReportUses& uses) {
        m_rows = 0;
        return walk(uses, nullptr);
    }

    void draw(const ReportUses& uses, int pages) {
        m_pages = pages;
        QPainter painter;
        if (!painter.begin(&m_pdf))
            throw platform::Error(
                QCoreApplication::translate("ReportPdf", "cannot lay out the report's pages"));
        m_painter = &painter;
        frame(1);
        introduction(&painter);
        walk(uses, &painter);
        painter.end();
        m_painter = nullptr;
    }

private:
    template <std::size_t N>
    qreal rowHeight(const QStringList& cells, const QFont& font,
                    const std::array<TableColumn, N>& columns) const {
        const QFontMetricsF metrics(font, &m_pdf);
        qreal tallest = metrics.height();
        for (std::size_t i = 0; i < N; ++i) {
            const QString& text = cells[qsizetype(i)];
            const qreal room = columns[i].share * m_width - 2 * m_pad;
            // Most cells are one line; only those that are not are laid out.
            if (text.contains(u'\n') || metrics.horizontalAdvance(text) > room)
                tallest =
                    std::max(tallest, metrics
                                          .boundingRect(QRectF(0, 0, room, 1e9),
                                                        Qt::AlignLeft | Qt::TextWordWrap, text)
                                          .height());
        }
        return tallest + 2 * m_pad;
    }

    template <std::size_t N>
    void drawRow(const QStringList& cells, qreal y, qreal height, const QFont& font,
                 const std::array<TableColumn, N>& columns, bool grey = false) const {
        QPainter& p = *m_painter;
        p.setFont(font);
        qreal x = 0;
        for (std::size_t i = 0; i < N; ++i) {
            const QRectF cell(x, y, columns[i].share * m_width, height);
            p.setPen(QPen(Qt::darkGray, 0.5 * m_pt));
            p.drawRect(cell);
            p.setPen(grey ? QColor(110, 110, 110) : QColor(Qt::black));
            p.drawText(cell.adjusted(m_pad, m_pad, -m_pad, -m_pad),
                       (columns[i].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop |
                           Qt::TextWordWrap,
                       cells[qsizetype(i)]);
            x += cell.width();
        }
    }

    // The title on top of every page, the day printed and the page's number at its foot.
    void frame(int page) const {
        QPainter& p = *m_painter;
        p.setPen(Qt::black);
        p.setFont(m_title);
        p.drawText(QRectF(0, 0, m_width, m_titleHeight), Qt::AlignLeft | Qt::AlignBottom,
                   reportTitle(m_report));
        p.setPen(QPen(Qt::black, 0.5 * m_pt));
        p.drawLine(QPointF(0, m_titleHeight + 3 * m_pt),
                   QPointF(m_width, m_titleHeight + 3 * m_pt));
        p.setFont(m_small);
        const QRectF foot(0, m_bodyBottom, m_width, m_height - m_bodyBottom);
        p.drawText(foot, Qt::AlignLeft | Qt::AlignBottom,
                   QCoreApplication::translate("ReportPdf", "Printed %1")
                       .arg(m_printed.toString(Qt::ISODate)));
        p.drawText(
            foot, Qt::AlignRight | Qt::AlignBottom,
            QCoreApplication::translate("ReportPdf", "Page %1 of %2").arg(page).arg(m_pages));
    }

    // What comes before the uses on the first page: what face value is, the
    // months and the list's own heading. Returns where the list starts.
    qreal introduction(QPainter* p) const {
        qreal y = m_bodyTop;
        const QString note = faceValueNote() + u'\n' +
                             QCoreApplication::translate(
                                 "ReportPdf", "Undone uses are listed and count in no total.");
        const QRectF noteRect =
            QFontMetricsF(m_body, &m_pdf)
                .boundingRect(QRectF(0, 0, m_width, 1e9), Qt::AlignLeft | Qt::TextWordWrap, note);
        if (p) {
            p->setPen(Qt::black);
            p->setFont(m_body);
            p->drawText(QRectF(0, y, m_width, noteRect.height()), Qt::AlignLeft | Qt::TextWordWrap,
                        note);
        }
        y += noteRect.height() + 8 * m_pt;
        const auto month = [&](const QStringList& cells, const QFont& font) {
            const qreal h = rowHeight(cells, font, kMonthColumns);
            if (p)
                drawRow(cells, y, h, font, kMonthColumns);
            y += h;
        };
        month(headings(kMonthColumns), m_bold);
        for (int m = 1; m <= 12; ++m) {
            const MonthTotal& t = m_report.months[std::size_t(m - 1)];
            month({monthName(m), QString::number(t.uses), dollars(t.amount), dollars(t.faceValue)},
                  m_body);
        }
        const MonthTotal& t = m_report.total;
        month({QCoreApplication::translate("ReportPdf", "Total"), QString::number(t.uses),
               dollars(t.amount), dollars(t.faceValue)},
              m_bold);
        y += 12 * m_pt;
        const QString after = m_report.listed == 0
                                  ? QCoreApplication::translate(
                                        "ReportPdf", "No stamps of this class were used in %1.")
                                        .arg(m_report.year)
                                  : QCoreApplication::translate("ReportPdf", "Uses");
        const QFont& font = m_report.listed == 0 ? m_body : m_bold;
        const qreal h = QFontMetricsF(font, &m_pdf).height();
        if (p) {
            p->setPen(Qt::black);
            p->setFont(font);
            p->drawText(QRectF(0, y, m_width, h), Qt::AlignLeft, after);
        }
        return y + h + 4 * m_pt;
    }

    // Places every use, starting a page where its row would not fit whole,
    // with the headings again on top; draws when `p` is given. Returns the
    // pages.
    int walk(const ReportUses& uses, QPainter* p) {
        int page = 1;
        qreal y = m_usesTop;
        bool headed = false;
        qsizetype row = 0;
        uses([&](const StampUse& use) {
            // A use made between the passes is not drawn onto pages counted without it.
            if (p && row++ >= m_rows)
                return;
            if (!p)
                ++m_rows;
            const QStringList cells = useCells(use);
            const QFont& font = use.Undone ? m_struck : m_body;
            const qreal h = std::min(rowHeight(cells, font, kUseColumns), m_tallest);
            if (y + (headed ? 0 : m_headingHeight) + h > m_bodyBottom) {
                ++page;
                y = m_bodyTop;
                headed = false;
                if (p) {
                    if (!m_pdf.newPage())
                        throw platform::Error(QCoreApplication::translate(
                            "ReportPdf", "cannot start a page of the report"));
                    frame(page);
                }
            }
            if (!headed) {
                if (p)
                    drawRow(headings(kUseColumns), y, m_headingHeight, m_bold, kUseColumns);
                y += m_headingHeight;
                headed = true;
            }
            if (p)
                drawRow(cells, y, h, font, kUseColumns, use.Undone);
            y += h;
        });
        return page;
    }

    QPdfWriter& m_pdf;
    const YearReport& m_report;
    QDate m_printed;
    QPainter* m_painter = nullptr;
    int m_pages = 1;
    qsizetype m_rows = 0; // the uses the pages were counted with
    QFont m_body, m_bold, m_struck, m_title, m_small;
    qreal m_pt = 1, m_width = 0, m_height = 0, m_pad = 0;
    qreal m_titleHeight = 0, m_bodyTop = 0, m_bodyBottom = 0;
    qreal m_headingHeight = 0, m_tallest = 0, m_usesTop = 0;
};

} // namespace

void writeReportPdf(const YearReport& report, const ReportUses& uses, const QString& path,
                    QDate printed, platform::WholeFile::Existing existing,
                    const QStringList& keep) {
    // A file half written is never left as the report.
    platform::WholeFile file(path, existing, keep);
    {
        QPdfWriter pdf(&file.device());
        pdf.setTitle(reportTitle(report));
        pdf.setCreator(QStringLiteral("Ombrix"));
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        ReportPages pages(pdf, report, printed);
        const int count = pages.count(uses);
        pages.draw(uses, count);
    }
    file.commit();
}

void writeReportPdf(const YearReport& report, const QString& path,
                    platform::WholeFile::Existing existing, const QStringList& keep) {
    writeReportPdf(
        report,
        [&](const std::function<void(const StampUse&)>& each) {
            for (const StampUse& use : report.uses)
                each(use);
        },
        path, QDate::currentDate(), existing, keep);
}

} // namespace chooser
