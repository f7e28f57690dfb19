#include "project/background_type.h"

namespace qv {

QString titleKey(BackgroundType type) {
    return QStringLiteral("background_type_") + backgroundTypeNames.text(type).toLower();
}

} // namespace qv
