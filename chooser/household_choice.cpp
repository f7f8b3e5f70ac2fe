// The household's cap and its spend-first marks.
#include "household_choice.h"

#include "error.h"
#include "query.h"

#include <QCoreApplication>

namespace chooser {

using platform::Connection;
using platform::Query;

namespace {

void ensureSettings(Connection& connection) {
    if (!connection.tableExists(QStringLiteral("householdchoice")))
        connection.execDirect(QStringLiteral(
            "create table HouseholdChoice (Name varchar(40) not null unique, Value integer)"));
}

void ensureMarks(Connection& connection) {
    if (!connection.tableExists(QStringLiteral("spendfirst")))
        connection.execDirect(
            QStringLiteral("create table SpendFirst (StampID integer not null unique)"));
}

} // namespace

int HouseholdAtMost(Connection& connection) {
    if (!connection.tableExists(QStringLiteral("householdchoice")))
        return 0;
    Query q(QStringLiteral("qGetAtMost"), &connection,
            {QStringLiteral("select Value from HouseholdChoice where Name = :Name")});
    q.ParamByName(QStringLiteral("Name")).setAsString(QStringLiteral("AtMost"));
    q.Open();
    const int value = q.Eof() ? 0 : q.FieldByName(QStringLiteral("Value")).AsInteger();
    q.Close();
    return value;
}

void SetHouseholdAtMost(Connection& connection, int atMost) {
    if (atMost < 0 || atMost > kMaxAtMost)
        throw platform::Error(
            QCoreApplication::translate("HouseholdChoice", "The cap is from 1 to %1 stamps")
                .arg(kMaxAtMost));
    ensureSettings(connection);
    Query q(QStringLiteral("qSetAtMost"), &connection,
            {QStringLiteral("insert into HouseholdChoice (Name, Value) values (:Name, :Value)"),
             QStringLiteral("on conflict (Name) do update set Value = excluded.Value")});
    q.ParamByName(QStringLiteral("Name")).setAsString(QStringLiteral("AtMost"));
    q.ParamByName(QStringLiteral("Value")).setAsInteger(atMost);
    q.ExecSQL();
}

QSet<int> SpendFirstKinds(Connection& connection) {
    QSet<int> kinds;
    if (!connection.tableExists(QStringLiteral("spendfirst")))
        return kinds;
    Query q(
        QStringLiteral("qGetSpendFirst"), &connection,
        {QStringLiteral("select m.StampID from SpendFirst m join Stamps s on s.ID = m.StampID")});
    q.OpenEach([&] { kinds.insert(q.FieldByName(QStringLiteral("StampID")).AsInteger()); });
    return kinds;
}

void SetSpendFirst(Connection& connection, int stampId, bool marked) {
    ensureMarks(connection);
    Query q(QStringLiteral("qSetSpendFirst"), &connection,
            marked ? QStringList{QStringLiteral("insert into SpendFirst (StampID) values (:ID)"),
                                 QStringLiteral("on conflict (StampID) do nothing")}
                   : QStringList{QStringLiteral("delete from SpendFirst where StampID = :ID")});
    q.ParamByName(QStringLiteral("ID")).setAsInteger(stampId);
    q.ExecSQL();
}

} // namespace chooser
