#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace qv {

class WindowManager;

// Where our windows stand among each other, decided here and nowhere else.
// - A floating window of ours (the launcher, the windows opened over it, the update window, the
//   camera preview) stands above other applications' windows; an editor shown closes the launcher,
//   which would cover it.
// - The recorder's tool panels float by themselves; those that go with the area selection stand
//   on it, and keep floating while a recording is set up or runs.
// - An alert or question that waits for an answer stands in front of our floating windows, the
//   recorder's panels among them: a modal one, and one that floats by itself without holding
//   anything (those beside the recording's control bar, which takes its clicks meanwhile). It comes
//   in front again whenever a floating window of ours comes or goes or one of ours takes the
//   keyboard, and a window shown in front never stands on it (a window manager would keep that
//   window above it). It keeps the keyboard too: a window of ours that the window manager moves
//   meanwhile (and hands the keyboard to) gives it back.
// - A dialog of ours at the normal level (an editor's alert, question, note or sheet, however it
//   was shown) stands above our floating windows and takes its own clicks: while one is shown, they
//   lower to the normal level (a window manager keeps a floating window above every normal one)
//   and the dialog is raised over them. One that comes or is brought forward later stands in
//   front of the editors, their sheets and notes, where the user sees what they type into; only
//   the alerts and questions that wait for an answer are raised over it again. They float again
//   once no such dialog is shown.
// - A dialog stands in front of the window it belongs to and of the modal sheets shown on that
//   window (it stands on the frontmost of them, which then holds none of its input either), also
//   when that window is brought forward by a click, and when a floating window of ours (the
//   launcher or the settings, opened from the tray) raises the dialogs it stepped below.
// - Only a modal alert makes anything wait: alerts come one at a time, and one that has to wait
//   brings the modal alert it waits for to the front, where the user can answer it.
// - Every window of ours fits the screen it opens on (WindowManager::fitOnScreen()), and the one
//   it is dragged to once it stands still there.
// Main thread only.
class WindowStacking : public QObject {
public:
    explicit WindowStacking(WindowManager& registry);

    // A window was registered under the identifier (the area selection's companions stand on it).
    void registered(QWidget* window, const QString& identifier);
    // The editor registered under the identifier is shown.
    void editorShown(const QString& identifier);
    // Shows, raises and, when asked, activates the window; the dialogs that stand above it stay so.
    void bringToFront(QWidget* window, bool activate);
    // See WindowManager::showInFront() and showAfterModals().
    void showInFront(QWidget* window);
    void showAfterModals(QWidget* window, std::function<void()> show);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A floating window that steps below our dialogs while they are shown.
    bool yieldsToDialogs(const QWidget* window) const;
    // Lowers the shown floating windows while a dialog at the normal level is shown that does not
    // stand on them, and lets the others float again. True when one is lowered.
    bool yieldToDialogs();
    // The dialog, about to be shown, stands on its window's frontmost modal sheet.
    void standInFrontOfOwner(QWidget* dialog);
    // The dialogs that stood on the hidden window stand on the windows they belong to again.
    void standOnOwnersAgain(QWidget* hidden);
    void setLowered(QWidget* floating, bool lowered);
    // Raises the dialogs that stand on the window and, when it floats, those at the normal level.
    void raiseDialogsOver(QWidget* window);
    // Raises the shown alerts that wait for an answer and float, the modal ones last.
    void raiseWaitingAlerts();
    // The front alert waiting for an answer takes the keyboard back from `window` when that was
    // moved (now or earlier) while the alert waits.
    void keepKeyboardOnWaitingAlert(QWidget* window, bool moved);
    void bringModalForward(QWidget* modal);

    WindowManager& m_registry;
    QList<QPointer<QWidget>> m_lowered;
    bool m_waitingAlertsQueued = false;
    // Windows moved to another screen, fitted to it once they stand still.
    QList<QPointer<QWidget>> m_movedToOtherScreen;
    // Windows moved while an alert waits for an answer.
    QList<QPointer<QWidget>> m_movedWhileAsked;
    QTimer m_movedAcrossScreens;
};

} // namespace qv
