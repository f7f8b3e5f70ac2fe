// Param: a value bound to a ":Name" parameter of a statement, as the drivers
// bind it; beneath the statements and the drivers both.
#pragma once

#include "currency.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <utility>

namespace platform {

class Query;

// Whether every engine stores the text as it is: no NUL character and no
// half of a surrogate pair (which UTF-8 cannot hold).
bool isStorableText(const QString& text);
// The message for a text that is not: the column and what it accepts.
QString unstorableText(const QString& column);

class Param {
public:
    const QString& name() const { return m_name; }
    void setAsCurrency(Currency value);
    void setAsString(const QString& value);
    void setAsBoolean(bool value);
    void setAsInteger(std::int32_t value);
    void setAsLargeInt(std::int64_t value);
    void setNull();
    bool isSet() const { return m_set; }
    // The value as set; a Currency is its count of ten-thousandths, which
    // each engine's driver binds in the form it compares correctly.
    const QVariant& value() const { return m_value; }
    bool isCurrency() const { return m_kind == Kind::Currency; }

private:
    friend class Query;
    enum class Kind { Currency, Other };
    explicit Param(QString name) : m_name(std::move(name)) {}
    QString m_name;
    QVariant m_value;
    Kind m_kind = Kind::Other;
    bool m_set = false;
};

} // namespace platform
