// The per-test database fixture.
#include "test_database.h"

#include "aliases.h"
#include "error.h"
#include "inventory.h"
#include "postgresql_conninfo.h"
#include "query.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QtTest>
#include <cstdio>

namespace testing {

namespace {

int g_databases = 0;

// A connection to the server's maintenance database, for creating and dropping.
std::unique_ptr<platform::Connection> maintenance(const PostgresServer& server) {
    platform::AliasDefinition alias;
    alias.name = QStringLiteral("maintenance");
    alias.engine = QStringLiteral("postgresql");
    alias.settings = server.settings(QStringLiteral("postgres"));
    auto c = std::make_unique<platform::Connection>(QStringLiteral("maintenance"));
    c->OpenDefinition(alias);
    return c;
}

} // namespace

QStringList engines() {
    return {QStringLiteral("sqlite"), QStringLiteral("postgresql")};
}

void engineColumn() {
    QTest::addColumn<QString>("engine");
    for (const QString& e : engines())
        QTest::newRow(qPrintable(e)) << e;
}

bool underCI() {
    return qEnvironmentVariable("CI").compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

std::optional<int> useTestDisplay() {
    const QByteArray display = qgetenv("OMBRIX_TEST_DISPLAY");
    if (display.isEmpty()) {
        QByteArray why = qgetenv("OMBRIX_TEST_X_UNAVAILABLE");
        if (why.isEmpty())
            why = "no test display: OMBRIX_TEST_DISPLAY is not set (scripts/test.sh starts one)";
        if (underCI()) {
            std::fprintf(stderr, "FAIL! : under CI the real-window suite must run: %s\n",
                         why.constData());
            return 1;
        }
        // ctest's mark for a suite that did not run.
        constexpr int kSkipped = 77;
        std::printf("SKIP   : %s\n", why.constData());
        return kSkipped;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return std::nullopt;
}

std::optional<PostgresServer> PostgresServer::fromEnvironment() {
    const QString dir = qEnvironmentVariable("OMBRIX_TEST_PG_SOCKET_DIR");
    if (dir.isEmpty())
        return std::nullopt;
    PostgresServer server;
    server.socketDir = dir;
    server.port = qEnvironmentVariable("OMBRIX_TEST_PG_PORT", QStringLiteral("5432"));
    server.user = qEnvironmentVariable("OMBRIX_TEST_PG_USER", QStringLiteral("ombrix"));
    return server;
}

QMap<QString, QString> PostgresServer::settings(const QString& dbname) const {
    return {{QStringLiteral("host"), socketDir},
            {QStringLiteral("port"), port},
            {QStringLiteral("user"), user},
            {QStringLiteral("dbname"), dbname}};
}

QString engineUnavailable(const QString& engine) {
    if (engine == u"sqlite")
        return QString();
    if (engine != u"postgresql")
        return QStringLiteral("no engine '%1' here").arg(engine);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("the PostgreSQL driver of Qt SQL (QPSQL) is not installed");
    if (!PostgresServer::fromEnvironment()) {
        const QString why = qEnvironmentVariable("OMBRIX_TEST_PG_UNAVAILABLE");
        return why.isEmpty()
                   ? QStringLiteral("no throwaway PostgreSQL server: scripts/test.sh starts "
                                    "one and names it in OMBRIX_TEST_PG_SOCKET_DIR")
                   : QStringLiteral("no throwaway PostgreSQL server: %1").arg(why);
    }
    return QString();
}

void TestDatabase::setUpFolders() {
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldData = qgetenv("XDG_DATA_HOME");
    m_oldConfigDirs = qgetenv("XDG_CONFIG_DIRS");
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (m_dir.path() + QStringLiteral("/no-system-config")).toLocal8Bit());
}

TestDatabase::TestDatabase(const QString& engine, bool withSchema, const QString& aliasName)
    : m_engine(engine) {
    setUpFolders();
    m_alias.name = aliasName;
    if (engine == u"postgresql") {
        const auto server = PostgresServer::fromEnvironment();
        if (!server)
            throw platform::Error(engineUnavailable(engine));
        m_server = *server;
    } else {
        m_alias.engine = QStringLiteral("sqlite");
        m_alias.database = databaseFile();
    }
    finish(withSchema);
}

TestDatabase::TestDatabase(const PostgresServer& server, bool withSchema, const QString& aliasName)
    : m_engine(QStringLiteral("postgresql")), m_server(server) {
    setUpFolders();
    m_alias.name = aliasName;
    finish(withSchema);
}

void TestDatabase::finish(bool withSchema) {
    if (m_server) {
        // A fresh database per fixture; the name is the test's own, never typed by a user.
        m_pgDatabase = QStringLiteral("ombrix_t_%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(++g_databases);
        maintenance(*m_server)->execDirect(QStringLiteral("create database %1").arg(m_pgDatabase));
        m_alias.engine = QStringLiteral("postgresql");
        m_alias.settings = m_server->settings(m_pgDatabase);
    }
    m_admin = std::make_unique<platform::Connection>(QStringLiteral("fixture"));
    m_admin->OpenDefinition(m_alias, true);
    if (withSchema)
        chooser::inventory::createSchema(*m_admin);
    platform::AliasConfig::write(m_alias);
}

TestDatabase::~TestDatabase() {
    m_admin.reset();
    if (m_server && !m_pgDatabase.isEmpty()) {
        try {
            // Sessions a test left open (a child process, say) go with the database.
            maintenance(*m_server)->execDirect(
                QStringLiteral("drop database if exists %1 with (force)").arg(m_pgDatabase));
        } catch (const platform::Error& e) {
            qWarning("could not drop the test database %s: %s", qPrintable(m_pgDatabase),
                     qPrintable(e.message()));
        }
    }
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CONFIG_DIRS", m_oldConfigDirs);
}

QString TestDatabase::connInfo() const {
    return m_server ? platform::ConnInfo::format(m_alias.settings) : QString();
}

void TestDatabase::exec(const QString& sql) {
    m_admin->execDirect(sql);
}

void TestDatabase::addStamp(const QString& country, bool deductible, const QString& denomination,
                            int onHand, const QString& comment) {
    if (onHand < 0 && !m_negativeCounts) {
        m_negativeCounts = true;
        if (m_engine == u"postgresql")
            exec(
                QStringLiteral("alter table Stamps drop constraint if exists stamps_onhand_check"));
        else
            exec(QStringLiteral("pragma ignore_check_constraints = on"));
    }
    platform::Query q(
        QStringLiteral("addStamp"), m_admin.get(),
        {QStringLiteral(
             "insert into Stamps (Country, Deductible, Denomination, OnHand, TheComment)"),
         QStringLiteral("values (:Country, :Deductible, :Denomination, :OnHand, :TheComment)")});
    q.ParamByName(QStringLiteral("Country")).setAsString(country);
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(deductible);
    q.ParamByName(QStringLiteral("Denomination"))
        .setAsCurrency(platform::Currency::parse(denomination));
    q.ParamByName(QStringLiteral("OnHand")).setAsInteger(onHand);
    if (comment.isNull())
        q.ParamByName(QStringLiteral("TheComment")).setNull();
    else
        q.ParamByName(QStringLiteral("TheComment")).setAsString(comment);
    q.ExecSQL();
}

void TestDatabase::addOneOfEach(int first, int last) {
    exec(QStringLiteral("with recursive k(i) as (select %1 union all select i + 1 from k "
                        "where i < %2)\n"
                        "insert into Stamps (Country, Deductible, Denomination, OnHand)\n"
                        "select 'Canada', 1 = 0, i / 10000.0, 1 from k")
             .arg(first)
             .arg(last));
}

void TestDatabase::forgetLayoutVersion() {
    exec(QStringLiteral("drop table LayoutVersion"));
}

void TestDatabase::dropUniqueIndex() {
    exec(QStringLiteral("drop index StampsClassDenomination"));
}

namespace {

// The message as an SQL string literal.
QString literal(const QString& message) {
    return u'\'' + QString(message).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

void TestDatabase::refuseNUsed(int nUsed, const QString& message) {
    if (m_engine == u"sqlite")
        m_refusal = {QStringLiteral("create temp trigger Refuse before update of NUsed on "
                                    "temp.Stamps when new.NUsed = %1 begin "
                                    "select raise(abort, %2); end")
                         .arg(nUsed)
                         .arg(literal(message))};
    else
        refuseOnServer(QStringLiteral("begin if new.NUsed = %1 then raise exception %2; end if; "
                                      "return new; end")
                           .arg(nUsed)
                           .arg(literal(message)));
}

void TestDatabase::refuseNthWrite(int n, const QString& message) {
    if (m_engine == u"sqlite") {
        // The count beside the copy, so that it costs the copy's writes nothing more.
        m_refusal = {QStringLiteral("create temp table Writes (N integer)"),
                     QStringLiteral("insert into temp.Writes values (0)"),
                     QStringLiteral("create temp trigger Refuse before update of NUsed on "
                                    "temp.Stamps begin update Writes set N = N + 1; "
                                    "select raise(abort, %2) where (select N from Writes) = %1; "
                                    "end")
                         .arg(n)
                         .arg(literal(message))};
        return;
    }
    exec(QStringLiteral("create table Writes (N integer)"));
    exec(QStringLiteral("insert into Writes values (0)"));
    refuseOnServer(QStringLiteral("declare done integer; begin update Writes set N = N + 1 "
                                  "returning N into done; if done = %1 then raise exception "
                                  "%2; end if; return new; end")
                       .arg(n)
                       .arg(literal(message)));
}

void TestDatabase::refuseOnServer(const QString& body) {
    exec(QStringLiteral("create function refuse() returns trigger language plpgsql as $$ %1 $$")
             .arg(body));
    m_refusal = {QStringLiteral("create trigger Refuse before update on pg_temp.Stamps "
                                "for each row execute function refuse()")};
}

void TestDatabase::refuseInCopy(platform::Connection& search) {
    for (const QString& sql : m_refusal)
        search.execDirect(sql);
}

void TestDatabase::allowWrites() {
    // What was made on a copy went with it.
    m_refusal.clear();
    if (m_engine == u"sqlite")
        return;
    exec(QStringLiteral("drop function refuse()"));
}

QStringList TestDatabase::nUsed() {
    return countsOf(QStringLiteral("NUsed"));
}

QStringList TestDatabase::onHand() {
    return countsOf(QStringLiteral("OnHand"));
}

QStringList TestDatabase::countsOf(const QString& column) {
    platform::Query q(QStringLiteral("counts"), m_admin.get(),
                      {QStringLiteral("select Country, Deductible, Denomination, %1 as N "
                                      "from Stamps order by ID")
                           .arg(column)});
    q.Open();
    QStringList out;
    while (!q.Eof()) {
        out << QStringLiteral("%1/%2/%3=%4")
                   .arg(q.FieldByName(QStringLiteral("Country")).AsString())
                   .arg(q.FieldByName(QStringLiteral("Deductible")).AsBoolean() ? 1 : 0)
                   .arg(q.FieldByName(QStringLiteral("Denomination")).AsCurrency().toString())
                   .arg(q.FieldByName(QStringLiteral("N")).IsNull()
                            ? QStringLiteral("null")
                            : QString::number(q.FieldByName(QStringLiteral("N")).AsInteger()));
        q.Next();
    }
    return out;
}

int TestDatabase::countRows(const QString& where) {
    // `where` comes from test code only, never from a user.
    platform::Query q(QStringLiteral("countRows"), m_admin.get(),
                      {QStringLiteral("select count(*) as N from Stamps") +
                       (where.isEmpty() ? QString() : QStringLiteral(" where ") + where)});
    q.Open();
    return q.FieldByName(QStringLiteral("N")).AsInteger();
}

QStringList stored(TestDatabase& db) {
    platform::Query q(
        QStringLiteral("stored"), &db.admin(),
        {QStringLiteral("select Country, Deductible, Denomination, OnHand, TheComment"),
         QStringLiteral("from Stamps order by ID")});
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next())
        out << QStringLiteral("%1/%2/%3/%4/%5")
                   .arg(q.FieldByName(QStringLiteral("Country")).AsString())
                   .arg(q.FieldByName(QStringLiteral("Deductible")).AsBoolean() ? 1 : 0)
                   .arg(q.FieldByName(QStringLiteral("Denomination")).AsCurrency().toString())
                   .arg(q.FieldByName(QStringLiteral("OnHand")).IsNull()
                            ? QStringLiteral("null")
                            : QString::number(q.FieldByName(QStringLiteral("OnHand")).AsInteger()))
                   .arg(q.FieldByName(QStringLiteral("TheComment")).AsString());
    return out;
}

} // namespace testing
