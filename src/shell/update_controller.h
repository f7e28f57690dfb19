#pragma once

#include "base/error.h"
#include "shell/appcast_updater.h"
#include "shell/update_notification.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace qv {


enum class UpdateCheckResult { error, updateAvailable, noUpdateAvailable };

struct UpdateCheckOutcome {
    UpdateCheckResult result = UpdateCheckResult::error;
    std::optional<Error> error; // with `error`
};

class UpdateController;

// Turns the updater's callbacks into the states of the update window, which it places and shows,
// never while a recording runs.
class CustomUserDriver : public QObject, public UpdateUserDriver {
    Q_OBJECT

public:
    // Makes the update window: a window that is an UpdateNotification.
    using WindowMaker = std::function<QWidget*()>;

    explicit CustomUserDriver(UpdateController& controller);

    // Without a maker the driver shows nothing; its callers still hear every outcome.
    void setWindowMaker(WindowMaker maker) { m_windowMaker = std::move(maker); }
    QWidget* notificationWindow() const { return m_notificationWindow; }
    std::optional<QString> displayId() const { return m_displayId; }
    void setDisplayId(const std::optional<QString>& displayId) { m_displayId = displayId; }
    int installType() const { return m_installType; }

    void showUserInitiatedUpdateCheck(std::function<void()> cancel) override;
    void showUpdateFound(const AppcastItem& item, UpdateStage stage, std::function<void(UpdateChoice)> reply) override;
    void showUpdateNotFound(const Error& error, std::function<void()> acknowledgement) override;
    void showUpdaterError(const Error& error, std::function<void()> acknowledgement) override;
    void showDownloadInitiated() override;
    void showDownloadDidReceiveExpectedContentLength(quint64 length) override;
    void showDownloadDidReceiveData(quint64 length) override;
    void showDownloadDidStartExtractingUpdate() override {}
    void showExtractionReceivedProgress(double fraction) override;
    void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) override;
    void showUpdateInFocus() override;

    // Closes the notification window and lets it go, with a state waiting for a recording's end;
    // a later state makes a new one.
    void dropWindow();
    // Centres the window on the display (QScreen::name()), else on the primary one, and shows it.
    // Not while a recording runs.
    void moveToCenter(const std::optional<QString>& displayId);
    // The window is on screen, or comes back once the recording has ended: the user is looking
    // at a check, its answer or an update.
    bool isShowingWindow() const {
        return m_showAfterRecording || (m_notificationWindow && m_notificationWindow->isVisible());
    }
    // A recording started or ended: the window leaves the screen as it starts, and once it has
    // ended shows the latest state that came meanwhile.
    void recordingStateChanged();

private:
    using State = std::function<void(UpdateNotification&)>;
    // Shows a state in the window, made when there is none, and brings the window forward:
    // centred the first time, then where the user left it. While a recording runs no window is
    // made nor shown: the state waits for its end.
    void show(State state);
    void present();
    void answerReadyToInstall(const std::function<void(UpdateChoice)>& reply);

    UpdateController& m_controller;
    WindowMaker m_windowMaker;
    QPointer<QWidget> m_notificationWindow;
    bool m_positioned = false;
    State m_heldState;                 // the latest that came during a recording
    bool m_showAfterRecording = false; // the window has something to show once the recording ends
    quint64 m_downloadSize = 0;
    quint64 m_currentProgress = 0;
    double m_percentShown = 0; // of the download or its unpacking
    int m_installType = 0;
    std::optional<QString> m_displayId;
};

// Looks for updates when the launcher or the menu asks, and once a day by itself while the
// application runs, and tells the caller what it found. Every caller is answered exactly once,
// with the outcome of the check under way when it asked (a check the user cancels answers with
// an error). A check the user asks for always runs in the window; a background check never
// replaces it nor closes the window that shows its answer or its download: it takes that
// answer instead. A check asked for while the found update downloads leaves the download alone:
// it is answered that an update is available, and the user's check brings the download's window
// forward. Main thread only.
class UpdateController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isUpdateAvailable READ isUpdateAvailable NOTIFY isUpdateAvailableChanged)

public:
    using ResultHandler = std::function<void(const UpdateCheckOutcome&)>;
    // How often the running application checks by itself, in the background.
    static constexpr std::chrono::seconds automaticCheckInterval{86400};

    static UpdateController& shared();
    explicit UpdateController(QObject* parent = nullptr);
    ~UpdateController() override;

    bool isUpdateAvailable() const { return m_isUpdateAvailable; }
    bool isBackgroundCheck() const { return m_isBackgroundCheck; }
    CustomUserDriver& userDriver() { return *m_userDriver; }
    AppcastUpdater& updater() { return *m_updater; }
    // Fires every automaticCheckInterval; each firing starts a background check unless one runs.
    QTimer& automaticChecks() { return m_automaticChecks; }

    // The check the user asked for: the window shows every step.
    void checkForUpdates(ResultHandler handler = {});
    // Two seconds later, silently unless an update is found; answered at once, asking nobody,
    // while no feed is set up.
    void checkForUpdatesInBackground(ResultHandler handler = {});
    void setDisplayID(const QString& displayId);
    void moveToCenter(const QString& displayId);
    // The launcher went away: its update window goes too, so that it is never left over the
    // desktop. During a recording the window is out of sight already, and what it has to say
    // waits for the recording's end.
    void closeNotificationWindow() {
        if (!isRecording())
            m_userDriver->dropWindow();
    }

    // Whether a recording runs, from its start until it is finished and its editor open (an
    // update found then is not offered, the window stays out of sight, and no restart ends the
    // recording); the engine's by default (an empty probe), whose state changes reach
    // recordingStateChanged().
    void setRecordingProbe(std::function<bool()> isRecording);
    bool isRecording() const { return m_isRecording(); }
    void recordingStateChanged() {
        m_userDriver->recordingStateChanged();
        emit isRecordingChanged();
    }

    // From the driver.
    void deliver(const UpdateCheckOutcome& outcome);
    void markUpdateAvailable();

signals:
    void isUpdateAvailableChanged(bool available);
    void isRecordingChanged();

private:
    void start(ResultHandler handler, bool background);

    CustomUserDriver* m_userDriver = nullptr;
    AppcastUpdater* m_updater = nullptr;
    bool m_isUpdateAvailable = false;
    bool m_isBackgroundCheck = false;
    QList<ResultHandler> m_pending; // the callers of the check under way
    UpdateCheckOutcome m_lastOutcome;
    std::function<bool()> m_isRecording;
    QTimer m_automaticChecks;
};

} // namespace qv
