#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace qv {

// What the user reads when nothing on the desktop opened a place: that it did not open, and its
// path, selectable and copied by the alert's "Copy Path" button, so it can be opened by hand.
// Without a path: the sound settings did not open, and the user is to open them.
void describeNotOpened(QMessageBox& alert, const QString& path);

// Shows the file selected in the file manager, or opens its folder (DesktopOpener); when nothing
// on the desktop could, an alert over `parent` says so and shows the path.
void revealOrShowPath(const QString& path, QWidget* parent);

} // namespace qv
