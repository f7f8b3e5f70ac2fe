// A boolean written as text, as the engines and the users write it: true, t,
// yes or 1, and false, f, no or 0, in any case and with blanks around.
#pragma once

#include <QString>
#include <optional>

namespace platform {

inline std::optional<bool> parseBooleanText(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"t" || t == u"yes" || t == u"1")
        return true;
    if (t == u"false" || t == u"f" || t == u"no" || t == u"0")
        return false;
    return std::nullopt;
}

} // namespace platform
