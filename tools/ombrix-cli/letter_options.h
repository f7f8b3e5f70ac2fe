// A letter as search, use and postage read it off the command line, and the
// rates its postage takes as they print them.
#pragma once

#include "postage_rates.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace platform {
class Connection;
}

namespace chooser {
class OperationRates;
}

namespace cli {

// A rate's source as the output shows it: an imported file may have put
// control characters in it, shown escaped on a terminal.
QString shownSource(const chooser::rates::RateRow& row);
QString rateLine(const chooser::rates::RateRow& row, bool withSource = true);

// Where a letter is posted: --from, or the class's --country, or Canada.
QString postingOf(const QString& command, const QString& from, const QString& country);

// A letter as the command line gives it; `command` names the command in a refusal.
chooser::rates::Letter optionLetter(const QString& command, const QCommandLineParser& parser,
                                    const QString& posting);

// What search and use take in place of AMOUNT; postage takes --from too.
QList<QCommandLineOption> letterOptions();

// The household's rates a letter is priced on, as the command reads them for
// all it does: the table is made and brought up to the shipped rows first.
const chooser::rates::RateTable& letterRates(platform::Connection& connection,
                                             chooser::OperationRates& rates,
                                             bool upgradeToStderr = false);

// The letter's postage from the household's rates; a letter the rates do not
// price is work that failed, with the operator's limit in its message.
chooser::rates::Postage letterPostage(const chooser::rates::RateTable& rates,
                                      const chooser::rates::Letter& letter);

// The letter's postage in the words of `source` (a translatable line whose
// %1 to %6 take the price, the item, the weight, the countries and the day,
// and %7 `by` where it is given).
QString postageLine(const char* source, const chooser::rates::Letter& letter,
                    const chooser::rates::Postage& postage, const QString& by = QString());
// The letter and the rates its postage took, on one line.
QString letterLine(const chooser::rates::Letter& letter, const chooser::rates::Postage& postage,
                   const QString& age);

// The age of the rates a letter's postage took, as the household reads it.
QString letterAge(const chooser::rates::RateTable& rates, const chooser::rates::Letter& letter);

// AMOUNT, or the letter options in its place, never both.
QStringList parseAmountOrLetter(QCommandLineParser& parser, const QStringList& args);

} // namespace cli
