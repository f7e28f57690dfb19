#pragma once

#include <QStringList>

namespace qv {
class LauncherWindow;
class RecordingControlBar;
}

namespace qv::test {

// The recorder windows in the shell's registry; each project the recording opens gets a plain
// window in place of its editor, and its folder is appended to `openedProjects`.
void installRecorderWindows(QStringList& openedProjects);
// Closes every window the registry holds.
void closeRegisteredWindows();
// Shows the launcher and waits until it can start a recording; null when it did not appear.
LauncherWindow* openLauncher();
RecordingControlBar* recordingControlBar();

} // namespace qv::test
