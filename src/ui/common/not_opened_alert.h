#pragma once

#include "platform/system/desktop_opener.h"

#include <QString>

class QMessageBox;
class QUrl;
class QWidget;

namespace qv {

// What the user reads when nothing on the desktop opened a place: that it did not open (no
// program could, or the place is not there and could not be made), and its path, wrapped to the
// alert and copied by the alert's "Copy Path" button, so it can be opened by hand. Without a path: the
// sound settings did not open, and the user is to open them.
void describeNotOpened(QMessageBox& alert, const QString& path,
                       DesktopOpener::Outcome outcome = DesktopOpener::Outcome::nothingOpened);
// The same for a web page: no browser opened it, and its address to copy.
void describeAddressNotOpened(QMessageBox& alert, const QUrl& address);

// The path as an alert shows it: a line may break after any of its characters (a lineBreakMark
// between them), so a long folder name wraps inside the alert instead of running past its
// edge. Copy the path itself, never this text.
QString wrappablePath(const QString& path);
// Adds the alert's button that copies `text` ("copy_path", "copy_address").
void addCopyButton(QMessageBox& alert, const QString& text, const char* copyKey = "copy_path");

// Shows the file selected in the file manager, or opens its folder (DesktopOpener); when nothing
// on the desktop could, an alert over `parent` says so and shows the path.
void revealOrShowPath(const QString& path, QWidget* parent);
// Opens the web page in the user's browser; when nothing could, an alert over `parent` says so
// and shows the address. `answered`, if given, learns how it ended, after any alert is shown.
void openAddressOrShowIt(const QUrl& address, QWidget* parent, DesktopOpener::Done answered = {});

} // namespace qv
