// The count phrase.
#include "pluralize.h"

#include "format.h"

namespace myutils {

QString Pluralize(std::int32_t count, const QString& word) {
    if (count == 1)
        return QStringLiteral("1 ") + word;
    return platform::Format(QStringLiteral("%d %ss"), {std::int64_t(count), word});
}

} // namespace myutils
