// The program in the user's language: the same texts under C, Canadian
// English, Canadian French and the French of France, money in dollars in each;
// and a translation that holds every text the sources show.
#include "ledger.h"
#include "pluralize.h"
#include "postage_rates.h"
#include "search_run.h"
#include "shopping_list.h"
#include "stamp_use.h"
#include "test_database.h"
#include "translations.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <optional>

namespace {

// French amounts and colons take U+00A0 in front of them. The comparisons are exact, so an
// ordinary space in an expected text would fail even though it looks the same on screen.
const QString nbsp = QStringLiteral("\u00A0");

// The locale as a user who runs the program under it gets it: its regional
// settings and its translation.
class UnderLocale {
public:
    // The order matters: `m_old` is a default-constructed QLocale, which copies the default in
    // force before this body runs, and only then is the default replaced. A test builds this
    // object before it composes any text.
    explicit UnderLocale(const QString& name) {
        QLocale::setDefault(QLocale(name));
        // Held in an optional so that the translation is built here, after the new default is set.
        // As a plain member it would be built before the body, still under the old default.
        m_translations.emplace(QStringLiteral("ombrix"), QLocale(name));
    }
    // Restores the default even when a failed QCOMPARE returns early from a test, so one row's
    // locale does not leak into the next. The body runs before the members are destroyed, so the
    // default is back by the time the translation goes.
    ~UnderLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
    std::optional<platform::Translations> m_translations;
};

// The environment of a user whose locale is `lang` (LANG alone), and who
// asks for the texts in `language` where it is given.
QProcessEnvironment userEnvironment(const QString& lang, const QString& language = QString()) {
    // Starts from this process's own environment, so whatever the test run has set there reaches
    // the child too; only the locale variables differ.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These outrank LANG: LC_ALL over the other LC_ variables, those over LANG, and LANGUAGE for
    // the choice of texts. One left over from the developer's shell would override the locale a
    // row asks for.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    // An empty `language` leaves LANGUAGE unset instead of setting it to an empty string, so LANG
    // alone decides.
    if (!language.isEmpty())
        env.insert(QStringLiteral("LANGUAGE"), language);
    return env;
}

// The tool as that user runs it in a terminal; an exit code of -1 when it
// did not finish.
struct ToolRun {
    // The tests compare with 0 or 1, so a run that kept -1 fails there even though its `out` and
    // `err` are both empty.
    int exitCode = -1;
    QString out, err;
};

// Runs the tool as a separate process and waits for it. The locale comes only from `lang` through
// the child's environment; the default QLocale of the test process plays no part.
ToolRun runTool(const QString& lang, const QStringList& args) {
    QProcess tool;
    tool.setProcessEnvironment(userEnvironment(lang));
    // The tool's path is read from the environment at run time, while the path of the main program
    // is compiled in as OMBRIX_PROGRAM.
    tool.start(qEnvironmentVariable("OMBRIX_CLI"), args);
    // Half a minute at most, in milliseconds. The wait also returns false when the tool could not
    // be started, so both cases give the default ToolRun with its -1.
    if (!tool.waitForFinished(30000))
        return {};
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

} // namespace

// Qt Test runs the slots in the order declared, and before each test calls the slot of the same
// name ending in `_data`. The test then runs once per row of that table; `everyTextIsTranslated`
// has no table and runs once.
class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void englishIsUntranslated_data();
    void englishIsUntranslated();
    void countPhrase_data();
    void countPhrase();
    void toolSearch_data();
    void toolSearch();
    void toolLetter_data();
    void toolLetter();
    void toolRefusal_data();
    void toolRefusal();
    void programHelp_data();
    void programHelp();
    void everyTextIsTranslated();
};

