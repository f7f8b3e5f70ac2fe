// Reading and writing decimal numbers as people type them.
#include "decimal_text.h"

namespace platform {

std::optional<double> ReadDecimal(const QString& text, const QLocale& locale) {
    const QString s = text.trimmed();
    const QString sep = locale.decimalPoint();
    QString plain;
    bool point = false, digit = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (i == 0 && (c == u'-' || c == u'+' || c == locale.negativeSign().front())) {
            plain += (c == u'+') ? QString() : QStringLiteral("-");
            continue;
        }
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            digit = true;
            continue;
        }
        if (!point && (c == u'.' || s.mid(i, sep.size()) == sep)) {
            point = true;
            plain += u'.';
            if (c != u'.')
                i += sep.size() - 1;
            continue;
        }
        return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString ShortestDecimal(double value, const QLocale& locale) {
    QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (s.contains(u'e') || s.contains(u'E'))
        s = QString::number(value, 'f', 10);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    s.replace(u'.', locale.decimalPoint());
    return s;
}

} // namespace platform
