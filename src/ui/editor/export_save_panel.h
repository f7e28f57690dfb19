#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace qv {

// Asks where to write an exported video: a save dialog for MPEG-4 files, modal to `parent` (the
// export sheet, which takes no input meanwhile; other windows stay usable) and
// opened without blocking the caller, in the user's videos folder (the home folder when there is
// none), with `defaultName` in its name field and the "select_video_save_location" message above
// its rows. `completion` runs once, on the main thread, with the chosen path (".mp4" added to a
// name that does not end with it, before the dialog asks about replacing a file) or nothing when the user cancels or the dialog is closed. Returns the
// dialog, which deletes itself once closed.
QDialog* showExportSavePanel(QWidget* parent, const QString& defaultName,
                             std::function<void(std::optional<QString> path)> completion);

// "recording_" + the local date and time "yyyy-MM-dd_HH-mm-ss" + ".mp4".
QString defaultExportFileName(const QDateTime& now = QDateTime::currentDateTime());

} // namespace qv
