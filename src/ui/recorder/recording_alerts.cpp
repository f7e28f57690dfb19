#include "ui/recorder/recording_alerts.h"

#include "platform/audio/audio_source.h"
#include "platform/system/desktop_opener.h"
#include "project/localized_text.h"
#include "recording/record_engine.h"
#include "recording/recording_source.h"
#include "shell/window_manager.h"
#include "ui/common/not_opened_alert.h"
#include "ui/recorder/recording_failure_alerts.h"
#include "ui/recorder/recording_starter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace qv {
namespace {

// Between the alert and the control bar, and room for a window manager's frame around the alert.
constexpr int barGap = 24;
constexpr int frameAllowance = 40;

} // namespace

ControlBarAlert::ControlBarAlert(const QString& text) : QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvex"), text) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // A message box is modal to the whole application otherwise: the bar's Stop would not take a click.
    setWindowModality(Qt::NonModal);
}

QPoint ControlBarAlert::placeClearOf(const QRect& bar, const QSize& frame, const QRect& available) {
    const QRect middle(QPoint(available.center().x() - frame.width() / 2, available.center().y() - frame.height() / 2), frame);
    const QRect kept = bar.adjusted(-barGap, -barGap, barGap, barGap);
    if (!middle.intersects(kept))
        return middle.topLeft();
    const int top = std::clamp(middle.top(), available.top(), std::max(available.top(), available.bottom() + 1 - frame.height()));
    const int left = std::clamp(middle.left(), available.left(), std::max(available.left(), available.right() + 1 - frame.width()));
    if (kept.right() + frame.width() <= available.right())
        return {kept.right() + 1, top};
    if (kept.left() - frame.width() >= available.left())
        return {kept.left() - frame.width(), top};
    if (kept.bottom() + frame.height() <= available.bottom())
        return {left, kept.bottom() + 1};
    return {left, std::max(available.top(), kept.top() - frame.height())};
}

void ControlBarAlert::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event); // gives the box its size
    // Before the window is mapped: registered, the capture leaves it out from its first picture.
    static int alerts = 0;
    WindowManager& windows = WindowManager::shared();
    if (!m_registered) {
        m_registered = true;
        windows.registerWindow(this, WindowRegistry::recordingControlBar + QStringLiteral(".alert.%1").arg(++alerts));
    }
    const QWidget* bar = windows.window(WindowRegistry::recordingControlBar);
    if (!bar || !bar->isVisible() || !bar->screen())
        return;
    const QSize frame = size() + QSize(frameAllowance, frameAllowance);
    move(placeClearOf(bar->frameGeometry(), frame, bar->screen()->availableGeometry()));
}

void RecordingAlerts::install() {
    static RecordingAlerts* alerts =
        new RecordingAlerts(RecordEngine::shared(), RecordingStarter::shared(), QCoreApplication::instance());
    static RecordingFailureAlerts* failures = new RecordingFailureAlerts(RecordEngine::shared(), QCoreApplication::instance());
    Q_UNUSED(alerts);
    Q_UNUSED(failures);
}

RecordingAlerts::RecordingAlerts(RecordEngine& engine, RecordingStarter& starter, QObject* parent)
    : QObject(parent), m_engine(engine), m_starter(starter) {
    connect(&m_engine, &RecordEngine::storageWarningRequested, this, &RecordingAlerts::showStorageWarning);
    connect(&m_engine, &RecordEngine::sourceFailed, this, [this](const QString& source, const Error& error) {
        if (source == QStringLiteral("microphone"))
            showMicrophoneAlert(error);
    });
    connect(&m_engine, &RecordEngine::folderNotOpened, this, &RecordingAlerts::showNotOpened);
}

void RecordingAlerts::showStorageWarning(const QString& availableSpace, const QString& threshold) {
    if (m_storageWarning)
        return;
    auto* box = new ControlBarAlert(localizedText("storage_insufficient_title"));
    box->setInformativeText(localizedFormat("storage_insufficient_message", {availableSpace, threshold}));
    using Answer = RecordEngine::StorageWarningAnswer;
    const std::pair<const char*, Answer> buttons[] = {{"continue_anyway", Answer::continueAnyway},
                                                      {"cancel_recording", Answer::cancelRecording},
                                                      {"open_settings", Answer::openSettings},
                                                      {"open_directory", Answer::openDirectory}};
    for (const auto& [key, answer] : buttons) {
        QPushButton* button = box->addButton(localizedText(key), answer == Answer::continueAnyway ? QMessageBox::AcceptRole
                                                                                                   : QMessageBox::RejectRole);
        button->setProperty("answer", int(answer));
    }
    // Return goes on with the start (nothing is lost by it), Escape calls it off.
    box->setDefaultButton(qobject_cast<QPushButton*>(box->buttons().value(0)));
    box->setEscapeButton(box->buttons().value(1));
    // One answer per alert, whichever way it closes.
    auto answered = std::make_shared<bool>(false);
    connect(box, &QMessageBox::buttonClicked, this, [this, answered](QAbstractButton* button) {
        *answered = true;
        m_starter.answerStorageWarning(Answer(button->property("answer").toInt()));
    });
    connect(box, &QObject::destroyed, this, [this, answered] {
        if (!*answered)
            m_starter.answerStorageWarning(Answer::cancelRecording);
    });
    m_storageWarning = box;
    WindowManager::shared().showInFront(box);
}

void RecordingAlerts::showMicrophoneAlert(const Error& error) {
    if (m_microphoneAlert)
        return;
    // Access refused asks for permission; a microphone unplugged or failing stopped a part of the
    // recording.
    const bool refused = isAudioAccessDenied(error) || recordErrorKind(error) == RecordError::deviceAccessDenied;
    auto* box = new ControlBarAlert(localizedText(refused ? "permission_request" : "recording_source_failed_title"));
    box->setInformativeText(QStringLiteral("Quorvex") + localizedText("permission_request_message"));
    QPushButton* settings = box->addButton(localizedText("open_settings"), QMessageBox::AcceptRole);
    if (const QString cancel = localizedText("cancel"); !cancel.isEmpty())
        box->addButton(cancel, QMessageBox::RejectRole);
    connect(box, &QMessageBox::buttonClicked, this, [this, settings](QAbstractButton* button) {
        if (button != settings)
            return;
        DesktopOpener::openSoundSettings(this, [this](DesktopOpener::Outcome outcome) {
            if (outcome != DesktopOpener::Outcome::opened)
                showNotOpened(QString(), false);
        });
    });
    m_microphoneAlert = box;
    WindowManager::shared().showInFront(box);
}

void RecordingAlerts::showNotOpened(const QString& path, bool missing) {
    // Beside the control bar while it is up, like the alert it answers.
    auto* box = new ControlBarAlert(QString());
    describeNotOpened(*box, path, missing ? DesktopOpener::Outcome::placeMissing : DesktopOpener::Outcome::nothingOpened);
    // Escape closes it as OK does, also beside Copy Path.
    box->setEscapeButton(box->addButton(localizedText("ok"), QMessageBox::AcceptRole));
    m_notOpenedAlert = box;
    WindowManager::shared().showInFront(box);
}

} // namespace qv
