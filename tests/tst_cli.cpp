// ombrix-cli end to end: init, import, export, search, check, bad command
// lines, and two searches on one database from two processes.
#include "cli_runner.h"
#include "connection.h"
#include "error.h"
#include "inventory.h"
#include "postage_search.h"
#include "query.h"
#include "search_run.h"
#include "test_database.h"
#include "worked_example.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Run = testing::CliRun;
using testing::Cli;
using testing::lines;

// Twelve kinds of 1 to 12 cents, 10 of each: a verbose search's trace grows
// fast with the amount (461,898 lines at 1.00; for hours at 5.00).
void addCentStock(testing::TestDatabase& db) {
    for (int cents = 1; cents <= 12; ++cents)
        db.addStamp(QStringLiteral("Canada"), false,
                    QStringLiteral("0.%1").arg(cents, 2, 10, QLatin1Char('0')), 10);
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void initAndSearch();
    void initRefusesToOverwrite();
    void initIfMissing();
    void privateFiles();
    void initMakesNoFolderButTheDefault();
    void initForceReplacesOnlyADatabase_data();
    void initForceReplacesOnlyADatabase();
    void search_data();
    void search();
    void searchErrors();
    void undefinedAliasSaysWhatToDo_data();
    void undefinedAliasSaysWhatToDo();
    void searchRefusesWhatTheWindowCannotAsk_data();
    void searchRefusesWhatTheWindowCannotAsk();
    void importExportRoundTrip_data() { testing::engineColumn(); }
    void importExportRoundTrip();
    void importFromAnyStream_data();
    void importFromAnyStream();
    void importRefusesBadRows_data();
    void importRefusesBadRows();
    void check_data() { testing::engineColumn(); }
    void check();
    void badCommandLines_data();
    void badCommandLines();
    void commandHelp_data();
    void commandHelp();
    void programHelpAndVersion_data();
    void programHelpAndVersion();
    void twoProcessesSearchOneDatabase_data() { testing::engineColumn(); }
    void twoProcessesSearchOneDatabase();
    void aStoppedSearchHoldsUpNobody_data() { testing::engineColumn(); }
    void aStoppedSearchHoldsUpNobody();
    void aClassOfManyKindsEnds_data() { testing::engineColumn(); }
    void aClassOfManyKindsEnds();
    void stopEndsTheSearch_data();
    void stopEndsTheSearch();
    void searchIntoAFullDisk();
    void littleMemory_data();
    void littleMemory();
    void readOnlyDatabase_data();
    void readOnlyDatabase();
    void readingWhileTheOwnerWrites_data();
    void readingWhileTheOwnerWrites();

private:
    void shareReadOnly(testing::TestDatabase& db, bool readOnlyFolder);
};

void TestCli::initTestCase() {
    QVERIFY2(QFileInfo(Cli::program()).isExecutable(), "OMBRIX_CLI must name the built ombrix-cli");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestCli::initAndSearch() {
    QTemporaryDir dir;
    Cli cli(dir.path());
    const Run init = cli({QStringLiteral("init"), QStringLiteral("--sample")});
    QCOMPARE(init.exitCode, 0);
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/data/ombrix/household.sqlite")));
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/config/ombrix/aliases.ini")));
    const Run search =
        cli({QStringLiteral("search"), QStringLiteral("--stats"), QStringLiteral("1.23")});
    QCOMPARE(search.exitCode, 0);
    QVERIFY2(!search.out.isEmpty() && !search.out.contains(QStringLiteral("need more")),
             qPrintable(search.out));
    QVERIFY2(
        search.err.startsWith(QStringLiteral("statements: qZeroStampsUsed=1 qGetSmallestStamp=")),
        qPrintable(search.err));
    // The copy of the class is made by statements of its own: its table, an
    // index and a row each.
    const auto copy = QRegularExpression(QStringLiteral("\ncopy: (\\d+) rows of the class, made by "
                                                        "(\\d+) statements not counted above\n"))
                          .match(search.err);
    QVERIFY2(copy.hasMatch(), qPrintable(search.err));
    QVERIFY(copy.captured(1).toInt() > 0);
    QCOMPARE(copy.captured(2).toInt(), copy.captured(1).toInt() + 2);
    QCOMPARE(cli({QStringLiteral("check")}).exitCode, 0);
}

void TestCli::initRefusesToOverwrite() {
    QTemporaryDir dir;
    Cli cli(dir.path());
    QCOMPARE(cli({QStringLiteral("init"), QStringLiteral("--sample")}).exitCode, 0);
    const Run again = cli({QStringLiteral("init")});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("--force")), qPrintable(again.err));
    // A new file under the existing alias is refused too.
    const Run otherFile = cli({QStringLiteral("init"), QStringLiteral("--database"),
                               dir.path() + QStringLiteral("/other.sqlite")});
    QCOMPARE(otherFile.exitCode, 1);
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/other.sqlite")));
    // --force starts again from an empty table.
    QCOMPARE(cli({QStringLiteral("init"), QStringLiteral("--force")}).exitCode, 0);
    QCOMPARE(lines(cli({QStringLiteral("export")}).out).size(), 1);
}

void TestCli::initIfMissing() {
    QTemporaryDir dir;
    Cli cli(dir.path());
    // An alias of the system's configuration counts as defined: nothing is made.
    const QString system = dir.path() + QStringLiteral("/no-system-config/ombrix");
    QVERIFY(QDir().mkpath(system));
    const QString shared = dir.path() + QStringLiteral("/shared.sqlite");
    writeFile(system + QStringLiteral("/aliases.ini"),
              QStringLiteral("[Household]\nengine=sqlite\ndatabase=%1\n").arg(shared).toUtf8());
    const Run kept =
        cli({QStringLiteral("init"), QStringLiteral("--sample"), QStringLiteral("--if-missing")});
    QCOMPARE(kept.exitCode, 0);
    QCOMPARE(kept.out, QString());
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/config/ombrix/aliases.ini")));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/data/ombrix/household.sqlite")));
    // Another alias is missing, so it is made, once.
    const QStringList other = {QStringLiteral("init"), QStringLiteral("--sample"),
                               QStringLiteral("--if-missing"), QStringLiteral("--alias"),
                               QStringLiteral("Cottage")};
    QCOMPARE(cli(other).exitCode, 0);
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/data/ombrix/household.sqlite")));
    const Run again = cli(other);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QString());
    QCOMPARE(
        cli({QStringLiteral("init"), QStringLiteral("--force"), QStringLiteral("--if-missing")})
            .exitCode,
        2);
    // The alias file is lost but the database it named is still there: the
    // alias names it again and its rows stay.
    const QString cottage = dir.path() + QStringLiteral("/data/ombrix/household.sqlite");
    const QString oneRow = writeFile(dir.path() + QStringLiteral("/one_row.csv"),
                                     QByteArrayLiteral("Country,Denomination,OnHand\n"
                                                       "USA,3.33,1\n"));
    QCOMPARE(cli({QStringLiteral("import"), QStringLiteral("--alias"), QStringLiteral("Cottage"),
                  oneRow})
                 .exitCode,
             0);
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("/config/ombrix/aliases.ini")));
    const Run named = cli(other);
    QCOMPARE(named.exitCode, 0);
    QVERIFY2(named.out.contains(QStringLiteral("now names the existing database")),
             qPrintable(named.out));
    const Run rows =
        cli({QStringLiteral("export"), QStringLiteral("--alias"), QStringLiteral("Cottage")});
    QCOMPARE(rows.exitCode, 0);
    QCOMPARE(testing::lines(rows.out).size(), 1 + 18 + 1);
    QVERIFY(QFile::exists(cottage));
    // A file that is no database is not taken for one.
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("/config/ombrix/aliases.ini")));
    QVERIFY(QFile::remove(cottage));
    writeFile(cottage, QByteArrayLiteral("notes\n"));
    const Run refused = cli(other);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("already exists")), qPrintable(refused.err));
}