void TestTranslation::texts_data() {
    // A column's name and type must match the QFETCH that reads it, and each row must stream its
    // values in the order the columns are added here.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("searchLine");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QStringList>("shopping");
    QTest::addColumn<QString>("reportTitle");
    QTest::addColumn<QString>("steppedRate"); // a band and a step of ounces
    // French writes the dollar sign after the amount, with a no-break space between: 1,35 followed
    // by this string.
    const QString dollar = nbsp + u'$';
    // The numbers belong to the item that `texts` fills in: 2 on hand and 8 bought reach the
    // wanted 10, and 8 x $0.50 is $4.00. The C and en_CA rows share every English text.
    const QStringList englishShopping{
        QStringLiteral("Shopping list for Canada, not deductible on 2025-01-13:"),
        QStringLiteral(
            "  $0.50: 2 on hand, minimum 5; buy 8 to reach 10: $4.00; not used in 90 days"),
        QStringLiteral("In all 8 stamps, $4.00")};
    // The first line for a postage of $1.00 with two $0.50 stamps and one $0.85 stamp: 0.85 + 0.50
    // = 1.35. The exact match, 2 x $0.50, comes on the next line, which `toolSearch` checks as
    // well.
    const QString englishLine = QStringLiteral("2 stamps totalling $1.35: 1 x $0.85, 1 x $0.50");
    const QString englishRate =
        QStringLiteral("Domestic letter, booklet, coil or pane, up to 30 g: $1.24");
    const QString englishTitle = QStringLiteral("Postage used in 2025: Canada, not deductible");
    const QString englishStepped =
        QStringLiteral("Each additional ounce, up to 3.5 oz, per 1 oz: $0.29");
    QTest::newRow("C") << "C" << englishLine << englishRate << englishShopping << englishTitle
                       << englishStepped;
    QTest::newRow("en_CA") << "en_CA" << englishLine << englishRate << englishShopping
                           << englishTitle << englishStepped;
    // Three things change besides the words: the decimal comma, the dollar sign after the amount,
    // and the no-break space before the colon.
    const QString frenchLine = QStringLiteral("2 timbres totalisant 1,35") + dollar + nbsp +
                               QStringLiteral(": 1 x 0,85") + dollar +
                               QStringLiteral(", 1 x 0,50") + dollar;
    const QString frenchRate = QStringLiteral("Poste-lettres du régime intérieur, carnet, rouleau "
                                              "ou feuillet, jusqu’à 30 g") +
                               nbsp + QStringLiteral(": 1,24") + dollar;
    // The date stays in its ISO form and the country as it was stored. Only colons get the
    // no-break space; the semicolons follow the word or amount directly.
    const QStringList frenchShopping{
        QStringLiteral("Liste d’achats pour Canada, non déductible le 2025-01-13") + nbsp + u':',
        QStringLiteral("  0,50") + dollar + nbsp +
            QStringLiteral(": 2 en main, minimum 5; acheter 8 pour atteindre 10") + nbsp +
            QStringLiteral(": 4,00") + dollar + QStringLiteral("; pas utilisé en 90 jours"),
        QStringLiteral("En tout 8 timbres, 4,00") + dollar};
    const QString frenchTitle = QStringLiteral("Affranchissement utilisé en 2025") + nbsp +
                                QStringLiteral(": Canada, non déductible");
    // The band's 3.5 oz is written 3,5 oz, so the weight's digits follow the locale as the price
    // does.
    const QString frenchStepped =
        QStringLiteral("Chaque once additionnelle, jusqu’à 3,5 oz, par 1 oz") + nbsp +
        QStringLiteral(": 0,29") + dollar;
    QTest::newRow("fr_CA") << "fr_CA" << frenchLine << frenchRate << frenchShopping << frenchTitle
                           << frenchStepped;
    // France's French reads the Canadian translation; the money stays dollars.
    QTest::newRow("fr_FR") << "fr_FR" << frenchLine << frenchRate << frenchShopping << frenchTitle
                           << frenchStepped;
}

