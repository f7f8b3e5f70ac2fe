// The stocks the sweeps run over: one class each, kept by households or made
// to expose a search that once ran for hours (nearly equal kinds, fractions of
// a cent, a kind dearer than any postage, hundreds of kinds).
#pragma once

#include "workloads.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

struct Stock {
    QString name;
    QList<StampRow> rows;
    QStringList beforeAmounts; // where the search as it was explodes
    int step = 1;              // the sweep takes every Nth amount at least
    QList<int> alsoAt;         // amounts in cents swept whatever the step
};

// In the order the sweep reports them; every row is Canada, not deductible.
QList<Stock> stocks();

// The amounts in cents a sweep takes on a stock: every `step`th from 0.01 to
// 100.00 at least (the stock's own step where it is larger), and its hardest known.
QList<int> sweepAmounts(const Stock& stock, int step);

} // namespace bench