void TestCli::privateFiles() {
    QTemporaryDir dir;
    Cli cli(dir.path());
    // Whatever the umask: the tool inherits this one.
    const mode_t umaskBefore = ::umask(0);
    const Run init = cli({QStringLiteral("init"), QStringLiteral("--sample")});
    QCOMPARE(init.exitCode, 0);
    const QString data = dir.path() + QStringLiteral("/data/ombrix");
    const QString config = dir.path() + QStringLiteral("/config/ombrix");
    const QString database = data + QStringLiteral("/household.sqlite");
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QCOMPARE(mode(data), 0700);
    QCOMPARE(mode(dir.path() + QStringLiteral("/data")), 0700);
    QCOMPARE(mode(config), 0700);
    QCOMPARE(mode(config + QStringLiteral("/aliases.ini")), 0600);
    QCOMPARE(mode(database), 0600);
    {
        // The -wal and -shm of a connection that writes.
        platform::AliasDefinition alias;
        alias.name = QStringLiteral("Household");
        alias.engine = QStringLiteral("sqlite");
        alias.database = database;
        platform::Connection connection;
        connection.OpenDefinition(alias);
        connection.execDirect(QStringLiteral("update Stamps set NUsed = 0"));
        QCOMPARE(mode(database + QStringLiteral("-wal")), 0600);
        QCOMPARE(mode(database + QStringLiteral("-shm")), 0600);
    }
    // A file that is there keeps the mode its owner gave it.
    QVERIFY(::chmod(QFile::encodeName(config + QStringLiteral("/aliases.ini")).constData(), 0644) ==
            0);
    QCOMPARE(cli({QStringLiteral("alias"), QStringLiteral("Cottage"), QStringLiteral("--sqlite"),
                  database})
                 .exitCode,
             0);
    QCOMPARE(mode(config + QStringLiteral("/aliases.ini")), 0644);
    ::umask(umaskBefore);
}

void TestCli::initMakesNoFolderButTheDefault() {
    QTemporaryDir dir;
    Cli cli(dir.path());
    // A folder mistyped is not made: nothing is.
    const QString mistyped = dir.path() + QStringLiteral("/Documnets/stamps");
    const Run refused = cli({QStringLiteral("init"), QStringLiteral("--database"),
                             mistyped + QStringLiteral("/household.sqlite")});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.err,
             QStringLiteral("ombrix-cli: %1/household.sqlite cannot be made: the folder %1 does "
                            "not exist\n")
                 .arg(mistyped));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/Documnets")));
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/config/ombrix/aliases.ini")));
    // The default data folder is made, for another file in it too.
    const QString beside = dir.path() + QStringLiteral("/data/ombrix/cottage.sqlite");
    QCOMPARE(cli({QStringLiteral("init"), QStringLiteral("--database"), beside}).exitCode, 0);
    QVERIFY(QFileInfo(beside).isFile());
    // An existing folder takes a new file.
    const QString existing = dir.path() + QStringLiteral("/other.sqlite");
    QCOMPARE(cli({QStringLiteral("init"), QStringLiteral("--alias"), QStringLiteral("Other"),
                  QStringLiteral("--database"), existing})
                 .exitCode,
             0);
    QVERIFY(QFileInfo(existing).isFile());
}

void TestCli::initForceReplacesOnlyADatabase_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("message");
    const QString notSqlite =
        QStringLiteral("is not a SQLite database; --force replaces a database file only");
    const QString notStamps = QStringLiteral(
        "is not a stamp database (it has no table Stamps with its columns); --force replaces "
        "only a database that init made");
    QTest::newRow("a database") << "database" << true << QString();
    QTest::newRow("a text file") << "text" << false << notSqlite;
    QTest::newRow("an empty file") << "empty" << false << notSqlite;
    QTest::newRow("a folder") << "folder" << false << notSqlite;
    QTest::newRow("another program's database")
        << "create table Notes (ID integer primary key, Body text)" << false << notStamps;
    QTest::newRow("a table Stamps of another program")
        << "create table Stamps (ID integer primary key, Album text, Country text)" << false
        << notStamps;
}

void TestCli::initForceReplacesOnlyADatabase() {
    QFETCH(QString, kind);
    QFETCH(bool, replaced);
    QFETCH(QString, message);
    QTemporaryDir dir;
    Cli cli(dir.path());
    const QString file = dir.path() + QStringLiteral("/notes.txt");
    const QStringList init = {QStringLiteral("init"), QStringLiteral("--database"), file,
                              QStringLiteral("--force")};
    if (kind == u"database") {
        QCOMPARE(cli(init + QStringList{QStringLiteral("--sample")}).exitCode, 0);
    } else if (kind.startsWith(QStringLiteral("create table"))) {
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(kind));
            QVERIFY(q.exec(
                QStringLiteral("insert into %1 (ID) values (1)").arg(kind.section(u' ', 2, 2))));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    } else if (kind == u"folder")
        QVERIFY(QDir().mkpath(file + QStringLiteral("/inside")));
    else
        writeFile(file, kind == u"text" ? "Buy stamps.\n" : "");
    QFile before(file);
    const QByteArray content = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
    const Run r = cli(init);
    if (replaced) {
        QCOMPARE(r.exitCode, 0);
        // Nothing of the old stock is left.
        QCOMPARE(lines(cli({QStringLiteral("export")}).out).size(), 1);
        return;
    }
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("ombrix-cli: %1 %2\n").arg(file, message));
    QFile after(file);
    if (kind == u"folder")
        QVERIFY(QFileInfo(file + QStringLiteral("/inside")).isDir());
    else
        QVERIFY(after.open(QIODevice::ReadOnly) && after.readAll() == content);
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
}

