// What a column accepts, in the words of a refused value's message.
#include "schema.h"

namespace platform {

QString Column::accepts() const {
    QString what;
    switch (type) {
    case Type::RowKey:
    case Type::Integer:
        what = QStringLiteral("a whole number");
        break;
    case Type::StrictInteger:
        what = nonNegative ? QStringLiteral("a whole number from 0 to 2147483647")
                           : QStringLiteral("a whole number from -2147483648 to 2147483647");
        break;
    case Type::Text:
        what = QStringLiteral("valid text without NUL characters");
        break;
    case Type::VarChar:
        what = QStringLiteral("valid text of at most %1 characters").arg(length);
        break;
    case Type::Boolean:
        what = QStringLiteral("true or false");
        break;
    case Type::Money:
        what = positive ? QStringLiteral("a positive amount with at most four decimals")
                        : QStringLiteral("an amount with at most four decimals");
        break;
    }
    return notNull || type == Type::RowKey ? what : QStringLiteral("empty or ") + what;
}

} // namespace platform
