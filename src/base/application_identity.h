#pragma once

#include <QString>

namespace qv {

// Names the application for QSettings and QStandardPaths ("Quorvex") and gives it the version
// it was built as; call before either is used.
void setApplicationIdentity();

// The build number it was built with ("1" unless the build sets another).
QString applicationBuildNumber();

} // namespace qv
