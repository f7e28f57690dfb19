#pragma once

#include <QCoreApplication>
#include <QString>

namespace qv {

// The text of a localisation key in the in-app language: the translators installed by the
// language settings map keys to texts; without one the key itself is shown.
inline QString localizedText(const char* key) {
    return QCoreApplication::translate("Localizable", key);
}

} // namespace qv
