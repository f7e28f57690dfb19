#pragma once

namespace qv {

// Names the application for QSettings and QStandardPaths ("Quorvex"); call before either is used.
void setApplicationIdentity();

} // namespace qv
