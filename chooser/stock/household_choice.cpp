// The household's choice for every letter: the cap on stamps and the kinds
// to spend first.
#include "household_choice.h"

#include "error.h"
#include "query.h"
#include "schema.h"
#include "transaction.h"

#include <QCoreApplication>

namespace chooser {

using platform::Column;
using platform::Connection;
using platform::Error;
using platform::Query;

namespace {

const QString kSettings = QStringLiteral("householdsettings");
const QString kSpendFirst = QStringLiteral("spendfirst");
const QString kAtMost = QStringLiteral("AtMost");

} // namespace

int HouseholdAtMost(Connection& connection) {
    if (!connection.tableExists(kSettings))
        return 0;
    Query q(QStringLiteral("qGetHouseholdSetting"), &connection,
            {QStringLiteral("select Value from HouseholdSettings where Name = :Name")});
    q.ParamByName(QStringLiteral("Name")).setAsString(kAtMost);
    q.Open();
    const QString text = q.Eof() ? QString() : q.FieldByName(QStringLiteral("Value")).AsString();
    q.Close();
    bool ok = false;
    const int atMost = text.trimmed().toInt(&ok);
    // A value written by hand or by a later version that this one cannot
    // honour is no cap, rather than a search that refuses to run.
    return ok && atMostRefusal(atMost).isEmpty() ? atMost : 0;
}

QString atMostRefusal(int atMost) {
    if (atMost < 0 || atMost > kMaxAtMost)
        return QCoreApplication::translate("HouseholdChoice",
                                           "The stamps on a letter are at most a number from 1 "
                                           "to %1, or 0 for no limit, not %2")
            .arg(kMaxAtMost)
            .arg(atMost);
    return QString();
}

void SetHouseholdAtMost(Connection& connection, int atMost) {
    if (const QString why = atMostRefusal(atMost); !why.isEmpty())
        throw Error(why);
    platform::Transaction t(connection);
    if (atMost == 0) {
        Query drop(QStringLiteral("qDropHouseholdSetting"), &connection,
                   {QStringLiteral("delete from HouseholdSettings where Name = :Name")});
        drop.ParamByName(QStringLiteral("Name")).setAsString(kAtMost);
        drop.ExecSQL();
    } else {
        Query set(QStringLiteral("qSetHouseholdSetting"), &connection,
                  {QStringLiteral("insert into HouseholdSettings (Name, Value)"),
                   QStringLiteral("values (:Name, :Value)"),
                   QStringLiteral("on conflict (Name) do update set Value = excluded.Value")});
        set.ParamByName(QStringLiteral("Name")).setAsString(kAtMost);
        set.ParamByName(QStringLiteral("Value")).setAsString(QString::number(atMost));
        set.ExecSQL();
    }
    t.commit();
}

QSet<int> SpendFirstKinds(Connection& connection) {
    QSet<int> kinds;
    if (!connection.tableExists(kSpendFirst))
        return kinds;
    // A mark left by a delete that did not forget it names no kind.
    Query q(
        QStringLiteral("qGetSpendFirst"), &connection,
        {QStringLiteral("select F.StampID from SpendFirst F join Stamps S on S.ID = F.StampID")});
    q.OpenEach([&] { kinds.insert(q.FieldByName(QStringLiteral("StampID")).AsInteger()); });
    return kinds;
}

void SetSpendFirst(Connection& connection, int stampId, bool marked) {
    platform::Transaction t(connection);
    Query kind(QStringLiteral("qGetKind"), &connection,
               {QStringLiteral("select ID from Stamps where ID = :ID")});
    kind.ParamByName(QStringLiteral("ID")).setAsInteger(stampId);
    kind.Open();
    const bool found = !kind.Eof();
    kind.Close();
    if (!found)
        throw Error(QCoreApplication::translate("HouseholdChoice",
                                                "There is no kind %1 in the stock; nothing was "
                                                "marked")
                        .arg(stampId));
    if (!marked && !connection.tableExists(kSpendFirst))
        return;
    Query write(marked ? QStringLiteral("qMarkSpendFirst") : QStringLiteral("qUnmarkSpendFirst"),
                &connection,
                {marked ? QStringLiteral("insert into SpendFirst (StampID) values (:ID) "
                                         "on conflict (StampID) do nothing")
                        : QStringLiteral("delete from SpendFirst where StampID = :ID")});
    write.ParamByName(QStringLiteral("ID")).setAsInteger(stampId);
    write.ExecSQL();
    t.commit();
}

int forgetMarksOfGoneKinds(Connection& connection) {
    if (!connection.tableExists(kSpendFirst))
        return 0;
    Query drop(
        QStringLiteral("qForgetGoneMarks"), &connection,
        {QStringLiteral("delete from SpendFirst where StampID not in (select ID from Stamps)")});
    drop.ExecSQL();
    return drop.RowsAffected();
}

} // namespace chooser
