// The suites' search on an in-memory host.
#include "search_run.h"

#include <QTest>

namespace testing {

chooser::StampUse SearchRun::use(int index) const {
    const std::optional<chooser::StampUse> found = record.useOf(index);
    if (!found)
        QTest::qFail(qPrintable(QStringLiteral("line %1 is not a result line").arg(index)),
                     __FILE__, __LINE__);
    return found.value_or(chooser::StampUse{});
}

SearchRun runSearch(chooser::StampStore& store, const SearchFor& what) {
    SearchRun run;
    run.host.postage = what.postage;
    run.host.country = what.country;
    run.host.deductible = what.deductible;
    run.host.verbose = what.verbose;
    chooser::FindSolutions(store, run.host, run.record);
    return run;
}

SearchRun runSearch(const SearchFor& what) {
    chooser::StampStore store;
    store.Connect();
    return runSearch(store, what);
}

} // namespace testing
