#include "postage_rates.h"

#include "format.h"
#include "outside_text.h"
#include "translations.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QRegularExpression>
#include <QTextStream>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace chooser::rates {

namespace {

// One gram and one ounce in picograms: the smallest unit in which a thousandth
// of either is whole (1 oz = 28.349523125 g by the international yard and pound).
constexpr std::int64_t PicogramsPerMilligram = 1'000'000'000;
constexpr std::int64_t PicogramsPerMilliounce = 28'349'523'125;
// 100 kg, far above any letter, keeps every product below 2^63.
constexpr std::int64_t HeaviestPicograms = 100'000'000 * PicogramsPerMilligram;

struct ServiceInfo {
    Service service;
    const char* name;
};

constexpr std::array<ServiceInfo, 11> Services{{
    {Service::DomesticLetter, "domestic-letter"},
    {Service::DomesticLetterBooklet, "domestic-letter-booklet"},
    {Service::DomesticOversize, "domestic-oversize"},
    {Service::AdditionalOunce, "additional-ounce"},
    {Service::NonmachinableSurcharge, "nonmachinable-surcharge"},
    {Service::Postcard, "postcard"},
    {Service::LetterToUsa, "letter-to-usa"},
    {Service::OversizeToUsa, "oversize-to-usa"},
    {Service::LetterToCanada, "letter-to-canada"},
    {Service::InternationalLetter, "international-letter"},
    {Service::InternationalOversize, "international-oversize"},
}};

const ServiceInfo& info(Service service) {
    for (const auto& s : Services)
        if (s.service == service)
            return s;
    return Services[0];
}

QString dateText(QDate day) {
    return day.toString(Qt::ISODate);
}

QString periodText(const RateRow& row) {
    return row.until.isNull()
               ? QCoreApplication::translate("PostageRates", "from %1").arg(dateText(row.from))
               : QCoreApplication::translate("PostageRates", "%1 to %2")
                     .arg(dateText(row.from), dateText(row.until));
}

QString rowName(const RateRow& row) {
    return QCoreApplication::translate("PostageRates", "%1 %2 up to %3")
        .arg(row.country, serviceName(row.service), row.upTo.toString());
}

QString lineText(int line) {
    return line > 0 ? QCoreApplication::translate("PostageRates", "line %1: ").arg(line)
                    : QString();
}

enum class Destination { Canada, Usa, Other };

std::optional<Destination> destinationOf(QStringView name) {
    const QString n = name.trimmed().toString().toLower();
    if (n.isEmpty())
        return std::nullopt;
    if (n == u"canada")
        return Destination::Canada;
    if (n == u"usa" || n == u"us" || n == u"u.s.a." || n == u"u.s." || n == u"united states" ||
        n == u"united states of america")
        return Destination::Usa;
    return Destination::Other;
}

} // namespace

std::optional<Weight> Weight::parse(QStringView text, QString* why) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9})(?:\\.(\\d{1,3}))?\\s*(g|oz)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = form.match(text.trimmed());
    if (!match.hasMatch()) {
        if (why)
            *why = QCoreApplication::translate("PostageRates",
                                               "\"%1\" is not a weight such as 30 g or 1.5 oz")
                       .arg(text.toString());
        return std::nullopt;
    }
    QString fraction = match.captured(2);
    fraction = fraction.leftJustified(3, u'0');
    const std::int64_t thousandths = match.captured(1).toLongLong() * 1000 + fraction.toLongLong();
    const WeightUnit unit = match.captured(3).compare(u"g", Qt::CaseInsensitive) == 0
                                ? WeightUnit::Gram
                                : WeightUnit::Ounce;
    const std::int64_t perThousandth =
        unit == WeightUnit::Gram ? PicogramsPerMilligram : PicogramsPerMilliounce;
    if (thousandths > HeaviestPicograms / perThousandth) {
        if (why)
            *why = QCoreApplication::translate("PostageRates", "\"%1\" is heavier than any letter")
                       .arg(text.toString());
        return std::nullopt;
    }
    return fromThousandths(thousandths, unit);
}

std::int64_t Weight::picograms() const {
    return m_thousandths *
           (m_unit == WeightUnit::Gram ? PicogramsPerMilligram : PicogramsPerMilliounce);
}

