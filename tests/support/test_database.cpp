// The per-test database fixture.
#include "test_database.h"

#include "aliases.h"
#include "error.h"
#include "inventory.h"
#include "query.h"

#include <QDir>
#include <QtTest>

namespace testing {

QStringList engines() { return {QStringLiteral("sqlite"), QStringLiteral("postgresql")}; }

QString engineUnavailable(const QString& engine) {
    if (engine == u"sqlite")
        return QString();
    return QStringLiteral("no PostgreSQL test server in this build");
}

TestDatabase::TestDatabase(const QString& engine, bool withSchema, const QString& aliasName)
    : m_engine(engine) {
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldData = qgetenv("XDG_DATA_HOME");
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (m_dir.path() + QStringLiteral("/no-system-config")).toLocal8Bit());

    platform::AliasDefinition alias;
    alias.name = aliasName;
    alias.engine = QStringLiteral("sqlite");
    alias.database = databaseFile();
    m_admin = std::make_unique<platform::Connection>(QStringLiteral("fixture"));
    m_admin->OpenDefinition(alias, true);
    if (withSchema)
        chooser::inventory::createSchema(*m_admin);
    platform::AliasConfig::write(alias);
}

TestDatabase::~TestDatabase() {
    m_admin.reset();
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_DATA_HOME", m_oldData);
}

void TestDatabase::exec(const QString& sql) { m_admin->execDirect(sql); }

void TestDatabase::addStamp(const QString& country, bool deductible, const QString& denomination,
                            int onHand, const QString& comment) {
    platform::Query q(QStringLiteral("addStamp"), m_admin.get(),
                      {QStringLiteral("insert into Stamps (Country, Deductible, Denomination, OnHand, TheComment)"),
                       QStringLiteral("values (:Country, :Deductible, :Denomination, :OnHand, :TheComment)")});
    q.ParamByName(QStringLiteral("Country")).setAsString(country);
    q.ParamByName(QStringLiteral("Deductible")).setAsBoolean(deductible);
    q.ParamByName(QStringLiteral("Denomination")).setAsCurrency(platform::Currency::parse(denomination));
    q.ParamByName(QStringLiteral("OnHand")).setAsInteger(onHand);
    if (comment.isNull())
        q.ParamByName(QStringLiteral("TheComment")).setNull();
    else
        q.ParamByName(QStringLiteral("TheComment")).setAsString(comment);
    q.ExecSQL();
}

void TestDatabase::dropUniqueIndex() { exec(QStringLiteral("drop index StampsClassDenomination")); }

QStringList TestDatabase::nUsed() {
    platform::Query q(QStringLiteral("nUsed"), m_admin.get(),
                      {QStringLiteral("select Country, Deductible, Denomination, NUsed from Stamps order by ID")});
    q.Open();
    QStringList out;
    while (!q.Eof()) {
        out << QStringLiteral("%1/%2/%3=%4")
                   .arg(q.FieldByName(QStringLiteral("Country")).AsString())
                   .arg(q.FieldByName(QStringLiteral("Deductible")).AsBoolean() ? 1 : 0)
                   .arg(q.FieldByName(QStringLiteral("Denomination")).AsCurrency().toString())
                   .arg(q.FieldByName(QStringLiteral("NUsed")).IsNull()
                            ? QStringLiteral("null")
                            : QString::number(q.FieldByName(QStringLiteral("NUsed")).AsInteger()));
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

} // namespace testing
