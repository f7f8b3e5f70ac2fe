// The search's own copy of its class: a table of the connection's session
// alone that stands in for Stamps while the search runs (see
// Connection::createPrivateTable), so that its trial counts never reach the
// shared table, no other search or use waits for it, and a session that ends
// however it ends takes the copy with it.
//
// Error contract: throws platform::Error with the engine's message; the
// destructor drops the copy as far as the session still allows.
#pragma once

#include "connection.h"
#include "rate_kinds.h"

#include <QSet>
#include <cstdint>
#include <vector>

namespace chooser {

class SearchCopy {
public:
    // Makes the copy from the rows given (see searchedClassRows), with the
    // table's own indexes, so that each statement costs what it costs there.
    // Where `marked` names some of the rows (by ID), the copy carries the
    // marks as a column SpendFirst, 1 on those rows and 0 on the others, for
    // the search in the order of merit to count; otherwise it has none.
    SearchCopy(platform::Connection& connection, const std::vector<ClassRow>& rows,
               const QSet<std::int64_t>& marked = {});
    ~SearchCopy();
    SearchCopy(const SearchCopy&) = delete;
    SearchCopy& operator=(const SearchCopy&) = delete;

    // Drops the copy: the shared table is what Stamps names again.
    void finish();

    // A class of at most this many rows is totalled by reading it whole.
    static constexpr std::size_t kReadWhole = 256;

    // The statements that made the copy: its table, its indexes and one
    // insert a row (and what the engine adds of its own, uncounted).
    std::uint64_t statements() const { return m_statements; }

private:
    platform::Connection& m_connection;
    bool m_active = false;
    std::uint64_t m_statements = 0;
};

} // namespace chooser
