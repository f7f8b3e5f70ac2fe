// The worked example.
#include "worked_example.h"

#include "test_database.h"

namespace testing {

void addWorkedExample(TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.25"), 4);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.85"), 1);
}

QStringList workedExampleLines() {
    const QStringList trace = workedExampleTrace();
    return {trace[7], trace[9]};
}

QStringList workedExampleTrace() {
    const QString c = QStringLiteral("\u00A2");
    return {
        "   using 0 of 25" + c + " on top of 0 making 0" + c,
        "      using 0 of 50" + c + " on top of 0 making 0" + c,
        "         using 0 of 85" + c + " on top of 0 making 0" + c,
        "         using 1 of 85" + c + " on top of 0 making 0" + c,
        "      using 1 of 50" + c + " on top of 0 making 0" + c,
        "         using 0 of 85" + c + " on top of 1 making 50" + c,
        "         using 1 of 85" + c + " on top of 1 making 50" + c,
        "2 stamps totalling $1.35: 1 x $0.85, 1 x $0.50",
        "      using 2 of 50" + c + " on top of 0 making 0" + c,
        "2 stamps totalling $1.00: 2 x $0.50",
        "   using 1 of 25" + c + " on top of 0 making 0" + c,
        "      using 0 of 50" + c + " on top of 1 making 25" + c,
        "         using 0 of 85" + c + " on top of 1 making 25" + c,
        "         using 1 of 85" + c + " on top of 1 making 25" + c,
        "      using 1 of 50" + c + " on top of 1 making 25" + c,
        "   using 2 of 25" + c + " on top of 0 making 0" + c,
    };
}

} // namespace testing
