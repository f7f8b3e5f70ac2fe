// Errors of the platform layer.
#include "error.h"

namespace platform {

Error::Error(QString message, QString className)
    : m_message(std::move(message)), m_className(std::move(className)),
      m_utf8(m_message.toStdString()) {}

QString withFullStop(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

} // namespace platform
