// Postage rates: dated rate rows, a letter's postage from its destination and
// weight, and the value of a rate stamp (P, Forever...) on a day.
//
// Pure data: no database and no widget. Rows come from the CSV format of
// writeCsv()/readCsv() or from the Canadian regulation's consolidated XML
// (readRegulationXml()); the table checks them before it answers anything.
//
// Weights are kept exactly in the unit they were written in (thousandths of a
// gram or of an ounce) and compared through picograms, in which both units are
// whole numbers (1 oz = 28.349523125 g), so "1 oz" stays one ounce on the way
// in and out and a band edge is never missed by a rounding.
//
// Error contract: nothing throws. Parsers and look-ups return an optional or a
// result with the refusal text; validation returns every refusal found.
#pragma once

#include "currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>

class QIODevice;

namespace chooser::rates {

enum class WeightUnit { Gram, Ounce };

class Weight {
public:
    constexpr Weight() = default;
    static constexpr Weight fromThousandths(std::int64_t thousandths, WeightUnit unit) {
        Weight w;
        w.m_thousandths = thousandths;
        w.m_unit = unit;
        return w;
    }
    static Weight grams(std::int64_t g) { return fromThousandths(g * 1000, WeightUnit::Gram); }
    static Weight ounces(std::int64_t oz) { return fromThousandths(oz * 1000, WeightUnit::Ounce); }

    // "30 g", "30.1g", "3.5 oz": a decimal of at most three places and its unit,
    // which is always written. Refuses a negative or absurd weight (over 100 kg).
    static std::optional<Weight> parse(QStringView text, QString* why = nullptr);

    std::int64_t thousandths() const { return m_thousandths; }
    WeightUnit unit() const { return m_unit; }
    // Exact in both units.
    std::int64_t picograms() const;
    // "30 g", "3.5 oz".
    QString toString() const;
    // In a text of the user's language: with the region's decimal separator
    // in a translation ("1,5 oz"), as toString() in the sources' English.
    QString toText(bool translated) const;

    friend bool operator==(Weight a, Weight b) { return a.picograms() == b.picograms(); }
    friend auto operator<=>(Weight a, Weight b) { return a.picograms() <=> b.picograms(); }

private:
    std::int64_t m_thousandths = 0;
    WeightUnit m_unit = WeightUnit::Gram;
};

// What a row prices. Each operator's schedule maps onto these:
// - Canada (Letter Mail Regulations): DomesticLetter and DomesticLetterBooklet are
//   item 1 (standard size, up to 50 g), the single-item and the booklet, coil or
//   pane rates; DomesticOversize is item 2 (other letter mail, up to 500 g).
//   (International Letter-post Items Regulations): LetterToUsa/OversizeToUsa are
//   item 1(a)(i)/(ii), InternationalLetter/InternationalOversize item 1(b)(i)/(ii).
//   A standard letter heavier than its heaviest band takes the oversize rate.
// - USA: DomesticLetter is the stamped letter's first ounce, AdditionalOunce each
//   further ounce or part of one (a row with a step), NonmachinableSurcharge is
//   added to a letter that cannot go through the machines, Postcard is the
//   domestic card, DomesticOversize the large envelope, InternationalLetter the
//   one-ounce letter to any other country (Canada included), LetterToCanada a
//   price for Canada alone where one is in force.
enum class Service {
    DomesticLetter,
    DomesticLetterBooklet,
    DomesticOversize,
    AdditionalOunce,
    NonmachinableSurcharge,
    Postcard,
    LetterToUsa,
    OversizeToUsa,
    LetterToCanada,
    InternationalLetter,
    InternationalOversize,
};

// The names the CSV and the tool use: "domestic-letter", "letter-to-usa"...
QString serviceName(Service service);
std::optional<Service> serviceFromName(QStringView name);
QStringList serviceNames();

// "Canada", "USA" (any case in, these spellings out).
std::optional<QString> postingCountry(QStringView name);

struct RateRow {
    QString country; // "Canada" or "USA"
    Service service = Service::DomesticLetter;
    Weight upTo;                // the band: up to and including this weight
    std::optional<Weight> step; // per step (or part of one) above the base band
    platform::Currency price;
    QDate from;     // in force from this day
    QDate until;    // to this day included; null while open
    QString source; // document, version and the day it was read
    int line = 0;   // where the row was read from (0: built in code)
    // How the row came into the household's rates: "shipped with Ombrix 1.0",
    // "imported from FILE on DAY"; empty where nobody recorded it.
    QString origin;

