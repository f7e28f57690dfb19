#include "base/uuid_text.h"

#include <QUuid>

namespace qv {

QString newUuidText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace qv
