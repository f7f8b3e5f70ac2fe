// What the drivers share: both engines are reached through Qt SQL, whose
// statements serve every engine that has no faster path of its own.
#include "driver.h"

#include "error.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

// A statement through Qt SQL's own prepared query.
class QtStatement final : public Statement {
public:
    QtStatement(Driver& driver, const QString& name, const QString& sql)
        : Statement(driver), m_engine(driver),
          m_query(std::make_unique<QSqlQuery>(driver.database())) {
        m_query->setForwardOnly(true);
        if (!m_query->prepare(sql))
            throw DatabaseError(m_engine.message(m_query->lastError()));
        Q_UNUSED(name);
    }

    int run(const std::vector<const Param*>& values,
            std::vector<std::vector<QVariant>>* rows) override {
        if (!m_query)
            throw DatabaseError(
                QCoreApplication::translate("platform", "The statement's session has closed"));
        QSqlQuery& q = *m_query;
        for (std::size_t i = 0; i < values.size(); ++i)
            q.bindValue(int(i), m_engine.bindValue(*values[i]));
        if (!q.exec()) {
            const QString message = m_engine.message(q.lastError());
            q.finish();
            throw DatabaseError(message);
        }
        const int affected = q.isSelect() ? 0 : q.numRowsAffected();
        if (rows) {
            const QSqlRecord record = q.record();
            const int n = record.count();
            // The names are read with every result: they are known only then.
            if (m_columns.size() != n || !m_named) {
                m_columns.clear();
                for (int i = 0; i < n; ++i)
                    m_columns << record.fieldName(i);
                m_named = true;
            }
            const std::vector<bool> decimal = decimals(record);
            rows->clear();
            while (q.next()) {
                std::vector<QVariant> row;
                row.reserve(std::size_t(n));
                for (int i = 0; i < n; ++i)
                    row.push_back(valueAt(q, i, decimal));
                rows->push_back(std::move(row));
            }
            if (q.lastError().isValid()) {
                const QString message = m_engine.message(q.lastError());
                q.finish();
                rows->clear();
                throw DatabaseError(message);
            }
        }
        // Release the engine's cursor at once: an unreset SQLite statement keeps a
        // read snapshot open and the WAL file grows without bound.
        q.finish();
        return affected;
    }

    void runEach(const std::vector<const Param*>& values, const RowSink& each) override {
        if (!m_query)
            throw DatabaseError(
                QCoreApplication::translate("platform", "The statement's session has closed"));
        QSqlQuery& q = *m_query;
        for (std::size_t i = 0; i < values.size(); ++i)
            q.bindValue(int(i), m_engine.bindValue(*values[i]));
        struct Finish {
            QSqlQuery& q;
            ~Finish() { q.finish(); }
        } finish{q};
        if (!q.exec())
            throw DatabaseError(m_engine.message(q.lastError()));
        const QSqlRecord record = q.record();
        const int n = record.count();
        m_columns.clear();
        for (int i = 0; i < n; ++i)
            m_columns << record.fieldName(i);
        m_named = true;
        const std::vector<bool> decimal = decimals(record);
        std::vector<QVariant> row;
        while (q.next()) {
            row.clear();
            for (int i = 0; i < n; ++i)
                row.push_back(valueAt(q, i, decimal));
            each(row);
        }
        if (q.lastError().isValid())
            throw DatabaseError(m_engine.message(q.lastError()));
    }

    ~QtStatement() override { release(); }

private:
    // The columns of decimals: Qt's driver may hand those as their text.
    static std::vector<bool> decimals(const QSqlRecord& record) {
        std::vector<bool> decimal(std::size_t(record.count()));
        for (int i = 0; i < record.count(); ++i)
            decimal[std::size_t(i)] = record.field(i).metaType().id() == QMetaType::Double;
        return decimal;
    }
    static QVariant valueAt(const QSqlQuery& q, int i, const std::vector<bool>& decimal) {
        QVariant v = q.value(i);
        if (decimal[std::size_t(i)] && v.typeId() == QMetaType::QString)
            v = detail::shortestDecimal(v.toString());
        return v;
    }