void TestCli::search_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("expected");
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: worked example", qPrintable(e))
            << e << QStringList{"1.00"} << testing::workedExampleLines();
        QTest::addRow("%s: verbose keeps blanks and the cent sign", qPrintable(e))
            << e << QStringList{"--verbose", "1"} << testing::workedExampleTrace();
        QTest::addRow("%s: another class", qPrintable(e))
            << e << QStringList{"--country", "USA", "--deductible", "0.70"}
            << QStringList{"1 stamp totalling $0.73: 1 x $0.73"};
        QTest::addRow("%s: the largest amount", qPrintable(e))
            << e << QStringList{"100.00"} << QStringList{"(need more stamps)"};
        QTest::addRow("%s: the smallest amount", qPrintable(e))
            << e << QStringList{"0.01"}
            << QStringList{"1 stamp totalling $0.85: 1 x $0.85",
                           "1 stamp totalling $0.50: 1 x $0.50",
                           "1 stamp totalling $0.25: 1 x $0.25"};
        QTest::addRow("%s: a class without stamps", qPrintable(e))
            << e << QStringList{"--country", "USA", "1"} << QStringList{"(need more stamps)"};
    }
}

void TestCli::search() {
    QFETCH(QString, engine);
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    testing::addWorkedExample(db);
    db.addStamp(QStringLiteral("USA"), true, QStringLiteral("0.73"), 3);
    const Run r = Cli(db.folder())(QStringList{QStringLiteral("search")} + args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(lines(r.out), expected);
    QCOMPARE(r.err, QString());

    // The same lines as the search gives in process.
    testing::SearchFor what{.postage = args.last().toDouble(),
                            .deductible = args.contains(QStringLiteral("--deductible")),
                            .verbose = args.contains(QStringLiteral("--verbose"))};
    if (const auto at = args.indexOf(QStringLiteral("--country")); at >= 0)
        what.country = args[at + 1];
    QCOMPARE(testing::runSearch(what).lines(), expected);
}

void TestCli::searchErrors() {
    testing::TestDatabase db;
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.0005"), 4);
    Cli cli(db.folder());
    const Run r = cli({QStringLiteral("search"), QStringLiteral("--verbose"), QStringLiteral("1")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("ombrix-cli: Division by zero\n"));
}

void TestCli::undefinedAliasSaysWhatToDo_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("alias");
    const QStringList commands[] = {
        {"search", "1"}, {"use", "1"}, {"check"},  {"export"},        {"import", "FILE"},
        {"undo"},        {"history"},  {"levels"}, {"shopping-list"}, {"report", "--year", "2026"}};
    for (const QStringList& command : commands) {
        QTest::addRow("%s, default alias", qPrintable(command[0])) << command << "Household";
        QTest::addRow("%s, --alias", qPrintable(command[0]))
            << (QStringList{command[0], "--alias", "Cottage"} + command.mid(1)) << "Cottage";
    }
}

// A command on an alias nobody defined: one line, which alias is missing and
// the command that makes it, not the components' line first.
void TestCli::undefinedAliasSaysWhatToDo() {
    QFETCH(QStringList, args);
    QFETCH(QString, alias);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    args.replaceInStrings(QStringLiteral("FILE"),
                          writeFile(home.filePath(QStringLiteral("stamps.csv")),
                                    "Country,Denomination,OnHand\nCanada,0.25,4\n"));
    const Run r = Cli(home.path())(args);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    const QStringList said = lines(r.err);
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith(QStringLiteral("ombrix-cli: no alias %1 is defined").arg(alias)),
             qPrintable(said[0]));
    const QString init = alias == u"Household"
                             ? QStringLiteral("'ombrix-cli init'")
                             : QStringLiteral("'ombrix-cli init --alias %1'").arg(alias);
    QVERIFY2(said[0].contains(init + QStringLiteral(" creates")), qPrintable(said[0]));
    QVERIFY2(!r.err.contains(QStringLiteral("TAdsConnection")), qPrintable(r.err));
}

void TestCli::searchRefusesWhatTheWindowCannotAsk_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString range = QStringLiteral("the amount must be from 0.01 to 100.00, not '%1'");
    const QString country = QStringLiteral("the country must be Canada or USA, not '%1'");
    for (const char* command : {"search", "use"}) {
        auto row = [&](const char* name, const QStringList& args, const QString& what) {
            QTest::addRow("%s: %s", command, name)
                << QStringList{QString::fromLatin1(command)} + args
                << QStringLiteral("ombrix-cli: %1: %2").arg(QString::fromLatin1(command), what);
        };
        // Once clamped to 100.00, that is paid short; 150 searched for 100.
        row("a cent above the range", {"100.01"}, range.arg("100.01"));
        row("far above the range", {"150"}, range.arg("150"));
        row("nothing", {"0"}, range.arg("0"));
        row("below a cent", {"0.009"}, range.arg("0.009"));
        row("negative", {"--", "-1"}, range.arg("-1"));
        row("another country", {"--country", "Mexico", "1"}, country.arg("Mexico"));
        row("a country not spelt as its button", {"--country", "canada", "1"},
            country.arg("canada"));
        row("a country with blanks", {"--country", " USA ", "1"}, country.arg(" USA "));
    }
}

void TestCli::searchRefusesWhatTheWindowCannotAsk() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    testing::TestDatabase db;
    testing::addWorkedExample(db);
    const QStringList before = testing::stored(db);
    const Run r = Cli(db.folder())(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QCOMPARE(lines(r.err).value(0), message);
    QCOMPARE(testing::stored(db), before);
}

