// Query: a named SQL statement with ":Name" parameters, run through a Connection.
//
// The text is kept as lines joined by line breaks. Parameters take the type of
// the value set on them before every run. The statement is prepared once per
// connection and bound by position before every run. A result is read into
// memory at once and the engine's cursor released, so an open Query holds its
// rows without holding anything in the database.
//
// Reading rules: a null, or a read when there is no current row, gives 0 (or
// an empty text, or false). AsInteger of a fractional or floating value rounds
// halves to even.
//
// Error contract: ParamByName / FieldByName throw Error("<name>: Parameter 'X'
// not found") / ("<name>: Field 'X' not found"); Open() and ExecSQL() throw
// DatabaseError with the engine's message; a value that cannot be read as the
// asked type throws ConvertError.
#pragma once

#include "currency.h"
#include "param.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Connection;
class Query;
class Statement;

class Field {
public:
    Currency AsCurrency() const;
    std::int32_t AsInteger() const;
    QString AsString() const;
    bool AsBoolean() const;
    bool IsNull() const;
    QVariant value() const;

private:
    friend class Query;
    Field(const Query* query, int column) : m_query(query), m_column(column) {}
    const Query* m_query;
    int m_column;
};

class Query {
public:
    Query(QString name, Connection* connection, QStringList lines = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const QString& name() const { return m_name; }
    Connection* connection() const { return m_connection; }

    void setSQL(QStringList lines);
    const QStringList& SQL() const { return m_lines; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

    Param& ParamByName(const QString& name);
    Field FieldByName(const QString& name) const;
    // The result's column names in order, and a column by its position (for
    // result sets that select a column under a name the text may also use).
    const QStringList& fieldNames() const { return m_columns; }
    Field fieldAt(int column) const { return Field(this, column); }
    // The parameters in the order they first appear in the text.
    const std::vector<std::unique_ptr<Param>>& params() const { return m_params; }

    void Open();
    // Runs the statement and calls `each` on every row in turn, the row being
    // the current one (FieldByName reads it) while it runs: the rows are
    // never all held, so a table of any size reads in little memory. The
    // statement is closed afterwards, however `each` ends.
    void OpenEach(const std::function<void()>& each);
    void Close();
    void ExecSQL();
    // A statement whose rows and count nobody reads: the engine may run it
    // without waiting (see Statement::setDeferrable), RowsAffected is then 0.
    void setDeferred(bool deferred);
    void Next();
    // The end flag (EOF is a C macro, so it reads Eof here).
    bool Eof() const;
    bool Active() const { return m_active; }
    int RecordCount() const { return int(m_rows.size()); }
    int RowsAffected() const { return m_rowsAffected; }

    // How many times the statement has been run (Open or ExecSQL) since made or reset.
    std::uint64_t runCount() const { return m_runs; }
    void resetRunCount() { m_runs = 0; }

    // Reads a value by the rules above; used by Field and by the result-set model.
    static Currency readCurrency(const QVariant& v);
    static std::int32_t readInteger(const QVariant& v);
    static bool readBoolean(const QVariant& v);

private:
    friend class Field;
    friend class Param;
    void parseText();
    void run(bool keepRows);
    // What every run checks first; the statement to run.
    Statement& ready();
    Statement& prepared();
    const QVariant* current(int column) const;

    QString m_name;
    Connection* m_connection;
    QStringList m_lines;
    QString m_engineText; // the text with each ":Name" replaced by "?"
    std::vector<std::unique_ptr<Param>> m_params;
    std::vector<const Param*> m_bindOrder; // the parameter of each "?" in order

    // Prepared by the connection's driver, once per session.
    std::unique_ptr<Statement> m_prepared;
    std::uint64_t m_preparedGeneration = 0;
    bool m_deferred = false;

    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    std::size_t m_pos = 0;
    bool m_active = false;
    int m_rowsAffected = 0;
    std::uint64_t m_runs = 0;
};

} // namespace platform