void TestTranslation::texts() {
    QFETCH(QString, locale);
    QFETCH(QString, searchLine);
    QFETCH(QString, rate);
    QFETCH(QStringList, shopping);
    QFETCH(QString, reportTitle);
    QFETCH(QString, steppedRate);
    // Comes before every object and text below, and stays in force until the function returns,
    // whether at its end or at a failed comparison.
    const UnderLocale under(locale);

    testing::TestDatabase db;
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    // Only the first line of the result is compared here; it carries the plural, the money and the
    // colon that differ between the languages.
    const testing::SearchRun run = testing::runSearch({.postage = 1.00});
    QCOMPARE(run.lines().first(), searchLine);

    chooser::rates::RateRow row;
    row.country = QStringLiteral("Canada");
    row.service = chooser::rates::Service::DomesticLetterBooklet;
    row.upTo = chooser::rates::Weight::grams(30);
    // The amount is typed with a point under every locale, the French ones too, yet the expected
    // French text shows 1,24. Reading and writing an amount are thus separate matters.
    row.price = platform::Currency::parse(QStringLiteral("1.24"));
    row.from = QDate(2025, 1, 13);
    QCOMPARE(chooser::rates::rateWords(row), rate);
    chooser::rates::RateRow stepped;
    stepped.country = QStringLiteral("USA");
    stepped.service = chooser::rates::Service::AdditionalOunce;
    // The parse result is dereferenced unchecked, which holds only because the literal is a valid
    // weight. It must be read with its point under French as well, where the words then say 3,5
    // oz.
    stepped.upTo = *chooser::rates::Weight::parse(u"3.5 oz");
    // The step is what adds "per 1 oz" to the words; the first row sets none, and its expected
    // text has no such part. Neither expected text shows a date, though the first row has one.
    stepped.step = *chooser::rates::Weight::parse(u"1 oz");
    stepped.price = platform::Currency::parse(QStringLiteral("0.29"));
    QCOMPARE(chooser::rates::rateWords(stepped), steppedRate);

    // The list is filled in by hand, without the database. Its figures have to agree with each
    // other and with the expected lines: wanted 10 less 2 on hand gives Buy 8, and 8 x 0.50 gives
    // Cost 4.00.
    chooser::ShoppingList list;
    list.Country = QStringLiteral("Canada");
    list.On = QDate(2025, 1, 13);
    chooser::ShoppingItem item;
    item.Kind.Denomination = platform::Currency::parse(QStringLiteral("0.50"));
    item.Kind.OnHand = 2;
    item.Kind.Minimum = 5;
    item.Kind.Wanted = 10;
    item.Buy = 8;
    item.Value.value = item.Kind.Denomination;
    item.Cost = platform::Currency::parse(QStringLiteral("4.00"));
    list.Items << item;
    // With a single item, the totals of the last line equal that item's own count and cost.
    list.Stamps = 8;
    list.Cost = item.Cost;
    QCOMPARE(chooser::shoppingListLines(list), shopping);

    // Only the year and the country are set; the title's "not deductible" comes from the report's
    // default.
    chooser::YearReport report;
    report.year = 2025;
    report.country = QStringLiteral("Canada");
    QCOMPARE(chooser::reportTitle(report), reportTitle);
}

void TestTranslation::englishIsUntranslated_data() {
    QTest::addColumn<QString>("locale");
    // de_DE stands for a language without a translation, the others for English and the C locale.
    // Each locale's name also serves as its row's name.
    for (const char* name : {"C", "en_CA", "en_US", "en_GB", "de_DE"})
        QTest::newRow(name) << name;
}

// No English translation is shipped or needed: the sources' texts are what
// an English user reads, and a language without a translation reads English.
void TestTranslation::englishIsUntranslated() {
    QFETCH(QString, locale);
    // Built directly, without UnderLocale, since nothing here depends on the default locale. It
    // has to live until the lookup below, or that would not show what happens while it is
    // installed.
    const platform::Translations translations(QStringLiteral("ombrix"), QLocale(locale));
    QVERIFY(!translations.translated());
    // With no translation found, `translate` returns the source text itself, so the expected value
    // is the text looked up.
    QCOMPARE(QCoreApplication::translate("Ledger", "Month"), QStringLiteral("Month"));
}