QString Weight::toString() const {
    QString number = QString::number(m_thousandths / 1000);
    if (const auto fraction = m_thousandths % 1000; fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(3, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        number += u'.' + digits;
    }
    return number + (m_unit == WeightUnit::Gram ? QStringLiteral(" g") : QStringLiteral(" oz"));
}

QString serviceName(Service service) {
    return QString::fromLatin1(info(service).name);
}

QString serviceWords(Service service) {
    switch (service) {
    case Service::DomesticLetter:
        return QCoreApplication::translate("PostageRates", "Domestic letter");
    case Service::DomesticLetterBooklet:
        return QCoreApplication::translate("PostageRates",
                                           "Domestic letter, booklet, coil or pane");
    case Service::DomesticOversize:
        return QCoreApplication::translate("PostageRates", "Domestic oversize letter");
    case Service::AdditionalOunce:
        return QCoreApplication::translate("PostageRates", "Each additional ounce");
    case Service::NonmachinableSurcharge:
        return QCoreApplication::translate("PostageRates", "Nonmachinable surcharge");
    case Service::Postcard:
        return QCoreApplication::translate("PostageRates", "Domestic postcard");
    case Service::LetterToUsa:
        return QCoreApplication::translate("PostageRates", "Letter to the USA");
    case Service::OversizeToUsa:
        return QCoreApplication::translate("PostageRates", "Oversize letter to the USA");
    case Service::LetterToCanada:
        return QCoreApplication::translate("PostageRates", "Letter to Canada");
    case Service::InternationalLetter:
        return QCoreApplication::translate("PostageRates", "International letter");
    case Service::InternationalOversize:
        return QCoreApplication::translate("PostageRates", "International oversize letter");
    }
    return serviceName(service);
}

QString Weight::toText(bool translated) const {
    return translated ? platform::RegionalNumber(toString()) : toString();
}

QString bandWords(const RateRow& row) {
    const char* const upTo = QT_TRANSLATE_NOOP("PostageRates", "up to %1");
    const bool translated = platform::isTranslated("PostageRates", upTo);
    QString band =
        QCoreApplication::translate("PostageRates", upTo).arg(row.upTo.toText(translated));
    if (row.step)
        band += QCoreApplication::translate("PostageRates", ", per %1")
                    .arg(row.step->toText(translated));
    return band;
}

QString postageLine(const QString& line, bool translated, const QString& englishPrice,
                    const Letter& letter, const Postage& postage, const QString& by) {
    const QString price =
        translated ? platform::RegionalDollars(postage.price.toString(2)) : englishPrice;
    const QString item = letter.item == Item::Oversize
                             ? QCoreApplication::translate("PostageRates", "an oversize letter")
                             : QCoreApplication::translate("PostageRates", "a letter");
    const QString weight = letter.weight.toText(translated);
    const QString on = letter.on.toString(Qt::ISODate);
    // In one pass: a country's name as the user typed it may hold a "%1".
    if (by.isNull())
        return line.arg(price, item, weight, letter.from, letter.to, on);
    return line.arg(price, item, weight, letter.from, letter.to, on, by);
}

QString rateWords(const RateRow& row) {
    return QCoreApplication::translate("PostageRates", "%1, %2: %3")
        .arg(serviceWords(row.service), bandWords(row),
             platform::RegionalDollars(row.price.toString(2)));
}

QString rateWithDays(const RateRow& row) {
    return QCoreApplication::translate("PostageRates", "%1, from %2 %3")
        .arg(
            rateWords(row), dateText(row.from),
            row.until.isNull()
                ? QCoreApplication::translate("PostageRates", "until further notice")
                : QCoreApplication::translate("PostageRates", "until %1").arg(dateText(row.until)));
}

bool sameBand(const RateRow& a, const RateRow& b) {
    return a.country == b.country && a.service == b.service && a.upTo == b.upTo &&
           a.step.has_value() == b.step.has_value() && (!a.step || *a.step == *b.step);
}

std::optional<Service> serviceFromName(QStringView name) {
    for (const auto& s : Services)
        if (name.trimmed().compare(QLatin1StringView(s.name), Qt::CaseInsensitive) == 0)
            return s.service;
    return std::nullopt;
}

QStringList serviceNames() {
    QStringList names;
    for (const auto& s : Services)
        names << QString::fromLatin1(s.name);
    return names;
}

std::optional<QString> postingCountry(QStringView name) {
    const auto destination = destinationOf(name);
    if (destination == Destination::Canada)
        return QStringLiteral("Canada");
    if (destination == Destination::Usa)
        return QStringLiteral("USA");
    return std::nullopt;
}

const QList<RateStampRule>& rateStampRules() {
    // The USPS's words on the stamps of a category, read 2026-12-24.
    const QString category = QStringLiteral(
        "USPS news, 2015-05-27: the new Forever stamps (postcard, additional ounce, "
        "nonmachinable, 2-ounce, 3-ounce) \"will always be equal in value to the applicable "
        "price for the category printed on them\". Read 2026-12-24.");
    // Which letters the 2-ounce and 3-ounce stamps are for, read 2027-01-02.
    const QString letters = QStringLiteral(
        " The two-ounce letter stamp (wedding stamps among them) and the three-ounce letter "
        "stamp pay a single-piece letter of that weight (USPS news, 2015-03-26, \"USPS seeks "
        "Forever status for additional stamps\"). Read 2027-01-02.");
    // What the nonmachinable category's price is, read 2027-01-03.
    const QString nonmachinable = QStringLiteral(
        " A nonmachinable letter pays the surcharge \"on top of the letter price\" (Notice 123: "
        "letters with a nonmachinable characteristic \"are subject to the $0.49 nonmachinable "
        "surcharge\", as quoted by the public dataset referencesource/usps-retail-postage-prices, "
        "2026-12-25), so the stamp of that category is worth a one-ounce stamped letter and the "
        "surcharge. Read 2027-01-03.");
    static const QList<RateStampRule> rules{
        {RateStamp::CanadaPermanent, QStringLiteral("P"), QStringLiteral("Canada"),
         Service::DomesticLetterBooklet,
         QStringLiteral("Canada Post: \"The PERMANENT stamp, identified with the letter P in place "
                        "of a value, is always accepted at the current domestic postage price\" "
                        "(quoted from the Canada Post web site by postalnews.com, 2013-12-16, "
                        "read 2026-12-24). P stamps are sold in booklets, coils and panes, so "
                        "they are valued at the schedule's booklet, coil or pane rate for 30 g or "
                        "less: one P stamp pays one standard domestic letter of 30 g or less, and "
                        "valued at the higher single-item rate it would pay letters short.")},
        {RateStamp::UsaForever, QStringLiteral("Forever"), QStringLiteral("USA"),
         Service::DomesticLetter,
         QStringLiteral("USPS Postal Bulletin 22326 (2011): \"All Forever Stamps on hand must be "
                        "revaluated to the new First-Class Mail single-piece 1-ounce price\"; the "
                        "same rule in Postal Bulletin 22230 (2008). Read 2026-12-24.")},
        {RateStamp::UsaGlobalForever, QStringLiteral("Global Forever"), QStringLiteral("USA"),
         Service::InternationalLetter,
         QStringLiteral("Worth the price of a one-ounce First-Class Mail International letter on "
                        "the day of use (reference.com, \"a single global stamp has a value "
                        "equivalent to current first-class international postage rates\"; no "
                        "USPS text found). Read 2026-12-24.")},
        {RateStamp::UsaPostcard, QStringLiteral("Postcard"), QStringLiteral("USA"),
         Service::Postcard, category},
        {RateStamp::UsaAdditionalOunce, QStringLiteral("Additional Ounce"), QStringLiteral("USA"),
         Service::AdditionalOunce, category},
        {RateStamp::UsaTwoOunce, QStringLiteral("Two Ounce"), QStringLiteral("USA"),
         Service::DomesticLetter, category + letters, Weight::ounces(2)},
        {RateStamp::UsaThreeOunce, QStringLiteral("Three Ounce"), QStringLiteral("USA"),
         Service::DomesticLetter, category + letters, Weight::ounces(3)},
        {RateStamp::UsaNonmachinable, QStringLiteral("Nonmachinable"), QStringLiteral("USA"),
         Service::DomesticLetter, category + nonmachinable, Weight::ounces(1), true},
    };
    return rules;
}

std::optional<RateStampRule> rateStampRule(QStringView name, QStringView country) {
    const auto posting = postingCountry(country);
    for (const auto& rule : rateStampRules())
        if (posting && rule.country == *posting &&
            name.trimmed().compare(rule.name, Qt::CaseInsensitive) == 0)
            return rule;
    return std::nullopt;
}

QStringList RateTable::validate(const QList<RateRow>& rows) {
    QStringList errors;
    for (const auto& row : rows) {
        const QString at = lineText(row.line);
        if (!postingCountry(row.country) || *postingCountry(row.country) != row.country)
            errors << at + QCoreApplication::translate(
                               "PostageRates", "unknown posting country \"%1\" (Canada or USA)")
                               .arg(row.country);
        if (!row.from.isValid())
            errors << at + QCoreApplication::translate("PostageRates",
                                                       "the row has no in-force date");
        else if (!row.until.isNull() && row.until < row.from)
            errors << at +
                          QCoreApplication::translate(
                              "PostageRates", "in force until %1, before it comes into force on %2")
                              .arg(dateText(row.until), dateText(row.from));
        if (row.upTo.thousandths() <= 0)
            errors << at + QCoreApplication::translate("PostageRates",
                                                       "the band must be heavier than 0");
        if (row.step && row.step->thousandths() <= 0)
            errors << at + QCoreApplication::translate("PostageRates",
                                                       "the step must be heavier than 0");
        if (row.price.raw() <= 0)
            errors << at + QCoreApplication::translate("PostageRates",
                                                       "the price must be more than 0");
        if (row.source.trimmed().isEmpty())
            errors << at + QCoreApplication::translate("PostageRates", "the row names no source");
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        for (qsizetype j = i + 1; j < rows.size(); ++j) {
            const auto& a = rows[i];
            const auto& b = rows[j];
            if (!sameBand(a, b) || !a.from.isValid() || !b.from.isValid())
                continue;
            const bool aBeforeB = !a.until.isNull() && a.until < b.from;
            const bool bBeforeA = !b.until.isNull() && b.until < a.from;
            if (aBeforeB || bBeforeA)
                continue;
            const RateRow& later = a.from < b.from ? b : a;
            const RateRow& earlier = a.from < b.from ? a : b;
            // The refusal is about a row of the file, named by its line; a row
            // already kept has none and is called the stored row.
            const bool laterNamed = later.line > 0 || earlier.line <= 0;
            const RateRow& named = laterNamed ? later : earlier;
            const RateRow& other = laterNamed ? earlier : later;
            errors << lineText(named.line) +
                          QCoreApplication::translate(
                              "PostageRates", "%1 %2 overlaps %3 (%4): both are in force on %5")
                              .arg(rowName(named), periodText(named),
                                   other.line > 0
                                       ? QCoreApplication::translate("PostageRates", "line %1")
                                             .arg(other.line)
                                       : QCoreApplication::translate("PostageRates",
                                                                     "the stored row"),
                                   periodText(other), dateText(later.from));
        }
    return errors;
}

QStringList RateTable::supersede(const QList<RateRow>& newer) {
    QList<RateRow> merged = m_rows;
    for (const auto& row : newer) {
        for (auto& old : merged)
            if (sameBand(old, row) && old.until.isNull() && old.from < row.from)
                old.until = row.from.addDays(-1);
        merged << row;
    }
    QStringList errors = validate(merged);
    if (errors.isEmpty())
        m_rows = std::move(merged);
    return errors;
}

QStringList RateTable::merge(const QList<RateRow>& newer, qsizetype* added, qsizetype* known) {
    QList<RateRow> fresh;
    qsizetype same = 0;
    for (RateRow row : newer) {
        const bool kept = std::any_of(m_rows.begin(), m_rows.end(), [&](const RateRow& old) {
            return sameBand(old, row) && old.from == row.from && old.price == row.price;
        });
        if (kept) {
            ++same;
            continue;
        }
        if (row.until.isNull()) {
            // An older version of a schedule: its row ends where the kept rows
            // of its band take over.
            std::optional<QDate> next;
            for (const RateRow& old : std::as_const(m_rows))
                if (sameBand(old, row) && old.from > row.from && (!next || old.from < *next))
                    next = old.from;
            if (next)
                row.until = next->addDays(-1);
        }
        fresh << row;
    }
    QStringList errors = supersede(fresh);
    if (errors.isEmpty()) {
        if (added)
            *added = fresh.size();
        if (known)
            *known = same;
    }
    return errors;
}

QList<RateRow> RateTable::inForce(const QString& country, QDate on) const {
    QList<RateRow> out;
    for (const auto& row : m_rows)
        if (row.country == country && (on.isNull() || row.inForceOn(on)))
            out << row;
    return out;
}

namespace {

// The bands of one service in force on a day, lightest first; steps apart.
QList<RateRow> bandsOf(const QList<RateRow>& rows, const QString& country, Service service,
                       QDate on, bool steps) {
    QList<RateRow> out;
    for (const auto& row : rows)
        if (row.country == country && row.service == service && row.inForceOn(on) &&
            row.step.has_value() == steps)
            out << row;
    std::sort(out.begin(), out.end(),
              [](const RateRow& a, const RateRow& b) { return a.upTo < b.upTo; });
    return out;
}

const RateRow* bandFor(const QList<RateRow>& bands, Weight weight) {
    for (const auto& band : bands)
        if (weight <= band.upTo)
            return &band;
    return nullptr;
}

} // namespace

Postage RateTable::postage(const Letter& letter) const {
    Postage result;
    const auto country = postingCountry(letter.from);
    if (!country) {
        result.error = QCoreApplication::translate("PostageRates",
                                                   "unknown posting country \"%1\" (Canada or USA)")
                           .arg(letter.from);
        return result;
    }
    const auto destination = destinationOf(letter.to);
    if (!destination) {
        result.error =
            QCoreApplication::translate("PostageRates", "the letter needs a destination");
        return result;
    }
    if (letter.weight.thousandths() <= 0) {
        result.error =
            QCoreApplication::translate("PostageRates", "the weight must be more than 0 g");
        return result;
    }
    if (!letter.on.isValid()) {
        result.error = QCoreApplication::translate("PostageRates", "the letter needs a date");
        return result;
    }
    const QString to =
        *destination == Destination::Other ? letter.to.trimmed() : *postingCountry(letter.to);
    const bool domestic = to == *country;
    const bool canada = *country == u"Canada";
    const QDate on = letter.on;

    Service base = Service::DomesticLetter;
    std::optional<Service> oversize;
    Item item = letter.item;
    // Both Canadian regulations count a card or postcard as letter mail.
    if (canada && item == Item::Postcard)
        item = Item::Letter;
    if (canada) {
        const auto pair =
            domestic ? std::pair(Service::DomesticLetter, Service::DomesticOversize)
            : *destination == Destination::Usa
                ? std::pair(Service::LetterToUsa, Service::OversizeToUsa)
                : std::pair(Service::InternationalLetter, Service::InternationalOversize);
        base = pair.first;
        oversize = pair.second;
    } else if (domestic) {
        base = item == Item::Postcard ? Service::Postcard : Service::DomesticLetter;
        if (item != Item::Postcard)
            oversize = Service::DomesticOversize;
    } else if (item == Item::Postcard) {
        result.error = QCoreApplication::translate(
                           "PostageRates", "no rate is known for a postcard from %1 to %2 on %3")
                           .arg(*country, to, dateText(letter.on));
        return result;
    } else {
        base = Service::InternationalLetter;
        if (*destination == Destination::Canada &&
            !bandsOf(m_rows, *country, Service::LetterToCanada, on, false).isEmpty())
            base = Service::LetterToCanada;
        oversize = Service::InternationalOversize;
    }
    const QString what =
        QCoreApplication::translate("PostageRates", "%1 from %2 to %3")
            .arg(item == Item::Postcard ? QCoreApplication::translate("PostageRates", "a postcard")
                 : item == Item::Oversize
                     ? QCoreApplication::translate("PostageRates", "an oversize letter")
                     : QCoreApplication::translate("PostageRates", "a letter"),
                 *country, to);
    const Service first = item == Item::Oversize && oversize ? *oversize : base;
    const QList<RateRow> bands = bandsOf(m_rows, *country, first, on, false);
    if (bands.isEmpty()) {
        result.error = QCoreApplication::translate("PostageRates", "no rate is known for %1 on %2")
                           .arg(what, dateText(on));
        return result;
    }
    Weight heaviest = bands.last().upTo;
    if (const RateRow* band = bandFor(bands, letter.weight)) {
        result.price = band->price;
        result.used << *band;
        if (letter.booklet && first == Service::DomesticLetter) {
            const auto booklet =
                bandsOf(m_rows, *country, Service::DomesticLetterBooklet, on, false);
            for (const auto& row : booklet)
                if (row.upTo == band->upTo) {
                    result.price = row.price;
                    result.used = {row};
                }
        }
    } else if (const auto steps = bandsOf(m_rows, *country, Service::AdditionalOunce, on, true);
               first == Service::DomesticLetter && !steps.isEmpty() &&
               bandFor(steps, letter.weight)) {
        const RateRow& step = *bandFor(steps, letter.weight);
        const RateRow& top = bands.last();
        const std::int64_t over = letter.weight.picograms() - top.upTo.picograms();
        const std::int64_t size = step.step->picograms();
        const std::int64_t count = (over + size - 1) / size;
        result.price = platform::Currency::fromRaw(top.price.raw() + count * step.price.raw());
        result.used << top << step;
    } else {
        if (!steps.isEmpty() && first == Service::DomesticLetter)
            heaviest = steps.last().upTo;
        const QList<RateRow> larger = first == base && oversize && canada
                                          ? bandsOf(m_rows, *country, *oversize, on, false)
                                          : QList<RateRow>();
        const RateRow* band = bandFor(larger, letter.weight);
        if (!band) {
            if (!larger.isEmpty())
                heaviest = larger.last().upTo;
            // The heaviest band is the operator's limit only where the rates
            // hold every band, so the message says what is known.
            const char* const unknown = QT_TRANSLATE_NOOP(
                "PostageRates", "no rate is known for %1 of %2: the heaviest band known is %3");
            const bool translated = platform::isTranslated("PostageRates", unknown);
            result.error =
                QCoreApplication::translate("PostageRates", unknown)
                    .arg(what, letter.weight.toText(translated), heaviest.toText(translated));
            return result;
        }
        // Both regulations price a standard-size letter over the heaviest
        // standard band as "other" letter mail.
        const char* const over =
            QT_TRANSLATE_NOOP("PostageRates", "a standard letter over %1 takes the oversize rate");
        result.note = QCoreApplication::translate("PostageRates", over)
                          .arg(heaviest.toText(platform::isTranslated("PostageRates", over)));
        result.price = band->price;
        result.used << *band;
    }
    if (letter.nonmachinable) {
        const auto surcharge =
            bandsOf(m_rows, *country, Service::NonmachinableSurcharge, on, false);
        if (surcharge.isEmpty()) {
            result = Postage();
            result.error = QCoreApplication::translate(
                               "PostageRates", "no nonmachinable surcharge is known for %1 on %2")
                               .arg(*country, dateText(on));
            return result;
        }
        result.price =
            platform::Currency::fromRaw(result.price.raw() + surcharge.first().price.raw());
        result.used << surcharge.first();
    }
    return result;
}

std::optional<std::pair<QDate, platform::Currency>> RateTable::nextStampChange(RateStamp kind,
                                                                               QDate on) const {
    const auto& rules = rateStampRules();
    const auto rule = std::find_if(rules.begin(), rules.end(),
                                   [kind](const RateStampRule& r) { return r.kind == kind; });
    if (rule == rules.end())
        return std::nullopt;
    // The days a value can change on: a row's first day, or the one after its last.
    std::set<QDate> days;
    for (const RateRow& row : m_rows) {
        if (row.country != rule->country || !rule->valuedBy(row.service))
            continue;
        if (row.from > on)
            days.insert(row.from);
        if (!row.until.isNull() && row.until >= on)
            days.insert(row.until.addDays(1));
    }
    const RateValue now = stampValue(kind, on);
    for (const QDate& day : days) {
        const RateValue then = stampValue(kind, day);
        if (then.ok() && (!now.ok() || then.value != now.value))
            return std::pair{day, then.value};
    }
    return std::nullopt;
}

RateValue RateTable::stampValue(RateStamp kind, QDate on) const {
    RateValue result;
    const auto& rules = rateStampRules();
    const auto rule = std::find_if(rules.begin(), rules.end(),
                                   [kind](const RateStampRule& r) { return r.kind == kind; });
    if (rule == rules.end()) {
        result.error = QCoreApplication::translate("PostageRates", "unknown rate stamp");
        return result;
    }
    if (rule->letter) {
        Letter letter;
        letter.from = rule->country;
        letter.to = rule->country;
        letter.weight = *rule->letter;
        letter.nonmachinable = rule->nonmachinable;
        letter.on = on;
        const Postage postage = this->postage(letter);
        if (!postage.ok()) {
            result.error = QCoreApplication::translate(
                               "PostageRates", "no rate is known for the %1 stamp of %2 on %3")
                               .arg(rule->name, rule->country, dateText(on));
            return result;
        }
        result.value = postage.price;
        result.row = postage.used.first();
        return result;
    }
    auto bands = bandsOf(m_rows, rule->country, rule->service, on,
                         rule->service == Service::AdditionalOunce);
    if (bands.isEmpty()) {
        result.error = QCoreApplication::translate("PostageRates",
                                                   "no rate is known for the %1 stamp of %2 on %3")
                           .arg(rule->name, rule->country, dateText(on));
        return result;
    }
    result.value = bands.first().price;
    result.row = bands.first();
    return result;
}

namespace {

// One CSV record's fields; nullopt for an unclosed quote.
std::optional<QStringList> splitCsv(QStringView line) {
    QStringList fields;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
            field.clear();
            quoted = wasQuoted = true;
        } else if (c == u',') {
            fields << (wasQuoted ? field : field.trimmed());
            field.clear();
            wasQuoted = false;
        } else {
            field += c;
        }
    }
    if (quoted)
        return std::nullopt;
    fields << (wasQuoted ? field : field.trimmed());
    return fields;
}

QString quoteCsv(const QString& field) {
    if (!field.contains(u',') && !field.contains(u'"') && field.trimmed() == field)
        return field;
    QString doubled = field;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

const QString CsvHeader = QStringLiteral("country,service,up_to,step,price,from,until,source");

std::optional<QDate> parseDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

} // namespace

CsvResult readCsv(const QString& text) {
    CsvResult result;
    const QStringList lines = text.split(u'\n');
    bool header = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const QString at = QCoreApplication::translate("PostageRates", "line %1: ").arg(number);
        if (!header) {
            if (line.trimmed().compare(CsvHeader, Qt::CaseInsensitive) != 0) {
                result.errors << at + QCoreApplication::translate("PostageRates",
                                                                  "the header must be \"%1\"")
                                          .arg(CsvHeader);
                break;
            }
            header = true;
            continue;
        }
        const auto fields = splitCsv(line);
        if (!fields) {
            result.errors << at + QCoreApplication::translate("PostageRates",
                                                              "a quoted field is not closed");
            continue;
        }
        if (fields->size() != 8) {
            result.errors << at + QCoreApplication::translate("PostageRates",
                                                              "8 fields expected, found %1")
                                      .arg(fields->size());
            continue;
        }
        const QStringList& f = *fields;
        RateRow row;
        row.line = number;
        QStringList problems;
        if (const auto country = postingCountry(f[0]))
            row.country = *country;
        else
            problems << QCoreApplication::translate(
                            "PostageRates", "unknown posting country \"%1\" (Canada or USA)")
                            .arg(f[0]);
        if (const auto service = serviceFromName(f[1]))
            row.service = *service;
        else
            problems << QCoreApplication::translate("PostageRates",
                                                    "unknown service \"%1\" (one of %2)")
                            .arg(f[1], serviceNames().join(u", "));
        QString why;
        if (const auto weight = Weight::parse(f[2], &why))
            row.upTo = *weight;
        else
            problems << QCoreApplication::translate("PostageRates", "band: %1").arg(why);
        if (!f[3].isEmpty()) {
            if (const auto step = Weight::parse(f[3], &why))
                row.step = *step;
            else
                problems << QCoreApplication::translate("PostageRates", "step: %1").arg(why);
        }
        static const QRegularExpression tooPrecise(QStringLiteral("^\\d*\\.\\d{5,}$"));
        if (tooPrecise.match(f[4]).hasMatch())
            problems << QCoreApplication::translate("PostageRates",
                                                    "the price \"%1\" has more than four decimals")
                            .arg(f[4]);
        else if (const auto price = platform::Currency::tryParse(f[4], &why))
            row.price = *price;
        else
            problems << QCoreApplication::translate("PostageRates", "the price \"%1\": %2")
                            .arg(f[4], why);
        if (const auto from = parseDate(f[5]))
            row.from = *from;
        else
            problems << QCoreApplication::translate("PostageRates",
                                                    "\"%1\" is not a date as YYYY-MM-DD")
                            .arg(f[5]);
        if (!f[6].isEmpty()) {
            if (const auto until = parseDate(f[6]))
                row.until = *until;
            else
                problems << QCoreApplication::translate("PostageRates",
                                                        "\"%1\" is not a date as YYYY-MM-DD")
                                .arg(f[6]);
        }
        row.source = platform::fromSpreadsheetCell(f[7]);
        for (const auto& problem : std::as_const(problems))
            result.errors << at + problem;
        if (problems.isEmpty())
            result.rows << row;
    }
    if (!header && result.errors.isEmpty())
        result.errors << QCoreApplication::translate("PostageRates",
                                                     "the file has no header line \"%1\"")
                             .arg(CsvHeader);
    if (result.errors.isEmpty())
        result.errors = RateTable::validate(result.rows);
    if (!result.errors.isEmpty())
        result.rows.clear();
    return result;
}

