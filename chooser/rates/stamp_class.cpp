// A stamp class as the household reads it.
#include "stamp_class.h"

#include <QCoreApplication>

namespace chooser {

QString className(const QString& country, bool deductible) {
    return QCoreApplication::translate("StampUse", "%1, %2")
        .arg(country, deductible ? QStringLiteral("deductible")
                                 : QCoreApplication::translate("StampUse", "not deductible"));
}

} // namespace chooser