void TestTranslation::countPhrase_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en 1") << "en_CA" << 1 << "1 stamp";
    QTest::newRow("en 2") << "en_CA" << 2 << "2 stamps";
    QTest::newRow("en 0") << "en_CA" << 0 << "0 stamps";
    QTest::newRow("en -1") << "en_CA" << -1 << "-1 stamps";
    // A count large enough to be grouped in threes, 1,234,567 in English, must come out as bare
    // digits.
    QTest::newRow("en no grouping") << "en_CA" << 1234567 << "1234567 stamps";
    QTest::newRow("fr 1") << "fr_CA" << 1 << "1 timbre";
    QTest::newRow("fr 2") << "fr_CA" << 2 << "2 timbres";
    // French counts 0 as singular where English says "0 stamps", so a rule of "1 is singular, the
    // rest plural" would fail this row.
    QTest::newRow("fr 0 is singular") << "fr_CA" << 0 << "0 timbre";
    QTest::newRow("fr -1") << "fr_CA" << -1 << "-1 timbres";
    // The lowest int has no positive counterpart: negating it to find the plural or to print the
    // digits would overflow. The rows in both languages hold the code to the exact number and the
    // plural.
    QTest::newRow("en most negative")
        << "en_CA" << int(std::numeric_limits<int>::min()) << "-2147483648 stamps";
    QTest::newRow("fr most negative")
        << "fr_CA" << int(std::numeric_limits<int>::min()) << "-2147483648 timbres";
    QTest::newRow("fr no grouping") << "fr_CA" << 1234567 << "1234567 timbres";
}

// QT_TRANSLATE_N_NOOP only marks the text for lupdate and yields the literal itself. The English
// rows expect "1 stamp" and "2 stamps", never the raw "stamp(s)", although no English translation
// is there to supply the two forms.
void TestTranslation::countPhrase() {
    QFETCH(QString, locale);
    QFETCH(int, count);
    QFETCH(QString, expected);
    const UnderLocale under(locale);
    QCOMPARE(myutils::CountPhrase(count, QT_TRANSLATE_N_NOOP("CountPhrase", "%n stamp(s)"),
                                  QStringLiteral("stamp")),
             expected);
}

void TestTranslation::toolSearch_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("output");
    // The whole output is compared, so the order of the two lines and the newline after the last
    // one count too.
    const QString english = QStringLiteral("2 stamps totalling $1.35: 1 x $0.85, 1 x $0.50\n"
                                           "2 stamps totalling $1.00: 2 x $0.50\n");
    const QString dollar = nbsp + u'$';
    // The words of the line, and where the region writes money.
    const auto line = [&](const QString& head, const QString& colon) {
        // Builds both lines of output. With the French head and a colon led by a no-break space it
        // gives the French text; with the English head and a bare colon, the German row: "2 stamps
        // totalling 1,35", the dollar sign, then ": 1 x 0,85".
        return head + QStringLiteral(" 1,35") + dollar + colon + QStringLiteral(" 1 x 0,85") +
               dollar + QStringLiteral(", 1 x 0,50") + dollar + u'\n' + head +
               QStringLiteral(" 1,00") + dollar + colon + QStringLiteral(" 2 x 0,50") + dollar +
               u'\n';
    };
    const QString french = line(QStringLiteral("2 timbres totalisant"), nbsp + u':');
    QTest::newRow("C") << "C"
                       << "1.00" << english;
    QTest::newRow("en_CA") << "en_CA.UTF-8"
                           << "1.00" << english;
    QTest::newRow("fr_CA") << "fr_CA.UTF-8"
                           << "1,00" << french;
    QTest::newRow("fr_CA, a point typed") << "fr_CA.UTF-8"
                                          << "1.00" << french;
    QTest::newRow("fr_FR") << "fr_FR.UTF-8"
                           << "1,00" << french;
    // A region without a translation: English texts, its digits, dollars still.
    QTest::newRow("de_DE") << "de_DE.UTF-8"
                           << "1,00"
                           << line(QStringLiteral("2 stamps totalling"), QStringLiteral(":"));
}