void TestCli::importExportRoundTrip() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    const QByteArray csv = "Country,Deductible,Denomination,OnHand,TheComment\n"
                           "Canada,false,0.01,40,\"Maple, low value\"\n"
                           "Canada,true,0.1250,2,\n"
                           "Canada,false,2.71,,\"\"\n"
                           "USA,true,0.73,0,\"says \"\"hi\"\"\nover two lines\"\n"
                           "USA,false,1234.5678,2147483647,caf\xC3\xA9 \xC2\xA2\n"
                           "Canada,true,0.1,7,\n"
                           "USA,false,3,1,\n";
    const QString in = writeFile(db.folder() + QStringLiteral("/in.csv"), csv);
    const Run imported = cli({QStringLiteral("import"), in});
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(imported.out, QStringLiteral("Imported 7 rows.\n"));
    const Run exported = cli({QStringLiteral("export")});
    QCOMPARE(exported.exitCode, 0);
    // Export then import (replacing) gives back the same table.
    const QString out = writeFile(db.folder() + QStringLiteral("/out.csv"), exported.out.toUtf8());
    QCOMPARE(cli({QStringLiteral("import"), QStringLiteral("--replace"), out}).exitCode, 0);
    QCOMPARE(cli({QStringLiteral("export")}).out, exported.out);
    QCOMPARE(db.countRows(), 7);
    QCOMPARE(db.countRows(QStringLiteral("OnHand is null")), 1);
    QCOMPARE(db.countRows(QStringLiteral("TheComment is null")), 3);
    QCOMPARE(db.countRows(QStringLiteral("TheComment = ''")), 1);
    QVERIFY2(exported.out.contains(QStringLiteral("caf\u00E9 \u00A2")), qPrintable(exported.out));
    QVERIFY(exported.out.contains(QStringLiteral("Canada,true,0.125,2,\n")));
    // Every denomination with at least two decimals, as amounts are written.
    QVERIFY2(exported.out.contains(QStringLiteral("Canada,true,0.10,7,\n")) &&
                 exported.out.contains(QStringLiteral("USA,false,3.00,1,\n")) &&
                 exported.out.contains(QStringLiteral("Canada,false,2.71,,\"\"\n")),
             qPrintable(exported.out));
    // Export to a file writes the same text.
    const QString file = db.folder() + QStringLiteral("/file.csv");
    QCOMPARE(cli({QStringLiteral("export"), file}).exitCode, 0);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), exported.out);
    f.close();
    // A file that is there is replaced only with --force.
    testing::replacedOnlyWithForce(cli, {QStringLiteral("export"), file}, file, exported.out);
}

void TestCli::importFromAnyStream_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("script");
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: process substitution", qPrintable(e))
            << e << QStringLiteral("\"$0\" import <(cat \"$1\")");
        QTest::addRow("%s: pipe on standard input", qPrintable(e))
            << e << QStringLiteral("cat \"$1\" | \"$0\" import /dev/stdin");
        QTest::addRow("%s: FIFO", qPrintable(e))
            << e
            << QStringLiteral("mkfifo \"$1.fifo\" && { cat \"$1\" > \"$1.fifo\" & } && "
                              "\"$0\" import \"$1.fifo\"");
    }
}

void TestCli::importFromAnyStream() {
    QFETCH(QString, engine);
    QFETCH(QString, script);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    Cli cli(db.folder());
    // The file's own byte-order mark, at its very start, is skipped.
    const QString csv =
        writeFile(db.folder() + QStringLiteral("/in.csv"), "\xEF\xBB\xBF"
                                                           "Country,Denomination,OnHand\n"
                                                           "Canada,0.25,4\nUSA,0.73,2\n");
    QProcess shell;
    shell.setProcessEnvironment(cli.environment());
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), script, Cli::program(), csv});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()),
             QStringLiteral("Imported 2 rows.\n"));
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(lines(cli({QStringLiteral("export")}).out),
             QStringList({"Country,Deductible,Denomination,OnHand,TheComment",
                          "Canada,false,0.25,4,", "USA,false,0.73,2,"}));
}

void TestCli::importRefusesBadRows_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    const QByteArray head = "Country,Deductible,Denomination,OnHand\nCanada,false,0.25,4\n";
    for (const QString& e : testing::engines()) {
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(e), name) << e;
        };
        row("five decimals") << head + "Canada,false,0.12345,1\n"
                             << "line 3: Denomination '0.12345' has more than four decimal places";
        row("junk amount") << head + "Canada,false,abc,1\n"
                           << "line 3: Denomination 'abc' is not a valid amount";
        row("count beyond 32 bits")
            << head + "Canada,false,0.30,2147483648\n"
            << "line 3: OnHand '2147483648' is not a whole number from -2147483648 to 2147483647";
        row("non-numeric count")
            << head + "Canada,false,0.30,many\n"
            << "line 3: OnHand 'many' is not a whole number from -2147483648 to 2147483647";
        row("bad flag") << head + "Canada,maybe,0.30,1\n"
                        << "line 3: Deductible 'maybe' is not true/false, t/f, 1/0 or yes/no";
        row("short row") << head + "Canada,false\n"
                         << "line 3: 2 cells where the header has 4";
        row("unknown column")
            << QByteArray("Country,Colour\nCanada,red\n")
            << "line 1: unknown column 'Colour' (the columns are Country, Deductible, "
               "Denomination, OnHand, TheComment)";
        row("unclosed quote") << head + "Canada,false,0.30,\"1\n"
                              << "line 3: a quoted cell is not closed";
        // The engine's refusal names the line too, and says in words what the
        // column accepts, never the row's values or the engine's SQL.
        row("duplicate in class")
            << head + "Canada,false,0.2500,9\n"
            << "line 3: Another row already has the same Country, Deductible and Denomination\n";
        row("not positive")
            << head + "Canada,false,0,9\n"
            << "line 3: Denomination must be a positive amount with at most four decimals\n";
        row("no denomination")
            << head + "Canada,false,,9\n"
            << "line 3: Denomination must be a positive amount with at most four decimals\n";
        row("no flag") << head + "Canada,,0.30,9\n"
                       << "line 3: Deductible must be true or false\n";
        // The country as the class buttons spell it, and nothing else.
        row("country too long")
            << head + "Canada and its territories,false,0.30,9\n"
            << "line 3: Country 'Canada and its territories' is neither \"Canada\" nor \"USA\", "
               "as the class buttons spell them\n";
        row("country in lower case")
            << head + "canada,false,0.30,9\n"
            << "line 3: Country 'canada' is neither \"Canada\" nor \"USA\", as the class "
               "buttons spell them\n";
        row("country between blanks")
            << head + " USA ,false,0.30,9\n"
            << "line 3: Country ' USA ' is neither \"Canada\" nor \"USA\", as the class buttons "
               "spell them\n";
        row("negative count") << head + "Canada,false,0.30,-1\n"
                              << "line 3: OnHand '-1': on hand cannot be negative\n";
        // Refused, not read with replacement characters; the line counts the
        // line breaks inside quotes.
        row("not UTF-8") << QByteArray("Country,Denomination,TheComment\nCanada,0.25,\"over\n"
                                       "two lines\"\nUSA,0.4\xC3,1\n")
                         << "line 4: the text is not valid UTF-8\n";
        row("UTF-8 cut short at the end") << head + "USA,false,0.40,1\xE2\x82"
                                          << "line 3: the text is not valid UTF-8\n";
        // Only the file's own mark at its very start is skipped.
        row("byte-order mark in a cell") << head + "\xEF\xBB\xBF"
                                                   "Canada,false,0.30,1\n"
                                         << "line 3: Country holds a byte-order mark (U+FEFF)\n";
        row("byte-order mark in a comment")
            << QByteArray("\xEF\xBB\xBF"
                          "Country,Denomination,TheComment\nUSA,0.30,a\xEF\xBB\xBF\n")
            << "line 2: TheComment holds a byte-order mark (U+FEFF)\n";
        // A refusal quotes a cell up to 60 characters, not a megabyte of it.
        row("a megabyte in a cell")
            << head + "Canada,false,x" + QByteArray(1 << 20, '7') + ",1\n"
            << QStringLiteral("line 3: Denomination 'x%1\u2026' is not a valid amount\n")
                   .arg(QString(59, u'7'));
        row("NUL in a comment")
            << QByteArray("Country,Denomination,TheComment\nUSA,0.30,fine\nUSA,0.40,a") + '\0' +
                   QByteArray("b\n")
            << "line 3: TheComment must be valid text without NUL characters\n";
    }
}

