#include "shell/update_controller.h"

#include "base/logging.h"
#include "recording/record_engine.h"
#include "shell/window_manager.h"

#include <QTimer>

namespace qv {

namespace {

Error checkEndedError(int code, const QString& message) {
    return Error{QStringLiteral("Update"), code, message};
}

} // namespace

CustomUserDriver::CustomUserDriver(UpdateController& controller) : QObject(&controller), m_controller(controller) {}

void CustomUserDriver::show(State state) {
    if (m_controller.isRecording()) {
        // Neither over the recorded screen nor offering a restart that would end the recording.
        if (m_notificationWindow)
            m_notificationWindow->hide();
        m_heldState = std::move(state);
        m_showAfterRecording = true;
        return;
    }
    if (!m_notificationWindow && m_windowMaker) {
        m_notificationWindow = m_windowMaker();
        m_positioned = false;
    }
    auto* notification = dynamic_cast<UpdateNotification*>(m_notificationWindow.data());
    if (!notification)
        return;
    state(*notification);
    present();
}

void CustomUserDriver::present() {
    if (!m_positioned) {
        m_positioned = true;
        m_notificationWindow->adjustSize();
        WindowManager::shared().center(m_notificationWindow, std::nullopt);
    }
    // In front of our windows, also of an area selection that covers the display.
    WindowManager::shared().showInFront(m_notificationWindow);
}

void CustomUserDriver::recordingStateChanged() {
    if (m_controller.isRecording()) {
        if (m_notificationWindow && m_notificationWindow->isVisible()) {
            m_notificationWindow->hide();
            m_showAfterRecording = true;
        }
        return;
    }
    if (!std::exchange(m_showAfterRecording, false))
        return;
    if (State held = std::exchange(m_heldState, nullptr))
        show(std::move(held));
    else if (m_notificationWindow)
        present();
}

void CustomUserDriver::dropWindow() {
    m_heldState = nullptr;
    m_showAfterRecording = false;
    if (m_notificationWindow) {
        m_notificationWindow->close();
        m_notificationWindow->deleteLater();
        m_notificationWindow = nullptr;
    }
}

void CustomUserDriver::moveToCenter(const std::optional<QString>& displayId) {
    if (!m_notificationWindow || m_controller.isRecording())
        return;
    m_notificationWindow->adjustSize();
    m_positioned = true;
    WindowManager::shared().center(m_notificationWindow, displayId);
    WindowManager::shared().showInFront(m_notificationWindow);
}

void CustomUserDriver::showUserInitiatedUpdateCheck(std::function<void()> cancel) {
    if (m_controller.isBackgroundCheck())
        return;
    show([this, cancel = std::move(cancel)](UpdateNotification& window) {
        window.showChecking([this, cancel] {
            cancel();
            m_controller.deliver(
                {UpdateCheckResult::error, checkEndedError(-3, QStringLiteral("The update check was cancelled"))});
        });
    });
}

void CustomUserDriver::showUpdateFound(const AppcastItem&, UpdateStage stage, std::function<void(UpdateChoice)> reply) {
    m_controller.markUpdateAvailable();
    m_controller.deliver({UpdateCheckResult::updateAvailable, std::nullopt});
    if (m_controller.isRecording()) {
        dropWindow();
        reply(UpdateChoice::dismiss);
        return;
    }
    show([this, stage, reply = std::move(reply)](UpdateNotification& window) {
        window.showUpdateAvailable(stage == UpdateStage::installing,
                                   [this, reply](UpdateChoice choice, int installType) {
                                       m_installType = installType;
                                       reply(choice);
                                   });
    });
}

void CustomUserDriver::showUpdateNotFound(const Error& error, std::function<void()> acknowledgement) {
    QV_LOG_VERBOSE("No update found: {}", error.message.toStdString());
    m_controller.deliver({UpdateCheckResult::noUpdateAvailable, std::nullopt});
    if (!m_controller.isBackgroundCheck())
        show([](UpdateNotification& window) { window.showUpToDate(); });
    else
        dropWindow();
    acknowledgement();
}

void CustomUserDriver::showUpdaterError(const Error& error, std::function<void()> acknowledgement) {
    m_controller.deliver({UpdateCheckResult::error, error});
    if (m_controller.isBackgroundCheck())
        dropWindow();
    else if (error.domain == QLatin1String("Update") && error.code == AppcastUpdater::notSetUpErrorCode)
        show([](UpdateNotification& window) { window.showNotSetUp(); });
    else
        show([this, error](UpdateNotification& window) {
            window.showError(error, [this] { m_controller.checkForUpdates(); });
        });
    acknowledgement();
}

void CustomUserDriver::showDownloadInitiated() {
    m_currentProgress = 0;
    m_downloadSize = 0;
    m_percentShown = 0;
    show([](UpdateNotification& window) { window.showDownloadProgress(0); });
}

void CustomUserDriver::showDownloadDidReceiveExpectedContentLength(quint64 length) {
    m_downloadSize = length;
}

void CustomUserDriver::showDownloadDidReceiveData(quint64 length) {
    m_currentProgress += length;
    if (m_downloadSize == 0)
        return;
    m_percentShown = std::min(100.0, double(m_currentProgress) / double(m_downloadSize) * 100.0);
    show([this](UpdateNotification& window) { window.showDownloadProgress(m_percentShown); });
}

void CustomUserDriver::showExtractionReceivedProgress(double fraction) {
    m_percentShown = fraction * 100.0;
    show([this](UpdateNotification& window) { window.showDownloadProgress(m_percentShown); });
}

void CustomUserDriver::showUpdateInFocus() {
    // The user asked while the update downloads: the download goes on and comes to the front,
    // and the update it brings is the answer.
    m_controller.deliver({UpdateCheckResult::updateAvailable, std::nullopt});
    if (!m_controller.isBackgroundCheck())
        show([this](UpdateNotification& window) { window.showDownloadProgress(m_percentShown); });
}

void CustomUserDriver::showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) {
    show([this, reply = std::move(reply)](UpdateNotification& window) {
        window.showReadyToInstall([this, reply] { answerReadyToInstall(reply); });
    });
}