    void release() override { m_query.reset(); }

    Driver& m_engine;
    std::unique_ptr<QSqlQuery> m_query;
    bool m_named = false;
};

} // namespace

Driver::~Driver() {
    // A driver goes with its connection, which has closed it: nothing is left
    // to release but the links of statements that outlive it.
    for (Statement* statement : m_statements)
        statement->m_driver = nullptr;
}

QSqlDatabase Driver::database() const {
    return QSqlDatabase::database(m_qtName, false);
}

void Driver::close() {
    // The statements go first: SQLite does not close under unfinalized ones.
    for (Statement* statement : std::exchange(m_statements, {})) {
        statement->release();
        statement->m_driver = nullptr;
    }
    closing();
    QSqlDatabase db = database();
    if (db.isValid())
        db.close();
}

bool Driver::sessionAlive(QString*) {
    return true;
}

bool Driver::columnExists(const QString& table, const QString& column) {
    // An engine may keep an unquoted name in lower case.
    QSqlRecord record = database().record(table);
    if (record.isEmpty())
        record = database().record(table.toLower());
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::unique_ptr<Statement> Driver::prepare(const QString& name, const QString& sql) {
    return std::make_unique<QtStatement>(*this, name, sql);
}

void Driver::execDirect(const QString& sql) {
    QSqlQuery q(database());
    if (!q.exec(sql))
        throw DatabaseError(message(q.lastError()));
    while (q.next()) {
    }
    q.finish();
}

// SQLite looks a name up in the temporary schema first, and a statement
// prepared before the table was made or dropped is prepared again at its next
// step, since the schema changed under it.
void Driver::createPrivateTable(const QString& table, const QString& columns) {
    execDirect(QStringLiteral("drop table if exists temp.%1").arg(table));
    execDirect(QStringLiteral("create temp table %1 (%2)").arg(table, columns));
}

void Driver::dropPrivateTable(const QString& table) {
    execDirect(QStringLiteral("drop table temp.%1").arg(table));
}

void Driver::beginLockedTransaction() {
    beginSearchLock();
    try {
        beginTransaction();
    } catch (...) {
        try {
            endSearchLock(false);
        } catch (...) {
            // The first error is the one to report.
        }
        throw;
    }
}

void Driver::endLockedTransaction(bool commit) {
    if (commit) {
        try {
            commitTransaction();
        } catch (...) {
            try {
                endSearchLock(false);
            } catch (...) {
            }
            throw;
        }
        endSearchLock(true);
        return;
    }
    try {
        rollbackTransaction();
    } catch (...) {
    }
    endSearchLock(false);
}

void Driver::beginTransaction() {
    QSqlDatabase db = database();
    if (!db.transaction())
        throw DatabaseError(message(db.lastError()));
}

void Driver::commitTransaction() {
    QSqlDatabase db = database();
    if (!db.commit())
        throw DatabaseError(message(db.lastError()));
}

void Driver::rollbackTransaction() {
    QSqlDatabase db = database();
    if (!db.rollback())
        throw DatabaseError(message(db.lastError()));
}

QString Driver::columnDefinition(const Column& c) const {
    QString sql = c.name + u' ';
    switch (c.type) {
    case Column::Type::RowKey:
        return sql + rowKeyDefinition();
    case Column::Type::Text:
        sql += QStringLiteral("text");
        break;
    case Column::Type::VarChar:
        sql += QStringLiteral("varchar(%1)").arg(c.length);
        break;
    case Column::Type::Boolean:
        sql += QStringLiteral("boolean");
        break;
    case Column::Type::Money:
        sql += QStringLiteral("numeric(19,4)");
        break;
    case Column::Type::Integer:
    case Column::Type::StrictInteger:
        sql += QStringLiteral("integer");
        break;
    }
    if (c.notNull)
        sql += QStringLiteral(" not null");
    if (!c.defaultValue.isNull())
        sql += QStringLiteral(" default %1")
                   .arg(c.defaultValue.typeId() == QMetaType::Bool
                            ? booleanLiteral(c.defaultValue.toBool())
                            : QString::number(c.defaultValue.toLongLong()));
    return sql + columnChecks(c);
}

QString Driver::message(const QSqlError& error) const {
    return engineMessage(error);
}

const Column* Driver::findColumn(const QString& table, const QString& column) const {
    for (const TableColumns& t : m_tables) {
        if (!table.isEmpty() && t.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const Column& c : t.columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return &c;
    }
    return nullptr;
}

QString Driver::refusedValue(const QString& table, const QString& column) const {
    if (const Column* c = findColumn(table, column))
        return QCoreApplication::translate("platform", "%1 must be %2").arg(c->name, c->accepts());
    if (column.isEmpty())
        return QCoreApplication::translate("platform", "A value is not one its column accepts");
    return QCoreApplication::translate("platform", "%1 does not accept the value given")
        .arg(column);
}

QString Driver::columnIn(const QString& text) const {
    QString found;
    qsizetype first = -1;
    for (const TableColumns& t : m_tables) {
        for (const Column& c : t.columns) {
            const QRegularExpression word(
                QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(c.name)),
                QRegularExpression::CaseInsensitiveOption);
            const qsizetype at = text.indexOf(word);
            if (at >= 0 && (first < 0 || at < first)) {
                first = at;
                found = c.name;
            }
        }
    }
    return found;
}

QString Driver::duplicateValues(const QString& table, const QStringList& columns) const {
    QStringList names;
    for (const QString& column : columns) {
        const Column* c = findColumn(table, column);
        names << (c ? c->name : column);
    }
    QString list = names.value(0);
    for (qsizetype i = 1; i < names.size(); ++i)
        list = (i + 1 == names.size() ? QCoreApplication::translate("platform", "%1 and %2")
                                      : QStringLiteral("%1, %2"))
                   .arg(list, names[i]);
    return QCoreApplication::translate("platform", "Another row already has the same %1").arg(list);
}

QString Driver::textTooLong(int length) const {
    QStringList names;
    for (const TableColumns& t : m_tables)
        for (const Column& c : t.columns)
            if (c.type == Column::Type::VarChar && c.length == length && !names.contains(c.name))
                names << c.name;
    if (names.size() == 1)
        return refusedValue(QString(), names[0]);
    return QCoreApplication::translate("platform",
                                       "A text is longer than the %1 characters its column takes")
        .arg(length);
}

void Statement::runEach(const std::vector<const Param*>& values, const RowSink& each) {
    std::vector<std::vector<QVariant>> rows;
    run(values, &rows);
    for (auto& row : rows)
        each(row);
}

QString detail::storedText(const char* utf8, qsizetype size) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8, size));
}

QString detail::shortestDecimal(QString text) {
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

Statement::Statement(Driver& driver) : m_driver(&driver) {
    driver.m_statements.push_back(this);
}

Statement::~Statement() {
    if (m_driver) {
        auto& list = m_driver->m_statements;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

QString engineMessage(const QSqlError& error) {
    const QString db = error.databaseText().trimmed();
    if (db.isEmpty())
        return error.text().trimmed();
    static const QStringList libpqStarts = {QStringLiteral("ERROR:"), QStringLiteral("FATAL:"),
                                            QStringLiteral("PANIC:")};
    const QString code = error.nativeErrorCode();
    const bool postgres = std::any_of(libpqStarts.begin(), libpqStarts.end(),
                                      [&](const QString& p) { return db.startsWith(p); }) ||
                          (code.size() == 5 && db.endsWith(u'(' + code + u')'));
    return postgres ? detail::postgresMessage(db, code) : db;
}

} // namespace platform
