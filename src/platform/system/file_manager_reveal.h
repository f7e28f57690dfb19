#pragma once

#include <QString>

namespace qv {

// Shows a file in the user's file manager with the file selected
// (org.freedesktop.FileManager1.ShowItems); without such a service, opens its folder. The
// path is handed over as a file URL, never through a shell. Returns at once.
void revealInFileManager(const QString& path);

} // namespace qv