// The tool in a terminal of that locale: the process takes it from LANG, the
// C library's numbers included.
void TestTranslation::toolSearch() {
    QFETCH(QString, lang);
    QFETCH(QString, amount);
    QFETCH(QString, output);
    testing::TestDatabase db;
    // The stamps are stored before the tool starts, because it is another process and can find
    // only what is already in the database. They are the same three stamps as in `texts`.
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
    const ToolRun run = runTool(lang, {QStringLiteral("search"), amount});
    // Compared before the exit code, so that when the tool fails the test log shows its message
    // and not just a number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, output);
}

void TestTranslation::toolLetter_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("firstLine");
    // There is no `--from` here, yet the expected line says "from Canada": that is the origin when
    // none is given.
    const QStringList canada{QStringLiteral("postage"),   QStringLiteral("--to"),
                             QStringLiteral("Canada"),    QStringLiteral("--weight"),
                             QStringLiteral("45g"),       QStringLiteral("--on"),
                             QStringLiteral("2025-06-01")};
    // The weight is typed 1.5oz, without a space, and is expected back as 1.5 oz, or 1,5 oz in
    // French.
    const QStringList usa{
        QStringLiteral("postage"), QStringLiteral("--from"), QStringLiteral("USA"),
        QStringLiteral("--to"),    QStringLiteral("USA"),    QStringLiteral("--weight"),
        QStringLiteral("1.5oz"),   QStringLiteral("--on"),   QStringLiteral("2025-08-01")};
    const QString englishCanada =
        QStringLiteral("Postage 1.75 for a letter of 45 g from Canada to Canada on 2025-06-01");
    const QString englishUsa =
        QStringLiteral("Postage 1.07 for a letter of 1.5 oz from USA to USA on 2025-08-01");
    // Each country by its name after a colon: no article to agree with it.
    const auto french = [](const QString& price, const QString& weight, const QString& from,
                           const QString& to, const QString& on) {
        // Each piece is filled in before it is joined to the rest, and the last one takes both
        // values in a single `arg` call. That keeps a "%1" inside a country's name: with
        // `.arg(to).arg(on)`, "Ruritania %1" would have received the date in place of its own
        // "%1".
        return QStringLiteral("Affranchissement de %1").arg(price) + nbsp +
               QStringLiteral("$ pour une lettre de %1, origine").arg(weight) + nbsp +
               QStringLiteral(": %1, destination").arg(from) + nbsp +
               QStringLiteral(": %1, le %2").arg(to, on);
    };
    QTest::newRow("C, Canada") << "C" << canada << englishCanada;
    QTest::newRow("C, USA") << "C" << usa << englishUsa;
    QTest::newRow("en_CA, Canada") << "en_CA.UTF-8" << canada << englishCanada;
    QTest::newRow("en_CA, USA") << "en_CA.UTF-8" << usa << englishUsa;
    const QString frenchCanada =
        french(QStringLiteral("1,75"), QStringLiteral("45 g"), QStringLiteral("Canada"),
               QStringLiteral("Canada"), QStringLiteral("2025-06-01"));
    const QString frenchUsa =
        french(QStringLiteral("1,07"), QStringLiteral("1,5 oz"), QStringLiteral("USA"),
               QStringLiteral("USA"), QStringLiteral("2025-08-01"));
    QTest::newRow("fr_CA, Canada") << "fr_CA.UTF-8" << canada << frenchCanada;
    QTest::newRow("fr_CA, USA") << "fr_CA.UTF-8" << usa << frenchUsa;
    QTest::newRow("fr_FR, Canada") << "fr_FR.UTF-8" << canada << frenchCanada;
    QTest::newRow("fr_FR, USA") << "fr_FR.UTF-8" << usa << frenchUsa;
    // A region without a translation keeps the English line as it was.
    QTest::newRow("de_DE, USA") << "de_DE.UTF-8" << usa
                                << QStringLiteral("Postage 1,07 for a letter of 1.5 oz from USA "
                                                  "to USA on 2025-08-01");
    // The search's line, the rate it took at its end; a country's name as
    // typed stays as typed, a "%1" in it too.
    const QStringList abroad{QStringLiteral("search"),       QStringLiteral("--to"),
                             QStringLiteral("Ruritania %1"), QStringLiteral("--weight"),
                             QStringLiteral("30g"),          QStringLiteral("--on"),
                             QStringLiteral("2025-06-01")};
    // The unknown country is priced by the international rate, and the band 30 g includes a letter
    // of exactly 30 g.
    QTest::newRow("C, search abroad")
        << "C" << abroad
        << QStringLiteral("Postage 3.65 for a letter of 30 g from Canada to Ruritania %1 on "
                          "2025-06-01, by International letter, up to 30 g: $3.65, from "
                          "2025-01-13 until further notice");
    QTest::newRow("fr_CA, search abroad")
        << "fr_CA.UTF-8" << abroad
        << french(QStringLiteral("3,65"), QStringLiteral("30 g"), QStringLiteral("Canada"),
                  QStringLiteral("Ruritania %1"), QStringLiteral("2025-06-01")) +
               QStringLiteral(", par Lettre du régime international, jusqu’à 30 g") + nbsp +
               QStringLiteral(": 3,65") + nbsp +
               QStringLiteral("$, du 2025-01-13 jusqu’à nouvel ordre");
}

