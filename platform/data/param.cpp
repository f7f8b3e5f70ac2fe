// The values a statement binds, and which texts every engine stores.
#include "param.h"

#include <QCoreApplication>

namespace platform {

bool isStorableText(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull())
            return false;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

QString unstorableText(const QString& column) {
    return QCoreApplication::translate("platform", "%1 must be valid text without NUL characters")
        .arg(column);
}

// --- Param -------------------------------------------------------------------

void Param::setAsCurrency(Currency value) {
    m_value = QVariant::fromValue(value.raw());
    m_kind = Kind::Currency;
    m_set = true;
}
void Param::setAsString(const QString& value) {
    m_value = value;
    m_kind = Kind::Other;
    m_set = true;
}
void Param::setAsBoolean(bool value) {
    m_value = value;
    m_kind = Kind::Other;
    m_set = true;
}
void Param::setAsInteger(std::int32_t value) {
    m_value = value;
    m_kind = Kind::Other;
    m_set = true;
}

void Param::setAsLargeInt(std::int64_t value) {
    m_value = QVariant::fromValue<qlonglong>(value);
    m_kind = Kind::Other;
    m_set = true;
}
void Param::setNull() {
    m_value = QVariant();
    m_kind = Kind::Other;
    m_set = true;
}

} // namespace platform