void TestCli::importRefusesBadRows() {
    QFETCH(QString, engine);
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.73"), 2);
    Cli cli(db.folder());
    const Run r =
        cli({QStringLiteral("import"), writeFile(db.folder() + QStringLiteral("/bad.csv"), csv),
             QStringLiteral("--replace")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("ombrix-cli: ") + message),
             qPrintable(r.err.left(300)));
    QVERIFY2(r.err.size() < 400, qPrintable(r.err.left(300)));
    // Nothing imported, nothing replaced.
    QCOMPARE(db.countRows(), 1);
}

void TestCli::check() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine, false);
    // A table made by hand, without the checks and the unique index.
    db.exec(QStringLiteral("create table Stamps (ID integer primary key, Country varchar(20), "
                           "Deductible boolean, Denomination numeric(19,6), OnHand integer, "
                           "NUsed integer, TheComment text)"));
    db.exec(QStringLiteral(
        "insert into Stamps (ID, Country, Deductible, Denomination, OnHand, NUsed) values "
        "(1, 'Canada', false, 0.25, 1, 0), (2, 'Canada', false, 0.25, 2, 0), "
        "(3, 'Canada', false, 0.12345, 1, 0), (4, 'Canada', false, 0.0005, 1, 0), "
        "(5, 'Mexico', false, 0.50, 1, 0), (6, 'USA', true, 0.73, 1, 3), "
        "(7, 'USA', false, 0.73, 1, 0), (8, 'USA', false, 0.92, -2, 0), "
        "(9, 'USA', false, 1.00, null, 0)"));
    const Run r = Cli(db.folder())({QStringLiteral("check")});
    QCOMPARE(r.exitCode, 1);
    const QStringList expected = {
        "row 4 (Canada, not deductible): denomination 0.0005 is below 0.0010 and counts as no "
        "cents",
        "row 3 (Canada, not deductible): denomination 0.12345 is not an exact currency value (at "
        "most four decimals)",
        "row 2 (Canada, not deductible): denomination 0.25 appears more than once in its class "
        "(also row 1)",
        "row 5 (Mexico, not deductible): country 'Mexico' is neither Canada nor USA",
        "row 8 (USA, not deductible): the count on hand is -2, below 0",
        "row 9 (USA, not deductible): the count on hand is empty",
        "row 6 (USA, deductible): NUsed is 3, not 0 (a search was cut short)",
    };
    QCOMPARE(lines(r.out), expected);
    db.exec(QStringLiteral("delete from Stamps where ID <> 7"));
    const Run clean = Cli(db.folder())({QStringLiteral("check")});
    QCOMPARE(clean.exitCode, 0);
    QCOMPARE(clean.out, QStringLiteral("No problems found.\n"));
}

void TestCli::badCommandLines_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << "Usage: ombrix-cli COMMAND";
    QTest::newRow("unknown command")
        << QStringList{"serach", "1"}
        << "ombrix-cli: unknown command 'serach'\nTry 'ombrix-cli --help'.\n";
    QTest::newRow("help for an unknown command")
        << QStringList{"help", "serach"} << "ombrix-cli: unknown command 'serach'";
    QTest::newRow("--help for an unknown command")
        << QStringList{"--help", "serach"} << "ombrix-cli: unknown command 'serach'";
    QTest::newRow("amount not a number")
        << QStringList{"search", "lots"} << "ombrix-cli: search: 'lots' is not an amount";
    QTest::newRow("amount missing")
        << QStringList{"search"} << "ombrix-cli: search: missing argument";
    QTest::newRow("two amounts") << QStringList{"search", "1", "2"}
                                 << "ombrix-cli: search: unexpected argument '2'";
    QTest::newRow("unknown option")
        << QStringList{"search", "--fast", "1"}
        << "ombrix-cli: search: unknown option '--fast'\nTry 'ombrix-cli search --help'.\n";
    QTest::newRow("import without file")
        << QStringList{"import"} << "ombrix-cli: import: missing argument";
    QTest::newRow("option without value")
        << QStringList{"export", "--alias"}
        << "ombrix-cli: export: missing value after '--alias'\nTry 'ombrix-cli export --help'.\n";
    // An error names the help of its own command, whichever refused it.
    QTest::newRow("unknown option with one dash")
        << QStringList{"use", "-fast", "1"}
        << "ombrix-cli: use: unknown option '-fast'\nTry 'ombrix-cli use --help'.\n";
    QTest::newRow("the command's own refusal")
        << QStringList{"search", "lots"}
        << "ombrix-cli: search: 'lots' is not an amount\nTry 'ombrix-cli search --help'.\n";
    QTest::newRow("rates without what to do")
        << QStringList{"rates"}
        << "ombrix-cli: rates: give list, import or export\nTry 'ombrix-cli rates --help'.\n";
    QTest::newRow("an option of another rates command")
        << QStringList{"rates", "list", "--force"}
        << "ombrix-cli: rates: unknown option '--force'\nTry 'ombrix-cli rates --help'.\n";
    QTest::newRow("a value of the wrong form")
        << QStringList{"levels", "0.92", "--min", "x", "--wanted", "2"}
        << "ombrix-cli: levels: --min takes a whole number from 0, not 'x'\nTry 'ombrix-cli "
           "levels --help'.\n";
}