// The letter's postage as the tool prints it in a terminal of that locale:
// the price as the language writes money, the weight with its digits.
void TestTranslation::toolLetter() {
    QFETCH(QString, lang);
    QFETCH(QStringList, args);
    QFETCH(QString, firstLine);
    // No stamps are added, so the line compared rests on the rates alone.
    testing::TestDatabase db;
    const ToolRun run = runTool(lang, args);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // Only the first line, without its newline; what the tool prints after it is not compared.
    QCOMPARE(run.out.section(u'\n', 0, 0), firstLine);
}

void TestTranslation::toolRefusal_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("command"); // FILE stands for the file's path
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    // FILE is a placeholder because the table is built before the database's folder exists;
    // `toolRefusal` puts the real path in.
    const QStringList import{QStringLiteral("import"), QStringLiteral("FILE"),
                             QStringLiteral("--replace")};
    const QStringList rates{QStringLiteral("rates"), QStringLiteral("import"),
                            QStringLiteral("FILE")};
    const QByteArray head = "Country,Deductible,Denomination,OnHand\nCanada,false,0.25,4\n";
    const QByteArray rateHead = "country,service,up_to,step,price,from,until,source\n";
    // The start of the French message for stamp files, up to the line number. The rates cases do
    // not use it, as their last line begins with the line number and not the tool's name.
    const QString french = QStringLiteral("ombrix-cli\u00A0: ligne ");
    for (const QString& e : testing::engines()) {
        // Streams the first two columns and hands the row back, so each call goes on with the
        // command, the file and the message. The return type is spelled out because QTestData
        // cannot be copied and a plain `auto` would drop the reference. The engine is in the name
        // to keep the rows of different engines apart.
        const auto row = [&](const char* lang, const char* name) -> QTestData& {
            return QTest::addRow("%s: %s, %s", qPrintable(e), lang, name) << e << lang;
        };
        // What the column accepts, in words of the user's language.
        row("C", "not positive") << import << head + "Canada,false,0,9\n"
                                 << "ombrix-cli: line 3: Denomination must be a positive amount "
                                    "with at most four decimals";
        row("fr_CA.UTF-8", "not positive")
            << import << head + "Canada,false,0,9\n"
            << french + QStringLiteral("3\u00A0: Denomination doit être un montant positif d’au "
                                       "plus quatre décimales");
        // 0.2500 and the 0.25 of the good row are the same amount, so the duplicate is found by
        // value, not by the text of the cell.
        row("C", "twice in the class")
            << import << head + "Canada,false,0.2500,9\n"
            << "ombrix-cli: line 3: Another row already has the same Country, Deductible and "
               "Denomination";
        row("fr_CA.UTF-8", "twice in the class")
            << import << head + "Canada,false,0.2500,9\n"
            << french + QStringLiteral("3\u00A0: Une autre rangée a déjà les mêmes valeurs de "
                                       "Country, Deductible et Denomination");
        // The header has four columns and the faulty row two cells; the message gives both counts.
        row("C", "short row") << import << head + "Canada,false\n"
                              << "ombrix-cli: line 3: 2 cells where the header has 4";
        row("fr_CA.UTF-8", "short row")
            << import << head + "Canada,false\n"
            << french + QStringLiteral("3\u00A0: 2 cellules là où l’en-tête en a 4");
        // The checks of a file of rates.
        row("C", "rate without a price")
            << rates << rateHead + "Canada,domestic-letter,30 g,,0,2025-01-13,,household\n"
            << "line 2: the price must be more than 0";
        // The two empty cells, step and until, are not what is refused; the price of 0 is.
        row("fr_CA.UTF-8", "rate without a price")
            << rates << rateHead + "Canada,domestic-letter,30 g,,0,2025-01-13,,household\n"
            << QStringLiteral("ligne 2\u00A0: le prix doit dépasser 0");
        row("C", "rate band no weight")
            << rates << rateHead + "Canada,domestic-letter,30 kg,,1.24,2025-01-13,,household\n"
            << "line 2: band: \"30 kg\" is not a weight such as 30 g or 1.5 oz";
        // The cell is quoted back as typed, and the sample weight keeps its point, 1.5 oz, even in
        // the French message.
        row("fr_CA.UTF-8", "rate band no weight")
            << rates << rateHead + "Canada,domestic-letter,30 kg,,1.24,2025-01-13,,household\n"
            << QStringLiteral("ligne 2\u00A0: tranche\u00A0: « 30 kg » n’est pas un poids comme "
                              "30 g ou 1.5 oz");
    }
}

