#pragma once

#include "support/x11_stacking.h"

#include <QList>
#include <QStringList>

class QWidget;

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
// Shows the launcher and waits until it can start a recording, with the keyboard on its start;
// null when it did not appear.
LauncherWindow* openLauncher();
// Expects the launcher's keyboard to start on its main action: the start, or while a recording
// runs (no start, every other choice closed) the resolution menu; never a header button.
void expectKeyboardOnMainAction(LauncherWindow& launcher);
RecordingControlBar* recordingControlBar();
// Registers a window of the test under an identifier of its own that recordings keep, as they keep
// an editor: it stands for another application's window, which a recording shows. A window of ours
// registered under no identifier is in no recording.
void keepInRecordings(QWidget& window);
// Shows a window over a whole display as the desktop (_NET_WM_WINDOW_TYPE_DESKTOP): a window
// manager keeps it below every other window, where a plain one that covers the display is lifted
// into the full-screen layer. True once it is on screen.
bool showAsDesktop(QWidget& window);

// How far the display's pixels where the window stands are from the window's own picture, `inset`
// points inside its edges (past rounded corners): the mean difference of a colour channel, 0 to
// 255. Small when the window is seen, large when another covers it.
double shownDifference(QWidget& window, int inset);

} // namespace qv::test