CsvResult readCsv(QIODevice& in) {
    QTextStream stream(&in);
    stream.setEncoding(QStringConverter::Utf8);
    return readCsv(stream.readAll());
}

QString writeCsv(const QList<RateRow>& rows) {
    QString out = CsvHeader + u'\n';
    for (const auto& row : rows) {
        const QStringList fields{row.country,
                                 serviceName(row.service),
                                 row.upTo.toString(),
                                 row.step ? row.step->toString() : QString(),
                                 row.price.toString(2),
                                 dateText(row.from),
                                 row.until.isNull() ? QString() : dateText(row.until),
                                 platform::spreadsheetCell(row.source)};
        QStringList quoted;
        for (const auto& field : fields)
            quoted << quoteCsv(field);
        out += quoted.join(u',') + u'\n';
    }
    return out;
}

namespace {

const QString LimsNamespace = QStringLiteral("http://justice.gc.ca/lims");

struct ScheduleState {
    int item = 0;
    bool usa = false;      // international schedule: posted to the United States
    bool oversize = false; // international schedule: subparagraph (ii)
    std::optional<Weight> band;
};

std::optional<Weight> bandIn(const QString& text) {
    static const QRegularExpression upper(QStringLiteral("not more than (\\d+) g\\b"));
    static const QRegularExpression orLess(QStringLiteral("\\b(\\d+) g or less"));
    for (const auto* form : {&upper, &orLess})
        if (const auto match = form->match(text); match.hasMatch())
            return Weight::grams(match.captured(1).toLongLong());
    return std::nullopt;
}

// The consolidation's schedule of amendments not in force: id "NifProvs",
// headed "AMENDMENTS NOT IN FORCE". Peeks at nothing: the id is an attribute.
bool isNotInForceSchedule(const QXmlStreamReader& xml) {
    return xml.attributes().value(QLatin1StringView("id")) == u"NifProvs";
}

} // namespace