void TestCli::badCommandLines() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const Run r = Cli(dir.path())(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(Cli(dir.path())({QStringLiteral("--help")}).exitCode, 0);
}

void TestCli::commandHelp_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("command");
    const QStringList commands = {"init",  "alias", "import", "export", "search",
                                  "check", "use",   "undo",   "history"};
    for (const QString& c : commands) {
        QTest::addRow("%s --help", qPrintable(c)) << QStringList{c, "--help"} << c;
        QTest::addRow("help %s", qPrintable(c)) << QStringList{"help", c} << c;
    }
    QTest::newRow("search -h 1.00") << QStringList{"search", "-h", "1.00"} << "search";
}

void TestCli::commandHelp() {
    QFETCH(QStringList, args);
    QFETCH(QString, command);
    QTemporaryDir dir;
    const Run r = Cli(dir.path())(args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QVERIFY2(r.out.startsWith(QStringLiteral("Usage: ombrix-cli %1").arg(command)),
             qPrintable(r.out));
    // That command's forms only, each described.
    const QStringList all = lines(r.out);
    const QStringList forms = all.filter(QRegularExpression(QStringLiteral("ombrix-cli ")));
    for (const QString& form : forms)
        QVERIFY2(
            form.contains(QRegularExpression(QStringLiteral("ombrix-cli %1( |$)").arg(command))),
            qPrintable(form));
    QVERIFY(all.size() > forms.size() + 1);
    QVERIFY(!r.out.contains(QStringLiteral("Commands:")));
    QVERIFY(all.endsWith(
        QStringLiteral("Exit codes: 0 success, 1 the work failed, 2 a wrong command line.")));
    // The whole usage names every command.
    const Run whole = Cli(dir.path())({QStringLiteral("--help")});
    QVERIFY(whole.out.contains(r.out.section(u'\n', 1, 1)));
    QVERIFY(whole.out.contains(QStringLiteral("Commands:")));
}

void TestCli::programHelpAndVersion_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("starts");
    const QString cli = Cli::program(), ombrix = QStringLiteral(OMBRIX_PROGRAM);
    const QString version = QStringLiteral(OMBRIX_VERSION);
    QTest::newRow("ombrix-cli --version") << cli << "--version"
                                          << "ombrix-cli " + version + u'\n';
    QTest::newRow("ombrix --version") << ombrix << "--version"
                                      << "ombrix " + version + u'\n';
    QTest::newRow("ombrix --help") << ombrix << "--help"
                                   << "Usage: ombrix [--help | --version]\n";
}

void TestCli::programHelpAndVersion() {
    QFETCH(QString, program);
    QFETCH(QString, option);
    QFETCH(QString, starts);
    // No alias, no display: ombrix would end with its error box, here it
    // answers and ends.
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.path() + QStringLiteral("/none"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, {option});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.startsWith(starts), qPrintable(out));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/data")));
}

void TestCli::readOnlyDatabase_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // its first line, or the message
    for (const bool folder : {false, true}) {
        const char* where = folder ? "read-only file in a read-only folder" : "read-only file";
        auto row = [&](const char* command) -> QTestData& {
            return QTest::addRow("%s: %s", where, command)
                   << folder << QString::fromLatin1(command);
        };
        row("check") << 0 << "No problems found.";
        row("export") << 0 << "Country,Deductible,Denomination,OnHand,TheComment";
        row("history") << 0 << "No stamps have been used yet.";
        // A search writes to a copy of its own, never to the file.
        row("search") << 0 << "4 stamps totalling $1.00: 4 x $0.25";
    }
}

// Readable by everyone, the database and its folder writable by its owner
// only, as the unprivileged user meets it.
void TestCli::shareReadOnly(testing::TestDatabase& db, bool readOnlyFolder) {
    using P = QFileDevice;
    const auto readable = P::ReadOwner | P::ReadUser | P::ReadGroup | P::ReadOther;
    const auto traversable = readable | P::ExeOwner | P::ExeUser | P::ExeGroup | P::ExeOther;
    const QString file = db.databaseFile();
    const QString folder = QFileInfo(file).absolutePath();
    for (const QString& d : {db.folder(), db.folder() + QStringLiteral("/config"),
                             db.folder() + QStringLiteral("/config/ombrix")})
        QVERIFY(QFile::setPermissions(d, traversable | P::WriteOwner));
    QVERIFY(QFile::setPermissions(db.folder() + QStringLiteral("/config/ombrix/aliases.ini"),
                                  readable | P::WriteOwner));
    QVERIFY(QFile::setPermissions(file, readable | P::WriteOwner));
    QVERIFY(QFile::setPermissions(folder, readOnlyFolder
                                              ? traversable | P::WriteOwner
                                              : traversable | P::WriteOwner | P::WriteUser |
                                                    P::WriteGroup | P::WriteOther));
}

void TestCli::readOnlyDatabase() {
    QFETCH(bool, readOnlyFolder);
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    testing::TestDatabase db;
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.admin().Close();
    const QString file = db.databaseFile();
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    Cli cli(db.folder());
    const QString why = cli.asUnprivilegedUser();
    if (!why.isEmpty())
        SKIP_OR_FAIL(why);
    shareReadOnly(db, readOnlyFolder);
    // Not even its owner writes it now.
    QVERIFY(QFile::setPermissions(file, QFile::permissions(file) & ~QFileDevice::WriteOwner));
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray content = before.readAll();

    QStringList args{command};
    if (command == u"search")
        args << QStringLiteral("1");
    const Run r = cli(args);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(r.err, QString());
        QCOMPARE(lines(r.out).value(0), out);
        if (command == u"export")
            QCOMPARE(lines(r.out).value(1), QStringLiteral("Canada,false,0.25,4,"));
    } else {
        QCOMPARE(r.err, QStringLiteral("ombrix-cli: %1: %2\n").arg(file, out));
    }
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QVERIFY(after.readAll() == content);
    if (exitCode != 0)
        return;
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QVERIFY2(!QFile::exists(file + suffix), qPrintable(suffix));
}

void TestCli::readingWhileTheOwnerWrites_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("out"); // its first line
    QTest::newRow("check") << "check"
                           << "No problems found.";
    QTest::newRow("export") << "export"
                            << "Country,Deductible,Denomination,OnHand,TheComment";
    QTest::newRow("history") << "history"
                             << "No stamps have been used yet.";
}

