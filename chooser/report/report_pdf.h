// The yearly report as a printable PDF, drawn page by page with Qt's PDF
// writer: no display and no printer needed, but the fonts of a
// QGuiApplication (on the offscreen platform where none shows).
//
// Every page carries the report's title (the year and the class), the day it
// was printed and "Page N of M"; the list of uses repeats its column headings
// on each page, and a use's row is never split across two. An undone use is
// printed grey and struck through. The uses are read twice, once to count
// the pages and once to draw them, and never all held: the time and the
// size grow with the pages alone.
#pragma once

#include "ledger.h"
#include "whole_file.h"

#include <QDate>
#include <QString>
#include <functional>

namespace chooser {

// Hands its argument the report's uses, oldest first, one at a time; called
// once for each pass over them.
using ReportUses = std::function<void(const std::function<void(const StampUse&)>&)>;

// Writes the report to `path`, whole or not at all, never over a file of
// `keep` (see platform::WholeFile); throws platform::Error with what went wrong.
void writeReportPdf(const YearReport& report, const ReportUses& uses, const QString& path,
                    QDate printed = QDate::currentDate(),
                    platform::WholeFile::Existing existing = platform::WholeFile::Existing::Replace,
                    const QStringList& keep = {});
// The same with the uses the report holds.
void writeReportPdf(const YearReport& report, const QString& path,
                    platform::WholeFile::Existing existing = platform::WholeFile::Existing::Replace,
                    const QStringList& keep = {});

} // namespace chooser