    bool inForceOn(QDate day) const { return from <= day && (until.isNull() || day <= until); }
};

// What a row prices as the household reads it: "Domestic letter, booklet,
// coil or pane", "Letter to the USA".
QString serviceWords(Service service);

// "up to 30 g", "up to 3.5 oz, per 1 oz".
QString bandWords(const RateRow& row);

// A rate as people read it: "Domestic letter, booklet, coil or pane, up to
// 30 g: $1.24".
QString rateWords(const RateRow& row);

// The same with its days: "..., from 2025-01-13 until further notice".
QString rateWithDays(const RateRow& row);

// Two rows of one country, service and band (and step).
bool sameBand(const RateRow& a, const RateRow& b);

enum class Item { Letter, Oversize, Postcard };

struct Letter {
    QString from = QStringLiteral("Canada"); // posting country
    QString to;                              // "Canada", "USA" or any other country
    Weight weight;
    Item item = Item::Letter;
    // Paid with stamps from a booklet, coil or pane: Canada's lower rate for a
    // domestic letter of 30 g or less, the rate a P stamp pays. False asks for
    // the single-item rate.
    bool booklet = true;
    bool nonmachinable = false; // USA surcharge
    QDate on;
};

struct Postage {
    platform::Currency price;
    QList<RateRow> used; // the rows that make up the price, base band first
    QString note;        // how the operator's rule moved the letter, if it did
    QString error;       // set when refused; then price and used are empty
    bool ok() const { return error.isEmpty(); }
};

// The letter's postage in `line`, a text of the user's language whose %1 to
// %6 take the price, the item, the weight, the countries and the day, and %7
// `by` where it is given. A translation (`translated`) writes the price as its
// money ("1,24 $") and the weight with its digits; English keeps
// `englishPrice` and the weight as its lines have always shown them.
QString postageLine(const QString& line, bool translated, const QString& englishPrice,
                    const Letter& letter, const Postage& postage, const QString& by = QString());

// A stamp with no printed value, worth a rate on the day it is used.
enum class RateStamp {
    CanadaPermanent,
    UsaForever,
    UsaGlobalForever,
    UsaPostcard,
    UsaAdditionalOunce,
    UsaTwoOunce,
    UsaThreeOunce,
    UsaNonmachinable
};

struct RateStampRule {
    RateStamp kind;
    QString name;    // "P", "Forever", "Global Forever", "Postcard", "Additional Ounce"...
    QString country; // the class it belongs to
    Service service; // its value is this service's lightest band...
    QString rule;    // the operator's own words, and where they were read
    // ... or, where set, the price of a domestic letter of this weight: the
    // service's first band and the further steps it takes.
    std::optional<Weight> letter = std::nullopt;
    // That letter is nonmachinable: the surcharge is added to it.
    bool nonmachinable = false;

    // Whether rows of `s` take part in the stamp's value.
    bool valuedBy(Service s) const {
        return s == service || (letter && s == Service::AdditionalOunce) ||
               (nonmachinable && s == Service::NonmachinableSurcharge);
    }
};

const QList<RateStampRule>& rateStampRules();
std::optional<RateStampRule> rateStampRule(QStringView name, QStringView country);

struct RateValue {
    platform::Currency value;
    std::optional<RateRow> row;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

class RateTable {
public:
    RateTable() = default;
    explicit RateTable(QList<RateRow> rows) : m_rows(std::move(rows)) {}

    const QList<RateRow>& rows() const { return m_rows; }

    // Every refusal in the rows, each naming its line: an open or inverted
    // period, a band without a unit or not above zero, and two rows of one
    // country, service and band in force on a common day.
    static QStringList validate(const QList<RateRow>& rows);

    // Adds newer rows: an open row of the same country, service and band that
    // came into force earlier is closed on the day before. A set that still
    // overlaps is refused whole, with the reasons, and nothing changes.
    QStringList supersede(const QList<RateRow>& newer);

    // What an import adds: rows already kept (same band, first day and price)
    // are passed over and counted in `known`; an open row of a band that the
    // table holds from a later day fills the gap before it, ending the day
    // before the next one begins; the rest supersede as above.
    QStringList merge(const QList<RateRow>& newer, qsizetype* added = nullptr,
                      qsizetype* known = nullptr);

    Postage postage(const Letter& letter) const;
    RateValue stampValue(RateStamp kind, QDate on) const;
    // The first day after `on` on which the stamp is worth another value than
    // on `on` (or a value at all, where it has none then), with that value;
    // none where the rows know of no such day.
    std::optional<std::pair<QDate, platform::Currency>> nextStampChange(RateStamp kind,
                                                                        QDate on) const;
    // The rows of one country in force on a day (all days when null), in table order.
    QList<RateRow> inForce(const QString& country, QDate on) const;

private:
    QList<RateRow> m_rows;
};

// The CSV of dated rows: a header line, then
// country,service,up_to,step,price,from,until,source
// with dates as YYYY-MM-DD, weights with their unit and fields quoted where they
// hold a comma or a quote; a source a spreadsheet would run as a formula is
// written as text (see platform::spreadsheetCell), and read back as it was.
// readCsv() gives the rows, each with its line, or the refusals (unknown
// service, a price of more than four decimals...) and no rows.
struct CsvResult {
    QList<RateRow> rows;
    QStringList errors;
    QStringList notes; // what was read past on purpose, one line each
};
CsvResult readCsv(QIODevice& in);
CsvResult readCsv(const QString& text);
QString writeCsv(const QList<RateRow>& rows);

// The schedule of the Letter Mail Regulations (SOR/88-430) or of the
// International Letter-post Items Regulations (SOR/83-807) in the official
// consolidated XML: each priced row becomes a rate row in force from the row's
// own in-force date, open. `source` goes before the row's place in the schedule.
// A priced row whose service or band cannot be told is refused by line.
CsvResult readRegulationXml(QIODevice& in, const QString& source);

} // namespace chooser::rates