void CustomUserDriver::answerReadyToInstall(const std::function<void(UpdateChoice)>& reply) {
    // The restart would end a running recording (its files cut short, no editor): the question
    // comes back once the recording has ended.
    if (m_controller.isRecording()) {
        showReadyToInstallAndRelaunch(reply);
        return;
    }
    reply(m_installType == 1 ? UpdateChoice::install : UpdateChoice::dismiss);
}

UpdateController& UpdateController::shared() {
    static UpdateController* controller = new UpdateController;
    return *controller;
}

UpdateController::UpdateController(QObject* parent)
    : QObject(parent), m_userDriver(new CustomUserDriver(*this)), m_updater(new AppcastUpdater(*m_userDriver, this)) {
    setRecordingProbe({});
    connect(&RecordEngine::shared(), &RecordEngine::stateChanged, this, [this] { recordingStateChanged(); });
    m_automaticChecks.setInterval(automaticCheckInterval);
    connect(&m_automaticChecks, &QTimer::timeout, this, [this] { checkForUpdatesInBackground(); });
    m_automaticChecks.start();
}

void UpdateController::setRecordingProbe(std::function<bool()> isRecording) {
    if (!isRecording)
        isRecording = [] {
            const RecordEngine& engine = RecordEngine::shared();
            return engine.isRecording() || engine.state() != RecordEngine::State::idle;
        };
    m_isRecording = std::move(isRecording);
}

UpdateController::~UpdateController() {
    for (const ResultHandler& handler : std::exchange(m_pending, {}))
        handler({UpdateCheckResult::error, checkEndedError(-1, QStringLiteral("The update check ended"))});
    delete m_userDriver->notificationWindow();
}

void UpdateController::start(ResultHandler handler, bool background) {
    if (!handler)
        handler = [](const UpdateCheckOutcome&) {};
    if (background && !m_pending.isEmpty()) {
        // The check under way, perhaps one the user watches, answers this caller too.
        m_pending.append(std::move(handler));
        return;
    }
    if (background && m_userDriver->isShowingWindow()) {
        // The user is looking at the last answer or at the update it found: it stays.
        handler(m_lastOutcome);
        return;
    }
    // A check the user asks for starts afresh in the window, and answers those waiting too.
    m_pending.append(std::move(handler));
    m_isBackgroundCheck = background;
    m_updater->checkForUpdates();
}

void UpdateController::checkForUpdates(ResultHandler handler) {
    start(std::move(handler), false);
}

void UpdateController::checkForUpdatesInBackground(ResultHandler handler) {
    // Nothing to ask and nothing to wait for: the caller hears at once.
    if (!AppcastUpdater::isConfigured()) {
        QV_LOG_INFO("No update feed is set up; the update check is skipped");
        if (handler)
            handler({UpdateCheckResult::error, checkEndedError(-4, QStringLiteral("No update feed is set up"))});
        return;
    }
    QTimer::singleShot(2000, this, [this, handler = std::move(handler)]() mutable { start(std::move(handler), true); });
}

void UpdateController::setDisplayID(const QString& displayId) {
    QV_LOG_VERBOSE("setDisplayID:::: {}", displayId.toStdString());
    m_userDriver->setDisplayId(displayId);
}

void UpdateController::moveToCenter(const QString& displayId) {
    QV_LOG_VERBOSE("moveToCenter:::: {}", displayId.toStdString());
    m_userDriver->moveToCenter(displayId);
}

void UpdateController::deliver(const UpdateCheckOutcome& outcome) {
    m_lastOutcome = outcome;
    for (const ResultHandler& handler : std::exchange(m_pending, {}))
        handler(outcome);
}

void UpdateController::markUpdateAvailable() {
    if (m_isUpdateAvailable)
        return;
    m_isUpdateAvailable = true;
    emit isUpdateAvailableChanged(true);
}

} // namespace qv