void TestCli::readingWhileTheOwnerWrites() {
    QFETCH(QString, command);
    QFETCH(QString, out);
    testing::TestDatabase db;
    for (const char* d : {"0.01", "0.05", "0.10", "0.25", "0.50"})
        db.addStamp(QStringLiteral("Canada"), false, QString::fromLatin1(d), 10);
    db.admin().Close();
    Cli reader(db.folder());
    const QString why = reader.asUnprivilegedUser();
    if (!why.isEmpty())
        SKIP_OR_FAIL(why);
    shareReadOnly(db, true);
    // The owner searches over and over: each search makes the -wal and -shm
    // and its end removes them again.
    QProcess owner;
    owner.setProcessEnvironment(Cli(db.folder()).environment());
    owner.start(
        QStringLiteral("bash"),
        {QStringLiteral("-c"),
         QStringLiteral("while :; do \"$0\" search --verbose 1.00 > /dev/null || exit 1; done"),
         Cli::program()});
    QVERIFY(owner.waitForStarted());
    // A read either succeeds or, waited out, says the database is busy.
    int busy = 0;
    for (int run = 0; run < 150; ++run) {
        const Run r = reader({command});
        if (r.exitCode == 1 && r.err.contains(QStringLiteral("the database is busy"))) {
            ++busy;
            continue;
        }
        QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(lines(r.out).value(0), out);
    }
    QCOMPARE(owner.state(), QProcess::Running);
    owner.kill();
    owner.waitForFinished();
    QVERIFY2(busy < 150, "every read was refused as busy");
}

void TestCli::twoProcessesSearchOneDatabase() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    // Two classes whose full searches (verbose, so nothing is skipped) each run
    // tens of thousands of statements: were their trial combinations in one
    // table, each would clear and total the other's.
    testing::TestDatabase db(engine);
    const char* kinds[] = {"0.01", "0.02", "0.05", "0.10", "0.25", "0.50", "0.92", "1.30"};
    for (const char* d : kinds) {
        db.addStamp(QStringLiteral("Canada"), false, QString::fromLatin1(d), 12);
        db.addStamp(QStringLiteral("USA"), false, QString::fromLatin1(d), 12);
    }
    Cli cli(db.folder());
    // The server runs each statement as a commit of its own, some 20 times
    // slower than the embedded engine: smaller searches still overlap there.
    const bool server = engine == u"postgresql";
    const QStringList a = {QStringLiteral("search"), QStringLiteral("--verbose"),
                           server ? QStringLiteral("3.17") : QStringLiteral("12.00")};
    const QStringList b = {QStringLiteral("search"), QStringLiteral("--verbose"),
                           QStringLiteral("--country"), QStringLiteral("USA"),
                           server ? QStringLiteral("2.89") : QStringLiteral("10.00")};
    const Run aloneA = cli(a), aloneB = cli(b);
    QCOMPARE(aloneA.exitCode, 0);
    QCOMPARE(aloneB.exitCode, 0);
    QVERIFY(lines(aloneA.out).size() >= 2);
    for (int round = 0; round < 3; ++round) {
        QProcess* pa = cli.start(a);
        QProcess* pb = cli.start(b);
        // Both outputs read as they come.
        QEventLoop loop;
        for (QProcess* p : {pa, pb})
            connect(p, &QProcess::finished, &loop, [&] {
                if (pa->state() == QProcess::NotRunning && pb->state() == QProcess::NotRunning)
                    loop.quit();
            });
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        if (pa->state() != QProcess::NotRunning || pb->state() != QProcess::NotRunning)
            loop.exec();
        const Run togetherA = Cli::finish(pa), togetherB = Cli::finish(pb);
        QCOMPARE(togetherA.exitCode, 0);
        QCOMPARE(togetherB.exitCode, 0);
        QCOMPARE(togetherA.out, aloneA.out);
        QCOMPARE(togetherB.out, aloneB.out);
    }
}

void TestCli::aStoppedSearchHoldsUpNobody() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addCentStock(db);
    Cli cli(db.folder());
    const QStringList small = {QStringLiteral("search"), QStringLiteral("0.37")};
    const Run before = cli(small);
    QCOMPARE(before.exitCode, 0);

    // A verbose search that would run for hours, its output no longer read
    // (a pager left open), and then stopped outright, well into its search.
    QProcess* stalled =
        cli.start({QStringLiteral("search"), QStringLiteral("--verbose"), QStringLiteral("5.00")});
    QByteArray out;
    while (out.count('\n') < 2000 && stalled->waitForReadyRead(60000))
        out += stalled->readAllStandardOutput();
    QVERIFY2(out.count('\n') >= 2000, stalled->readAllStandardError().constData());
    const auto pid = pid_t(stalled->processId());
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    const auto resume = qScopeGuard([&] {
        ::kill(pid, SIGCONT);
        stalled->kill();
        stalled->waitForFinished();
        delete stalled;
    });

    // Another process searches, uses the stamps of its line and puts them
    // back, as if the first were not there.
    const Run other = cli(small);
    QCOMPARE(other.exitCode, 0);
    QCOMPARE(other.out, before.out);
    const Run use = cli({QStringLiteral("use"), QStringLiteral("0.37")});
    QCOMPARE(use.err, QString());
    QCOMPARE(use.out, QStringLiteral("Used ") + lines(before.out).last() + u'\n');
    QVERIFY(db.onHand().filter(QStringLiteral("=10")).size() < 12);
    const Run undo = cli({QStringLiteral("undo")});
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(db.onHand().filter(QStringLiteral("=10")).size(), 12);
    if (engine == u"sqlite") {
        // The stopped search holds no snapshot of the database: the whole
        // log can be written back and emptied, so it never grows without bound.
        platform::Query checkpoint(QStringLiteral("checkpoint"), &db.admin(),
                                   {QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")});
        checkpoint.Open();
        QCOMPARE(checkpoint.FieldByName(QStringLiteral("busy")).AsInteger(), 0);
        checkpoint.Close();
        QCOMPARE(QFileInfo(db.databaseFile() + QStringLiteral("-wal")).size(), 0);
    }
    // Its trial counts are its own.
    for (const QString& row : db.nUsed())
        QVERIFY2(row.endsWith(QStringLiteral("=0")), qPrintable(row));
}

void TestCli::aClassOfManyKindsEnds() {
    QFETCH(QString, engine);
    SKIP_UNLESS_ENGINE(engine);
    // 50,000 kinds, 0.0010 to 5.0009, one of each: the search goes down
    // through all of them, a level a kind.
    testing::TestDatabase db(engine);
    db.addOneOfEach(10, 50009);
    Cli cli(db.folder());
    // The stack a shell gives by default.
    cli.inChild([] {
        const rlimit limit{8 << 20, 8 << 20};
        ::setrlimit(RLIMIT_STACK, &limit);
    });
    for (const char* option : {"--stats", "--suggest"}) {
        const Run r =
            cli({QStringLiteral("search"), QString::fromLatin1(option), QStringLiteral("0.01")});
        QCOMPARE(r.exitCode, 0);
        const QStringList out = lines(r.out);
        QCOMPARE(out.value(0), QStringLiteral("1 stamp totalling $5.00: 1 x $5.00"));
        QVERIFY2(out.contains(QStringLiteral("1 stamp totalling $0.01: 1 x $0.01")),
                 qPrintable(r.out.right(200)));
    }
    const Run use = cli({QStringLiteral("use"), QStringLiteral("0.01")});
    QCOMPARE(use.out, QStringLiteral("Used 1 stamp totalling $0.01: 1 x $0.01\n"));
}

void TestCli::stopEndsTheSearch_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("exitCode");
    for (const QString& e : testing::engines()) {
        QTest::addRow("%s: Ctrl+C", qPrintable(e)) << e << "SIGINT" << 130;
        QTest::addRow("%s: SIGTERM", qPrintable(e)) << e << "SIGTERM" << 143;
        QTest::addRow("%s: | head", qPrintable(e)) << e << "head" << 0;
    }
}

