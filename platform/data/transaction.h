// A scoped transaction: committed by commit(), rolled back when the scope is
// left without it (an error on the way).
#pragma once

#include "connection.h"
#include "error.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace platform {

class Transaction {
public:
    // The connection is asked first, so a session the server dropped is opened again.
    explicit Transaction(Connection& connection)
        : m_db((connection.beforeStatement(), connection.database())) {
        if (!m_db.transaction())
            throw DatabaseError(engineMessage(m_db.lastError()));
    }
    ~Transaction() {
        if (!m_done)
            m_db.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        m_done = true;
        if (!m_db.commit())
            throw DatabaseError(engineMessage(m_db.lastError()));
    }

private:
    QSqlDatabase m_db;
    bool m_done = false;
};

} // namespace platform