// A file the tool refuses, as it says so in a terminal of that locale: the
// data layer's and the checks' own words are translated, the column names
// are the table's.
void TestTranslation::toolRefusal() {
    QFETCH(QString, engine);
    QFETCH(QString, lang);
    QFETCH(QStringList, command);
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    // Comes before the database of that engine is made, so a skipped row never gets as far as
    // opening one.
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    QFile file(db.folder() + QStringLiteral("/bad.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv);
    // Closing writes out what QFile still buffers; otherwise the tool could read an empty or
    // partial file.
    file.close();
    // Replaces the text wherever it occurs in an argument, with case respected, so no other
    // argument of a command may contain FILE in capitals.
    command.replaceInStrings(QStringLiteral("FILE"), file.fileName());
    const ToolRun run = runTool(lang, command);
    // A refusal exits with 1. A tool that never finished would give -1, and one that took the file
    // 0.
    QCOMPARE(run.exitCode, 1);
    // The fault on the last line, under a file's heading where it has one.
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    // `last()` may not be called on an empty list, so a silent tool has to fail here first.
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), message);
}

void TestTranslation::programHelp_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("firstLines");
    // Three lines of output: the usage, an empty line and the first line of the description.
    const QString english =
        QStringLiteral("Usage: ombrix [--help | --version]\n\nOmbrix, the stamp chooser: keeps a "
                       "household's stock of postage stamps and");
    const QString french = QStringLiteral("Usage") + nbsp +
                           QStringLiteral(": ombrix [--help | --version]\n\nOmbrix, le choix des "
                                          "timbres") +
                           nbsp +
                           QStringLiteral(": tient le stock de timbres-poste d’un ménage et y");
    QTest::newRow("C") << "C"
                       << "" << english;
    QTest::newRow("en_CA") << "en_CA.UTF-8"
                           << "" << english;
    QTest::newRow("fr_CA") << "fr_CA.UTF-8"
                           << "" << french;
    QTest::newRow("fr_FR") << "fr_FR.UTF-8"
                           << "" << french;
    // LANGUAGE picks the language of the texts over LANG.
    QTest::newRow("LANGUAGE=fr") << "en_CA.UTF-8"
                                 << "fr" << french;
    // The reverse case: English has no translation of its own, so asking for it must give the
    // sources' texts and not fall back to the French of LANG.
    QTest::newRow("LANGUAGE=en") << "fr_CA.UTF-8"
                                 << "en" << english;
}

