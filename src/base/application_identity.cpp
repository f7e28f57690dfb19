#include "base/application_identity.h"

#include <QCoreApplication>

namespace qv {

void setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvex"));
}

} // namespace qv
