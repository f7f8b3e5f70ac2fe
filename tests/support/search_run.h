// A search as the tool runs it, on a host that keeps its lines in memory:
// what the suites compare, and the uses they take from it.
#pragma once

#include "postage_search.h"
#include "search_host.h"
#include "search_record.h"
#include "stamp_store.h"
#include "stamp_use.h"

#include <QString>
#include <QStringList>

namespace testing {

// What a search is asked for, as the tool's options give it.
struct SearchFor {
    double postage = 0;
    QString country = QStringLiteral("Canada");
    bool deductible = false;
    bool verbose = false;
};

struct SearchRun {
    chooser::HeadlessHost host;
    chooser::SearchRecord record;

    const QStringList& lines() const { return host.lines; }
    // The use of a result line, as the window and the tool take it; fails
    // the test where the line is not one.
    chooser::StampUse use(int index) const;
};

SearchRun runSearch(chooser::StampStore& store, const SearchFor& what);
// The same on a store of its own, on the alias "Household".
SearchRun runSearch(const SearchFor& what);

} // namespace testing