// The program asked for help, as a user in a terminal asks it.
void TestTranslation::programHelp() {
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(QString, firstLines);
    QProcess program;
    // For rows with an empty `language` the variable LANGUAGE is removed altogether, not set to
    // nothing.
    program.setProcessEnvironment(userEnvironment(lang, language));
    program.start(QStringLiteral(OMBRIX_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    // Sections 0 to 2 are the first three lines joined by their newlines, without the one after
    // the third.
    QCOMPARE(out.section(u'\n', 0, 2), firstLines);
}

// lupdate run over the sources into a copy of the committed translation:
// any text the sources show and the translation lacks comes out unfinished,
// and any the translation holds that the sources no longer show, vanished.
void TestTranslation::everyTextIsTranslated() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString committed = QStringLiteral(OMBRIX_SOURCE_DIR "/translations/ombrix_fr_CA.ts");
    const QString copy = dir.filePath(QStringLiteral("ombrix_fr_CA.ts"));
    // lupdate rewrites the file it is given, so it gets a copy in a temporary folder and the
    // committed translation stays as it is.
    QVERIFY(QFile::copy(committed, copy));
    QProcess lupdate;
    // The folders and the form below are given relative to the source tree.
    lupdate.setWorkingDirectory(QStringLiteral(OMBRIX_SOURCE_DIR));
    // A new folder with texts to translate has to be added to this list, or its texts go
    // unchecked. lupdate is left to keep vanished entries, its default, because the loop below
    // looks for them too.
    lupdate.start(QStringLiteral(OMBRIX_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral("platform"), QStringLiteral("utils"), QStringLiteral("chooser"),
                   QStringLiteral("tools"), QStringLiteral("resources/main_window.ui"),
                   QStringLiteral("-ts"), copy});
    QVERIFY(lupdate.waitForFinished(120000));
    QCOMPARE(lupdate.exitCode(), 0);
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList untranslated;
    QString context, source;
    // The loop has no step of its own: `readNext` moves the reader on. In a .ts file a context's
    // name comes before its messages, and a message's source before its translation, so `context`
    // and `source` hold the right values when a translation is reached.
    for (QXmlStreamReader ts(&file); !ts.atEnd();) {
        if (ts.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A finished translation has no `type` attribute; unfinished and vanished ones do, so any
        // value there is reported. Only the attribute is read, never the translated text, which
        // for counted phrases is split into child elements.
        if (ts.name() == u"name")
            context = ts.readElementText();
        else if (ts.name() == u"source")
            source = ts.readElementText();
        else if (ts.name() == u"translation" &&
                 !ts.attributes().value(QLatin1String("type")).isEmpty())
            untranslated << QStringLiteral("%1 (%2): %3")
                                .arg(context,
                                     ts.attributes().value(QLatin1String("type")).toString(),
                                     source);
    }
    // On failure the log lists every offending text on its own line, as in "Ledger (unfinished):
    // Month".
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
}

// A core application is enough: the tests translate texts and start processes but open no window,
// so they need no display.
QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