CsvResult readRegulationXml(QIODevice& in, const QString& source) {
    CsvResult result;
    QXmlStreamReader xml(&in);
    QString instrument;
    QString consolidated;
    // Only a table inside a schedule prices anything; the body's text does not.
    int scheduleDepth = 0;
    bool inSchedule = false;
    int rowNumber = 0;
    ScheduleState state;
    static const QRegularExpression priceAtEnd(QStringLiteral("\\$?\\s*(\\d+\\.\\d{2,4})$"));
    static const QRegularExpression itemNumber(QStringLiteral("^\\d+$"));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"tbody")
            inSchedule = false;
        if (xml.isEndElement() && xml.name() == u"Schedule")
            --scheduleDepth;
        if (!xml.isStartElement())
            continue;
        // Amendments made but not yet in force carry no in-force date: they are
        // not rates of any day, so the schedule that holds them is passed over.
        if (xml.name() == u"Schedule" && isNotInForceSchedule(xml)) {
            xml.skipCurrentElement();
            result.notes << QStringLiteral(
                "the schedule \"AMENDMENTS NOT IN FORCE\" was left out: its amendments are "
                "not in force");
            continue;
        }
        if (xml.name() == u"Regulation") {
            consolidated =
                xml.attributes().value(LimsNamespace, QLatin1StringView("current-date")).toString();
        } else if (xml.name() == u"InstrumentNumber") {
            instrument = xml.readElementText().trimmed();
        } else if (xml.name() == u"Schedule") {
            ++scheduleDepth;
        } else if (xml.name() == u"tbody" && scheduleDepth > 0) {
            inSchedule = true;
        } else if (inSchedule && xml.name() == u"row") {
            ++rowNumber;
            const QString inForce =
                xml.attributes()
                    .value(LimsNamespace, QLatin1StringView("inforce-start-date"))
                    .toString();
            QStringList entries;
            QStringList columns;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"entry") {
                    columns << xml.attributes().value(QLatin1StringView("colname")).toString();
                    entries
                        << xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
                } else {
                    xml.skipCurrentElement();
                }
            }
            const QString at =
                QCoreApplication::translate("PostageRates", "schedule row %1: ").arg(rowNumber);
            std::optional<Weight> rowBand;
            bool booklet = false;
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const QString& text = entries[i];
                if (columns[i] == u"1" && itemNumber.match(text).hasMatch()) {
                    state = ScheduleState();
                    state.item = text.toInt();
                    continue;
                }
                if (text.contains(u"foreign destination other than the United States")) {
                    state.usa = false;
                    state.oversize = false;
                } else if (text.contains(u"posted to the United States")) {
                    state.usa = true;
                    state.oversize = false;
                }
                if (text.startsWith(u"(ii)"))
                    state.oversize = true;
                else if (text.startsWith(u"(i)"))
                    state.oversize = false;
                if (text.contains(u"booklet, coil or pane"))
                    booklet = true;
                if (const auto band = bandIn(text))
                    rowBand = band;
            }
            if (rowBand)
                state.band = rowBand;
            const auto price =
                entries.isEmpty() ? QRegularExpressionMatch() : priceAtEnd.match(entries.last());
            if (!price.hasMatch())
                continue;
            RateRow row;
            row.line = rowNumber;
            if (instrument == u"SOR/88-430") {
                row.country = QStringLiteral("Canada");
                if (state.item == 1)
                    row.service =
                        booklet ? Service::DomesticLetterBooklet : Service::DomesticLetter;
                else if (state.item == 2)
                    row.service = Service::DomesticOversize;
                else {
                    result.errors << at + QCoreApplication::translate(
                                              "PostageRates", "a price outside items 1 and 2");
                    continue;
                }
            } else if (instrument == u"SOR/83-807") {
                row.country = QStringLiteral("Canada");
                if (state.item != 1) {
                    result.errors << at + QCoreApplication::translate("PostageRates",
                                                                      "a price outside item 1");
                    continue;
                }
                row.service = state.usa
                                  ? (state.oversize ? Service::OversizeToUsa : Service::LetterToUsa)
                                  : (state.oversize ? Service::InternationalOversize
                                                    : Service::InternationalLetter);
            } else {
                break; // refused below, by its instrument
            }
            if (!state.band) {
                result.errors << at + QCoreApplication::translate("PostageRates",
                                                                  "a price without a weight band");
                continue;
            }
            const auto from = parseDate(inForce);
            if (!from) {
                result.errors << at + QCoreApplication::translate(
                                          "PostageRates", "a price without an in-force date");
                continue;
            }
            row.upTo = *state.band;
            row.price = platform::Currency::parse(price.captured(1));
            row.from = *from;
            row.source = QStringLiteral("%1; %2 schedule item %3%4")
                             .arg(source, instrument)
                             .arg(state.item)
                             .arg(consolidated.isEmpty()
                                      ? QString()
                                      : QStringLiteral(", consolidated to %1").arg(consolidated));
            result.rows << row;
        }
    }
    if (xml.hasError())
        result.errors << QCoreApplication::translate("PostageRates", "line %1: %2")
                             .arg(xml.lineNumber())
                             .arg(xml.errorString());
    else if (instrument.isEmpty())
        result.errors = {QCoreApplication::translate(
            "PostageRates",
            "the file is neither the Letter Mail Regulations (SOR/88-430) nor the International "
            "Letter-post Items Regulations (SOR/83-807) in their official XML")};
    else if (instrument != u"SOR/88-430" && instrument != u"SOR/83-807")
        result.errors = {QCoreApplication::translate(
                             "PostageRates",
                             "\"%1\" is not a schedule this reader knows (SOR/88-430, SOR/83-807)")
                             .arg(instrument)};
    if (result.errors.isEmpty() && result.rows.isEmpty())
        result.errors << QCoreApplication::translate("PostageRates",
                                                     "no priced row in the schedule");
    if (result.errors.isEmpty())
        result.errors = RateTable::validate(result.rows);
    if (!result.errors.isEmpty())
        result.rows.clear();
    return result;
}

} // namespace chooser::rates
