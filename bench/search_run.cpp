// Statement counts and the line texts of the search.
#include "search_run.h"

#include "pluralize.h"

namespace bench {

QString StatementCounts::describe() const {
    return QStringLiteral("zero %1, smallest %2, setNUsed %3, totals %4, solution %5%6 (%7 in all)")
        .arg(zeroStampsUsed)
        .arg(getSmallestStamp)
        .arg(setNUsed)
        .arg(getTotalsUsed)
        .arg(getSolution)
        .arg(getClassStock ? QStringLiteral(", class stock %1").arg(getClassStock) : QString())
        .arg(total());
}

QString LineFormer::trace(const QString& indent, std::int32_t n, std::int32_t denominationCents,
                          std::int32_t stampsSoFar, std::int32_t centsSoFar) const {
    return platform::Format(QStringLiteral("%susing %d of %d\u00A2 on top of %d making %d\u00A2"),
                            {indent, std::int64_t(n), std::int64_t(denominationCents),
                             std::int64_t(stampsSoFar), std::int64_t(centsSoFar)},
                            regional);
}

QString LineFormer::head(std::int32_t nStamps, std::int32_t total) const {
    return platform::Format(QStringLiteral("%s totalling $%.2f:"),
                            {myutils::Pluralize(nStamps, QStringLiteral("stamp")),
                             static_cast<long double>(total) * 0.01L},
                            regional);
}

QString LineFormer::item(const QString& line, std::int32_t nUsed,
                         platform::Currency denomination) const {
    return platform::Format(QStringLiteral("%s %d x %.2m,"),
                            {line, std::int64_t(nUsed), denomination}, regional);
}

} // namespace bench
