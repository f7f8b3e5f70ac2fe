// The statements and transactions of a PostgreSQL session, all run through
// libpq on the handle that Qt's driver opened: Qt's driver prepares and
// begins none of them.
//
// Each text is prepared on the server once per session, under a name of its
// own, and every run binds its values by position as text: one round trip a
// run, with no statement text sent again.
//
// During a search the session is in libpq's pipeline mode. A write whose
// outcome nobody reads at once (a deferred statement: no rows, no count) is
// sent without waiting for it; the server runs it at once, and its outcome is
// read with the next statement that returns rows, or when the search ends.
// The search's driver holds one transaction open around the pipeline, so a
// sync point, sent after at most 128 writes, commits nothing: it reads the
// outcomes of the writes so far, and keeps how much is in flight small.
//
// Outcomes: writesSent() counts the deferred writes sent, writesConfirmed()
// those known to have succeeded, in order. A failed write makes the statement
// that learns of it throw the write's error, with writesConfirmed() at the
// writes before it; the server skips everything sent after it up to the
// next sync point, and the transaction around them can only be rolled back. What depends on the
// writes waits for writesConfirmed().
//
// Error contract: every member throws DatabaseError with the engine's message.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace platform::detail {

class PostgresqlSession {
public:
    // `words` gives the message of a statement the server refused, from its
    // SQLSTATE and the server's text.
    using Words = std::function<QString(const QString& code, const QString& text)>;
    PostgresqlSession(pg_conn* connection, Words words)
        : m_connection(connection), m_words(std::move(words)) {}
    PostgresqlSession(const PostgresqlSession&) = delete;
    PostgresqlSession& operator=(const PostgresqlSession&) = delete;

    // The server's name for a text with "?" placeholders, prepared the first time.
    QByteArray prepare(const QString& sql);

    // One value to bind: null, or its text.
    struct Value {
        bool null = true;
        QByteArray text;
    };
    // Runs a prepared statement. With `rows` the result is read into it and
    // `columns` gets its names; a deferred write (no rows wanted, deferrable,
    // inside the pipeline) is only sent, and 0 returned.
    int run(const QByteArray& name, const std::vector<Value>& values,
            std::vector<std::vector<QVariant>>* rows, QStringList* columns, bool deferrable);

    // Runs a prepared statement outside the pipeline, each row handed to
    // `each` as it arrives (libpq's single-row mode).
    void runEach(const QByteArray& name, const std::vector<Value>& values, QStringList* columns,
                 const std::function<void(std::vector<QVariant>&)>& each);

    // Runs a text without parameters (a transaction's begin or end, the
    // set-up's definitions), its rows dropped; in the pipeline, in order with
    // what was sent before it.
    void exec(const QString& sql);

    // The pipeline, from a search's start to its end. endPipeline() commits
    // what was sent and leaves pipeline mode; with `keep` it throws when a
    // write or the commit failed.
    void beginPipeline();
    void endPipeline(bool keep);
    bool pipelined() const { return m_pipelined; }

    std::uint64_t writesSent() const { return m_sent; }
    std::uint64_t writesConfirmed() const { return m_confirmed; }

private:
    void send(const QByteArray& name, const std::vector<Value>& values);
    // In the pipeline: the result of the statement sent last, once the
    // outcomes awaited before it are read.
    pg_result* awaitResult();
    // Commits the open batch: a sync point, and every outcome up to it read.
    void sync();
    // Reads the outcome of every write awaited; throws the first failure,
    // after the pipeline is back where statements can be sent.
    void collect();
    [[noreturn]] void recover(const QString& failure);
    [[noreturn]] void lost();
    QString connectionMessage() const;
    QString resultMessage(const pg_result* result) const;

    pg_conn* m_connection;
    Words m_words;
    std::map<QString, QByteArray> m_prepared; // text -> server's name
    bool m_pipelined = false;
    std::size_t m_awaited = 0; // writes whose outcome is not read yet
    int m_sinceSync = 0;       // writes of the open batch
    bool m_syncSent = false;   // a sync point sent, not read yet
    std::uint64_t m_sent = 0, m_confirmed = 0;
};

} // namespace platform::detail
