// Small helpers that suites share: money from its text, the message a call
// throws, and the most stamps on a search's lines.
#pragma once

#include "currency.h"
#include "error.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace testing {

inline platform::Currency money(const char* text) {
    return platform::Currency::parse(QString::fromLatin1(text));
}

// The message of the platform::Error the call throws; empty when it throws none.
inline QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::Error& e) {
        return e.message();
    }
    return QString();
}

// The most stamps on any combination line ("3 stamps totalling ...") of the list.
inline int mostStamps(const QStringList& lines) {
    int most = 0;
    for (const QString& line : lines)
        if (line.contains(QStringLiteral(" totalling ")))
            most = std::max(most, line.section(u' ', 0, 0).toInt());
    return most;
}

} // namespace testing
