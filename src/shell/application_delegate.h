#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>

class QApplication;
class QMessageBox;
class QWidget;

namespace qv {

class PermissionManager;
class SingleInstance;

// What the global shortcuts act on; the recording engine's operations by default.
struct RecordingControls {
    std::function<bool()> isCapturing; // a screen capture runs
    std::function<void()> triggerSyntheticMouseEvent;
    std::function<void()> stop;
    std::function<void()> cancel;
    std::function<void()> togglePause;

    static RecordingControls engine();
};

// The application's start-up, open-file requests, reopening and termination. Main thread only.
class ApplicationDelegate : public QObject {
    Q_OBJECT

public:
    // How long termination waits for a running recording to finish its files.
    static constexpr std::chrono::seconds terminationTimeout{15};

    explicit ApplicationDelegate(PermissionManager& permissions, QObject* parent = nullptr);

    void setRecordingControls(RecordingControls controls) { m_controls = std::move(controls); }
    // The second-launch listener; closed when the application relaunches itself.
    void setSingleInstance(SingleInstance* instance) { m_singleInstance = instance; }

    // Binds the stored global shortcuts.
    void applicationWillFinishLaunching();
    // Starts the preview clock, the light palette, the launch defaults and the menus, then shows
    // the launcher or the permission window unless a project is being opened.
    void applicationDidFinishLaunching();
    // A project handed over by the arguments or a second launch.
    void openFile(const QString& path);
    // A second launch without files: brings a visible window forward, else (the tray icon at most
    // left) shows the first window.
    void reopen();
    void showMainOrPermissionWindow();

    // The ordinary termination: the windows that ask before closing (editors) are asked first;
    // when every one of them has closed (after its save or discard), the other windows close,
    // a running recording is finished (bounded) and the event loop ends. An editor whose export
    // runs is asked nothing: once the others have answered, a note names its project and says
    // that the export must end first, and the quit is dropped. A window that refuses without
    // asking, or a user who cancels in any question, drops the quit. False when the quit was
    // dropped; true when it proceeds, at once or once the questions are answered.
    bool requestQuit();
    // Quits as above and, only when quitting proceeds, starts this executable again. `dropped`
    // runs when the quit is dropped, at once or when a window's question is answered Cancel.
    bool relaunch(std::function<void()> dropped = {});
    // A quit waits for the answers of the windows that asked.
    bool isQuitPending() const { return m_quitRequested && !m_terminated; }
    bool hasTerminated() const { return m_terminated; }
    // Stops the clock and finishes a running recording, waiting at most terminationTimeout.
    void applicationWillTerminate();
    // The termination nobody is there to answer (a termination signal, the desktop session
    // ending): nothing asks, every window closes as forced (a new recording's editor keeps the
    // recording on disk, unsaved), a running recording is finished (bounded) and the event loop
    // ends, whatever a window would say.
    void terminateWithoutQuestions();

    void handleGlobalShortcut(const QString& name);

    // Without a tray nothing of the application is left on screen once its last window has
    // closed: it then quits, unless a recording runs or is about to start.
    void lastWindowDidClose();

    static void applyLightAppearance(QApplication& application);

    // Installed on the application: a quit that this delegate did not start (the session
    // manager's, at logout) ends the application without questions.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool continueQuit();
    bool dropQuit(const char* reason);
    void closeQuestionEnded(QWidget* window, bool closed);
    // The note that the running exports keep the application open.
    void showExportsKeepOpen();
    // The note names the exports still running, and closes once none runs.
    void updateExportsNote();

    PermissionManager& m_permissions;
    RecordingControls m_controls = RecordingControls::engine();
    SingleInstance* m_singleInstance = nullptr;
    bool m_isOpenedFromFile = false;
    bool m_terminated = false;
    bool m_quitRequested = false;
    bool m_relaunchRequested = false;
    std::function<void()> m_relaunchDropped;
    QSet<QWidget*> m_askingWindows; // the windows whose answers the quit waits for
    QPointer<QMessageBox> m_exportsNote;
    QList<QPointer<QWidget>> m_exportsFollowed; // the windows whose export's end the note waits for
};

} // namespace qv
