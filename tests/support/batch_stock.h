// The stock the batch suites plan on, and their batch: two holiday cards of
// $1.24 and an invoice of $0.50, paid exactly in one way only with the
// fewest stamps (2 x $0.50 and 1 x $0.24 on each card, 1 x $0.50 on the
// invoice), and its file. Header only.
#pragma once

#include "test_database.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QtGlobal>

namespace testing {

inline void addBatchStock(TestDatabase& db) {
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.01"), 10);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.24"), 2);
    db.addStamp(QStringLiteral("Canada"), false, QStringLiteral("0.50"), 5);
    db.addStamp(QStringLiteral("USA"), false, QStringLiteral("0.50"), 3);
}

// What is left once the batch is taken.
inline const QStringList kBatchTaken = {"Canada/0/0.01=10", "Canada/0/0.24=0", "Canada/0/0.5=0",
                                        "USA/0/0.5=3"};

// The batch file, written in the fixture's folder.
inline QString writeBatch(TestDatabase& db, const QByteArray& csv) {
    const QString file = db.folder() + QStringLiteral("/batch.csv");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size())
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

} // namespace testing
