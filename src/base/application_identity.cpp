#include "base/application_identity.h"

#include <QCoreApplication>

namespace qv {

void setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
}

QString applicationBuildNumber() {
    return QStringLiteral(QV_BUILD_NUMBER);
}

} // namespace qv
