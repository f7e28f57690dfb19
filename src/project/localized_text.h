#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace qv {

// The text of a localisation key in the in-app language: the translators installed by the
// language settings map keys to texts; without one the key itself is shown.
inline QString localizedText(const char* key) {
    return QCoreApplication::translate("Localizable", key);
}

// A localised text used as a format, filled in one pass: "%1", "%2"… take the argument of that
// number, and "%@", "%s", "%f" and "%.Nf" of a text written for printf take the arguments in
// order; "%%" reads as "%". An argument is never read as a format, and one the text has no
// place for is appended after a space, so nothing is lost from a translation that forgot it.
QString localizedFormat(const char* key, const QStringList& arguments);

} // namespace qv
