// What a column accepts, in the words of a refused value's message.
#include "schema.h"

#include <QCoreApplication>

namespace platform {

QString Column::accepts() const {
    QString what;
    switch (type) {
    case Type::RowKey:
    case Type::Integer:
        what = QCoreApplication::translate("platform", "a whole number");
        break;
    case Type::StrictInteger:
        what = nonNegative
                   ? QCoreApplication::translate("platform", "a whole number from 0 to 2147483647")
                   : QCoreApplication::translate("platform",
                                                 "a whole number from -2147483648 to 2147483647");
        break;
    case Type::Text:
        what = QCoreApplication::translate("platform", "valid text without NUL characters");
        break;
    case Type::VarChar:
        what = QCoreApplication::translate("platform", "valid text of at most %1 characters")
                   .arg(length);
        break;
    case Type::Boolean:
        what = QCoreApplication::translate("platform", "true or false");
        break;
    case Type::Money:
        what =
            positive
                ? QCoreApplication::translate("platform",
                                              "a positive amount with at most four decimals")
                : QCoreApplication::translate("platform", "an amount with at most four decimals");
        break;
    }
    return notNull || type == Type::RowKey
               ? what
               : QCoreApplication::translate("platform", "empty or %1").arg(what);
}

} // namespace platform
