// A scoped transaction: committed by commit(), rolled back when the scope is
// left without it (an error on the way).
#pragma once

#include "connection.h"

namespace platform {

class Transaction {
public:
    // The connection is asked first, so a session the server dropped is opened again.
    explicit Transaction(Connection& connection) : m_connection(connection) {
        m_connection.beginTransaction();
    }
    ~Transaction() {
        if (!m_done) {
            try {
                m_connection.rollbackTransaction();
            } catch (...) {
                // Already leaving by an error; the first error is the one to report.
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        m_done = true;
        m_connection.commitTransaction();
    }

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace platform