void TestCli::stopEndsTheSearch() {
    QFETCH(QString, engine);
    QFETCH(QString, how);
    QFETCH(int, exitCode);
    SKIP_UNLESS_ENGINE(engine);
    testing::TestDatabase db(engine);
    addCentStock(db);
    Cli cli(db.folder());
    const QStringList small = {QStringLiteral("search"), QStringLiteral("--verbose"),
                               QStringLiteral("0.05")};
    const Run before = cli(small);
    QCOMPARE(before.exitCode, 0);
    // As a shell starts a command in the foreground: each signal does what it always does.
    cli.inChild([] {
        for (const int signal : {SIGINT, SIGTERM, SIGPIPE})
            std::signal(signal, SIG_DFL);
    });
    const QStringList endless = {QStringLiteral("search"), QStringLiteral("--verbose"),
                                 QStringLiteral("5.00")};
    const int wanted = 300;
    Run stopped;
    if (how == u"head") {
        cli.runThrough(
            {QStringLiteral("bash"), QStringLiteral("-c"),
             QStringLiteral("\"$0\" \"$@\" | head -n %1; exit \"${PIPESTATUS[0]}\"").arg(wanted)});
        stopped = cli(endless);
        cli.runThrough({});
    } else {
        QProcess* p = cli.start(endless);
        QByteArray out;
        while (out.count('\n') < wanted && p->waitForReadyRead(60000))
            out += p->readAllStandardOutput();
        QVERIFY2(out.count('\n') >= wanted, p->readAllStandardError().constData());
        // The search is under way, writing its lines as it forms them.
        ::kill(pid_t(p->processId()), how == u"SIGINT" ? SIGINT : SIGTERM);
        QVERIFY(p->waitForFinished(60000));
        out += p->readAllStandardOutput();
        stopped.exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        stopped.out = QString::fromUtf8(out);
        stopped.err = QString::fromUtf8(p->readAllStandardError());
        delete p;
    }
    QCOMPARE(stopped.exitCode, exitCode);
    QCOMPARE(stopped.err, QString());
    QVERIFY(stopped.out.endsWith(u'\n'));
    const QStringList written = lines(stopped.out);
    QVERIFY(written.size() >= wanted);
    // Whole lines, the first ones the search forms.
    struct Upto : chooser::HeadlessHost {
        qsizetype count = 0;
        bool StopRequested() override { return lines.size() >= count; }
    } first;
    first.postage = 5.00;
    first.verbose = true;
    first.count = written.size();
    chooser::StampStore store;
    store.Connect();
    QVERIFY_THROWS_EXCEPTION(chooser::SearchStopped, chooser::FindSolutions(store, first));
    QCOMPARE(written, first.lines.mid(0, written.size()));
    // The lock is released: the next search runs, from every NUsed at 0.
    const Run after = cli(small);
    QCOMPARE(after.exitCode, 0);
    QCOMPARE(after.out, before.out);
    for (const QString& row : db.nUsed())
        QVERIFY2(row.endsWith(QStringLiteral("=0")), qPrintable(row));
}

void TestCli::searchIntoAFullDisk() {
    testing::TestDatabase db;
    addCentStock(db);
    Cli cli(db.folder());
    cli.runThrough({QStringLiteral("bash"), QStringLiteral("-c"),
                    QStringLiteral("\"$0\" \"$@\" > /dev/full")});
    const Run r =
        cli({QStringLiteral("search"), QStringLiteral("--verbose"), QStringLiteral("5.00")});
    // The write that failed stopped the search, which would run for hours.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err,
             QStringLiteral("ombrix-cli: cannot write the lines: No space left on device\n"));
    for (const QString& row : db.nUsed())
        QVERIFY2(row.endsWith(QStringLiteral("=0")), qPrintable(row));
}

void TestCli::littleMemory_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("a verbose search of 461,898 lines") << "search";
    QTest::newRow("a history line of 30 million characters") << "history";
}

void TestCli::littleMemory() {
    QFETCH(QString, what);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves far more memory than the limit allows");
#endif
    testing::TestDatabase db;
    addCentStock(db);
    Cli cli(db.folder());
    const QStringList search = {QStringLiteral("search"), QStringLiteral("--verbose"),
                                QStringLiteral("1.00")};
    const Run unlimited = cli(what == u"search" ? search : QStringList{"use", "0.05"});
    QCOMPARE(unlimited.exitCode, 0);
    if (what == u"history") {
        platform::Query q(QStringLiteral("long"), &db.admin(),
                          {QStringLiteral("update StampUses set Line = :Line")});
        q.ParamByName(QStringLiteral("Line")).setAsString(QString(30000000, u'x'));
        q.ExecSQL();
    }
    // 16 MB of data: some 10 times what the tool needs to start, a tenth
    // of what the lines of the search would take if they were kept.
    cli.inChild([] {
        const rlimit limit{16 << 20, 16 << 20};
        ::setrlimit(RLIMIT_DATA, &limit);
    });
    const Run r = cli(what == u"search" ? search : QStringList{"history"});
    if (what == u"search") {
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(lines(r.out).size(), 461898);
        QCOMPARE(r.out, unlimited.out);
    } else {
        // Ended with a message, never by a signal.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("ombrix-cli: out of memory\n"));
    }
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
