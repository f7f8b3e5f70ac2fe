// The stamp inventory store: the connection cnHousehold and the six statements.
//
// The statements are the program's own texts, in words both engines read alike
// ("top 1" is said "limit 1", which SQLite and PostgreSQL both know).
#pragma once

#include "connection.h"
#include "query.h"

#include <QString>
#include <QStringList>

namespace chooser {

class StampStore {
public:
    // Stored settings of cnHousehold.
    static constexpr auto kAliasName = "Household";

    explicit StampStore(QString aliasName = QString::fromLatin1(kAliasName));
    StampStore(const StampStore&) = delete;
    StampStore& operator=(const StampStore&) = delete;

    // Connects cnHousehold to its alias (what loading the stored settings
    // does) and brings the database to the program's layout; a database of a
    // newer layout is refused and the connection closed again.
    void Connect();
    // The same with a definition directly.
    void ConnectTo(const platform::AliasDefinition& alias);

    platform::Connection cnHousehold;
    platform::Query qZeroStampsUsed;
    platform::Query qSetNUsed;
    platform::Query qGetSmallestStamp;
    platform::Query qGetTotalsUsed;
    platform::Query qGetSolution;
    platform::Query qStamps;
    // The class's denominations and stocks in ascending order, read once at
    // the start of a quiet search to bound what deeper levels can still add.
    platform::Query qGetClassStock;
    // The totals with the stamps of the kinds marked to be spent first among
    // them, for a search in the order of merit (its copy of the class carries
    // the marks).
    platform::Query qGetMarkedTotalsUsed;

    // The statement texts.
    static QStringList zeroStampsUsedText();
    static QStringList setNUsedText();
    static QStringList getSmallestStampText();
    static QStringList getTotalsUsedText();
    static QStringList getSolutionText();
    static QStringList stampsText();
    static QStringList getClassStockText();
    static QStringList getMarkedTotalsUsedText();
};

// Why nothing opens where the alias is not defined, and the way out: which
// alias, where it was looked for, and the commands that define it; from the
// window, first the launcher that makes the default database.
QString undefinedAliasText(const QString& alias, bool fromWindow = false);

} // namespace chooser
